// Names from outside on the centre's pages and documents: a name of 3,000 letters without a space,
// one that turns the text after it round (U+202E) and one under twenty stacked accents. Each page
// keeps to its window at 1,280 and 900 pixels, and what follows a name reads in its own order.

#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/ui/outside_text.h"
#include "app/ui/text_label.h"
#include "app/widgets/player_portrait.h"
#include "tests/components/components_fixture.h"
#include "tests/fridge_roster/fridge_roster_fixture.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using test::PdfOnDisk;

namespace {

// One hostile name and the label that tells a failing pass apart: `what` only goes into the trace,
// `name` is what the widgets and documents are given.
struct OutsideName {
    const char* what;
    QString name;
};

// The override is never closed, so by the bidirectional rules it holds until its paragraph ends
// unless something around it closes it. The accents all sit on the last letter, which makes that
// name 23 UTF-16 units long but only three letters wide.
QList<OutsideName> outsideNames() {
    return {
        {"3,000 letters without a space", QString(3000, u'W')},
        {"a right-to-left override inside", QStringLiteral("Ann\u202Eabc")},
        {"twenty combining accents", QStringLiteral("Zoe") + QString(20, QChar(0x0301))},
    };
}

// Whether the letters of `after`, which follows a name in `line`, stand left to right.
bool readsInOrder(const QString& line, const QString& after, const QFont& font) {
    // The last match is taken because the name could hold the same text itself. Text that is
    // missing altogether counts as a failure, so a line that lost its ending cannot pass.
    const qsizetype from = line.lastIndexOf(after);
    if (from < 0)
        return false;
    QTextLayout layout(line, font);
    QTextOption option;
    // With the paragraph's own direction fixed, only characters within the line can turn its order
    // round.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    // Wide enough for 3,000 letters on a single line: cursorToX() answers for this one line, so
    // nothing may wrap on to a second.
    laid.setLineWidth(1e7);
    layout.endLayout();
    // Neighbours are compared in pairs: "abc" gives a with b and b with c. In a run turned round,
    // x falls as the index grows, so its first pair already fails. Equal positions fail too.
    for (qsizetype i = from; i + 1 < from + after.size(); ++i)
        if (laid.cursorToX(int(i)) >= laid.cursorToX(int(i + 1)))
            return false;
    return true;
}

// The right edge of the rightmost word pdftotext finds on a page, in points.
double rightmostWord(const PdfOnDisk& pdf, int page) {
    // The -bbox output gives each word with its coordinates, -f and -l with the same number keep
    // it to one page, and the final dash sends it to standard output.
    const QString html = PdfOnDisk::run(QStringLiteral("pdftotext"),
                                        {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), pdf.path(), QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" "
                                                        "xMax=\"([0-9.]+)\""));
    // A page without words gives 0, which any upper limit accepts, so the tests that call this
    // also look for texts they expect on the page.
    double right = 0;
    for (auto it = word.globalMatch(html); it.hasNext();)
        right = std::max(right, it.next().captured(1).toDouble());
    return right;
}

} // namespace

// Three names at two widths make six windows, each built afresh. Hints are checked as well as real
// widths, because a layout's minimum can hold a window wider than resize() asked for.
TEST(OutsideNames, TheStudentsListKeepsToItsWindowAndTheLineAfterTheName) {
    test::Components c;
    const QString when = QStringLiteral("Wed, 30 Dec · 05:00");
    for (const OutsideName& n : outsideNames()) {
        for (const int width : {1280, 900}) {
            SCOPED_TRACE(std::string(n.what) + " at " + std::to_string(width));
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* details = new ui::TextLabel(ui::TextLabel::Outside{1});
            // Only the name is isolated, before the time is joined on. Wrapped round the whole
            // string, the isolation would leave the time inside the override's reach.
            details->setText(ui::isolatedOutsideText(n.name) + QStringLiteral(" · ") + when);
            auto* tile = new institution::InstitutionStudentListTile(
                c.services(), QStringLiteral("kim"), n.name, std::nullopt, false, details, nullptr);
            column->addWidget(tile);
            window.resize(width, 700);
            window.show();
            // The layout hands out its sizes while events are processed; the widths read below
            // would be stale without this.
            QApplication::processEvents();
            EXPECT_LE(window.minimumSizeHint().width(), width);
            EXPECT_LE(window.sizeHint().width(), width);
            EXPECT_LE(tile->width(), width);
            auto* identity = tile->findChild<widgets::PlayerIdentity*>();
            // The lines below use the pointer, so the test has to stop here, which also skips the
            // names and widths still to come.
            ASSERT_NE(identity, nullptr);
            // The name stays whole behind what is drawn.
            EXPECT_EQ(identity->nameText(), n.name);
            auto* name =
                identity->findChild<ui::TextLabel*>(QStringLiteral("player-identity-name"));
            ASSERT_NE(name, nullptr);
            EXPECT_LE(name->geometry().right(), width);
            // The label holds the name between U+2068 and U+2069, while nameText() above gives it
            // without them.
            EXPECT_EQ(name->text(), ui::isolatedOutsideText(n.name));
            // The marks stay on the name's own line, and every line is one of the label's height.
            for (const QString& line : name->visibleLines(name->contentsRect().width()))
                EXPECT_TRUE(readsInOrder(line + QStringLiteral(" · ") + when, when, name->font()));
            EXPECT_TRUE(readsInOrder(details->text(), when, details->font()));
        }
    }
}

// Plain strings are enough here: the endings are joined to the isolated name and measured in the
// default font, without a widget.
TEST(OutsideNames, AParentsCardTitleAndAReviewLineReadInOrderAfterTheName) {
    QFont font;
    for (const OutsideName& n : outsideNames()) {
        SCOPED_TRACE(n.what);
        const QString isolated = ui::isolatedOutsideText(n.name);
        EXPECT_TRUE(readsInOrder(isolated + QStringLiteral(" se Tessaly"),
                                 QStringLiteral(" se Tessaly"), font));
        EXPECT_TRUE(readsInOrder(isolated + QStringLiteral(" · Grade 3"),
                                 QStringLiteral(" · Grade 3"), font));
    }
    // What the lines would show without the isolation: the check tells them apart.
    EXPECT_FALSE(readsInOrder(QStringLiteral("Ann\u202Eabc se Tessaly"),
                              QStringLiteral(" se Tessaly"), font));
}

// The same name goes in as learner, space and franchise, so the cells, the heading and the file
// name all meet it in one document.
TEST(OutsideNames, TheWeeklyRosterClipsEachNameInItsCellAndKeepsItsPage) {
    for (const OutsideName& n : outsideNames()) {
        SCOPED_TRACE(n.what);
        institution::week::WeeklyRosterPreview week;
        // Five days from Monday 5 January 2026, so Friday the 9th is the last.
        for (int d = 0; d < 5; ++d) {
            institution::week::WeeklyRosterDayPreview day;
            day.date = QDate(2026, 1, 5).addDays(d);
            institution::week::WeeklyRosterSlotPreview slot;
            slot.label = QStringLiteral("08:00");
            // An ordinary learner shares the slot with the outside name, and the extracted text
            // must still hold that second name whole.
            slot.students << roster::RosterEntry::ofLearner(
                                 {{QStringLiteral("slug"), QStringLiteral("a")},
                                  {QStringLiteral("name"), n.name}})
                          << roster::RosterEntry::ofLearner(
                                 {{QStringLiteral("slug"), QStringLiteral("b")},
                                  {QStringLiteral("name"), QStringLiteral("Thandi Dlamini")}});
            day.daySlots << slot;
            week << day;
        }
        institution::week::WeeklyRosterPdfInput in;
        in.preview = week;
        in.accent = QColor(0x4A, 0x90, 0xE2);
        in.spaceName = n.name;
        in.franchiseName = n.name;
        // A fixed clock, since the export date is one of the texts looked for below.
        in.now = QDateTime(QDate(2026, 1, 5), QTime(9, 30));
        in.bundleFolder = test::bundleFolder();
        // The limit is counted in UTF-8 bytes, not letters: the long name alone would take 3,000,
        // and each combining accent takes two.
        EXPECT_LE(
            institution::week::weeklyRosterFileName(n.name, QDate(2026, 1, 5)).toUtf8().size(),
            255);
        const PdfOnDisk pdf(institution::week::renderWeeklyRosterPdf(in));
        // A3 on its side, in points: 420 mm / 25.4 × 72 = 1190.55. The same figure is the limit
        // for the rightmost word.
        EXPECT_EQ(pdf.pageSize(), "1190.55 x 841.89");
        EXPECT_EQ(pdf.pages(), 1);
        EXPECT_LE(rightmostWord(pdf, 1), 1190.55);
        const QString text = pdf.flatText();
        for (const char* expected :
             {"Thandi Dlamini", "Roster for Teaching Space", "Exported 2026-01-05"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                      << text.toStdString();
    }
}

TEST(OutsideNames, TheReadingSkillsTestHeaderKeepsItsOrderAndItsPage) {
    // The service takes its clock as a function, which pins the date in the header to 01 Sep 2025.
    const report_cards::TessalyReadingSkillsTestService service(
        {test::bundleFolder(), [] { return QDateTime(QDate(2025, 9, 1), QTime(8, 0)); }});
    for (const OutsideName& n : outsideNames()) {
        SCOPED_TRACE(n.what);
        report_cards::ReadingSkillsTestInputs in;
        in.centreName = n.name;
        in.evaluation = evaluation::EvaluationSession::initial(QStringLiteral("eval-2"),
                                                               QStringLiteral("learner-one"), 4);
        in.studentName = n.name;
        in.term = QStringLiteral("3");
        in.title = n.name;
        in.year = 2025;
        const auto made = test::runTask(service.build(in));
        // A file system takes the file's name.
        EXPECT_LE(made.fileName.toUtf8().size(), 255);
        // The ending is 44 bytes long and has to survive whole, so at most 211 of the 255 are left
        // for whatever stands before it.
        EXPECT_TRUE(made.fileName.endsWith("_term_3_2025_tessaly-reading-skills-test.pdf"));
        const PdfOnDisk pdf(made.bytes, QStringLiteral("skills.pdf"));
        // A4 upright, in points: 210 mm / 25.4 × 72 = 595.28.
        EXPECT_EQ(pdf.pageSize(), "595.28 x 841.89");
        EXPECT_LE(rightmostWord(pdf, 1), 595.28);
        const QString text = pdf.flatText(1, 1);
        // The bullets lie outside Latin-1, so these texts are read as UTF-8.
        for (const char* expected : {"for Term 3 2025", "Term 3 • 2025 • 01 Sep 2025", "Afrikaans"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << text.toStdString();
    }
}

TEST(OutsideNames, AFamilysFridgeRosterKeepsEachNameToItsColumn) {
    for (const OutsideName& n : outsideNames()) {
        SCOPED_TRACE(n.what);
        test::RosterFixture f;
        // Lessons are keyed by the slugs of the two students passed below. One child carries the
        // outside name, the other is ordinary and shows what the neighbouring column keeps.
        const QHash<QString, QList<centre_schedule::ParentCentreLesson>> lessons{
            {QStringLiteral("ava"),
             {test::rosterLesson(QStringLiteral("ava"), 1, QStringLiteral("08:15"), n.name)}},
            {QStringLiteral("ben"),
             {test::rosterLesson(QStringLiteral("ben"), 2, QStringLiteral("09:00"))}},
        };
        const PdfOnDisk pdf(test::runTask(centre_schedule::buildParentFridgeRoster(
            test::rosterBranding(), n.name, lessons,
            {test::rosterStudent(QStringLiteral("ava"), n.name),
             test::rosterStudent(QStringLiteral("ben"), QStringLiteral("Ben Botha"))},
            test::kRosterWeek, f.sources())));
        // The size reads as "width x height", and the part before the first space is the width.
        // Text that is no number converts to 0, which the next line refuses.
        const double pageWidth = pdf.pageSize().section(u' ', 0, 0).toDouble();
        ASSERT_GT(pageWidth, 0);
        EXPECT_LE(rightmostWord(pdf, 1), pageWidth);
        const QString text = pdf.flatText();
        for (const char* expected : {"Ben Botha", "OUR WEEKLY MISSIONS", "09:00"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                      << text.toStdString();
    }
}
