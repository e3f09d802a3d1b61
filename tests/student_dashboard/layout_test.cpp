// The dashboard's page: its content width, mission control's crew actions by opener, the
// journey count and the saved-settings card.

#include "app/features/gamification/rewards_display.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/screens/student_dashboard/widgets/lumarok_crew_actions.h"
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/language_scope.h"
#include "tests/student_dashboard/page_fixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>

using namespace tessaly;
using namespace tessaly::screens;
using test::waitUntil;

namespace {

class Page : public test::PageFixture {};

// Keeps the page's order, which the tests below rely on when they pick actions by position.
QStringList crewTitles(StudentDashboard* screen) {
    QStringList titles;
    for (const CrewActionEntry& e : screen->page()->crewActions())
        titles << e.title;
    return titles;
}

} // namespace

TEST(StudentDashboardPage, TheContentColumnIsAtMost1180WideWithMarginsOfAtLeast16) {
    // The margin is half of what exceeds 1180, but at least 16. At 1400 that is (1400 - 1180) / 2
    // = 110, and at 1600 it is 210. The two rules meet at 1212, where the half is exactly 16; at
    // 1180 the floor applies and the column shrinks to 1148.
    const struct {
        int width, margin;
    } cases[] = {{1000, 16}, {1180, 16}, {1212, 16}, {1400, 110}, {1600, 210}};
    for (const auto& c : cases)
        EXPECT_EQ(StudentDashboardLayout::sideMargin(c.width), c.margin) << c.width;
}

TEST_F(Page, ContentFollowsTheWindowWidth) {
    addLearnerRow("ana");
    auto h = open(test::kPageLearner, false, QSize(1600, 720));
    auto* page = dashboard(*h)->page();
    // Reads the margin afresh on each call, so the waits below see every new layout.
    const auto side = [page] { return page->content()->layout()->contentsMargins().left(); };
    // The viewport is the window less the app bar's height and the assistant's column beside
    // it (a scroll bar may take some width).
    const auto viewport = [page] { return page->scrollArea()->viewport()->width(); };
    // Asking for more than 16 keeps the wait from ending on an early narrow layout, where both
    // sides of the comparison could already agree on the minimum.
    ASSERT_TRUE(waitUntil(
        [&] { return side() > 16 && side() == StudentDashboardLayout::sideMargin(viewport()); }));
    const int column = page->scrollArea()->viewport()->width() - 2 * side();
    // An odd viewport width cannot be split evenly. At 1401, margins of 111 leave 1179, which
    // passes, while margins of 110 would leave 1181, over the limit.
    EXPECT_GE(column, 1179);
    EXPECT_LE(column, 1180);
    // The viewport is now narrower than 1212, so the minimum margin must come back on a page that
    // is already open.
    h->resize(QSize(1000, 720));
    EXPECT_TRUE(waitUntil([&] { return side() == 16; }));
}

TEST_F(Page, MissionControlOffersFiveActionsByRouteAndNineFromTheCentre) {
    addLearnerRow("ana");
    {
        // Opened by route, which the false stands for; true further down means opened from the
        // centre. The block ends this harness before the second one is opened.
        auto h = open(test::kPageLearner, false);
        // The titles come from the page's list of actions, so they can be read while the panel is
        // still closed and has no action widgets.
        const QStringList titles = crewTitles(dashboard(*h));
        EXPECT_EQ(titles, (QStringList{"Lesson history & results", "Save & close",
                                       "Send home lesson", "Evaluate", "Report card"}));
        auto* panel = dashboard(*h)->page()->missionControl();
        EXPECT_FALSE(panel->bodyBuilt()) << "built the first time it opens";
        panel->reveal();
        // The widgets looked up next belong to the body, so searching before it is built would
        // find no grid.
        ASSERT_TRUE(waitUntil([panel] { return panel->bodyBuilt(); }));
        auto* grid = panel->findChild<student_dashboard::LumarokCrewActionGrid*>();
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->findChildren<student_dashboard::LumarokCrewAction*>().size(), 5);
        for (const char* key : {"studentDashboardSave", "studentDashboardSendOnline",
                                "studentDashboardEvaluate", "studentDashboardReport"})
            EXPECT_TRUE(dashboard(*h)->namedKey(QString::fromLatin1(key)).isMounted()) << key;
    }
    auto h = open(test::kPageLearner, true);
    const QStringList titles = crewTitles(dashboard(*h));
    // Has to stop the test on a mismatch, because the checks after it index into the list. mid(4,
    // 4) covers positions 4 to 7 and last() position 8; the first four titles are not compared
    // here.
    ASSERT_EQ(titles.size(), 9);
    EXPECT_EQ(titles.mid(4, 4), (QStringList{"Schedule", "School reports", "Assign Arcade practice",
                                             "Tessaly learning guidance"}));
    EXPECT_EQ(titles.last(), "Reports & Assessments");
}

TEST_F(Page, ThePageTakesItsTextsFromTheLanguageScopeItJoins) {
    addLearnerRow("ana");
    // Declared first so it outlives the screen the harness owns.
    ui::TessalyLanguageScope::Options afrikaans;
    // With no preference given, the device locale is the only input here that makes the scope
    // Afrikaans.
    afrikaans.deviceLocale = QStringLiteral("af");
    afrikaans.preference = nullptr;
    ui::TessalyLanguageScope scope(nullptr, afrikaans);
    auto h = open(test::kPageLearner, true);
    StudentDashboard* screen = dashboard(*h);
    // Searches the current page on each call. Joining the scope replaces the page, so a button
    // pointer kept from before would belong to the old one.
    const auto chip = [screen] {
        return screen->page()->findChild<QPushButton*>(QStringLiteral("studentDashboardChipStats"));
    };
    ASSERT_TRUE(chip());
    EXPECT_EQ(chip()->text(), "My performance") << "built outside any scope";

    // As the navigator does when it shows the screen.
    scope.layout()->addWidget(screen);
    ASSERT_TRUE(chip());
    EXPECT_EQ(chip()->text(), "My prestasie");
    EXPECT_EQ(crewTitles(screen).first(), "Lesgeskiedenis & uitslae");
    // The replaced page is removed by a deferred delete, so for now the screen still has both as
    // children.
    EXPECT_EQ(screen->findChildren<StudentDashboardLayout*>().size(), 2)
        << "the old page goes on the next turn";
    // Delivers the pending deletes directly, without waiting for an event loop to come round to
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->findChildren<StudentDashboardLayout*>().size(), 1);
}

TEST_F(Page, AScreenOpenedInItsScopesLanguageBuildsItsPageOnce) {
    addLearnerRow("ana");
    ui::TessalyLanguageScope::Options afrikaans;
    afrikaans.deviceLocale = QStringLiteral("af");
    afrikaans.preference = nullptr;
    ui::TessalyLanguageScope scope(nullptr, afrikaans);
    // The language the navigator's screen context hands the builder.
    auto h = open(test::kPageLearner, true, QSize(1280, 720), QStringLiteral("af"));
    StudentDashboard* screen = dashboard(*h);
    // Kept to compare by address later: the same pointer after joining the scope means the page
    // was not replaced.
    StudentDashboardLayout* first = screen->page();
    const auto chip = [screen] {
        return screen->page()->findChild<QPushButton*>(QStringLiteral("studentDashboardChipStats"));
    };
    ASSERT_TRUE(chip());
    EXPECT_EQ(chip()->text(), "My prestasie") << "built in the language it opens in";

    scope.layout()->addWidget(screen);
    EXPECT_EQ(screen->page(), first);
    // A rebuild would leave the old page waiting for its deferred delete and make this two, as in
    // the test above.
    EXPECT_EQ(screen->findChildren<StudentDashboardLayout*>().size(), 1);
    EXPECT_EQ(crewTitles(screen).first(), "Lesgeskiedenis & uitslae");

    // The scope still decides once the screen is in it.
    test::runTask(scope.select(QStringLiteral("en")));
    // The page opened in Afrikaans, so English text here shows that a later choice in the scope
    // overrides the opening language.
    EXPECT_EQ(chip()->text(), "My performance");
}

TEST_F(Page, TheBuilderCountsTheTickedSectionsAndTheCardSaysWhereSettingsCameFrom) {
    addLearnerRow("ana");
    auto h = open(test::kPageLearner, false);
    StudentDashboard* screen = dashboard(*h);
    EXPECT_TRUE(screen->page()->builderText().contains("9 of 9 selected")) << "none stored: all";
    // With nothing stored, all nine sections count as ticked, so clearing one must leave the other
    // eight rather than an empty selection.
    screen->setJourneySection(QStringLiteral("ticket"), false);
    EXPECT_TRUE(waitUntil([&] {
        // The label is looked up again on each try and may be absent for a moment, hence the null
        // check.
        auto* b = h->find<QLabel>(QStringLiteral("studentDashboardBuilder"));
        return b && b->text().contains("8 of 9 selected");
    }));

    // The settings labels are part of the panel and are read only after it has been revealed and
    // the wait below has found one of them.
    screen->page()->missionControl()->reveal();
    ASSERT_TRUE(waitUntil([&] { return h->find<QLabel>("studentDashboardSyncStatus"); }));
    EXPECT_EQ(h->find<QLabel>("studentDashboardSettingsSource")->text(),
              screen->settingsSourceLabel());
    EXPECT_EQ(h->find<QLabel>("studentDashboardSettingsSummary")->text(),
              screen->settingsStatusSummary());
    // The label exists even without a failure, as the wait above needs it; only its visibility
    // changes.
    EXPECT_FALSE(h->find<QLabel>("studentDashboardSyncStatus")->isVisible())
        << "no failure reason, no sync status line";
}

TEST_F(Page, ATickedJourneyBoxShowsATickOnItsAccentFill) {
    // A stored list with one entry ticks just that section, which gives a ticked and an unticked
    // box on the same page to compare.
    addLearnerRow("ana", {{"online_lesson_sections", R"(["ticket"])"}});
    auto h = open(test::kPageLearner, false);
    auto* box = h->find<QCheckBox>(QStringLiteral("journey-section-ticket"));
    auto* other = h->find<QCheckBox>(QStringLiteral("journey-section-reading"));
    ASSERT_TRUE(box && other);
    ASSERT_TRUE(box->isChecked());
    ASSERT_FALSE(other->isChecked());
    // Both colours are derived from the page's own palette, so the test keeps working when the
    // accent changes.
    const QColor accent =
        shared::DashboardViewScope::paletteOf(dashboard(*h)->page()->content()).accent;
    const QColor ink = TickBox::tickColour(accent);
    // Pixels of the indicator near the tick's colour and near the accent.
    const auto count = [&](QCheckBox* b) {
        QStyleOptionButton option;
        option.initFrom(b);
        const QRect indicator =
            b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b);
        const QImage image = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The grabbed image is in device pixels while the indicator rectangle is in widget
        // coordinates. At a ratio of 2, widget column 5 is read from image column 10.
        const qreal scale = image.width() / qreal(b->width());
        // Adds up the differences of the three channels. Differences of 30, 30 and 29 make 89 and
        // count as near; 30 in each makes 90 and does not. The parameter b hides the check box of
        // the same name outside.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   90;
        };
        std::pair<int, int> inkAndAccent{0, 0};
        // Both ends are included because QRect's bottom() and right() name the last row and column
        // inside the rectangle.
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                const QColor c = image.pixelColor(int(x * scale), int(y * scale));
                inkAndAccent.first += near(c, ink);
                inkAndAccent.second += near(c, accent);
            }
        return inkAndAccent;
    };
    const auto [ticks, fill] = count(box);
    EXPECT_GE(ticks, 6) << "a tick is drawn on the ticked box";
    EXPECT_GE(fill, 20) << "over the accent fill";
    // Compared with the ticked box instead of zero, so a few accent-like pixels are tolerated: a
    // fill of 20 allows at most 9 here.
    EXPECT_LT(count(other).second, fill / 2) << "an unticked box has no fill";
}

// The assistant's launcher stands beside the page: it lies over none of the page's texts,
// buttons and fields, nor the reading trail's figure, wherever they are scrolled to.
TEST_F(Page, TheLauncherCoversNothingOnThePage) {
    addLearnerRow("ana");
    // With a summary the page shows its statistics and their trail.
    using Summary = gamification::StudentGameSummary;
    // Set before any screen is opened. The loader and the starting value are both an empty
    // summary, so the page has one from the beginning.
    screenServices->gameSummary = [](QString slug) {
        return std::make_shared<gamification::RewardsDisplayState<Summary>>(
            slug, []() -> QCoro::Task<Summary> { co_return Summary{}; }, Summary{},
            gamification::PresentationGuard{});
    };
    // Three readings at 100, 110 and 120 words per minute give the trail several points. The
    // question counts and scores stay 0, so speed is the only measure that varies.
    for (int day = 1; day <= 3; ++day)
        tmp.exec(QStringLiteral("INSERT INTO results (student_slug, type, story, total_questions, "
                                "correct_answers, score, date_taken, reading_wpm) VALUES ('ana', "
                                "'reading', 'STORY1', 0, 0, 0, ?, ?)"),
                 {QStringLiteral("2024-05-0%1 10:00:00").arg(day), 90 + 10 * day});
    // One ordinary and one narrow window, each opened fresh, since less width leaves less room
    // beside the launcher.
    for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
        SCOPED_TRACE(size.width());
        auto h = open(test::kPageLearner, false, size);
        auto* launcher = h->find<support::ReziHelpLauncher>(QStringLiteral("rezi-help-launcher"));
        ASSERT_NE(launcher, nullptr);
        EXPECT_TRUE(test::shownWhole(launcher));
        // Searches on each call because the chart may appear only after the page has loaded its
        // results.
        const auto trail = [&] { return h->widget()->findChild<student_dashboard::TrailChart*>(); };
        ASSERT_TRUE(waitUntil([&] { return trail() && trail()->isVisible(); }));
        // Beside it, so at no scroll height.
        EXPECT_LT(test::windowRect(trail()).right(), test::windowRect(launcher).left());
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // which controls are covered.
        EXPECT_EQ(test::controlsUnder(launcher, h->widget()), QStringList());
    }
}
