/*
 * Checks the widgets that show rewards in lessons and arcade rounds: the animated burst, the line
 * of pending amounts, the builder that follows a confirmation, the round summary and the lesson
 * earnings counter. The tests build the widgets directly, let the event loop run while animations
 * and delayed coroutines finish, and read labels and flags through accessors. The fixture fixes
 * the text scale and the reduced-motion setting for the whole process, and some tests change them
 * midway, so the order of those calls matters. A last test saves pictures on request.
 */
#include "app/core/async.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/preferences.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"
#include "app/screens/play/presentation/lesson_earnings_counter.h"
#include "app/screens/play/presentation/section_pending_rewards.h"
#include "app/screens/play/presentation/section_reward_burst.h"
#include "app/screens/play/presentation/section_reward_feedback_builder.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::ArcadeRewardSummary;
using gamification::LessonRewardTotals;
using gamification::SectionRewardFeedback;
using play::SectionRewardBurst;

namespace {

class RewardDisplays : public ::testing::Test {
protected:
    void SetUp() override {
        // Text widths and heights depend on the fonts, so they are registered before a widget is
        // built or measured.
        play::registerLessonFonts(test::binDir() + QStringLiteral("/data"));
        // Fixed values, text scale 1.0 and motion on, keep the settings of the machine from
        // deciding the results.
        platform::overrideUiSettings(1.0, false);
    }
    // The override is not tied to the fixture object, so it has to be lifted here or it would
    // reach later tests.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
    // A picture of the widget for a person to look at, in the TESSALY_SCREENSHOT_DIR folder;
    // the widget goes with its frame.
    void picture(QWidget* w, const QString& name) {
        const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        QWidget frame;
        frame.setObjectName(QStringLiteral("shotFrame"));
        // The selector names the frame itself; a bare background rule would pass down to the
        // widget in the picture as well.
        frame.setStyleSheet(QStringLiteral("#shotFrame { background: #1E2446; }"));
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(16, 16, 16, 16);
        // The frame becomes the parent and deletes the widget when it leaves this function, so the
        // widget must come from new and must not be used afterwards.
        w->setParent(&frame);
        layout->addWidget(w);
        frame.resize(420, frame.sizeHint().height() + 40);
        frame.show();
        // Gives the event loop time to lay out and paint before the grab.
        test::pump(30);
        EXPECT_TRUE(frame.grab().save(QDir(folder).filePath(name)));
    }
};

// Takes the feedback by value because the coroutine is suspended during the delay. A reference to
// the caller's temporary would be dead by the time it resumes.
QCoro::Task<SectionRewardFeedback> later(SectionRewardFeedback f, int ms) {
    co_await async::delay(std::chrono::milliseconds(ms));
    co_return f;
}

} // namespace

TEST_F(RewardDisplays, TheBurstPlaysOncePerReward) {
    // Razur amounts are given in thousandths, so 1500 shows as 1.5. The last argument asks for the
    // celebration.
    const auto awarded = SectionRewardFeedback::earned(QString(), 20, 1500, true);
    SectionRewardBurst burst(awarded, false);
    // No layout manages this widget, so it is given its own preferred height by hand.
    burst.resize(360, burst.heightForWidth(360));
    EXPECT_TRUE(burst.flying());
    EXPECT_EQ(burst.title(), u"Rewards unlocked!");
    EXPECT_EQ(burst.subtitle(), u"You earned this!");
    EXPECT_EQ(burst.badgeLabels(), (QStringList{"+0 XP", "+0 Razur"}));
    // The flight runs in real time, and the labels count up from zero during it, so the full
    // figures are checked after it ends.
    EXPECT_TRUE(test::waitUntil([&] { return !burst.flying(); }, 4000));
    EXPECT_EQ(burst.badgeLabels(), (QStringList{"+20 XP", "+1.5 Razur"}));
    EXPECT_EQ(burst.accessibleName(), u"Rewards unlocked! +20 XP, +1.5 Razur. You earned this!");
    // Shown again, in the same burst or in another place: no replay.
    burst.setFeedback(awarded);
    EXPECT_FALSE(burst.flying());
    // A second widget does not fly either, so the memory of having played is not kept in the
    // widget alone.
    SectionRewardBurst elsewhere(awarded, false);
    EXPECT_FALSE(elsewhere.flying());

    // The estimate plays; its confirmation changes the figures without another flight.
    const auto confirmed = SectionRewardFeedback::earned(QString(), 12, 500, false);
    const auto pending = SectionRewardFeedback::pending(
        "Saved on this device · Syncs automatically", 10, 500, true, later(confirmed, 30));
    // The second argument selects the Afrikaans texts. The subtitle is the burst's own and not the
    // message stored in the feedback.
    SectionRewardBurst estimate(pending, true);
    EXPECT_TRUE(estimate.flying());
    EXPECT_EQ(estimate.title(), u"Afdeling voltooi!");
    EXPECT_EQ(estimate.subtitle(), u"Geskatte belonings · Beskikbaar ná sinkronisering");
    // Waits for the confirmation that later() delivers after 30 ms.
    const SectionRewardFeedback next = test::runTask(pending.next());
    estimate.setFeedback(next);
    EXPECT_EQ(estimate.title(), u"Belonings ontsluit!");
    // Moves the flight to its end so that the labels show the final figures without waiting for
    // the animation.
    estimate.setFlightValue(1.0);
    EXPECT_EQ(estimate.badgeLabels(), (QStringList{"+12 XP", "+0.5 Razur"}));
    // The confirmation counts as already celebrated through its estimate, even in a widget that
    // never showed the estimate.
    SectionRewardBurst fresh(next, false);
    EXPECT_FALSE(fresh.flying());

    // Pending amounts without the celebration show no burst.
    SectionRewardBurst quiet(SectionRewardFeedback::pending("x", 3, 0, false), false);
    EXPECT_TRUE(quiet.isHidden());
    // A zero height keeps a layout from leaving a gap for the hidden burst.
    EXPECT_EQ(quiet.heightForWidth(360), 0);
}

TEST_F(RewardDisplays, ReducedMotionAndWidths) {
    // With reduced motion the burst starts at its end value, 1.0, with the full figures and no
    // flight.
    platform::overrideUiSettings(1.0, true);
    SectionRewardBurst still(SectionRewardFeedback::earned(QString(), 20, 1500, true), false);
    EXPECT_FALSE(still.flying());
    EXPECT_EQ(still.flightValue(), 1.0);
    EXPECT_EQ(still.badgeLabels(), (QStringList{"+20 XP", "+1.5 Razur"}));
    platform::overrideUiSettings(1.0, false);
    struct Case {
        int width;
        double scale;
        qint64 units;
        int badges;
        bool side;
    };
    // At normal scale two badges fit side by side from a width of 300; at 299 they are stacked.
    // Larger text needs more room, so 300 is too narrow at scale 1.5. With zero Razur there is one
    // badge and nothing to put beside it.
    for (const Case& c : std::vector<Case>{{299, 1.0, 1500, 2, false},
                                           {300, 1.0, 1500, 2, true},
                                           {300, 1.5, 1500, 2, false},
                                           {360, 1.0, 0, 1, false}}) {
        platform::overrideUiSettings(c.scale, true);
        SectionRewardBurst b(SectionRewardFeedback::earned(QString(), 4, c.units, false), false);
        b.resize(c.width, b.heightForWidth(c.width));
        EXPECT_EQ(b.badgeLabels().size(), c.badges) << c.width;
        EXPECT_EQ(b.badgesSideBySide(), c.side) << c.width << " " << c.scale;
    }
    SectionRewardBurst b(SectionRewardFeedback::earned(QString(), 4, 1500, false), false);
    // The last row left the scale at 1.0, so the limit of 300 still holds: one pixel less stacks
    // the badges and makes the burst taller.
    EXPECT_GT(b.heightForWidth(299), b.heightForWidth(300));
}

TEST_F(RewardDisplays, PendingLineBuilderAndSummary) {
    play::SectionPendingRewards line(SectionRewardFeedback::pending("x", 0, 250), false);
    // A zero XP amount keeps its chip while Razur is pending. The line hides when both amounts are
    // zero, as the third case shows.
    EXPECT_EQ(line.chipLabels(), (QStringList{"0 XP pending", "0.25 Razur pending"}));
    play::SectionPendingRewards af(SectionRewardFeedback::pending("x", 3, 4700), true);
    EXPECT_EQ(af.chipLabels(), (QStringList{"3 XP hangend", "4.7 Razur hangend"}));
    play::SectionPendingRewards none(SectionRewardFeedback::pending("x", 0, 0), false);
    EXPECT_TRUE(none.isHidden());

    // The builder follows the confirmation.
    const auto pending = SectionRewardFeedback::pending(
        "Saved", 3, 4700, false,
        later(SectionRewardFeedback::earned("Confirmed", 4, 5000, false), 20));
    // The build functions below hold a reference to this list, so it is declared before the
    // builders and outlives them.
    QStringList shown;
    play::SectionRewardFeedbackBuilder builder(pending, [&](const SectionRewardFeedback& f) {
        shown << f.message();
        return new QLabel(f.message());
    });
    // The first entry comes from the pending feedback, the second from the confirmation 20 ms
    // later.
    EXPECT_TRUE(test::waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown, (QStringList{"Saved", "Confirmed"}));
    // Given the same feedback, it starts with the follow-up already known.
    play::SectionRewardFeedbackBuilder again(pending, [&](const SectionRewardFeedback& f) {
        shown << f.message();
        return new QLabel(f.message());
    });
    // Read without waiting: the confirmation is already there, so the builder must have used it
    // while being constructed.
    EXPECT_EQ(shown.back(), u"Confirmed");

    struct Case {
        // In order: the round key, XP, Razur in thousandths, a reason code, a notice from the
        // server, whether the reward is still pending, and whether to use Afrikaans.
        ArcadeRewardSummary::Inputs in;
        const char* line;
        ArcadeRewardSummary::Icon icon;
        bool burst;
    };
    using I = ArcadeRewardSummary::Icon;
    // An amount above zero brings the burst and the verified icon, even when Razur is capped at 0
    // and 3 XP remain. Without an award, the pending flag or the reason code picks the line. A
    // server notice is shown word for word, also when Afrikaans is selected.
    const std::vector<Case> cases = {
        {{"r1", 2, 1500, std::nullopt, std::nullopt, false, false},
         "Reward confirmed and saved.",
         I::verified,
         true},
        {{"r2", 3, 0, "capped", std::nullopt, false, false},
         "Razur allowance reached. Any XP shown above still counts.",
         I::verified,
         true},
        {{"r3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
         "Practice saved · no Razur or XP awarded for this round.",
         I::info,
         false},
        {{"r4", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, true},
         "Beloning wag op bevestiging. Jou gestoorde rondte probeer weer wanneer jy verbind is.",
         I::cloudUpload,
         false},
        {{"r5", std::nullopt, std::nullopt, std::nullopt, "Server notice.", false, true},
         "Server notice.",
         I::info,
         false},
        {{"r6", 0, 0, "completion_already_processed", std::nullopt, false, true},
         "Hierdie uitslag is reeds getel. Geen ekstra beloning is bygevoeg nie.",
         I::info,
         false},
        {{"r7", 0, 0, "unreviewed_loss", std::nullopt, false, false},
         "Practice saved. This round did not qualify for Razur or XP.",
         I::info,
         false},
    };
    for (const Case& c : cases) {
        ArcadeRewardSummary s(c.in);
        EXPECT_EQ(s.statusLine(), QString::fromUtf8(c.line));
        EXPECT_EQ(s.icon(), c.icon) << c.line;
        EXPECT_EQ(s.burst() != nullptr, c.burst) << c.line;
    }
    // One celebration per round key for the life of the view.
    ArcadeRewardSummary s({"round", 2, 1500, std::nullopt, std::nullopt, false, false});
    ASSERT_TRUE(s.burst());
    EXPECT_TRUE(s.burst()->flying());
    // Repeating the inputs, and then raising XP from 2 to 3 under the same key, must not start a
    // new flight. The burst is fetched again for the check, so it does not rely on setInputs
    // keeping the same widget.
    s.setInputs({"round", 2, 1500, std::nullopt, std::nullopt, false, false});
    s.setInputs({"round", 3, 1500, std::nullopt, std::nullopt, false, false});
    EXPECT_FALSE(s.burst()->flying());
}

TEST_F(RewardDisplays, EarningsCounterShowsTheNewestTotals) {
    // In order: XP, Razur in thousandths, the count of pending rewards, pending XP and pending
    // Razur. The loader below holds references to these locals, so they are declared before the
    // counter and outlive it.
    LessonRewardTotals totals{24, 17500, 2, 0, 0};
    int calls = 0;
    bool fail = false;
    play::LessonEarningsCounter counter("ana", "s1",
                                        [&](QString, QString) -> QCoro::Task<LessonRewardTotals> {
                                            ++calls;
                                            // The totals and the fail flag are copied before the
                                            // delay, so a call answers with the values from its
                                            // start even if the test changes them meanwhile.
                                            // Nothing captured is touched after the suspension.
                                            const LessonRewardTotals t = totals;
                                            const bool f = fail;
                                            co_await async::delay(std::chrono::milliseconds(5));
                                            // Thrown after the delay, so the counter meets the
                                            // failure while awaiting the load and not when
                                            // starting it.
                                            if (f)
                                                throw TessalyException(QStringLiteral("offline"));
                                            co_return t;
                                        });
    // No refresh has been called: the counter loads its totals by itself.
    EXPECT_TRUE(test::waitUntil([&] { return counter.totals().xp == 24; }));
    // With both pending amounts at zero, the bare count of 2 is shown.
    EXPECT_EQ(counter.text(), u"Earned this lesson 24 XP 17.5 Razur 2 pending");
    totals = {24, 17500, 2, 6, 7250};
    gamification::ProgressChanges::instance().notify("ben");
    // The 30 ms are well over the 5 ms of a load, so a reload caused by another learner's change
    // would have raised the count of calls by now.
    test::pump(30);
    EXPECT_EQ(calls, 1);
    gamification::ProgressChanges::instance().notify("ana");
    EXPECT_TRUE(test::waitUntil([&] { return counter.totals().pendingXp == 6; }));
    // Once pending amounts are known, they take the place of the bare count.
    EXPECT_EQ(counter.text(),
              u"Earned this lesson 24 XP 17.5 Razur Estimated pending: +6 XP · +7.25 Razur");
    fail = true;
    counter.refresh();
    EXPECT_TRUE(test::waitUntil([&] { return counter.unavailable(); }));
    // A failed reload replaces the figures instead of leaving old ones that look current.
    EXPECT_EQ(counter.text(), u"Earned this lesson Totals temporarily unavailable");
    EXPECT_EQ(counter.accessibleName(), counter.text());
}

// Pictures for a person to look at; runs only when TESSALY_SCREENSHOT_DIR names a folder.
TEST_F(RewardDisplays, Pictures) {
    if (qEnvironmentVariable("TESSALY_SCREENSHOT_DIR").isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    auto* flying =
        new SectionRewardBurst(SectionRewardFeedback::earned(QString(), 20, 1500, true), false);
    flying->setFlightValue(0.42);
    picture(flying, "burst-mid-flight.png");
    // Without the celebration the burst is shown at rest; the second argument gives the Afrikaans
    // texts.
    auto* rest =
        new SectionRewardBurst(SectionRewardFeedback::earned(QString(), 20, 1500, false), true);
    picture(rest, "burst-at-rest-af.png");
    auto* pendingBurst =
        new SectionRewardBurst(SectionRewardFeedback::pending("x", 10, 500, false), false);
    delete pendingBurst;
    picture(new play::SectionPendingRewards(SectionRewardFeedback::pending("x", 3, 4700), false),
            "pending-line-en.png");
    picture(new play::SectionPendingRewards(SectionRewardFeedback::pending("x", 3, 4700), true),
            "pending-line-af.png");
    auto* summary = new ArcadeRewardSummary({"r", 3, 2500, "capped", std::nullopt, false, false});
    // The summary has a burst here because its amounts are above zero. A summary without an award
    // returns null from burst(), as the cases above show.
    summary->burst()->setFlightValue(1.0);
    picture(summary, "summary-en.png");
    // Still pending, with no amounts, so this summary has no burst to move to its end.
    picture(new ArcadeRewardSummary(
                {"r", std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, true}),
            "summary-af.png");
}
