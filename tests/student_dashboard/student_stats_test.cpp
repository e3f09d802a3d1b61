// The statistics panel over a real dashboard controller: its states, the cards it shows, the
// one request for adjustments per new result list, and the rewards section.

#include "app/screens/student_dashboard/student_stats/student_stats.h"
#include "app/screens/student_dashboard/widgets/journey_section_header.h"
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "tests/student_dashboard/dashboard_fixture.h"

#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tessaly;
using test::waitUntil;
using widgets::StudentStats;

namespace {

// Supplies a panel with a summary loader under the test's control. The results and the learner
// come from the fixture's database through the controller, while the summary comes from the lambda
// here, so the two can arrive at different times and a test has to wait for each. The lambdas
// capture this, so a panel must not outlive the fixture.
class StatsPanel : public test::DashboardFixture {
protected:
    std::shared_ptr<StudentStats::SummaryState> summaryState() {
        return std::make_shared<StudentStats::SummaryState>(
            QStringLiteral("ana"),
            [this]() -> QCoro::Task<gamification::StudentGameSummary> {
                // Counted before the failure check, so a failed load counts as well. The retry
                // test relies on that when it expects exactly one more.
                ++summaryLoads;
                if (summaryFails)
                    throw TessalyException(QStringLiteral("offline"));
                gamification::StudentGameSummary s;
                s.totalXp = 500;
                s.gamesPlayed = 4;
                co_return s;
            },
            gamification::StudentGameSummary::empty(), gamification::PresentationGuard{});
    }
    // Each call makes its own summary state, so panels share the controller but not the loaded
    // summary. The caller owns the panel and can destroy it at a chosen moment.
    std::unique_ptr<StudentStats>
    panelFor(const std::shared_ptr<student_dashboard::StudentDashboardController>& c,
             widgets::StudentStatsAnchors anchors = {}) {
        StudentStats::Inputs in;
        in.args = c->args();
        in.play = [this] { ++plays; };
        in.anchors = anchors;
        auto panel = std::make_unique<StudentStats>(c, summaryState(), in);
        panel->resize(900, 1200);
        return panel;
    }
    QVariantMap ana() {
        addLearnerRow(QStringLiteral("ana"));
        return row();
    }
    int summaryLoads = 0;
    // Read on each load, not when the panel is built, so clearing it after a failure lets the
    // retry succeed.
    bool summaryFails = false;
    int plays = 0;
};

TEST_F(StatsPanel, LoadsThenShowsPlaceholdersWithoutResults) {
    auto c = controllerFor(ana());
    auto panel = panelFor(c);
    EXPECT_EQ(panel->shown(), StudentStats::Shown::loading);
    settle(*c);
    ASSERT_TRUE(waitUntil([&] { return panel->shown() == StudentStats::Shown::content; }));
    EXPECT_EQ(panel->emptyHint(),
              QStringLiteral("Your first adventure starts here. Complete a lesson to see your "
                             "results."));
    EXPECT_EQ(panel->header()->titleText(), QStringLiteral("Your star power"));
    ASSERT_EQ(panel->tiles(0).size(), 4);
    ASSERT_EQ(panel->tiles(1).size(), 3);
    EXPECT_EQ(panel->tiles(0)[0]->valueText(), QStringLiteral("0"));
    EXPECT_EQ(panel->tiles(0)[3]->valueText(), QStringLiteral("—"));
    EXPECT_EQ(panel->tiles(0)[2]->captionText(), QStringLiteral("Tested: --\nPrevious: --"));
    // isVisibleTo asks whether the trail would show if the panel did. The panel is never shown
    // here, so isVisible would be false in any case and prove nothing.
    EXPECT_FALSE(panel->trail()->isVisibleTo(panel.get()));
    // The XP comes from the summary and not from the results, so it is waited for separately from
    // the content state.
    ASSERT_TRUE(waitUntil([&] { return panel->tiles(0)[1]->valueText() == u"500"; }));
    // Gives a deferred request time to go out before the count is checked; without the wait, 0
    // could just mean too early.
    test::pump(50);
    EXPECT_EQ(panel->adjustmentsRequested(), 0);

    // The header's journey button runs the play action; the sections start closed.
    panel->header()->button()->click();
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(panel->sectionOpen(0));
    EXPECT_FALSE(panel->sectionOpen(1));
    panel->setSectionOpen(1, true);
    // Section numbers and tile groups are counted separately: section 1 holds the rewards, whose
    // tiles are group 3. The second of them is the games played, 4 from the summary.
    ASSERT_EQ(panel->tiles(3).size(), 9);
    EXPECT_EQ(panel->tiles(3)[1]->valueText(), QStringLiteral("4"));
}

TEST_F(StatsPanel, AsksForAdjustmentsOnceForEachNewResultList) {
    addResult("ana", 3, "comprehension", 80);
    auto c = controllerFor(ana());
    widgets::StudentStatsAnchors anchors;
    // The panel gets a copy of these anchors, yet the widget it attaches is read below through the
    // test's own. Copies of a key therefore have to refer to the same target.
    anchors.reading = onboarding::TargetKey();
    anchors.xp = onboarding::TargetKey();
    auto panel = panelFor(c, anchors);
    settle(*c);
    ASSERT_TRUE(waitUntil([&] { return panel->adjustmentsRequested() == 1; }));
    ASSERT_TRUE(panel->lastScheduled().has_value());
    EXPECT_EQ(panel->lastScheduled()->comprehensionAccuracy, 80);
    EXPECT_TRUE(panel->lastScheduled()->signature.startsWith(QStringLiteral("comprehension|")));
    // The three closing bars are the blank segments for spelling, perceptual spelling and
    // perceptual reading, none of which has a result yet.
    EXPECT_TRUE(panel->lastScheduled()->signature.endsWith(QStringLiteral("|||")));
    ASSERT_TRUE(waitUntil([&] {
        return c->state().adjustmentsInput &&
               *c->state().adjustmentsInput == *panel->lastScheduled();
    }));
    EXPECT_EQ(anchors.reading->widget(), panel->tiles(0)[2]);
    EXPECT_EQ(anchors.xp->widget(), panel->tiles(0)[1]);

    // A rebuild keeps the metrics; a state change that keeps the results, and the same results
    // read again, ask nothing new.
    const int builds = panel->metricsBuilds();
    panel->dashboardLookChanged();
    EXPECT_EQ(panel->metricsBuilds(), builds);
    c->setTicketMode(QStringLiteral("letters"));
    test::runTask(c->refreshResults());
    test::pump(100);
    EXPECT_EQ(panel->adjustmentsRequested(), 1);

    // A new result: one more request.
    addResult("ana", 5, "spelling", 60);
    test::runTask(c->refreshResults());
    ASSERT_TRUE(waitUntil([&] { return panel->adjustmentsRequested() == 2; }));
    EXPECT_EQ(panel->lastScheduled()->spellingAccuracy, 60);
}

TEST_F(StatsPanel, ASettersChangeKeepsTheMetricsAndANewTestedSpeedShows) {
    addResult("ana", 3, "reading", 70);
    addResult("ana", 4, "comprehension", 80);
    auto c = controllerFor(ana());
    auto panel = panelFor(c);
    settle(*c);
    // The rewards list stays empty until the summary arrives, so nine cards mean that both results
    // and summary are in. Counting builds earlier could catch one still to come.
    ASSERT_TRUE(waitUntil([&] { return panel->content().rewards.size() == 9; }));
    const int builds = panel->metricsBuilds();
    const QString lastActive = panel->content().rewards[4].value;
    // Without this the later comparison could pass by matching one placeholder with another.
    ASSERT_NE(lastActive, QStringLiteral("—"));
    // Each setter hands the panel a new learner map; the results stay, so do the metrics.
    c->setReadingWpm(120);
    c->setTicketSpeed(900);
    c->setSpellingFlashSpeed(700);
    test::pump(20);
    EXPECT_EQ(panel->metricsBuilds(), builds);
    EXPECT_EQ(panel->content().rewards[4].value, lastActive);
    EXPECT_EQ(panel->content().rewards[5].value, QStringLiteral("700"))
        << "what the state gives is shown at once";

    // The tested speed is read from the learner map: a new one builds them again and shows.
    tmp.exec(
        QStringLiteral("UPDATE students SET tested_percep_reading_wpm = '95' WHERE slug = 'ana'"));
    // The SQL above goes past the controller, whose state keeps the old speed until this refresh
    // reads the learner again.
    test::runTask(c->refreshStudentFromDb());
    // The size check comes first because the tiles are polled while the panel may be rebuilding
    // them, and the index is valid only with enough tiles.
    EXPECT_TRUE(waitUntil(
        [&] { return panel->tiles(1).size() == 3 && panel->tiles(1)[1]->valueText() == u"95"; }));
    EXPECT_GT(panel->metricsBuilds(), builds);
}

TEST_F(StatsPanel, APanelClosedBeforeTheFrameAsksNothing) {
    addResult("ana", 3, "comprehension", 80);
    auto c = controllerFor(ana());
    settle(*c);
    // The controller is settled first, so the results are ready when the panel is built and a
    // request would be due. No events run between construction and reset, so the panel is gone
    // before its deferred request; the pump then gives a leftover one the chance to show itself.
    auto panel = panelFor(c);
    panel.reset();
    test::pump(100);
    EXPECT_FALSE(c->state().adjustmentsInput.has_value());
}

TEST_F(StatsPanel, AFailedSummaryOffersARetry) {
    summaryFails = true;
    auto c = controllerFor(ana());
    auto panel = panelFor(c);
    settle(*c);
    panel->setSectionOpen(1, true);
    ASSERT_TRUE(waitUntil([&] { return panel->retryButton() != nullptr; }));
    EXPECT_EQ(panel->rewardsStatus(), QStringLiteral("Rewards unavailable. Tap to retry."));
    EXPECT_EQ(panel->tiles(0)[1]->valueText(), QStringLiteral("—"));
    const int loads = summaryLoads;
    // Cleared before the click, since the click starts the new load.
    summaryFails = false;
    panel->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel->tiles(3).size() == 9; }));
    EXPECT_EQ(summaryLoads, loads + 1);
}

// Pictures of the panel in both looks for a person to look at; runs only when
// TESSALY_SCREENSHOT_DIR names a folder.
TEST_F(StatsPanel, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    for (int day = 1; day <= 6; ++day)
        addResult("ana", day, "reading", 60 + day * 7);
    // Has no WHERE, so it must run before the comprehension and spelling rows are added or they
    // would get a reading speed too. It turns the scores 67 to 102 into speeds, and the date makes
    // each story name distinct.
    tmp.exec(QStringLiteral("UPDATE results SET reading_wpm = score, story = 'HEN' || date_taken"));
    addResult("ana", 7, "comprehension", 80);
    addResult("ana", 8, "spelling", 65);
    auto c = controllerFor(ana());
    settle(*c);
    for (const auto mode :
         {shared::DashboardViewMode::colourful, shared::DashboardViewMode::classic}) {
        StudentStats::Inputs in;
        in.args = c->args();
        // Created without a parent; adding it to the column makes padded its parent. Each look
        // gets a new panel and summary state, hence the wait for 500 in both rounds.
        auto* panel = new StudentStats(c, summaryState(), in);
        auto* padded = new QWidget;
        auto* column = new QVBoxLayout(padded);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(panel);
        column->addStretch(1);
        shared::DashboardViewScope scope(mode, new student_dashboard::LumarokBackdrop(padded));
        scope.resize(1100, 1700);
        scope.show();
        ASSERT_TRUE(waitUntil([&] {
            return panel->tiles(0).size() == 4 && panel->tiles(0)[1]->valueText() == u"500";
        }));
        panel->setSectionOpen(0, true);
        panel->setSectionOpen(1, true);
        ASSERT_TRUE(waitUntil([&] { return panel->tiles(3).size() == 9; }));
        test::pump(300);
        const QString name = mode == shared::DashboardViewMode::colourful
                                 ? QStringLiteral("student-stats-colourful.png")
                                 : QStringLiteral("student-stats-classic.png");
        EXPECT_TRUE(scope.grab().save(QDir(folder).filePath(name)));
    }
}

} // namespace
