/*
 * Checks when rows leave the outbox, in which order, and what a failed or refused call does to
 * them. A drain takes pending rows by creation time; an ordinary failure counts an attempt and
 * starts a delay, while certain refusals move the row to rewards_held or superseded. A direct send
 * writes its row first, then delivers it or joins the drain that is already running. Several tests
 * use a delayed answer to change a row, the queue or the account while a call is in flight, and
 * then check that the outbox respects the change.
 */
#include "app/features/gamification/reward_account_store.h"
#include "tests/support/printers.h"
#include "tests/sync/outbox_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using test::FakeGateway;
using test::FakeResponse;
using test::obj;

namespace {

// Tests tell calls apart by eventId, so each row needs one of its own.
Json xp(const QString& learner, const QString& eventId, int amount = 5) {
    return obj({{"studentSlug", json::toStd(learner)},
                {"xp", amount},
                {"reason", "lesson_complete"},
                {"eventId", json::toStd(eventId)}});
}

// A call without an eventId adds an empty text, so the list keeps one entry per call, in the order
// of arrival.
QStringList eventIds(const QList<FakeGateway::Call>& calls) {
    QStringList ids;
    for (const auto& call : calls)
        ids.append(json::toQString(call.body.value("eventId", Json(""))));
    return ids;
}

} // namespace

TEST(OutboxDrain, FailedRowsBackOffWhileTheRestGoOutInCreationOrder) {
    test::SendingOutbox box;
    QStringList ids;
    for (int i = 0; i < 60; ++i)
        ids.append(box.queue(QStringLiteral("s%1").arg(i), sync::ops::kXpAdd,
                             xp(QStringLiteral("s%1").arg(i), QStringLiteral("e%1").arg(i))));
    // The first ten XP calls use up these answers in order; the calls after them get the gateway's
    // default, which succeeds.
    for (int i = 0; i < 10; ++i)
        box.gateway.queue(FakeGateway::kXpAdd, FakeResponse::json(500, Json::object()));

    box.drain(50);
    // Failed calls count towards the limit: 10 failures and 40 successes make 50, so the last ten
    // rows are not touched.
    ASSERT_EQ(box.gateway.calls().size(), 50);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        if (i < 10) {
            EXPECT_EQ(box.status(ids[i]), u"pending");
            EXPECT_EQ(box.attempts(ids[i]), 1);
            EXPECT_EQ(box.lastError(ids[i]), u"HTTP_500");
        } else {
            EXPECT_EQ(box.status(ids[i]), i < 50 ? u"done" : u"pending");
            EXPECT_EQ(box.attempts(ids[i]), 0);
        }
    }
    // Ten refusals came first and forty successes after them, and the state ends as online.
    EXPECT_EQ(box.service->reachability(), sync::SyncReachability::online);
    EXPECT_EQ(box.recoveries, 1);

    // Inside the back-off the failed rows are skipped, not counted, and the rest go out.
    box.gateway.clear();
    // Two seconds is less than the five a first failure has to wait.
    box.advanceMs(2000);
    box.drain(50);
    QStringList expected;
    for (int i = 50; i < 60; ++i)
        expected.append(QStringLiteral("e%1").arg(i));
    EXPECT_EQ(eventIds(box.gateway.calls()), expected);

    box.gateway.clear();
    // Now seven seconds have passed since the failures, so the ten rows are due again, and this
    // time they get the default answer.
    box.advanceMs(5000);
    box.drain(50);
    EXPECT_EQ(box.gateway.calls().size(), 10);
    for (const QString& id : ids)
        EXPECT_EQ(box.status(id), u"done");
}

TEST(OutboxDrain, RetryDelayDoublesFromFiveSecondsUpToFiveMinutes) {
    using std::chrono::milliseconds;
    // A row that has not failed yet is due at once.
    EXPECT_EQ(sync::NodeSyncService::retryDelay(0), milliseconds(0));
    EXPECT_EQ(sync::NodeSyncService::retryDelay(1), milliseconds(5000));
    EXPECT_EQ(sync::NodeSyncService::retryDelay(2), milliseconds(10000));
    // The delay is 5000 ms doubled for each attempt after the first. Attempt 6 gives 5000 * 32 =
    // 160000; attempt 7 would give 320000 and is cut to 300000.
    EXPECT_EQ(sync::NodeSyncService::retryDelay(6), milliseconds(160000));
    EXPECT_EQ(sync::NodeSyncService::retryDelay(7), milliseconds(300000));
    // Plain doubling would reach 5000 * 2^59 here, more than 64 bits can hold, so a large count
    // must end at the cap and not wrap to a short or negative delay.
    EXPECT_EQ(sync::NodeSyncService::retryDelay(60), milliseconds(300000));
}

TEST(OutboxDrain, FailuresAreRecordedByKind) {
    struct Case {
        const char* name;
        QString op;
        Json payload;
        std::optional<FakeResponse> answer; // none: nothing listens
        const char* status;
        const char* error;
        int attempts;
        sync::SyncReachability reachability;
    };
    const Json lesson = obj({{"assignmentId", "a1"}, {"result", obj({{"score", 3}})}});
    // The special outcomes need both the right operation and the right answer. The same 409 body
    // supersedes a completion but leaves an XP row pending, and a 426 holds XP only with the code
    // REWARDS_UPGRADE_REQUIRED. In a drain each of these outcomes counts one attempt, also for
    // rows that are held or superseded.
    const std::vector<Case> cases = {
        {"refused connection", sync::ops::kXpAdd, xp("ana", "e1"), std::nullopt, "pending",
         "NETWORK_UNAVAILABLE", 1, sync::SyncReachability::offline},
        {"503", sync::ops::kXpAdd, xp("ana", "e1"), FakeResponse::json(503, Json::object()),
         "pending", "HTTP_503", 1, sync::SyncReachability::rejected},
        {"outbox refusal", QStringLiteral("FROBNICATE"), obj({}), std::nullopt, "pending",
         "SYNC_UNCONFIRMED", 1, sync::SyncReachability::rejected},
        {"426 upgrade on XP", sync::ops::kXpAdd, xp("ana", "e1"),
         FakeResponse::json(426, obj({{"code", "REWARDS_UPGRADE_REQUIRED"}})), "rewards_held",
         "REWARDS_UPGRADE_REQUIRED", 1, sync::SyncReachability::rejected},
        {"426 without the code", sync::ops::kXpAdd, xp("ana", "e1"),
         FakeResponse::json(426, obj({{"code", "OTHER"}})), "pending", "HTTP_426", 1,
         sync::SyncReachability::rejected},
        {"409 replaced on a completion", sync::ops::kCatchupComplete, lesson,
         FakeResponse::json(409, obj({{"error", "assignment_no_longer_active"}})), "superseded",
         "HTTP_409", 1, sync::SyncReachability::rejected},
        {"409 on XP", sync::ops::kXpAdd, xp("ana", "e1"),
         FakeResponse::json(409, obj({{"error", "assignment_no_longer_active"}})), "pending",
         "HTTP_409", 1, sync::SyncReachability::rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new outbox for each case, so that the reachability, the recorded upgrades and the
        // delays start fresh.
        test::SendingOutbox box;
        const QString id = box.queue(QStringLiteral("ana"), c.op, c.payload);
        if (c.answer)
            box.gateway.queue(c.op == sync::ops::kXpAdd ? FakeGateway::kXpAdd
                                                        : FakeGateway::kCompleted,
                              *c.answer);
        // Two cases have no answer, but only the XP one meets a closed port. The unknown operation
        // keeps a working gateway, which shows that its rejected state comes from the outbox's own
        // refusal and not from the network.
        box.unreachable = !c.answer && c.op == sync::ops::kXpAdd;
        box.drain();
        EXPECT_EQ(box.status(id), QString::fromLatin1(c.status));
        EXPECT_EQ(box.lastError(id), QString::fromLatin1(c.error));
        EXPECT_EQ(box.attempts(id), c.attempts);
        EXPECT_EQ(box.service->reachability(), c.reachability);
        // The upgrade callback runs once for the row that becomes held and not at all for the
        // others, including the 426 with another code.
        EXPECT_EQ(box.upgrades.size(), QString::fromLatin1(c.status) == u"rewards_held" ? 1 : 0);
    }
}

TEST(OutboxSend, DirectSendsRecordRefusalsWithoutCountingHoldsOrReplacements) {
    test::SendingOutbox box;
    // Answers wait per route. The completion takes the 409, ana's XP the 426 and ben's the 500;
    // cara's finds none left and gets the default success.
    box.gateway.queue(FakeGateway::kCompleted,
                      FakeResponse::json(409, obj({{"error", "assignment_no_longer_active"}})));
    box.gateway.queue(FakeGateway::kXpAdd,
                      FakeResponse::json(426, obj({{"code", "REWARDS_UPGRADE_REQUIRED"}})));
    box.gateway.queue(FakeGateway::kXpAdd, FakeResponse::json(500, Json::object()));
    EXPECT_FALSE(
        box.send(QStringLiteral("a1"), sync::ops::kCatchupComplete, obj({{"assignmentId", "a1"}})));
    EXPECT_FALSE(box.send(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e1")));
    EXPECT_FALSE(box.send(QStringLiteral("ben"), sync::ops::kXpAdd, xp("ben", "e2")));
    EXPECT_TRUE(box.send(QStringLiteral("cara"), sync::ops::kXpAdd, xp("cara", "e3")));

    // Creation order is the order of the sends, since the clock moves on with each reading.
    const auto rows = box.tmp.rows(
        QStringLiteral("SELECT status, last_error, attempts FROM sync_queue ORDER BY created_at"));
    ASSERT_EQ(rows.size(), 4);
    // Only the 500 counts as an attempt. A drain that meets the same 409 or 426 does count one, so
    // the two paths must not be merged without keeping this difference.
    const std::vector<std::tuple<const char*, const char*, int>> expected = {
        {"superseded", "HTTP_409", 0},
        {"rewards_held", "REWARDS_UPGRADE_REQUIRED", 0},
        {"pending", "HTTP_500", 1},
        {"done", "", 0},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("status")).toString(),
                  QString::fromLatin1(std::get<0>(expected[i])));
        EXPECT_EQ(rows[i].value(QStringLiteral("last_error")).toString(),
                  QString::fromLatin1(std::get<1>(expected[i])));
        EXPECT_EQ(rows[i].value(QStringLiteral("attempts")).toInt(), std::get<2>(expected[i]));
    }
}

TEST(OutboxSend, AnUpgradeRefusalHoldsTheLearnersOtherXpAndTheNextOneWritten) {
    test::SendingOutbox box;
    gamification::RewardAccountStore store({&box.tmp.helper(), {}});
    // The store works on the outbox's own database, so the mark for this learner is there when the
    // next XP row is written. The key comes from the scope the outbox passes on, not from a field
    // of the fixture.
    box.onUpgrade = [&store](QString learner, QString scope) -> QCoro::Task<void> {
        const auto key = gamification::RewardAccountStore::scopeKeyFromSyncScope(scope);
        co_await store.markUpgradeRequired(learner, *key);
    };
    // Written but not sent, to show that the hold also reaches rows that were already waiting.
    const QString waiting = box.queue(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e0"));
    const QString otherLearner =
        box.queue(QStringLiteral("ben"), sync::ops::kXpAdd, xp("ben", "e9"));
    box.gateway.queue(FakeGateway::kXpAdd,
                      FakeResponse::json(426, obj({{"code", "REWARDS_UPGRADE_REQUIRED"}})));
    EXPECT_FALSE(box.send(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e1")));

    EXPECT_EQ(box.status(waiting), u"rewards_held");
    // The hold is per learner. That ben's row is still pending also shows that the direct send did
    // not drain the rest of the queue.
    EXPECT_EQ(box.status(otherLearner), u"pending");
    box.gateway.clear();
    // e2 is held as it is written: the send answers false and no call is made, although the
    // gateway would now accept it.
    EXPECT_FALSE(box.send(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e2")));
    EXPECT_TRUE(box.gateway.calls().isEmpty());
    // The three are e0, which was waiting, e1, which was refused, and e2, which was written
    // afterwards.
    EXPECT_EQ(box.tmp
                  .value(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE status = "
                                        "'rewards_held'"))
                  .toInt(),
              3);
    // A drain passes over held rows, so only ben's e9 goes out.
    box.drain();
    EXPECT_EQ(eventIds(box.gateway.calls()), QStringList{QStringLiteral("e9")});
}

TEST(OutboxSend, ARowHeldWhileItsCallIsInFlightStaysHeld) {
    // Both outcomes are tried, because a success would normally write done and a failure would
    // write pending with one more attempt. Neither may overwrite the hold.
    for (int status : {200, 500}) {
        SCOPED_TRACE(status);
        test::SendingOutbox box;
        FakeResponse slow = FakeResponse::json(status, Json::object());
        slow.delayMs = 200;
        box.gateway.queue(FakeGateway::kXpAdd, slow);
        const QString id = box.queue(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e1"));
        // The signal comes when the request arrives and the answer follows 200 ms later, so the
        // status changes while the drain is waiting for it.
        QObject::connect(&box.gateway.server(), &test::FakeHttpServer::requestReceived, [&] {
            box.tmp.exec(
                QStringLiteral("UPDATE sync_queue SET status = 'rewards_held' WHERE id = ?"), {id});
        });
        box.drain();
        EXPECT_EQ(box.gateway.calls().size(), 1);
        EXPECT_EQ(box.status(id), u"rewards_held");
        // Stays 0 even after the 500, so the outcome of the call leaves no trace on a row held in
        // the meantime.
        EXPECT_EQ(box.attempts(id), 0);
    }
}

TEST(OutboxDrain, UrgentRowsGoRightAfterTheCurrentRowAndOthersWaitForTheDrain) {
    test::SendingOutbox box;
    for (int i = 0; i < 4; ++i)
        box.queue(QStringLiteral("s%1").arg(i), sync::ops::kXpAdd,
                  xp(QStringLiteral("s%1").arg(i), QStringLiteral("e%1").arg(i)));
    // The 60 ms per answer keep the drain running while the requests below are added.
    box.gateway.on(FakeGateway::kXpAdd, [](const FakeGateway::Call&) {
        FakeResponse r = FakeResponse::json(200, Json::object());
        r.delayMs = 60;
        return r;
    });

    // A QCoro task starts when it is called, not when it is awaited, so the drain is already under
    // way here.
    auto drain = box.service->drainPending(50);
    // From here on e0 is in flight, and whatever is added can go out after it at the earliest.
    ASSERT_TRUE(test::waitUntil([&] { return box.gateway.calls().size() == 1; }));
    // A second request joins: the limit of the running drain stays.
    auto joined = box.service->drainPending(2);
    // XP is not urgent: this row is written before the lesson but takes its place by creation
    // time, behind e3.
    auto later = box.service->sendOrQueue(QStringLiteral("late"), QStringLiteral("student"),
                                          sync::ops::kXpAdd, xp("late", "late"));
    auto lesson = box.service->sendOrQueue(QStringLiteral("ana:s1"), QStringLiteral("lesson"),
                                           sync::ops::kLessonCompleted,
                                           obj({{"studentSlug", "ana"}, {"sessionId", "s1"}}));
    // The order in which the tasks are awaited does not set the order of sending; the call list
    // below does that.
    EXPECT_TRUE(test::runTask(std::move(lesson)));
    EXPECT_TRUE(test::runTask(std::move(later)));
    test::runTask(std::move(joined));
    test::runTask(std::move(drain));

    QStringList order;
    for (const auto& call : box.gateway.calls())
        order.append(call.route == FakeGateway::kLessonCompletions
                         ? QStringLiteral("lesson")
                         : json::toQString(call.body.value("eventId", Json(""))));
    // The lesson overtakes e1 to e3 but does not interrupt e0. Six calls went out, so the limit of
    // 2 in the second request did not cut the drain short, and the row added late was still picked
    // up by it.
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("e0"), QStringLiteral("lesson"), QStringLiteral("e1"),
                           QStringLiteral("e2"), QStringLiteral("e3"), QStringLiteral("late")}));
    // Joining a running drain does not run the recovery a second time.
    EXPECT_EQ(box.recoveries, 1);
}

TEST(OutboxSend, WithoutWaitingTheAnswerIsFalseAndTheRowIsSentSoonAfter) {
    test::SendingOutbox box;
    // False means not delivered yet, not that anything failed; the row is already stored when the
    // call returns.
    EXPECT_FALSE(box.send(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e1"), false));
    const QString id = box.tmp.value(QStringLiteral("SELECT id FROM sync_queue")).toString();
    // No drain is asked for. Waiting runs the event loop, and that alone lets the send finish.
    EXPECT_TRUE(test::waitUntil([&] { return box.status(id) == u"done"; }));
    EXPECT_EQ(box.gateway.calls().size(), 1);
}

TEST(OutboxCredentials, WhoMaySendWhat) {
    struct Case {
        const char* name;
        QString credential;
        bool affiliated;
        QStringList sent;
    };
    // A player credential may send lesson results without an affiliation, but no XP. A credential
    // of blanks counts as none, even for an affiliated user. The routes are listed in the order in
    // which the rows are queued below.
    const std::vector<Case> cases = {
        {"affiliated",
         QStringLiteral("token-a"),
         true,
         {FakeGateway::kXpAdd, FakeGateway::kCompleted, FakeGateway::kLessonCompletions}},
        {"player",
         QStringLiteral("player:kid"),
         false,
         {FakeGateway::kCompleted, FakeGateway::kLessonCompletions}},
        {"neither", QStringLiteral("token-a"), false, {}},
        {"no credential", QStringLiteral("  "), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SendingOutbox box;
        box.credential = c.credential;
        box.affiliated = c.affiliated;
        box.queue(QStringLiteral("ana"), sync::ops::kXpAdd, xp("ana", "e1"));
        box.queue(QStringLiteral("a1"), sync::ops::kCatchupComplete, obj({{"assignmentId", "a1"}}));
        box.queue(QStringLiteral("ana:s1"), sync::ops::kLessonCompleted,
                  obj({{"studentSlug", "ana"}, {"sessionId", "s1"}}));
        box.drain();
        QStringList sent;
        for (const auto& call : box.gateway.calls()) {
            sent.append(call.route);
            // The bearer is compared with the trimmed credential.
            EXPECT_EQ(call.bearer, c.credential.trimmed());
        }
        EXPECT_EQ(sent, c.sent);
        // What was not sent stays pending, untouched.
        EXPECT_EQ(box.tmp
                      .value(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE status = "
                                            "'pending' AND attempts = 0"))
                      .toInt(),
                  3 - c.sent.size());
    }
}

TEST(OutboxCredentials, AnAccountSwitchMidDrainStopsAtTheNextRow) {
    test::SendingOutbox box;
    for (int i = 0; i < 5; ++i)
        box.queue(QStringLiteral("s%1").arg(i), sync::ops::kXpAdd,
                  xp(QStringLiteral("s%1").arg(i), QStringLiteral("e%1").arg(i)));
    // Only the first call is slow, which leaves time to switch the account while it is in flight.
    FakeResponse slow = FakeResponse::json(200, Json::object());
    slow.delayMs = 100;
    box.gateway.queue(FakeGateway::kXpAdd, slow);
    auto drain = box.service->drainPending(50);
    ASSERT_TRUE(test::waitUntil([&] { return box.gateway.calls().size() == 1; }));
    // Credential and scope change together, as in a finished switch. The call for e0 had already
    // left with the old token and is completed; e1 to e4 carry the stamp of scope A and have to
    // stay.
    box.credential = QStringLiteral("token-b");
    box.scope = test::kScopeB;
    test::runTask(std::move(drain));

    ASSERT_EQ(box.gateway.calls().size(), 1);
    EXPECT_EQ(box.gateway.calls()[0].bearer, u"token-a");
    EXPECT_EQ(box.tmp
                  .value(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE status = "
                                        "'pending'"))
                  .toInt(),
              4);

    // The credential already moved while the scope still names the old account: dropped.
    box.scope = test::kScopeA;
    // With the scope back at A the four rows match again, but the credential is still token-b.
    // Only this flag keeps them from going out under the wrong account.
    box.credentialChanging = true;
    box.drain();
    EXPECT_EQ(box.gateway.calls().size(), 1);
    box.credentialChanging = false;
    box.credential = QStringLiteral("token-a");
    box.drain();
    // The first call plus the four rows that waited. The stops in between did not put them into a
    // delay, so one drain sends them all.
    EXPECT_EQ(box.gateway.calls().size(), 5);
    for (const auto& call : box.gateway.calls())
        EXPECT_EQ(call.bearer, u"token-a");
}
