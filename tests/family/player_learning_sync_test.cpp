/*
 * Drives the sync that uploads a child's pending practice results, with the journal in a real
 * database and the player services on a fake server. A run reads the learning document, checks
 * that the device's player is among its aliases, posts up to 20 items and removes from the journal
 * those the answer accepts, for at most three rounds. The server handlers read the fixture's
 * fields when a request arrives, so a test steers the next round by changing a field. Saved
 * rounds, activation and explicit flushes start runs, and a session change or dispose ends them
 * for good.
 */
#include "app/features/family_core/player_client.h"
#include "app/features/family_learning/player_learning_sync.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/fake_http_server.h"

#include <QGuiApplication>

namespace tessaly::test {
namespace {

// The child's journal over a real database and the player services over a fake server.
class LearningSync : public ArcadeJournalTest {
protected:
    static inline const QString kLearner = QStringLiteral("family_player:p-1");

    void SetUp() override {
        // The base fixture is set up first, and the aliases after it, holding both the learner id
        // and the device's player.
        ArcadeJournalTest::SetUp();
        aliases = Json::array({json::str(kLearner), json::str(kPlayer)});
        // The handler captures the fixture and not a copy of its fields, so changed aliases or a
        // dropped learnerId take effect at the next request without registering the route again.
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning"),
                  [this](const RecordedRequest&) {
                      Json doc = Json::object();
                      doc["learnerId"] = json::str(kLearner);
                      doc["learnerAliases"] = aliases;
                      if (!documentLearner)
                          doc.erase("learnerId");
                      return FakeResponse::json(200, doc);
                  });
        server.on(QStringLiteral("POST"), QStringLiteral("/v1/player/learning/results"),
                  [this](const RecordedRequest& r) {
                      Json accepted = Json::array();
                      const Json body = r.json();
                      for (const Json& item : body["items"]) {
                          // Acknowledgement goes by kind and id joined with a colon, such as
                          // "practice:r-01". The entries in refuse must be written in that same
                          // form to be left out of the accepted list.
                          const std::string key =
                              item["kind"].get<std::string>() + ":" + item["id"].get<std::string>();
                          if (!refuse.contains(QString::fromStdString(key)))
                              accepted.push_back(key);
                      }
                      Json answer = Json::object();
                      if (answerLearner)
                          answer["learnerId"] = json::str(*answerLearner);
                      answer["accepted"] = accepted;
                      FakeResponse response = FakeResponse::json(200, answer);
                      response.delayMs = uploadDelayMs;
                      return response;
                  });
        family::FamilyRepositoryOptions o;
        o.scope = [] { return answerText(QStringLiteral(R"(["child","tenant-1","centre-1"])")); };
        o.token = [] { return answerText(QStringLiteral("player.bearer")); };
        o.gate = std::make_shared<SilentGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        api = std::make_unique<family::PlayerRepository>(o);
    }

    // Ids are padded to two digits, so 5 gives r-05. The second argument shifts the range: rounds
    // added later need a start beyond the earlier ones, or they would reuse their ids.
    void queueRounds(int count, int from = 0) {
        const arcade::ArcadePlatformStore store = open();
        for (int i = from; i < from + count; ++i)
            runTask(store.saveSession(round(QStringLiteral("r-%1").arg(i, 2, 10, QChar(u'0')),
                                            "2024-05-01T10:00:00Z", QStringLiteral("hangman"))));
    }

    // The sync starts work on construction, without a flush, so this returns after that first run
    // has settled. Tests that must act during an upload construct the sync themselves.
    std::unique_ptr<family::PlayerLearningSync> start() {
        auto sync = std::make_unique<family::PlayerLearningSync>(*api, kPlayer, open(), journals);
        settle(*sync);
        return sync;
    }

    // Pumps a little longer once the sync is idle, so that events already queued are handled
    // before the test looks at the results.
    static void settle(const family::PlayerLearningSync& sync) {
        EXPECT_TRUE(waitUntil([&] { return !sync.running(); }));
        pump(20);
    }

    // One number per upload in the order received, so the list shows the count of rounds as well
    // as the size of each.
    QList<int> uploadSizes() const {
        QList<int> sizes;
        for (const RecordedRequest& r :
             server.requestsTo(QStringLiteral("/v1/player/learning/results")))
            sizes.append(int(r.json()["items"].size()));
        return sizes;
    }

    qsizetype pending() { return runTask(open().pendingLearning()).size(); }

    FakeHttpServer server;
    std::unique_ptr<family::PlayerRepository> api;
    Json aliases;
    bool documentLearner = true;
    // Without a value the upload answer carries no learnerId at all, which is a different case
    // from naming another learner.
    std::optional<QString> answerLearner = kLearner;
    QSet<QString> refuse;
    int uploadDelayMs = 0;
};

TEST_F(LearningSync, SixtyFivePendingGoInThreeRoundsThenTheRestAndAnEmptyRound) {
    queueRounds(65);
    auto sync = start();
    // Of 65 waiting items a run takes three rounds of 20, which leaves 5 and keeps the sync dirty.
    // The learning document is read once per round, hence three reads. The next flush sends the
    // last 5.
    EXPECT_EQ(uploadSizes(), (QList<int>{20, 20, 20}));
    EXPECT_TRUE(sync->dirty());
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/learning")), 3);

    runTask(sync->flush());
    EXPECT_EQ(uploadSizes(), (QList<int>{20, 20, 20, 5}));
    EXPECT_FALSE(sync->dirty());
    EXPECT_EQ(pending(), 0);

    // Nothing waits: a tick sends nothing until a change or activation sets dirty again.
    server.clearRequests();
    runTask(sync->flush());
    EXPECT_TRUE(server.requests().isEmpty());
    // Numbering from 80 avoids the ids r-00 to r-64 used above. No flush is called here: saving
    // the round is itself what sets off the upload.
    queueRounds(1, 80);
    settle(*sync);
    EXPECT_EQ(uploadSizes(), (QList<int>{1}));
    // Going inactive starts nothing, so the document count stays at the one read made for the
    // round just saved.
    sync->applicationStateChanged(Qt::ApplicationInactive);
    settle(*sync);
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/learning")), 1);
    queueRounds(0);
    sync->applicationStateChanged(Qt::ApplicationActive);
    settle(*sync);
    // Active flushes: it found nothing waiting and stopped before asking for the document.
    EXPECT_FALSE(sync->dirty());
}

TEST_F(LearningSync, AKeyLeftOutOfAcceptedStaysAndIsSentAgain) {
    queueRounds(3);
    refuse = {QStringLiteral("practice:r-01")};
    auto sync = start();
    // Three rounds, each resending what was not accepted.
    EXPECT_EQ(uploadSizes(), (QList<int>{3, 1, 1}));
    // The refused item is still waiting after the third round, so the run stops at its limit
    // instead of looping on an item the server keeps leaving out.
    EXPECT_EQ(pending(), 1);
    refuse.clear();
    runTask(sync->flush());
    EXPECT_EQ(pending(), 0);
}

TEST_F(LearningSync, AnItemRewrittenWhileInFlightStaysPending) {
    queueRounds(2);
    uploadDelayMs = 400;
    // Built directly, because start() would wait until the upload is over. The 400 ms delay holds
    // the answer back long enough to change the journal in between.
    auto sync = std::make_unique<family::PlayerLearningSync>(*api, kPlayer, open(), journals);
    ASSERT_TRUE(waitUntil([&] { return uploadSizes().size() == 1; }));
    const arcade::ArcadePlatformStore store = open();
    // The first pending item is r-00. It is written back under its own key with another value, so
    // the copy in flight no longer matches the journal.
    Json changed = runTask(store.pendingLearning()).first();
    changed["correct"] = 3;
    arcade::ArcadeDocumentChange change;
    change.puts.append({arcade::journal_member::learningPending, QStringLiteral("practice:r-00"),
                        json::dump(changed), std::nullopt});
    runTask(journals->documents().write(store.journalKey(), std::move(change)));
    uploadDelayMs = 0;
    settle(*sync);
    // The rewritten one went again in the next round and was acknowledged then.
    EXPECT_EQ(uploadSizes(), (QList<int>{2, 1}));
    // The first answer accepted both keys, yet it cleared just r-01. The second upload carries
    // r-00 with the new value 3, so the rewrite was not lost to an acknowledgement meant for the
    // older copy.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/player/learning/results"))[1]
                  .json()["items"][0]["correct"],
              3);
    EXPECT_EQ(pending(), 0);
}

TEST_F(LearningSync, ASignOutDuringTheUploadAcknowledgesNothing) {
    queueRounds(2);
    uploadDelayMs = 400;
    auto sync = std::make_unique<family::PlayerLearningSync>(*api, kPlayer, open(), journals);
    ASSERT_TRUE(waitUntil([&] { return uploadSizes().size() == 1; }));
    // The session ends while the answer is held back and returns after the sync has settled. Both
    // items stay pending although the server accepted them.
    SessionScopeChanges::sessionChanged(false);
    settle(*sync);
    SessionScopeChanges::sessionChanged(true);
    EXPECT_EQ(pending(), 2);
    // The sync stays out of date for good.
    runTask(sync->flush());
    EXPECT_EQ(uploadSizes().size(), 1);
}

TEST_F(LearningSync, IdentityChecksDecideWhatIsSentAndAcknowledged) {
    queueRounds(2);
    // The device's arcade player is not among the learner's aliases: nothing is sent.
    aliases = Json::array({json::str(kLearner)});
    auto sync = start();
    EXPECT_TRUE(uploadSizes().isEmpty());
    EXPECT_TRUE(sync->dirty());

    // The answer names another learner: sent, nothing acknowledged.
    aliases = Json::array({json::str(kPlayer)});
    // The aliases now hold the device's player, so the upload goes out, but its answer speaks for
    // p-2. Both items are sent once and both stay in the journal.
    answerLearner = QStringLiteral("family_player:p-2");
    runTask(sync->flush());
    EXPECT_EQ(uploadSizes(), (QList<int>{2}));
    EXPECT_EQ(pending(), 2);

    // Neither names a learner: the same one.
    documentLearner = false;
    // With the id absent on both sides there is nothing to contradict, so the two items are
    // acknowledged.
    answerLearner.reset();
    runTask(sync->flush());
    EXPECT_EQ(pending(), 0);
}

TEST_F(LearningSync, AFailedUploadKeepsEverythingAndDisposeStopsTheTriggers) {
    queueRounds(1);
    // The queued answer serves one request ahead of the standing handler. One upload in total
    // shows that a failed round ends the run instead of using up the remaining rounds.
    server.queue(QStringLiteral("POST"), QStringLiteral("/v1/player/learning/results"),
                 FakeResponse::json(500, Json::object()));
    auto sync = start();
    EXPECT_EQ(pending(), 1);
    EXPECT_FALSE(sync->running());
    // After this neither activation nor a flush may send, although an item still waits.
    sync->dispose();
    sync->applicationStateChanged(Qt::ApplicationActive);
    runTask(sync->flush());
    EXPECT_EQ(uploadSizes().size(), 1);
}

} // namespace
} // namespace tessaly::test
