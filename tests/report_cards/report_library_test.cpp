/*
 * Checks the report library's plain functions (type labels, filtering, sorting, paging, selection,
 * keys) and the cache that looks up learner details. Records come from one small builder and go
 * through the filter, and the tests compare the ids that come out, so both membership and order
 * are checked. The keys are compared with hashes made by an external tool. The cache test swaps
 * both lookups for counting coroutines and waits for their ready callbacks before it reads
 * results.
 */
#include "app/features/report_cards/report_library.h"
#include "tests/support/coro.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// The slug is derived from the name, so "Li Po" would become "li-po" and an empty name gives an
// empty slug. The type and status are stored exactly as given, which lets the tests pass odd
// spellings. An empty `updated` leaves updatedAt unset instead of parsing an empty date.
ReportCardRecord libraryRecord(QString id, QString name, QString type, QString updated = {},
                               QString status = QStringLiteral("draft")) {
    ReportCardRecord r;
    r.id = std::move(id);
    r.studentName = name;
    r.studentSlug = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    r.reportType = std::move(type);
    r.status = std::move(status);
    r.title = QStringLiteral("Term report");
    if (!updated.isEmpty())
        r.updatedAt = record_json::date(Json(updated.toStdString()));
    return r;
}

QStringList idsOf(const QList<ReportCardRecord>& records) {
    QStringList ids;
    for (const ReportCardRecord& r : records)
        ids << r.id;
    return ids;
}

// Hashes with the sha256sum command so that the expected value does not come from the
// application's own hashing. The tool prints the digest, spaces and a file name; the part before
// the first space is the digest.
QString sha256sumOf(const QByteArray& text) {
    QProcess p;
    p.start(QStringLiteral("sha256sum"));
    p.write(text);
    // Signals end of input. Without it sha256sum keeps waiting for more and waitForFinished runs
    // into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

} // namespace

// Runs of hyphens, underscores and outer spaces count as one separator or none, and blank input
// falls back to "Report". "uploaded_pdf" shows that a known type has its own label, since plain
// title case would give "Uploaded Pdf".
TEST(ReportLibraryView, TypeLabelsNormaliseKnownTypesAndTitleCaseTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"reading-report", "Reading Report"},
        {" Reading__Report ", "Reading Report"},
        {"reading_skills--test", "Reading Skills Test"},
        {"evaluation-report", "Evaluation Report"},
        {"uploaded_pdf", "Uploaded PDF"},
        {"", "Report"},
        {"   ", "Report"},
        {"term_SUMMARY-note", "Term Summary Note"},
        {"--x--", "X"},
    };
    for (const auto& [type, label] : cases)
        EXPECT_EQ(reportTypeLabel(QString::fromUtf8(type)), QString::fromUtf8(label)) << type;
}

TEST(ReportLibraryView, FiltersSearchesAndSortsByCharacterCodes) {
    // The types mix hyphens and underscores on purpose, and the last status, "Pending ", matches
    // none of the status filters tried below.
    QList<ReportCardRecord> all{
        libraryRecord("a", "zola", "reading-report", "2026-03-01T10:00:00Z"),
        libraryRecord("b", "Ántonio", "reading_skills_test", "2026-03-02T10:00:00Z", "published"),
        libraryRecord("c", "bongi", "evaluation-report", "2026-01-01T10:00:00Z", "archived"),
        libraryRecord("d", "Bongi", "reading_report", "2026-04-01T10:00:00Z"),
        libraryRecord("e", "", "homework", {}, "Pending "),
    };
    // An empty name gave an empty slug, so one is set here. It also places the record in the A-Z
    // order: "learner-e" falls between "bongi" and "mia".
    all[4].studentSlug = QStringLiteral("learner-e");
    all[4].uploadedAt = std::nullopt;
    all[1].title = QStringLiteral("March");
    // Dated by uploadedAt when updatedAt is missing.
    ReportCardRecord uploaded = libraryRecord("f", "Mia", "uploaded-pdf");
    uploaded.uploadedAt = record_json::date(Json("2026-02-01T23:30:00+02:00"));
    // Much older than uploadedAt, so the order shows which date is used: by createdAt this record
    // would come after "c" (January 2026) in the newest-first list, not before it.
    uploaded.createdAt = record_json::date(Json("2020-01-01T00:00:00Z"));
    all << uploaded;

    // An empty view means all records from A to Z. Cases that leave only the sort empty expect a
    // single row, so order plays no part in them.
    struct Case {
        const char* name;
        LibraryView view;
        QStringList ids;
    } cases[] = {
        // "bongi" and "Bongi" share a key: newest first in both orders; "Á" sorts after "z".
        {"A-Z", {}, {"d", "c", "e", "f", "a", "b"}},
        {"Z-A",
         {LibraryStatusFilter::all, LibraryTypeFilter::all, LibrarySort::studentZToA, {}},
         {"b", "a", "f", "e", "d", "c"}},
        {"newest, no time last",
         {LibraryStatusFilter::all, LibraryTypeFilter::all, LibrarySort::newest, {}},
         {"d", "b", "a", "f", "c", "e"}},
        {"oldest",
         {LibraryStatusFilter::all, LibraryTypeFilter::all, LibrarySort::oldest, {}},
         {"e", "c", "f", "a", "b", "d"}},
        {"skills by type label",
         {LibraryStatusFilter::all, LibraryTypeFilter::all, LibrarySort::studentAToZ, "  SKILLS "},
         {"b"}},
        {"reading report keeps reading_report, not homework",
         {LibraryStatusFilter::all, LibraryTypeFilter::reading, LibrarySort::newest, {}},
         {"d", "a"}},
        {"draft leaves the odd status out",
         {LibraryStatusFilter::draft, LibraryTypeFilter::all, LibrarySort::newest, {}},
         {"d", "a", "f"}},
        {"published", {LibraryStatusFilter::published, LibraryTypeFilter::all, {}, {}}, {"b"}},
        {"archived", {LibraryStatusFilter::archived, LibraryTypeFilter::all, {}, {}}, {"c"}},
        {"slug search", {LibraryStatusFilter::all, LibraryTypeFilter::all, {}, "learner-e"}, {"e"}},
        {"title search", {LibraryStatusFilter::all, LibraryTypeFilter::all, {}, "march"}, {"b"}},
        {"name search", {LibraryStatusFilter::all, LibraryTypeFilter::all, {}, "ánt"}, {"b"}},
        // "March" ends in "ch" and "Ántonio" starts with "á": no field holds "chá".
        {"no match across two fields",
         {LibraryStatusFilter::all, LibraryTypeFilter::all, {}, "chá"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(filterReports(all, c.view)), c.ids);
    }
    // An undated record has time key 0, which puts it last under newest and first under oldest.
    EXPECT_EQ(reportTimeKey(all[4]), 0);
    EXPECT_EQ(reportDateText(uploaded), "2026-02-01") << "UTC day of a zoned time";
    // With no zone in the text there is nothing to convert: 23:30 stays on 9 May whatever the
    // computer's time zone.
    ReportCardRecord local = libraryRecord("g", "Li", "x");
    local.updatedAt = record_json::date(Json("2026-05-09T23:30:00"));
    EXPECT_EQ(reportDateText(local), "2026-05-09") << "as written without a zone";
    EXPECT_EQ(reportDateText(all[4]), "");
}

// Pages count from 0. With 21 records page 1 holds one row, a request for page 5 is moved back to
// page 1, and -1 becomes 0. An empty list still has a page 0, with no rows.
TEST(ReportLibraryView, PagesOfTwentyClampToTheLast) {
    const struct {
        qsizetype n;
        int page;
        int shown;
        qsizetype rows;
    } cases[] = {{0, 0, 0, 0},  {20, 1, 0, 20}, {21, 0, 0, 20}, {21, 1, 1, 1},
                 {21, 5, 1, 1}, {60, 2, 2, 20}, {41, -1, 0, 20}};
    for (const auto& c : cases) {
        QList<ReportCardRecord> records;
        for (qsizetype i = 0; i < c.n; ++i)
            records << libraryRecord(QString::number(i), "a", "x");
        EXPECT_EQ(clampLibraryPage(c.page, c.n), c.shown) << c.n << " " << c.page;
        EXPECT_EQ(libraryPage(records, c.page).size(), c.rows) << c.n << " " << c.page;
    }
    // 40 records fill pages 0 and 1 exactly; the 41st opens page 2.
    EXPECT_EQ(lastLibraryPage(40), 1);
    EXPECT_EQ(lastLibraryPage(41), 2);
}

TEST(ReportLibraryView, SelectionCountsOnlyWhatTheFiltersShow) {
    QList<ReportCardRecord> all{libraryRecord("a", "a", "x"),
                                libraryRecord("b", "b", "x", {}, "published"),
                                libraryRecord("c", "c", "x")};
    // "b" will be hidden by the draft filter and "gone" matches no record. The view's selection
    // drops both, while pruning drops just "gone", so a hidden record stays selected.
    const QSet<QString> selected{"a", "b", "c", "gone"};
    const QList<ReportCardRecord> drafts =
        filterReports(all, {LibraryStatusFilter::draft, {}, {}, {}});
    EXPECT_EQ(idsOf(selectedInView(drafts, selected)), QStringList({"a", "c"}));
    EXPECT_EQ(prunedSelection(selected, all), QSet<QString>({"a", "b", "c"}));
}

// The expected JSON fixes the exact bytes that are hashed: no spaces between items, null for an
// absent value, the leading space of " 42" kept, "é" as raw UTF-8 instead of an escape, and the
// time in UTC with milliseconds.
TEST(ReportLibraryKeys, AreTheSha256OfTheCompactJsonArrays) {
    ReportCardRecord r = libraryRecord("rc-7", "Thandi", "reading-report");
    r.updatedAt = record_json::date(Json("2026-03-01T10:00:00.123Z"));
    r.storagePath = QStringLiteral("cards/rc-7.pdf");
    struct Case {
        QString key;
        QByteArray json;
    } cases[] = {
        {reportFolderKey(QStringLiteral("scope-1"), QStringLiteral(" 42"),
                         QStringLiteral("thandi")),
         R"(["scope-1"," 42","thandi"])"},
        {reportFolderKey(std::nullopt, QStringLiteral("42"), QStringLiteral("th\u00E9")),
         "[null,\"42\",\"th\xC3\xA9\"]"},
        {reportFileKey(r), R"(["rc-7","2026-03-01T10:00:00.123Z",null,"cards/rc-7.pdf"])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key, sha256sumOf(c.json)) << c.json.toStdString();
        EXPECT_EQ(c.key.size(), 64);
    }
    ReportCardRecord changed = r;
    // One second is enough for a different file key, although the id and storage path are the
    // same.
    changed.updatedAt = changed.updatedAt->addSecs(1);
    EXPECT_NE(reportFileKey(changed), reportFileKey(r));
}

// Nine calls for three slugs start three lookups. Each tries the slug first; "thandi" is found
// there, so the second lookup runs just for "HC-014" and "nobody".
TEST(ReportLibraryLearners, OneLookupPerSlugByNumberWhenTheSlugIsUnknown) {
    int slugReads = 0, numberReads = 0;
    LearnerDetailsCache cache(
        [&slugReads](QString slug) -> QCoro::Task<std::optional<QVariantMap>> {
            ++slugReads;
            std::optional<QVariantMap> row;
            if (slug == QLatin1String("thandi"))
                row = QVariantMap{{"name", "Thandi Dlamini"}, {"avatar", "a1"}};
            co_return row;
        },
        [&numberReads](QString key) -> QCoro::Task<std::optional<QVariantMap>> {
            ++numberReads;
            std::optional<QVariantMap> row;
            if (key == QLatin1String("HC-014"))
                row = QVariantMap{{"name", "Pieter Botha"}, {"avatar", ""}};
            co_return row;
        });
    QStringList ready;
    cache.setOnReady([&ready](const QString& slug) { ready << slug; });
    for (int i = 0; i < 3; ++i)
        for (const char* slug : {"thandi", "HC-014", "nobody"})
            cache.details(QString::fromLatin1(slug));
    ASSERT_TRUE(test::waitUntil([&] { return ready.size() == 3; }));
    EXPECT_EQ(cache.started(), 3);
    EXPECT_EQ(slugReads, 3);
    EXPECT_EQ(numberReads, 2);
    EXPECT_EQ(cache.details("thandi")->value("name"), "Thandi Dlamini");
    EXPECT_EQ(cache.details("HC-014")->value("name"), "Pieter Botha");
    // A learner found by neither lookup still gets details, with the slug standing in as the name.
    EXPECT_EQ(cache.details("nobody")->value("name"), "nobody");
    cache.clear();
    cache.details("thandi");
    EXPECT_EQ(cache.started(), 4) << "looked up again after a clear";
    // Read without waiting, so the slug lookup has to begin inside the details() call itself.
    EXPECT_EQ(slugReads, 4);
}
