/*
 * Drives missions through the harness and checks what the flow reports: time windows, feedback,
 * reward rounds, saving and pausing. A typical test builds inputs, makes a flow, calls start, then
 * alternates an answer with a clock step or a direct advance. Eight answered trials end a mission,
 * after which the reward round is finished, where there is one, and the session is saved. The
 * fakes complete without waiting unless a gate holds them, so checks can follow such a call
 * directly; where a gate was used the test waits for the event loop.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "tests/arcade/mission_fixtures.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;
using test::issuedTrials;
using test::MissionHarness;

namespace {

const QString kLaunch = QStringLiteral("Launch");

// Answers the current trial rightly (or, with right false, with another option).
void answer(MissionFlow& flow, bool right = true) {
    const ArcadeMissionTrial& t = flow.engine().current();
    if (right) {
        flow.choose(t.answer);
        return;
    }
    for (const QString& o : t.options)
        if (o != t.answer) {
            flow.choose(o);
            return;
        }
    // Reached when no option differs from the answer, as on a star whose lone option is the right
    // one. Letting a target pass is then the wrong answer, so no choice is sent; without a target,
    // launching is the wrong one.
    flow.choose(t.target.value_or(false) ? std::nullopt : std::optional<QString>(kLaunch));
}

// Plays a started mission to its end with `right` correct answers first.
void playTo(MissionFlow& flow, int right) {
    // Calling advance directly skips the feedback delay and also serves the answers that wait for
    // "Next". With right at 6, trials 0 to 5 are answered correctly and 6 and 7 wrongly; the
    // eighth advance finishes the mission.
    for (int i = 0; i < 8; ++i) {
        answer(flow, i < right);
        flow.advance();
    }
}

} // namespace

TEST(MissionFlow, WindowsStopWhilePausedAndResumeWithTheTimeLeft) {
    MissionHarness h;
    auto flow = h.flow(h.inputs("space_radar", 2));
    EXPECT_EQ(flow->answerWindowMs(), 1840);
    EXPECT_FALSE(flow->choiceWindowMs()); // the page announces no window for the radar game
    flow->start();
    ASSERT_TRUE(flow->started());
    EXPECT_EQ(h.cues, QStringList{"press"});
    EXPECT_EQ(h.clock->remaining(), 1840);
    h.clock->advance(800);
    flow->pause();
    EXPECT_FALSE(h.clock->scheduled());
    EXPECT_EQ(h.audio, QList<bool>{false});
    // A minute passes while paused and must not count: 1840 - 800 leaves 1040 ms, and that is what
    // resume schedules.
    h.clock->advance(60000);
    flow->resume();
    EXPECT_EQ(h.clock->remaining(), 1040);
    h.clock->advance(1039);
    EXPECT_FALSE(flow->feedback());
    h.clock->advance(1);
    ASSERT_TRUE(flow->feedback());
    // Time ran out: a star let pass is a missed star, a diamond let pass a correct wait.
    const bool star = flow->answeredTrial().target.value_or(false);
    EXPECT_EQ(flow->feedback()->omission, star);
    EXPECT_EQ(flow->feedback()->correct, !star);
    // 800 ms before the pause plus 1040 after it; the paused minute is in neither figure.
    EXPECT_EQ(flow->missionElapsedMs(), 1840);
    EXPECT_EQ(flow->trialElapsedMs(), 1840);
    // Which kind of trial comes first depends on the draw, so both are allowed for. Only a correct
    // wait moves on by timer; a missed star is a wrong answer and stays on its feedback.
    if (!star) {
        EXPECT_EQ(h.clock->remaining(), MissionFlow::kAdvanceMs);
        h.clock->advance(MissionFlow::kAdvanceMs);
        EXPECT_EQ(flow->engine().answered(), 1);
        EXPECT_FALSE(flow->feedback());
    }
}

TEST(MissionFlow, PreviewsAndTimeouts) {
    // Four cargo symbols preview for 1800 + 4 * 400 ms; the answer time starts after it.
    MissionHarness h;
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    rewards->trials = issuedTrials();
    for (auto& t : rewards->trials)
        t.sequence = {"●", "▲", "■", "★"};
    // One refused journal entry keeps the later answer pending, which is the state in which
    // pendingMs is read below.
    rewards->failRecord = 1;
    auto in = h.inputs("cargo_recall", 3);
    in.rewards = rewards;
    auto cargo = h.flow(in);
    cargo->start();
    EXPECT_TRUE(cargo->previewing());
    EXPECT_EQ(h.clock->remaining(), 3400);
    cargo->choose(QStringLiteral("right")); // no answer during the preview
    EXPECT_FALSE(cargo->answerPending());
    h.clock->advance(3400);
    EXPECT_FALSE(cargo->previewing());
    EXPECT_FALSE(h.clock->scheduled()); // untimed
    h.clock->advance(500);
    // The answer is timed from the end of the preview: 500 ms, not 3400 + 500.
    cargo->choose(QStringLiteral("right"));
    EXPECT_EQ(cargo->pendingMs(), 500);

    // A stage launch of the scan game at level 2 gives 24 s; running out is no choice.
    MissionHarness s;
    auto scan = s.inputs("space_scan", 2);
    scan.stageLaunch = true;
    auto flow = s.flow(scan);
    EXPECT_EQ(flow->choiceWindowMs(), 24000);
    flow->start();
    s.clock->advance(24000);
    ASSERT_TRUE(flow->feedback());
    EXPECT_FALSE(flow->feedback()->correct);
    EXPECT_FALSE(s.clock->scheduled()); // a wrong answer waits for "Next"
    EXPECT_EQ(s.cues.last(), "error");

    // A trial's own window wins over the stage's.
    MissionHarness w;
    auto windowed = w.inputs("colour_clash", 1);
    windowed.trials = issuedTrials();
    (*windowed.trials)[0].responseWindowMs = 18500;
    EXPECT_EQ(w.flow(windowed)->choiceWindowMs(), 18500);
}

TEST(MissionFlow, AdvanceAfterFeedback) {
    // An empty advanceMs means that no timer is set and the feedback stays until advance is
    // called. That holds for a wrong answer and, in story_detective and word_rocket, for a right
    // one too; reduced motion shortens the delay from 650 to 120 ms.
    struct Case {
        const char* game;
        bool right;
        bool reduced;
        std::optional<qint64> advanceMs;
        const char* cue;
    };
    for (const Case& c :
         std::vector<Case>{{"colour_clash", true, false, 650, "success"},
                           {"meteor_maths", true, true, 120, "success"},
                           {"mission_supplies", true, false, 650, "collection"},
                           {"colour_clash", false, false, std::nullopt, "error"},
                           {"story_detective", true, false, std::nullopt, "success"},
                           {"word_rocket", true, false, std::nullopt, "success"}}) {
        SCOPED_TRACE(c.game);
        MissionHarness h;
        h.reduceMotion = c.reduced;
        auto flow = h.flow(h.inputs(QLatin1String(c.game)));
        flow->start();
        answer(*flow, c.right);
        EXPECT_EQ(h.cues.last(), c.cue);
        EXPECT_EQ(h.clock->remaining(), c.advanceMs);
        if (c.advanceMs) {
            h.clock->advance(*c.advanceMs - 1);
            EXPECT_TRUE(flow->feedback());
            h.clock->advance(1);
            EXPECT_FALSE(flow->feedback());
        } else {
            flow->advance();
            EXPECT_FALSE(flow->feedback());
        }
        EXPECT_EQ(flow->engine().answered(), 1);
    }
}

TEST(MissionFlow, EvidenceFirstAnAnswerThatCannotBeJournalledWaits) {
    MissionHarness h;
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    rewards->trials = issuedTrials();
    // The first record throws and the second succeeds, so one retry is enough to get past the
    // pending state.
    rewards->failRecord = 1;
    auto in = h.inputs("colour_clash");
    in.rewards = rewards;
    auto flow = h.flow(in);
    flow->start();
    EXPECT_EQ(rewards->selections.at(0).contentVersion, "arcade-missions-v1");
    EXPECT_EQ(rewards->recoveries, 1);
    EXPECT_EQ(flow->engine().current().prompt, "Which is right? 0");
    h.clock->advance(734);
    flow->choose(QStringLiteral("right"));
    ASSERT_TRUE(flow->answerPending());
    EXPECT_EQ(flow->engine().answered(), 0);
    EXPECT_EQ(flow->message(), "Your answer is waiting to be saved. Retry the same answer to "
                               "continue.");
    // Waiting for the retry must not lengthen the reaction time, which was fixed when the option
    // was chosen: 734 ms, not 5734.
    h.clock->advance(5000);
    flow->choose(QStringLiteral("wrong")); // blocked
    // Sends the held answer again. The journal therefore shows trial_0 with "right" twice, and
    // "wrong" never reaches it.
    flow->commit();
    using Record = std::tuple<int, QString, std::optional<QString>>;
    EXPECT_EQ(rewards->recorded,
              (std::vector<Record>{{0, "trial_0", "right"}, {0, "trial_0", "right"}}));
    ASSERT_TRUE(flow->feedback());
    EXPECT_EQ(flow->engine().responses().front().reactionMs, 734);
    EXPECT_FALSE(flow->message());
}

TEST(MissionFlow, RewardedFinishSavesTheConfirmedRound) {
    MissionHarness h;
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    rewards->trials = issuedTrials();
    // The 4 and 2000 come back as xpEarned and razurEarnedUnits of the stored session. The
    // practice XP of 12 is a separate figure, returned by the harness's save callback.
    rewards->reward = MissionRewardResult{4, 2000, QStringLiteral("eligible")};
    auto in = h.inputs("colour_clash");
    in.rewards = rewards;
    auto flow = h.flow(in);
    flow->start();
    // The only time that passes in this mission. Answers and advances after it take none, so the
    // duration is exactly 1000 ms.
    h.clock->advance(1000);
    playTo(*flow, 6);
    ASSERT_TRUE(flow->saved());
    EXPECT_EQ(h.cues.last(), "complete");
    ASSERT_EQ(h.stored.size(), 1u);
    const ArcadeGameSession& s = h.stored.front();
    EXPECT_EQ(s.sessionId, flow->sessionId());
    EXPECT_EQ(s.playerId, "kiran-naidoo");
    EXPECT_EQ(s.contentVersion, "arcade-missions-v1");
    EXPECT_EQ(s.xpEarned, 4);
    EXPECT_EQ(s.razurEarnedUnits, 2000);
    EXPECT_EQ(s.metric("rewardConfirmed"), 1.0);
    EXPECT_EQ(s.durationMs, 1000);
    EXPECT_EQ(s.deviceType, "windows");
    EXPECT_EQ(flow->result()->practiceXp, 12);
    EXPECT_EQ(rewards->recorded.size(), 8u);
    EXPECT_TRUE(flow->leaveAllowed());

    // Play again: a new session that asks for a new round.
    const QString first = flow->sessionId();
    flow->playAgain();
    EXPECT_FALSE(flow->started() || flow->result() || flow->saved());
    // The session id must change, or the second game would be stored under the id of the first.
    EXPECT_NE(flow->sessionId(), first);
    flow->start();
    EXPECT_EQ(rewards->prepares, 2);
}

// A round whose reward could not be confirmed is saved as waiting; one played without a round
// because the network was down is saved as offline practice.
TEST(MissionFlow, AnUnconfirmedRoundIsSavedAsWaitingOrOffline) {
    struct Case {
        const char* name;
        bool issued;
        std::optional<QString> notice;
        const char* mark; // none when the round is plain practice
    };
    const Case cases[] = {
        {"waiting", true, gamification::WordRewardCoordinator::kPending, "rewardPending"},
        {"offline", false, gamification::WordRewardCoordinator::kOfflineStage, "rewardOffline"},
        {"practice", false, gamification::WordRewardCoordinator::kNotApproved, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionHarness h;
        auto rewards = std::make_shared<test::FakeMissionRewards>();
        // Without trials the fake reports no issued round, and the mission plays trials of its
        // own.
        if (c.issued)
            rewards->trials = issuedTrials();
        rewards->rewardNotice = c.notice;
        auto in = h.inputs("colour_clash");
        in.rewards = rewards;
        auto flow = h.flow(in);
        flow->start();
        h.clock->advance(1000);
        playTo(*flow, 6);
        ASSERT_TRUE(flow->saved());
        const ArcadeGameSession& s = h.stored.front();
        EXPECT_FALSE(s.metric("rewardConfirmed"));
        // Both marks are checked in each row, so the wrong mark fails as well as a missing one;
        // the practice row expects neither.
        for (const char* mark : {"rewardPending", "rewardOffline"})
            EXPECT_EQ(s.metric(QString::fromLatin1(mark)) == 1.0,
                      c.mark && std::string(c.mark) == mark)
                << mark;
    }
}

TEST(MissionFlow, FailedFinishAndSave) {
    // Each pair is the text thrown by finish and the message the flow then shows. The account
    // failure is replaced by the flow's own wording; the other text is passed on unchanged.
    for (const auto& [failure, shown] : std::vector<std::pair<QString, QString>>{
             {"Your account changed.", MissionFlow::kAccountChanged},
             {"The rewards journal is full.", "The rewards journal is full."}}) {
        MissionHarness h;
        auto rewards = std::make_shared<test::FakeMissionRewards>();
        rewards->failFinishWith = failure;
        auto in = h.inputs("meteor_maths");
        in.rewards = rewards;
        auto flow = h.flow(in);
        flow->start();
        playTo(*flow, 5);
        EXPECT_FALSE(flow->result());
        EXPECT_FALSE(flow->finishing());
        EXPECT_TRUE(flow->feedback()); // back on the last feedback
        EXPECT_EQ(flow->message(), shown);
        EXPECT_FALSE(flow->leaveAllowed());
        EXPECT_EQ(flow->engine().answered(), 8);
        flow->advance(); // tries the finish again
        EXPECT_TRUE(flow->saved());
        EXPECT_EQ(rewards->finishes, 2);
        EXPECT_EQ(h.cues.last(), "error"); // five of eight
    }

    MissionHarness h;
    // The save callback throws once; the result then exists but is unsaved, and save can be called
    // again.
    h.failSaves = 1;
    h.practiceXp = -5;
    auto flow = h.flow(h.inputs("alien_riddles"));
    flow->start();
    playTo(*flow, 8);
    ASSERT_TRUE(flow->result());
    EXPECT_FALSE(flow->saved());
    EXPECT_EQ(flow->message(), "Could not save your result. Try again.");
    EXPECT_FALSE(flow->leaveAllowed());
    flow->playAgain(); // not before it is saved
    EXPECT_TRUE(flow->result());
    flow->save();
    EXPECT_TRUE(flow->saved());
    EXPECT_FALSE(flow->message());
    EXPECT_EQ(flow->result()->practiceXp, 0);
    EXPECT_EQ(h.stored.size(), 1u);
    flow->save(); // once saved, nothing more
    EXPECT_EQ(h.stored.size(), 1u);
}

TEST(MissionFlow, StartingPausingAndTheApplicationInTheBackground) {
    MissionHarness h;
    auto rewards = std::make_shared<test::FakeMissionRewards>();
    // The gate holds prepare long enough to look at the issuing state; the failure is thrown once
    // the gate opens.
    rewards->holdPrepare = std::make_shared<async::Gate>();
    rewards->failPrepare = 1;
    auto in = h.inputs("space_radar");
    in.rewards = rewards;
    in.language = QStringLiteral("af");
    auto flow = h.flow(in);
    flow->start();
    EXPECT_TRUE(flow->issuing());
    EXPECT_FALSE(flow->leaveAllowed());
    // A second start during issuing is ignored, or two rounds would be requested for one mission.
    flow->start();
    EXPECT_EQ(rewards->prepares, 1);
    rewards->holdPrepare->open();
    EXPECT_TRUE(test::waitUntil([&] { return !flow->issuing(); }));
    EXPECT_FALSE(flow->started());
    EXPECT_EQ(flow->message(), MissionFlow::kStartFailed);
    EXPECT_TRUE(flow->leaveAllowed());
    // With no gate and the one failure used up, this start completes before the call returns.
    rewards->holdPrepare.reset();
    flow->start();
    ASSERT_TRUE(flow->started());
    EXPECT_FALSE(flow->message());
    EXPECT_FALSE(flow->leaveAllowed());

    // In the background the mission pauses and cannot be resumed until it returns.
    flow->setAppActive(false);
    EXPECT_TRUE(flow->paused());
    flow->resume();
    EXPECT_TRUE(flow->paused());
    flow->setAppActive(true);
    EXPECT_TRUE(flow->paused()); // nothing resumes by itself
    // An open dialog blocks resume just as the background does; after it closes resume has to be
    // called again.
    flow->setDialogOpen(true);
    flow->resume();
    EXPECT_TRUE(flow->paused());
    flow->setDialogOpen(false);
    flow->resume();
    EXPECT_FALSE(flow->paused());
    flow->choose(QStringLiteral("Lanseer"));
    EXPECT_TRUE(flow->feedback());

    // Started in the background, a mission begins paused.
    MissionHarness b;
    auto quiet = b.flow(b.inputs("meteor_maths"));
    quiet->setAppActive(false);
    quiet->start();
    EXPECT_TRUE(quiet->paused());
    EXPECT_EQ(quiet->missionElapsedMs(), 0);
}

TEST(MissionFlow, CognitiveLaunchesPlayGeneratedTrials) {
    MissionHarness h;
    auto in = h.inputs("space_radar", 3);
    in.cognitiveStep = 7;
    in.stage = 2;
    auto flow = h.flow(in);
    EXPECT_EQ(flow->engine().current().cognitiveStep, 7);
    EXPECT_EQ(flow->answerWindowMs(), 4200 - 60);
    EXPECT_EQ(flow->choiceWindowMs(), 4140);
    // The seed comes from the session id, so the same trials can be generated again from it. The 2
    // is in.stage rather than the level, which is 3, and the 7 is the cognitive step.
    const auto expected = CognitiveChallenge::generate(
        "space_radar", "en", 2, CognitiveChallenge::seedOf(flow->sessionId()), 7);
    EXPECT_EQ(flow->engine().current(), expected.front());
    // An unsupported game is refused when the mission is made.
    EXPECT_THROW(h.flow(h.inputs("hangman")), ArcadeArgumentError);
}
