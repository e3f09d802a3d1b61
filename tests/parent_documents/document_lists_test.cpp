/*
 * Checks the plain functions behind the parent document lists: which invoices and reports are
 * shown and in what order, how statuses, dates and details are worded in English and Afrikaans,
 * and which failures take a list away. Most tests feed a small table of inputs through one
 * function and compare the whole result, so both a lost and an extra entry fail. No page or widget
 * is made here. The time zone test changes the environment of the whole process and must put it
 * back.
 */
#include "app/features/report_cards/parent_document_copy.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "tests/parent_documents/document_fakes.h"

#include <gtest/gtest.h>

namespace tessaly::parent_documents_test {
namespace {

using invoices::ParentInvoice;
using report_cards::ReportCardRecord;

// Reduces a list to its slugs so that one comparison covers both the filtering and the order.
QStringList slugsOf(const QList<ParentInvoice>& list) {
    QStringList out;
    for (const auto& i : list)
        out << i.slug;
    return out;
}

TEST(ParentInvoiceOrder, DropsPendingPutsNewFirstNewestFirstAndUnreadableDatesLast) {
    // Unread invoices come first, newest first: new-recent (April 2024), then new-old (December
    // 2023), although recent is from May. The read ones follow the same way. An empty date and
    // "March" can't be read, so they end the list in the order given. Being unread doesn't save
    // pending-new, and " Pending " is dropped despite its capital and spaces.
    const QList<ParentInvoice> given{
        invoice("k", "old", "paid", "2024-01-10"),
        invoice("k", "pending-new", "pending", "2024-06-01", true),
        invoice("k", "undated", "approved", ""),
        invoice("k", "march", "approved", "March"),
        invoice("k", "new-old", "partial", "2023-12-01", true),
        invoice("k", "recent", "approved", "2024-05-02T08:00:00Z"),
        invoice("k", "new-recent", "approved", "2024-04-01", true),
        invoice("k", "pending", " Pending ", "2024-07-01"),
    };
    EXPECT_EQ(slugsOf(invoices::sortedParentInvoices(given)),
              (QStringList{"new-recent", "new-old", "recent", "old", "undated", "march"}));
}

// A bare date stands for its local midnight, so where it falls among dated times with a zone
// depends on the device's zone.
TEST(ParentInvoiceOrder, ABareDateIsLocalMidnight) {
    // TZ belongs to the process, so the value found here is put back at the end for the tests that
    // run later.
    const QByteArray saved = qgetenv("TZ");
    const QList<ParentInvoice> given{
        invoice("k", "before", "paid", "2024-03-04T23:30:00Z"),
        invoice("k", "bare", "paid", "2024-03-05"),
        invoice("k", "after", "paid", "2024-03-05T00:30:00Z"),
    };
    // The dated times are 23:30 UTC on the 4th and 00:30 UTC on the 5th. Midnight in UTC falls
    // between them, in Johannesburg it comes before both and so sorts last, and in New York it
    // comes after both and sorts first.
    const QList<std::pair<const char*, QStringList>> cases{
        {"UTC", {"after", "bare", "before"}},
        {"Africa/Johannesburg", {"after", "before", "bare"}}, // midnight is 22:00 UTC
        {"America/New_York", {"bare", "after", "before"}},    // midnight is 05:00 UTC
    };
    for (const auto& [zone, order] : cases) {
        qputenv("TZ", zone);
        // Must stay an EXPECT: a failed ASSERT would return from the test before TZ is put back.
        EXPECT_EQ(slugsOf(invoices::sortedParentInvoices(given)), order) << zone;
    }
    // An unset variable reads as an empty array, so it is removed again instead of being set to an
    // empty string.
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}

// Spaces and capitals around a known status don't matter. An unknown status and an empty one share
// a neutral label, so the raw word never reaches the parent in these cases.
TEST(ParentInvoiceOrder, StatusLabels) {
    const QList<std::pair<QString, QString>> cases{{"approved", "Issued"},
                                                   {"partial", "Partly paid"},
                                                   {" PAID ", "Paid"},
                                                   {"void", "Status unavailable"},
                                                   {"", "Status unavailable"}};
    for (const auto& [status, label] : cases)
        EXPECT_EQ(invoices::parentInvoiceStatusLabel(status), label) << status.toStdString();
}

// A bare date, a UTC time and a time with fractions and an offset all reduce to the day.
// "2024-13-40" has the shape of a date but no such month or day, so it comes back untouched, as
// "March" does.
TEST(ParentDocumentDates, FormatsIsoDatesInTheInterfaceLanguageAndKeepsOtherText) {
    const QLocale en = report_cards::parentDocumentLocale(false);
    const QLocale af = report_cards::parentDocumentLocale(true);
    EXPECT_EQ(report_cards::parentDocumentDate("2024-03-05", en), "5 Mar 2024");
    EXPECT_EQ(report_cards::parentDocumentDate("2024-03-05T10:00:00Z", en), "5 Mar 2024");
    EXPECT_EQ(report_cards::parentDocumentDate("2024-03-05T10:00:00.250+02:00", en), "5 Mar 2024");
    EXPECT_EQ(report_cards::parentDocumentDate("March", en), "March");
    EXPECT_EQ(report_cards::parentDocumentDate("2024-13-40", en), "2024-13-40");
    EXPECT_EQ(report_cards::parentDocumentDate("2024-03-05", af), "5 Mrt. 2024");
}

// Each rejected report breaks one rule: no file, draft, archived or hidden. The first is also
// unread, which doesn't let it past the filter. Of the rest, "new" leads because it is unread,
// though shared 60 days before 5 March. "created" has no shared date and sorts by its creation on
// 15 March, ahead of "older" from 4 February; "neither" has no date at all and goes last.
TEST(ParentReportOrder, ShowsOnlySharedPublishedReportsWithAFileNewFirst) {
    const QDateTime march = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    ReportCardRecord noFile = report("no-file", march, true);
    noFile.storagePath.reset();
    ReportCardRecord draft = report("draft", march);
    draft.status = QStringLiteral("draft");
    ReportCardRecord archived = report("archived", march);
    archived.status = QStringLiteral("archived");
    ReportCardRecord hidden = report("hidden", march);
    hidden.visibleToParents = false;
    ReportCardRecord created = report("created", std::nullopt);
    created.createdAt = march.addDays(10);
    ReportCardRecord neither = report("neither", std::nullopt);
    const QList<ReportCardRecord> shown = report_cards::sortedParentReports(
        {noFile, draft, neither, report("older", march.addDays(-30)), archived, hidden, created,
         report("new", march.addDays(-60), true)});
    QStringList ids;
    for (const auto& r : shown)
        ids << r.id;
    EXPECT_EQ(ids, (QStringList{"new", "created", "older", "neither"}));
}

// The parts present are joined with a middle dot and missing ones leave no stray separator, so a
// report with nothing gives an empty string. A numeric term gets the word for term in front, while
// "Final" stays as it is in both languages. A term of spaces counts as missing. A creation date is
// worded as the report date, not as a sharing date.
TEST(ParentReportDetails, JoinsTermYearAndDate) {
    const QDateTime shared = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    struct Case {
        std::optional<QString> term;
        std::optional<qint64> year;
        std::optional<QDateTime> sharedAt;
        std::optional<QDateTime> createdAt;
        QString english;
        QString afrikaans;
    };
    const QList<Case> cases{
        {" 3 ", std::nullopt, std::nullopt, std::nullopt, "Term 3", "Kwartaal 3"},
        {"Final", 2024, std::nullopt, std::nullopt, "Final \u00b7 2024", "Final \u00b7 2024"},
        {std::nullopt, 2024, shared, std::nullopt, "2024 \u00b7 Shared 5 Mar 2024",
         "2024 \u00b7 Gedeel 5 Mrt. 2024"},
        {"  ", std::nullopt, std::nullopt, shared, "Report date 5 Mar 2024",
         "Verslagdatum 5 Mrt. 2024"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        ReportCardRecord r = report("r", c.sharedAt);
        r.term = c.term;
        r.year = c.year;
        r.createdAt = c.createdAt;
        EXPECT_EQ(report_cards::parentReportDetails(r, false), c.english);
        EXPECT_EQ(report_cards::parentReportDetails(r, true), c.afrikaans);
    }
}

// The page's own name wins once trimmed. When it is blank, the reports are searched in order: the
// first one's name is just the id "kiran" and is passed over, so the second gives "Kiran Naidoo".
// With no usable name the text is a general one in the chosen language.
TEST(ParentReportDetails, LearnerNameFallsBackToAReportNameThatIsNotTheId) {
    ReportCardRecord slugNamed = report("a", std::nullopt);
    slugNamed.studentName = QStringLiteral("kiran");
    ReportCardRecord named = report("b", std::nullopt);
    named.studentName = QStringLiteral(" Kiran Naidoo ");
    EXPECT_EQ(report_cards::parentReportLearnerName(" Maya ", "kiran", {named}, false), "Maya");
    EXPECT_EQ(report_cards::parentReportLearnerName("  ", "kiran", {slugNamed, named}, false),
              "Kiran Naidoo");
    EXPECT_EQ(report_cards::parentReportLearnerName("", "kiran", {slugNamed}, false), "Your child");
    EXPECT_EQ(report_cards::parentReportLearnerName("", "kiran", {}, true), "Jou kind");
}

// True means the cards must go, because the account may no longer see them. A server error, an API
// failure without a status and an exception of another type say nothing about access, so they give
// false and the list can stay.
TEST(ParentDocumentFailures, OnlyRefusalsAndScopeChangesTakeTheListAway) {
    EXPECT_TRUE(report_cards::parentListRefused(statusFailure(401)));
    EXPECT_TRUE(report_cards::parentListRefused(statusFailure(403)));
    EXPECT_TRUE(report_cards::parentListRefused(statusFailure(404)));
    EXPECT_TRUE(report_cards::parentListRefused(
        std::make_exception_ptr(report_cards::ParentDocumentScopeChanged())));
    EXPECT_FALSE(report_cards::parentListRefused(statusFailure(500)));
    EXPECT_FALSE(report_cards::parentListRefused(
        std::make_exception_ptr(api::ApiException(std::nullopt, QStringLiteral("time-out")))));
    EXPECT_FALSE(
        report_cards::parentListRefused(std::make_exception_ptr(std::runtime_error("offline"))));
}

TEST(ParentDocumentCopy, EveryRowHasAfrikaans) {
    // The key of a row is its English text, so code looks a text up by writing it in English. That
    // is why an unknown text can fall back to itself, as the last check shows.
    for (const ui::CopyRow& row : report_cards::parentDocumentCopyRows()) {
        EXPECT_STRNE(row.afrikaans, "") << row.key;
        EXPECT_STREQ(row.key, row.english);
    }
    EXPECT_EQ(report_cards::parentDocumentText("Invoices", true), "Fakture");
    EXPECT_EQ(report_cards::parentDocumentText("Unknown text", true), "Unknown text");
}

} // namespace
} // namespace tessaly::parent_documents_test
