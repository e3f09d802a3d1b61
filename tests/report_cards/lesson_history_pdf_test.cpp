/*
 * Builds lesson history PDFs from hand-made result rows and reads them back, checking the text,
 * the page numbers and where on a page the session blocks start. Rows go through
 * buildLessonHistory into sessions and from there into buildLessonHistoryPdf, which historyPdf
 * runs to its end. The print time is fixed and each test sets its own time zone, so whole date
 * lines can be compared.
 */
#include "app/features/report_cards/lesson_history/lesson_history_pdf.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/zone_scope.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using test::PdfOnDisk;

namespace {

// 10:15 in UTC. The first test prints under Johannesburg time, two hours ahead, and so expects
// "12:15 SAST".
const QDateTime kPrintedAt(QDate(2025, 3, 9), QTime(10, 15), Qt::UTC);

ReportDocumentOptions printedNow() {
    return {test::bundleFolder(), [] { return kPrintedAt; }};
}

// Rows of one session keep one row per type, so a long table takes many types.
QVariantMap activityRow(const QString& session, int n, const QString& day) {
    static const char* const kinds[] = {"reading", "spelling", "comprehension", "ticket"};
    // n starts at 1: 1 to 4 pick a named type and anything above gets a type of its own, such as
    // drill_5, so no row replaces another.
    const QString type =
        n <= 4 ? QString::fromLatin1(kinds[n - 1]) : QStringLiteral("drill_%1").arg(n);
    // The values follow from n and can be predicted: n = 1 gives 81 WPM at 09:01. The remainders
    // keep scores between 60 and 99 and minutes valid, so n = 60 is stamped 09:00, not 09:60.
    return {{"type", type},
            {"session_id", session},
            {"story", QStringLiteral("Story %1").arg(n)},
            {"reading_wpm", 80 + n},
            {"score", 60 + n % 40},
            {"date_taken", QStringLiteral("%1T09:%2:00Z").arg(day).arg(n % 60, 2, 10, QChar('0'))}};
}

// The row that ends a session, completed at 10:00 and so later than the activities of the same
// day. The day must be an ISO date, as the time is simply appended to it.
QVariantMap summaryRow(const QString& session, const QString& day, const QString& story) {
    return {{"type", "lesson_done"},
            {"session_id", session},
            {"story_label", story},
            {"score", 90},
            {"lesson_context", "class"},
            {"lesson_completed_at", QString(day + QStringLiteral("T10:00:00Z"))},
            {"date_taken", QString(day + QStringLiteral("T10:00:00Z"))}};
}

// Filter label, learner and print time are the same for each call, so two documents differ only by
// their rows.
QByteArray historyPdf(const QList<QVariantMap>& rows) {
    return test::runTask(buildLessonHistoryPdf(
        QStringLiteral("Available recorded results"), QStringLiteral("All contexts"),
        buildLessonHistory(rows, QStringLiteral("thandi-dlamini")),
        QStringLiteral("thandi-dlamini"), QStringLiteral("Thandi Dlamini"), printedNow()));
}

// A first session of `activities` rows, then summary-only sessions.
QList<QVariantMap> stackedSessions(int count, int activities = 0) {
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i) {
        const QString session = QStringLiteral("s%1").arg(i, 2, 10, QChar('0'));
        // Later sessions get earlier days: i = 0 falls on 2 March 2025, i = 1 on 1 March. The
        // newest-first order of the document then matches the block numbers.
        const QString day = QDate(2025, 1, 1).addDays(60 - i).toString(Qt::ISODate);
        // The title is written without a space so that it comes back from the PDF as one word,
        // which the page-foot test searches for.
        rows.append(summaryRow(session, day, QStringLiteral("Block%1").arg(i, 2, 10, QChar('0'))));
        // The i == 0 in the loop condition gives the activities to the first session alone; for
        // the others the loop ends at once.
        for (int n = 1; i == 0 && n <= activities; ++n)
            rows.append(activityRow(session, n, day));
    }
    return rows;
}

} // namespace

TEST(LessonHistoryPdf, AnEmptyListIsOnePageWithTheHeaderAndTheNote) {
    const test::ZoneScope zone("Africa/Johannesburg");
    const PdfOnDisk pdf(historyPdf({}));
    EXPECT_EQ(pdf.pages(), 1);
    // A4 in points.
    EXPECT_EQ(pdf.pageSize(), QStringLiteral("595.28 x 841.89"));
    QString check;
    EXPECT_TRUE(pdf.checksClean(&check)) << check.toStdString();
    // Matches one line of the font listing: a six-capital subset tag, the type CID TrueType and
    // two "yes" columns. Exactly two fonts may appear that way.
    EXPECT_EQ(pdf.fonts().count(QRegularExpression("[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+\\S+\\s+yes"
                                                   "\\s+yes")),
              2);
    const QString text = pdf.flatText();
    for (const char* line :
         {"CORVANTA / LESSON HISTORY & RESULTS", "Thandi Dlamini", "Learner: thandi-dlamini",
          "All contexts | 0 sessions", "Available recorded results",
          "Generated: 09 Mar 2025 · 12:15 SAST",
          "Home/class describes the recorded lesson context. Older records may not contain this "
          "information.",
          "Confidential learner report", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
}

TEST(LessonHistoryPdf, SessionBlocksTablesAndNumberedPages) {
    const test::ZoneScope zone("UTC");
    QList<QVariantMap> rows;
    // The newest session: a long table that runs over a page.
    rows.append(summaryRow("long", "2025-03-08", "Die lang storie"));
    // Sixty rows of distinct types make the table long enough to cross a page, which the repeated
    // heading row below depends on.
    for (int n = 1; n <= 60; ++n)
        rows.append(activityRow("long", n, "2025-03-08"));
    // A summary alone, then a partial home lesson with a section never done.
    rows.append(summaryRow("alone", "2025-03-06", "Net 'n opsomming"));
    // Carries no lesson_context, so "At home" has to come from the source. Its section list names
    // a comprehension part that has no row, which must still be printed as not completed.
    rows.append({{"type", "reading"},
                 {"session_id", "partial"},
                 {"reading_wpm", 77},
                 {"source", "remote_home_task"},
                 {"lesson_status", "partial"},
                 {"lesson_completed_at", "2025-03-04T08:00:00Z"},
                 {"lesson_sections_json", R"([{"key":"comprehension","completed":false}])"},
                 {"date_taken", "2025-03-04T08:00:00Z"}});
    // Without a session id the row forms the fourth session, headed "Unlinked activity"; being the
    // oldest, it comes last.
    rows.append({{"type", "spelling"}, {"score", 55}, {"date_taken", "2025-03-01T08:00:00Z"}});

    const PdfOnDisk pdf(historyPdf(rows));
    QString check;
    EXPECT_TRUE(pdf.checksClean(&check)) << check.toStdString();
    const int pages = pdf.pages();
    // On a single page the checks of repeated headings and page totals would prove nothing.
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        const QString page = pdf.flatText(p, p);
        EXPECT_TRUE(page.contains("CORVANTA / LESSON HISTORY & RESULTS")) << p;
        EXPECT_TRUE(page.contains("Confidential learner report")) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 / %2").arg(p).arg(pages))) << p;
        // The table goes on under its heading row.
        if (p <= 2)
            EXPECT_TRUE(page.contains("Activity Result / status Content Date & time")) << p;
    }
    // Runs of white space become one blank, so an expected line matches even where the layout
    // broke it.
    const QString all = pdf.flatText().simplified();
    // drill_60 does carry a score, 60 + 60 % 40 = 80, but for a type that isn't known the document
    // prints that no numeric result was recorded. Reading shows its WPM and spelling its
    // percentage.
    for (const char* line :
         {"All contexts | 4 sessions", "Die lang storie", "In class | Completed",
          "08 Mar 2025 · 10:00 UTC | Level: Not recorded", "Session: long",
          "Recorded session score: 90%", "Reading 81 WPM Story 1 08 Mar 2025 · 09:01 UTC",
          "drill 60 No numeric result recorded Story 60", "Net 'n opsomming",
          "Only the session summary was recorded; activity details are unavailable.",
          "At home | Partially completed", "Reading 77 WPM",
          "Comprehension Not completed Session: Date/time not recorded", "Unlinked activity",
          "Session ID not recorded", "Spelling 55% 01 Mar 2025 · 08:00 UTC"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(line))) << line;
    EXPECT_LT(all.indexOf("Die lang storie"), all.indexOf("Net 'n opsomming"));
    EXPECT_LT(all.indexOf("Net 'n opsomming"), all.indexOf("Unlinked activity"));
}

TEST(LessonHistoryPdf, ABlockNearThePageFootMovesOn) {
    const test::ZoneScope zone("UTC");
    // A first table of growing length moves the foot of page one until the next block would
    // fit in what is left, yet within its last 150 points.
    bool movedThoughItFitted = false;
    // Each length checks the rule on all its pages, and the search ends at the first one that
    // shows a block moved although it would have fitted.
    for (int activities = 20; activities <= 48 && !movedThoughItFitted; ++activities) {
        const PdfOnDisk pdf(historyPdf(stackedSessions(4, activities)));
        // Carries the free height at the foot of one page over to the next, where it is compared
        // with the height of a block.
        double roomLeft = 0;
        for (int p = 1; p <= pdf.pages(); ++p) {
            const auto words = pdf.words(p);
            double footerTop = 0, lastBottom = 0;
            QList<double> titles;
            for (const auto& w : words) {
                if (w.text == u"Confidential")
                    footerTop = w.top;
                else if (w.text.startsWith(u"Block"))
                    titles.append(w.top);
            }
            ASSERT_GT(footerTop, 0) << p;
            // Needs a second pass because the footer's position is known only after the first.
            // Positions grow downwards, and the one-point margin keeps the footer's own words out.
            for (const auto& w : words)
                if (w.bottom < footerTop - 1)
                    lastBottom = std::max(lastBottom, w.bottom);
            // The body ends 12 points above the footer's row.
            const double bodyBottom = footerTop - 12;
            // Two points of tolerance are allowed, as the top of the title word is measured and
            // not the edge of its block.
            for (double top : titles)
                ASSERT_GE(bodyBottom - top, 150 - 2)
                    << "a block starts in the last 150 points of page " << p;
            // The distance between two titles is the height of one summary block. Say it is 120
            // with 140 left on the page before: the block would fit, but 140 is under 150, so it
            // moves on. That is the case being looked for.
            if (p > 1 && titles.size() >= 2 && titles[1] - titles[0] < roomLeft) {
                movedThoughItFitted = true;
                EXPECT_TRUE(pdf.flatText(p, p).contains("Only the session summary was recorded"));
            }
            roomLeft = bodyBottom - lastBottom;
        }
    }
    // If no length produced that case, the loop has not shown the rule at work and the test must
    // fail.
    EXPECT_TRUE(movedThoughItFitted);
}

TEST(LessonHistoryPdf, ThreePagesReadPageOneToThreeOfThree) {
    const test::ZoneScope zone("UTC");
    // The fewest sessions that fill three pages.
    for (int count = 8; count <= 40; ++count) {
        // Sessions are added one at a time, so the first document to get past two pages must have
        // exactly three; a jump to four is caught below.
        const PdfOnDisk pdf(historyPdf(stackedSessions(count)));
        if (pdf.pages() < 3)
            continue;
        ASSERT_EQ(pdf.pages(), 3);
        for (int p = 1; p <= 3; ++p)
            EXPECT_TRUE(pdf.flatText(p, p).contains(QStringLiteral("Page %1 / 3").arg(p))) << p;
        EXPECT_FALSE(pdf.flatText().contains("Page 4"));
        return;
    }
    // Reached only when the largest count still gives fewer than three pages.
    FAIL() << "forty sessions did not fill three pages";
}
