/*
 * Plays word, memory and mission reward rounds from start to recovery against a fake service. Each
 * test builds a RoundService and syncs the account first, then prepares or starts a session,
 * records moves, finishes and, in some tests, recovers. Coordinators made from one RoundService
 * share its journals, so a new one picks up what an earlier one left. Journal rows read as id,
 * finished flag and settlement: 0:0 is still in play, 1:0 waits for an answer, 1:1 is settled and
 * 1:-1 was refused for good.
 */
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "app/features/gamification/rounds/memory_reward_coordinator.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/memory/memory_timed_challenge.h"
#include "tests/rounds/round_fixtures.h"
#include "tests/rounds/round_service.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::ArcadeRewardService;
using gamification::MemoryRewardCoordinator;
using gamification::MemoryRewardSession;
using gamification::WordRewardCoordinator;
using gamification::WordRewardJournal;
using test::failureText;
using test::runTask;

namespace {

// Has to match the learner in the cached account and in the start path that
// StartFailuresBecomeNoticesOrPassOn queues answers for.
const QString kFlowLearner = QStringLiteral("ana");

// The band is the easy way to get a different selection. Tests that start several rounds vary it
// so that an unacknowledged start is not reused for the next one.
Json bandSelection(int band = 2) {
    return Json{{"game", "quandra"},
                {"contentVersion", "arcade-quandra-v1"},
                {"language", "en"},
                {"band", band}};
}

// Gives a new coordinator on each call, over the same word journal. What two of them have in
// common has therefore passed through the RoundService, not through the objects.
std::shared_ptr<WordRewardCoordinator> words(test::RoundService& r,
                                             const QString& slug = kFlowLearner,
                                             std::optional<Json> stage = std::nullopt) {
    return std::make_shared<WordRewardCoordinator>(slug, r.links(r.cloud->wordJournal()), stage);
}

// Guesses every letter of the issued word.
void playWord(WordRewardCoordinator& c) {
    // Needs an issued session with at least one word, so prepare must have succeeded before this
    // is called.
    const QString word = json::toQString(c.session()->words()[0]["text"]);
    QStringList seen;
    int index = 0;
    for (QChar letter : word)
        if (!seen.contains(QString(letter))) {
            // A repeated letter is sent once, and the index counts guesses, not positions in the
            // word. For "hello" the calls are 0 h, 1 e, 2 l, 3 o.
            seen << QString(letter);
            runTask(c.record(index++, Json(QString(letter).toStdString())));
        }
}

} // namespace

// Covers learners who cannot earn. The guest and the learner without account state play for
// practice with no error, while the one marked as needing an upgrade makes prepare fail with
// kRefresh.
TEST(WordRoundFlow, PracticeWithoutAnAccountAndRefusedAccounts) {
    test::RoundService r;
    r.syncAccount();
    struct Case {
        const char* name;
        QString slug;
        std::function<void()> before;
        QString failure;
    };
    const std::vector<Case> cases = {
        {"the guest", QStringLiteral("arcade_guest"), [] {}, {}},
        {"a learner with no account state", QStringLiteral("bo"), [] {}, {}},
        {"a learner whose account is not cached", QStringLiteral("cara"),
         [&] { runTask(r.accounts.markUpgradeRequired(QStringLiteral("cara"), r.owner())); },
         WordRewardCoordinator::kRefresh},
    };
    for (const Case& c : cases) {
        // Runs inside the loop so that the account is marked just before its own case, leaving the
        // earlier cases on untouched state.
        c.before();
        auto coordinator = words(r, c.slug);
        EXPECT_EQ(failureText([&] {
                      runTask(coordinator->prepare(QStringLiteral("n1"), bandSelection()));
                  }),
                  c.failure)
            << c.name;
        // These checks also hold after prepare has thrown: the coordinator stays usable, without a
        // session, and labels the result as practice.
        EXPECT_FALSE(coordinator->session()) << c.name;
        EXPECT_FALSE(coordinator->rewardNotice()) << c.name;
        EXPECT_EQ(coordinator->resultLabel(), QStringLiteral("Practice result saved")) << c.name;
    }
    // Counted after the loop, so it shows that none of the cases sent a start request or left a
    // journal row.
    EXPECT_EQ(r.fake.server().roundStarts("words"), 0);
    EXPECT_TRUE(r.rows("rewards_word_journal").isEmpty());
}

// Follows one round through issue, reuse, play and settlement, then checks how a later start and
// two resumed rounds are treated.
TEST(WordRoundFlow, ARoundIssuedJournalledAndSettled) {
    test::RoundService r;
    r.syncAccount();
    // The callback holds a reference to this counter, so it is declared before the coordinator and
    // outlives it.
    int told = 0;
    auto c = std::make_shared<WordRewardCoordinator>(
        kFlowLearner, r.links(r.cloud->wordJournal()), std::nullopt, std::nullopt,
        [&told](gamification::WordRewardSession) -> QCoro::Task<void> {
            ++told;
            co_return;
        });
    runTask(c->prepare(QStringLiteral("first"), bandSelection()));
    ASSERT_TRUE(c->session());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(c->session()->id(), u"first");
    // The arcade share of the cached account before the round. The award of 12 brings it to the 32
    // checked after finish.
    EXPECT_EQ(c->arcadeXp(), 20);

    // A second start of the same selection, never acknowledged, reuses the id and sends nothing;
    // the selection's top-level key order does not matter.
    auto again = words(r);
    runTask(
        again->prepare(QStringLiteral("second"), Json{{"band", 2},
                                                      {"language", "en"},
                                                      {"game", "quandra"},
                                                      {"contentVersion", "arcade-quandra-v1"}}));
    // The requested id "second" is dropped in favour of the open start, and the start count of one
    // proves that the service was not asked again.
    EXPECT_EQ(again->session()->id(), u"first");
    EXPECT_EQ(r.fake.server().roundStarts("words"), 1);

    // Acknowledging releases the stored start intent. Without this step the later start of the
    // same selection could be given "first" again.
    runTask(c->acknowledgeStart());
    playWord(*c);
    runTask(c->finish());
    ASSERT_TRUE(c->result());
    EXPECT_EQ(c->resultLabel(), QStringLiteral("12 XP \u00b7 3.0 Razur"));
    EXPECT_EQ(c->arcadeXp(), 32);
    EXPECT_FALSE(c->rewardNotice());
    EXPECT_EQ(r.rows("rewards_word_journal"), QStringList{"first:1:1"});
    // The acknowledged intent is gone: the next start of the selection is a new round.
    auto next = words(r);
    runTask(next->prepare(QStringLiteral("third"), bandSelection()));
    EXPECT_EQ(next->session()->id(), u"third");

    // A checkpoint of the new scheme resumed under another owner.
    auto resumed = words(r);
    // The id is the one just issued above, so the refusal comes from the owner text and not from
    // an unknown round.
    EXPECT_EQ(failureText([&] {
                  runTask(resumed->prepare(QStringLiteral("third"), bandSelection(), true, true,
                                           QStringLiteral(R"(["u2","t1","c1"])")));
              }),
              WordRewardCoordinator::kOtherAccount);
    // A resumed round that the journal does not know is practice.
    runTask(resumed->prepare(QStringLiteral("unknown"), bandSelection(), true, true, r.owner()));
    // The coordinator that has just refused a resume is used again, so a failed prepare must not
    // block the next. An unknown id raises no error and shows up only as this notice.
    EXPECT_EQ(resumed->rewardNotice(), WordRewardCoordinator::kNoSession);
}

// Sorts start failures into those the player sees as a notice and those that reach the caller as
// an error. In either case no session is left behind.
TEST(WordRoundFlow, StartFailuresBecomeNoticesOrPassOn) {
    test::RoundService r(std::chrono::milliseconds(400));
    r.syncAccount();
    const Json stage{{"track", 1},
                     {"version", "arcade-stages-v3"},
                     {"game", "hangman"},
                     {"level", 1},
                     {"stage", 1}};
    // Queued answers are matched by method and path, so the learner in this path must be the one
    // the coordinator starts for.
    const QString start =
        test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards/words/start"));
    struct Case {
        const char* name;
        std::optional<Json> stage;
        test::FakeResponse response;
        QString notice;
        QString failure;
    };
    // Each case fills either the notice or the failure. The same time-out gives a notice when a
    // stage is set and an error without one, which is why it appears twice.
    const std::vector<Case> cases = {
        {"a time-out on a stage",
         stage,
         test::FakeResponse::hang(),
         WordRewardCoordinator::kOfflineStage,
         {}},
        {"a time-out off the arcade",
         std::nullopt,
         test::FakeResponse::hang(),
         {},
         QStringLiteral("Timed out during: arcade request")},
        {"a locked stage",
         stage,
         test::FakeResponse::json(403,
                                  Json{{"error", "Locked."}, {"code", "REWARDS_STAGE_LOCKED"}}),
         WordRewardCoordinator::kStageLocked,
         {}},
        {"a selection not approved",
         std::nullopt,
         test::FakeResponse::json(404, Json{{"error", "No."}, {"code", "NOT_FOUND"}}),
         WordRewardCoordinator::kNotApproved,
         {}},
        {"a refused policy",
         std::nullopt,
         test::FakeResponse::json(409,
                                  Json{{"error", "Policy."}, {"code", "REWARDS_POLICY_CHANGED"}}),
         {},
         QStringLiteral("Policy.")},
    };
    int n = 0;
    for (const Case& c : cases) {
        r.fake.http().queue("POST", start, c.response);
        // A drop may be retried by the transport once: two in a row.
        auto coordinator = words(r, kFlowLearner, c.stage);
        // Gives each case its own id and band, t1 with band 1 up to t5 with band 5, so that a
        // start that failed cannot be picked up by the next case.
        ++n;
        EXPECT_EQ(failureText([&] {
                      runTask(coordinator->prepare(QStringLiteral("t%1").arg(n), bandSelection(n)));
                  }),
                  c.failure)
            << c.name;
        // A missing notice is turned into an empty string, which equals the empty notice of the
        // cases that expect an error.
        EXPECT_EQ(coordinator->rewardNotice().value_or(QString()), c.notice) << c.name;
        EXPECT_FALSE(coordinator->session()) << c.name;
    }
}

// Checks that a finished round survives a lost answer and is settled later without paying twice,
// while an expired one is closed.
TEST(WordRoundFlow, FinishFailuresAndRecovery) {
    test::RoundService r;
    r.syncAccount();
    // Round one: the answer to its finish is lost; round two: the service says it expired;
    // round three: the answer is lost too.
    std::vector<std::shared_ptr<WordRewardCoordinator>> played;
    for (int i = 1; i <= 3; ++i) {
        auto c = words(r);
        // A separate band for each round keeps the three selections apart, so each one gets its
        // own session.
        runTask(c->prepare(QStringLiteral("r%1").arg(i), bandSelection(i)));
        runTask(c->acknowledgeStart());
        playWord(*c);
        // Two answers are dropped because the transport may retry once. Dropping one would let the
        // retry succeed, and the round would not stay pending.
        if (i == 2)
            r.fake.server().failNextFinish("words", 410, "REWARDS_SESSION_EXPIRED");
        else
            r.fake.loseAnswers(2);
        // A word finish does not throw for these failures. It returns normally and leaves a
        // notice, which is what the checks below read.
        runTask(c->finish());
        played.push_back(c);
    }
    EXPECT_EQ(played[0]->rewardNotice(), WordRewardCoordinator::kPending);
    EXPECT_EQ(played[0]->resultLabel(), WordRewardCoordinator::kPending);
    EXPECT_EQ(played[1]->rewardNotice(), WordRewardCoordinator::kExpired);
    EXPECT_EQ(r.rows("rewards_word_journal"), (QStringList{"r1:1:0", "r2:1:-1", "r3:1:0"}));
    // Taken before recovery because the lost attempts have already been counted. The check for two
    // more then means one request for r1, one for r3 and none for r2.
    const int finishes = r.fake.server().roundFinishes("words");

    // Recovery settles both lost rounds without a new start and never retries the expired one.
    runTask(words(r)->recover());
    EXPECT_EQ(r.rows("rewards_word_journal"), (QStringList{"r1:1:1", "r2:1:-1", "r3:1:1"}));
    EXPECT_EQ(r.fake.server().roundStarts("words"), 3);
    EXPECT_EQ(r.fake.server().roundFinishes("words"), finishes + 2);
    // The lost answers had been applied: the retries were replays, and the account counts each
    // round once.
    EXPECT_EQ(r.fake.server().settledRounds(), 2);
    const auto state = runTask(r.accounts.read(kFlowLearner, r.owner()));
    // The starting 20 plus 12 for each of the two settled rounds gives 44. A replay that paid
    // again would push this higher.
    EXPECT_EQ(state->snapshot->arcadeXp(), 20 + 12 + 12);
}

// A lost round still has a result from the service, so its label shows zero amounts instead of the
// practice text.
TEST(WordRoundFlow, LabelsOfResults) {
    test::RoundService r;
    r.syncAccount();
    auto c = words(r);
    runTask(c->prepare(QStringLiteral("lost"), bandSelection()));
    // Six guesses meant to miss the issued word. The size of the restored history is the next free
    // index, so the letters go in at 0 to 5 without a separate counter.
    for (const char* letter : {"q", "x", "z", "j", "v", "k"})
        runTask(c->record(int(runTask(c->restore()).size()), Json(letter)));
    runTask(c->finish());
    EXPECT_EQ(c->resultLabel(), QStringLiteral("0 XP \u00b7 0.0 Razur"));
    EXPECT_EQ(c->result()->reason(), u"unreviewed_loss");
}

// Takes memory boards through partial saves, refused saves, finish, expiry and recovery. The
// sessions come straight from the cloud object, and the coordinator handles the turns.
TEST(MemoryRoundFlow, TurnsJournalledFinishedAndRecovered) {
    test::RoundService r;
    r.syncAccount();
    auto coordinator = std::make_shared<MemoryRewardCoordinator>(
        kFlowLearner,
        MemoryRewardCoordinator::Links{r.cloud.get(), &r.cloud->memoryJournal(), r.scope()});
    const auto session = runTask(r.cloud->startMemoryRewards(
        kFlowLearner, std::nullopt, QStringLiteral("pictures"), std::nullopt, 1, std::nullopt, 2,
        r.owner(), QStringLiteral("b1"), std::nullopt));
    const QList<int> board = session.board();
    Json solved = Json::array();
    for (int face = 0; face < 2; ++face) {
        // Each face lies on the board twice, and the second search starts just past the first hit.
        // A board of 1, 0, 0, 1 gives the turns [1,2] and [0,3], a perfect game of one turn per
        // pair.
        const int a = int(board.indexOf(face));
        solved.push_back(Json::array({a, int(board.indexOf(face, a + 1))}));
    }
    Json partial = Json::array({solved[0]});
    runTask(coordinator->record(session, partial));
    EXPECT_EQ(r.rows("rewards_memory_journal_v1"), QStringList{"b1:0:0"});
    // One of the two pairs is still open, so finish is refused locally. The request count of zero
    // below shows that the service was not contacted.
    EXPECT_EQ(failureText([&] { runTask(coordinator->finish(session, partial)); }),
              MemoryRewardCoordinator::kFinishEvery);
    EXPECT_EQ(r.fake.server().roundFinishes("memory"), 0);
    // An older checkpoint changes nothing; a different history is refused.
    runTask(coordinator->record(session, Json::array()));
    // As long as the saved history but with another first turn, so it does not extend what is
    // stored and must be rejected.
    Json other = Json::array({solved[1]});
    EXPECT_EQ(failureText([&] { runTask(coordinator->record(session, other)); }),
              WordRewardJournal::kCannotChange);
    // A turn needs two card positions. This one has a single position and fails as malformed, with
    // a different message from the changed history above.
    EXPECT_EQ(failureText(
                  [&] { runTask(coordinator->record(session, Json::array({Json::array({0})}))); }),
              QStringLiteral("Invalid saved move."));

    // The full list begins with the turn already saved, so it counts as a continuation. Finish
    // takes the remaining turn directly, with no separate record call.
    const auto result = runTask(coordinator->finish(session, solved));
    EXPECT_EQ(result.xp(), 10);
    // The board was started without a timed version, so its result carries no elapsed time.
    EXPECT_FALSE(result.elapsedMs());
    EXPECT_EQ(r.rows("rewards_memory_journal_v1"), QStringList{"b1:1:1"});

    // An expired board reaches the caller and is settled -1; recovery then passes it by and
    // settles a lost one after it.
    const auto expired = runTask(r.cloud->startMemoryRewards(
        kFlowLearner, std::nullopt, QStringLiteral("pictures"), std::nullopt, 1, std::nullopt, 2,
        r.owner(), QStringLiteral("b2"), std::nullopt));
    const auto lost = runTask(r.cloud->startMemoryRewards(
        kFlowLearner, std::nullopt, QStringLiteral("pictures"), std::nullopt, 1, std::nullopt, 2,
        r.owner(), QStringLiteral("b3"), std::nullopt));
    // Reads the board of the session it is given, because turns worked out for one board need not
    // fit another.
    const auto solve = [](const MemoryRewardSession& s) {
        Json t = Json::array();
        const QList<int> b = s.board();
        for (int face = 0; face < 2; ++face) {
            const int a = int(b.indexOf(face));
            t.push_back(Json::array({a, int(b.indexOf(face, a + 1))}));
        }
        return t;
    };
    r.fake.server().failNextFinish("memory", 410, "REWARDS_SESSION_EXPIRED");
    // Unlike the word coordinator, the memory coordinator lets a failed finish reach its caller,
    // so the error text is checked here and not a notice.
    EXPECT_EQ(failureText([&] { runTask(coordinator->finish(expired, solve(expired))); }),
              QStringLiteral("The reward session is no longer open."));
    r.fake.loseAnswers(2);
    // Only the presence of an error is required. The row b3:1:0 below is the real point: the
    // finish was saved before its answer was lost, so recovery can send it again.
    EXPECT_FALSE(failureText([&] { runTask(coordinator->finish(lost, solve(lost))); }).isEmpty());
    EXPECT_EQ(r.rows("rewards_memory_journal_v1"), (QStringList{"b1:1:1", "b2:1:-1", "b3:1:0"}));
    runTask(coordinator->recover());
    EXPECT_EQ(r.rows("rewards_memory_journal_v1"), (QStringList{"b1:1:1", "b2:1:-1", "b3:1:1"}));
    // One start for each of b1, b2 and b3, so recovery opened no new board.
    EXPECT_EQ(r.fake.server().roundStarts("memory"), 3);
}

// Checks that a timed session brings back the challenge it was started with, that its result has
// an elapsed time, and that a saved session cannot be moved to another stage.
TEST(MemoryRoundFlow, TimedBoardsCarryTheirChallenge) {
    test::RoundService r;
    r.syncAccount();
    const QString v3 = QStringLiteral("memory-timed-v3");
    // Must describe the same stage as the JSON below. Its pair count sets the board size, and its
    // JSON form is compared with what the session returns.
    const auto challenge = memory::MemoryTimedChallenge::forTrack(1, 2, v3, 2);
    const Json stage{{"track", 1},
                     {"version", "arcade-stages-v3"},
                     {"game", "memory_match"},
                     {"level", 2},
                     {"stage", 2}};
    const auto session = runTask(r.cloud->startMemoryRewards(
        kFlowLearner, stage, QStringLiteral("symbols"), v3, 2, std::nullopt, challenge.pairs(),
        r.owner(), QStringLiteral("t1"), std::nullopt));
    EXPECT_EQ(session.challenge()->toJson(), challenge.toJson());
    Json turns = Json::array();
    const QList<int> b = session.board();
    for (int face = 0; face < challenge.pairs(); ++face) {
        const int a = int(b.indexOf(face));
        turns.push_back(Json::array({a, int(b.indexOf(face, a + 1))}));
    }
    auto coordinator = std::make_shared<MemoryRewardCoordinator>(
        kFlowLearner,
        MemoryRewardCoordinator::Links{r.cloud.get(), &r.cloud->memoryJournal(), r.scope()});
    // A board turned faster than a tenth of a second a turn earns nothing.
    QTest::qWait(challenge.pairs() * 100 + 100);
    const auto result = runTask(coordinator->finish(session, turns));
    ASSERT_TRUE(result.elapsedMs());
    EXPECT_GT(result.xp(), 0); // a perfect board well inside the master time
    // Another stage than the one asked for is refused before the board is parsed.
    Json otherStage = stage;
    // Only the stage number differs from the saved session passed in below, so the refusal can be
    // traced to that one field.
    otherStage["stage"] = 3;
    EXPECT_EQ(failureText([&] {
                  runTask(r.cloud->startMemoryRewards(
                      kFlowLearner, otherStage, QStringLiteral("symbols"), v3, 2, std::nullopt,
                      challenge.pairs(), r.owner(), QStringLiteral("t1"), session.toJson()));
              }),
              QStringLiteral("This reward session belongs to another Arcade stage."));
}

// Plays missions of eight trials: a guest who gets no session, one normal round, one refused
// finish and two lost finishes that are recovered in two passes.
TEST(MissionRoundFlow, EightResponsesRecoveryAndExpiry) {
    test::RoundService r;
    r.syncAccount();
    const Json selection{{"game", "word_rocket"},
                         {"language", "en"},
                         {"band", 2},
                         {"contentVersion", "arcade-missions-v1"}};
    // Each call gives a fresh service over the shared mission journal, so the recover calls below
    // work from stored rows and not from the memory of the service that played.
    const auto make = [&] {
        return std::make_shared<ArcadeRewardService>(kFlowLearner,
                                                     r.links(r.cloud->missionJournal()));
    };
    const auto guest = std::make_shared<ArcadeRewardService>(QStringLiteral("arcade_guest"),
                                                             r.links(r.cloud->missionJournal()));
    runTask(guest->prepare(QStringLiteral("g1"), selection));
    EXPECT_FALSE(guest->session());
    EXPECT_FALSE(guest->notice());

    // Answers the first trials correctly by copying each trial's own id and answer. The session
    // must exist, and the count must not exceed its number of trials.
    const auto answerAll = [](ArcadeRewardService& s, int count) {
        const auto trials = s.session()->trials();
        for (int i = 0; i < count; ++i)
            runTask(s.record(
                i, Json{{"trialId", trials[i]["trialId"]}, {"choice", trials[i]["answer"]}}));
    };
    auto m1 = make();
    runTask(m1->prepare(QStringLiteral("m1"), selection));
    ASSERT_TRUE(m1->session());
    EXPECT_EQ(m1->session()->issuedTrials().size(), 8);
    answerAll(*m1, 7);
    // Seven of eight responses are not enough. The refusal leaves the row at 0:0, so the round
    // stays open and can take the last response.
    EXPECT_EQ(failureText([&] { runTask(m1->finish()); }), ArcadeRewardService::kEightResponses);
    EXPECT_EQ(r.rows("rewards_mission_journal"), QStringList{"m1:0:0"});
    // Trials are numbered from zero, so index 7 with trial_7 is the eighth response and the one
    // that lets finish go through.
    runTask(m1->record(7, Json{{"trialId", "trial_7"}, {"choice", "8"}}));
    runTask(m1->finish());
    EXPECT_EQ(m1->result()->xp(), 4);
    EXPECT_EQ(r.rows("rewards_mission_journal"), QStringList{"m1:1:1"});

    // A missing session is settled -1; two lost finishes wait, and a pass that still cannot
    // reach the service stops at the first of them.
    const std::vector<QString> ids{QStringLiteral("m2"), QStringLiteral("m3"),
                                   QStringLiteral("m4")};
    for (const QString& id : ids) {
        auto m = make();
        runTask(m->prepare(id, selection));
        answerAll(*m, 8);
        if (id == u"m2")
            r.fake.server().failNextFinish("missions", 404, "REWARDS_SESSION_MISSING");
        else
            r.fake.loseAnswers(2);
        runTask(m->finish());
        EXPECT_EQ(m->notice(),
                  id == u"m2" ? WordRewardCoordinator::kExpired : WordRewardCoordinator::kPending);
    }
    // Far more losses than two pending rounds can use up, so the service stays out of reach for
    // the whole first pass.
    r.fake.loseAnswers(100);
    runTask(make()->recover());
    // Read after the failed pass so that its attempts are left out. The next pass must then add
    // exactly two requests, one for m3 and one for m4.
    const int tried = r.fake.server().roundFinishes("missions");
    EXPECT_EQ(r.rows("rewards_mission_journal"),
              (QStringList{"m1:1:1", "m2:1:-1", "m3:1:0", "m4:1:0"}));
    // Clears the losses left over from the 100. Otherwise the second pass would fail as well.
    r.fake.loseAnswers(0);
    runTask(make()->recover());
    EXPECT_EQ(r.rows("rewards_mission_journal"),
              (QStringList{"m1:1:1", "m2:1:-1", "m3:1:1", "m4:1:1"}));
    EXPECT_EQ(r.fake.server().roundFinishes("missions"), tried + 2);
    // One start for each of m1 to m4. Neither the guest nor the two recovery passes added any.
    EXPECT_EQ(r.fake.server().roundStarts("missions"), 4);
}

// Shows that a pending round is settled by an account sync, with no call to recover in the test.
// The pending round used here is a word round.
TEST(RoundRecovery, AnAccountSyncSettlesEveryKind) {
    test::RoundService r;
    r.syncAccount();
    auto c = words(r);
    runTask(c->prepare(QStringLiteral("w1"), bandSelection()));
    playWord(*c);
    r.fake.loseAnswers(2);
    runTask(c->finish());
    // Stops the test unless the round is really waiting. If it had already been settled, the check
    // after the sync would prove nothing.
    ASSERT_EQ(r.rows("rewards_word_journal"), QStringList{"w1:1:0"});
    runTask(
        r.cloud->_syncRewardAccount(*arcade::ArcadeCloudSession::fromToken(r.token), kFlowLearner));
    EXPECT_EQ(r.rows("rewards_word_journal"), QStringList{"w1:1:1"});
    // The sync must also end in the ready state, so settling the old round does not leave the
    // account marked as unfinished.
    EXPECT_EQ(r.cloud->status(kFlowLearner), arcade::ArcadeSyncStatus::rewardsReady);
}
