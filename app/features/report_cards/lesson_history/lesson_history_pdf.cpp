/*
 * Turns a learner's lesson sessions into the bytes of a PDF. The fonts are made first, then
 * historyBlocks reads the sessions into ready texts and tables, and the body callback only places
 * those blocks on the pages. The running header and footer are callbacks in the page setup, drawn
 * in bands whose heights are worked out from the same fonts. The synchronous function does all the
 * work; the coroutine below it only owns the arguments and hands on the result.
 */
#include "app/features/report_cards/lesson_history/lesson_history_pdf.h"

#include "app/core/outside_text.h"

#include <QDir>
#include <optional>

namespace tessaly::report_cards {

using documents::PdfPages;
using documents::PdfTable;
using documents::PdfTableColumn;
using documents::PdfText;
using documents::sized;

namespace {

const QColor kHistoryAccent(0x16, 0x2B, 0x48);
const QColor kHistoryRule(224, 224, 224);

// The fonts of the document, each made once: a font made again for every text is looked up
// again in the font database when drawn.
struct HistoryFonts {
    QFont title;   // the learner's name
    QFont session; // a session's title
    QFont tableHead;
    QFont text8;
    QFont text9;
    QFont text10;
};

PdfTable activityTable(const HistoryFonts& fonts, const QList<LessonHistoryActivity>& activities) {
    PdfTable table;
    // One weight per column, in the order of the head texts and of the cells appended per
    // activity; a column added here needs an entry in both. The weights add up to 6, so the date
    // column has 1.8 of 6, or 30 percent of the total weight.
    for (double w : {1.25, 1.6, 1.35, 1.8}) {
        PdfTableColumn c;
        c.weight = w;
        table.columns.append(c);
    }
    table.head = QStringList{QStringLiteral("Activity"), QStringLiteral("Result / status"),
                             QStringLiteral("Content"), QStringLiteral("Date & time")};
    for (const LessonHistoryActivity& a : activities)
        table.rows.append({a.label(), a.result(), a.content(), a.timeLine()});
    table.headFont = fonts.tableHead;
    table.headText = Qt::white;
    table.headFill = kHistoryAccent;
    table.bodyFont = fonts.text9;
    table.bodyText = QColor(0x1F, 0x29, 0x37);
    table.rule = kHistoryRule;
    table.ruleWidth = 0.4;
    table.grid = true;
    return table;
}

// One session's block: its heading paragraphs, then its activities' table or the note that
// only the summary was recorded.
struct HistoryBlock {
    QList<PdfText> head;
    // Empty when the session has no activities; the body then prints its note in place of a table
    // with only a head row.
    std::optional<PdfTable> table;
};

// The blocks' texts are read off the sessions once; the pages are laid out twice (counted, then
// drawn), and every getter of a session reads its rows again.
QList<HistoryBlock> historyBlocks(const HistoryFonts& fonts,
                                  const QList<LessonHistorySession>& sessions, const QColor& ink) {
    QList<HistoryBlock> blocks;
    blocks.reserve(sessions.size());
    for (const LessonHistorySession& session : sessions) {
        HistoryBlock block;
        // Three paragraphs are there for every session. The second is one paragraph with a line
        // break in it, such as "At home | Completed", then "07 Mar 2025 · 14:05 SAST | Level: Not
        // recorded". An unlinked session's key is a made-up one, so the third says that no ID was
        // recorded instead of printing it.
        block.head = {{session.title(), fonts.session, kHistoryAccent},
                      {session.context() + QStringLiteral(" | ") + session.status() +
                           QLatin1Char('\n') + lessonTimeLabel(session.completedAt()) +
                           QStringLiteral(" | Level: ") +
                           session.level().value_or(QStringLiteral("Not recorded")),
                       fonts.text10, ink},
                      {session.linked() ? QStringLiteral("Session: ") + session.key()
                                        : QStringLiteral("Session ID not recorded"),
                       fonts.text8, ink}};
        // The result is optional: an empty one adds no paragraph, so no blank line appears under
        // the session ID.
        const QString summary = session.summaryResult();
        if (!summary.isEmpty())
            block.head.append({summary, fonts.text9, ink});
        // The gap before the table belongs to whichever paragraph ends the heading: the summary
        // when there is one, else the session ID. It has to be set after the append above, or the
        // gap would fall between those two.
        block.head.last().spaceAfter = 8;
        const QList<LessonHistoryActivity> activities = session.activities();
        if (!activities.isEmpty())
            block.table = activityTable(fonts, activities);
        blocks.append(std::move(block));
    }
    return blocks;
}

} // namespace

QByteArray buildLessonHistoryPdfNow(const QString& dataNote, const QString& filterLabel,
                                    const QList<LessonHistorySession>& sessions,
                                    const QString& studentSlug, const QString& studentName,
                                    const ReportDocumentOptions& options) {
    const QDir bundle(resolvedBundleFolder(options));
    documents::PdfFontSet fonts;
    const QString regularPath = QStringLiteral("assets/fonts/Sen/Sen-Regular.ttf");
    const QString boldPath = QStringLiteral("assets/fonts/Sen/Sen-Bold.ttf");
    const QFont base = fonts.add(bundle.filePath(regularPath), regularPath);
    const QFont bold = fonts.add(bundle.filePath(boldPath), boldPath);
    // The time is written as UTC text with its zone, so lessonTimeLabel can show it in local time
    // with the zone's name; text without a zone would be labelled "(zone not recorded)". It is
    // read once, before the layout, so both runs over the pages print the same time.
    const QString generated =
        lessonTimeLabel(reportNow(options).toUTC().toString(Qt::ISODateWithMs));

    const QFont headerFont = sized(bold, 15);
    const QFont footerFont = sized(base, 8);
    documents::PdfPageSetup setup;
    setup.title = QStringLiteral("Lesson history · ") + studentName;
    setup.margins = QMarginsF(32, 32, 32, 32);
    // The header text sits at the top of its band, which leaves the extra 12 points as blank space
    // above the body. The footer has its 12 points at the top instead, and its callback moves down
    // by the same amount; change both numbers together.
    setup.headerHeight = documents::lineHeightPoints(headerFont) + 12;
    setup.footerHeight = 12 + documents::lineHeightPoints(footerFont);
    // The font is captured by value, so the callback stored in the setup doesn't refer to a local
    // variable.
    setup.header = [headerFont](PdfPages& pages, const QRectF& band) {
        pages.text(band, headerFont, kHistoryAccent,
                   QStringLiteral("CORVANTA  /  LESSON HISTORY & RESULTS"),
                   Qt::AlignLeft | Qt::AlignTop);
    };
    setup.footer = [footerFont](PdfPages& pages, const QRectF& band) {
        // Both footer texts are drawn into this one row, the note to the left and the page number
        // to the right.
        const QRectF row = band.adjusted(0, 12, 0, 0);
        const QColor grey(0x6B, 0x72, 0x80);
        pages.text(row, footerFont, grey, QStringLiteral("Confidential learner report"),
                   Qt::AlignLeft | Qt::AlignTop);
        // The count is known from the run that counted the pages.
        if (pages.pageCount() > 0)
            pages.text(row, footerFont, grey,
                       QStringLiteral("Page %1 / %2").arg(pages.page()).arg(pages.pageCount()),
                       Qt::AlignRight | Qt::AlignTop);
    };

    const QColor ink(0x1F, 0x29, 0x37);
    HistoryFonts f;
    f.title = sized(bold, 22);
    f.session = sized(bold, 14);
    f.tableHead = sized(bold, 9);
    f.text8 = sized(base, 8);
    f.text9 = sized(base, 9);
    f.text10 = sized(base, 10);
    // Built outside the body callback, which runs more than once, so the sessions aren't read
    // again for each run.
    const QList<HistoryBlock> blocks = historyBlocks(f, sessions, ink);
    // Captures the local variables by reference, so it may only be called while this function is
    // running.
    const auto body = [&](PdfPages& pages) {
        pages.paragraphs(
            {{text::isolatedOutsideText(studentName), f.title, ink},
             {QStringLiteral("Learner: ") + studentSlug, f.text9, ink, Qt::AlignLeft, 8},
             {filterLabel + QStringLiteral(" | ") + QString::number(sessions.size()) +
                  QStringLiteral(" sessions\n") + dataNote + QStringLiteral("\nGenerated: ") +
                  generated,
              f.text9, ink, Qt::AlignLeft, 16}},
            pages.left(), pages.width());
        for (const HistoryBlock& block : blocks) {
            // A block never starts in the last 150 points of a page.
            pages.ensure(150);
            pages.paragraphs(block.head, pages.left(), pages.width());
            // The block's own table decides between table and note, so a session with a summary
            // result but no activities gets its heading and then the note.
            if (block.table)
                pages.table(*block.table);
            else
                pages.paragraphs({{QStringLiteral("Only the session summary was recorded; "
                                                  "activity details are unavailable."),
                                   f.text10, ink}},
                                 pages.left(), pages.width());
            pages.space(20);
        }
        pages.paragraphs({{QStringLiteral("Home/class describes the recorded lesson context. Older "
                                          "records may not contain this information. Unscored "
                                          "activities show completion only."),
                           f.text8, ink}},
                         pages.left(), pages.width());
    };
    return documents::renderPdf(setup, body, true);
}

// The parameters are taken by value: the coroutine's frame holds them, so a caller's temporaries
// may end before the task does.
QCoro::Task<QByteArray> buildLessonHistoryPdf(QString dataNote, QString filterLabel,
                                              QList<LessonHistorySession> sessions,
                                              QString studentSlug, QString studentName,
                                              ReportDocumentOptions options) {
    // Nothing is awaited here, so the whole layout runs on the thread that runs this task and
    // holds it until the bytes are ready. An exception from the layout reaches whoever awaits the
    // task.
    QByteArray bytes = buildLessonHistoryPdfNow(dataNote, filterLabel, sessions, studentSlug,
                                                studentName, options);
    co_return bytes;
}

} // namespace tessaly::report_cards
