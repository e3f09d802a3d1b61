// A child process plays word rounds and Memory boards against the fake rewards service and is
// killed at a random moment; after each kill the parent recovers on the same database file.
// Every finished round must end settled once, and recovery must not touch journalled moves.

#include "app/core/http/http_transport.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/memory_reward_coordinator.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "tests/rounds/journal_rows.h"
#include "tests/support/child_process.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::MemoryRewardCoordinator;
using gamification::WordRewardCoordinator;
using test::runTask;

namespace {

// Parent and child both play as this learner with the token below. The test registers the learner
// with the fake service under t1 before the first child starts.
const QString kCrashLearner = QStringLiteral("ana");
const QString kToken = test::FakeRewardsService::token("u1", "t1", "c1");

// One side's database, account store and arcade service on the shared file.
struct Side {
    // Declared first, so destroyed last: the account store keeps a raw pointer to the database,
    // and the arcade service reaches both through callbacks. Moving these members around would
    // change which of them is torn down first.
    std::unique_ptr<db::DBHelper> db;
    std::unique_ptr<gamification::RewardAccountStore> accounts;
    std::unique_ptr<arcade::ArcadeCloudService> cloud;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();

    // The callbacks handed to the arcade service keep `this`, so a Side must stay at the address
    // where it was built. The tables are created before the store and the service that work on
    // them.
    Side(const QString& file, const QString& origin) {
        db = std::make_unique<db::DBHelper>(test::applicationSchema(file));
        runTask(db->open());
        runTask(db->ensureTablesExist());
        runTask(db->ensureGameProgressTable());
        const auto scope = []() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> key =
                arcade::ArcadeCloudSession::fromToken(kToken)->rewardsScopeKey();
            co_return key;
        };
        accounts = std::make_unique<gamification::RewardAccountStore>(
            gamification::RewardAccountStore::Dependencies{db.get(), [](const QString&) {}, scope});
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(kToken);
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        // Captures its own share of the transport. The member is declared last and so is destroyed
        // before the service, but the transport itself lives on as long as this callback does.
        d.send = [t = transport](http::HttpRequest r) { return t->send(std::move(r)); };
        const QString base = origin + QStringLiteral("/v1");
        // Copies the address text, because `origin` is a reference that need not outlive the
        // constructor while the service may ask for the base URL at any later time.
        d.gatewayBaseUrl = [base] { return base; };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return *accounts; };
        d.database = [this]() -> db::DBHelper& { return *db; };
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }
    gamification::RewardScopeReader scope() const {
        return []() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> key =
                arcade::ArcadeCloudSession::fromToken(kToken)->rewardsScopeKey();
            co_return key;
        };
    }
    arcade::ArcadeCloudSession session() const {
        return *arcade::ArcadeCloudSession::fromToken(kToken);
    }
};

// "session_id" -> "moves|complete|settled" of both journals.
std::map<QString, QStringList> journalOf(const test::TempDatabase& tmp) {
    // Both journals go into one map, so a session id found in both would keep just the Memory row.
    // The children use a fresh UUID for each round, which keeps the keys apart.
    std::map<QString, QStringList> out;
    for (const char* table : {"rewards_word_journal", "rewards_memory_journal_v1"})
        for (const auto& r : tmp.rows(QStringLiteral("SELECT session_id, moves, complete, settled "
                                                     "FROM ") +
                                      QLatin1String(table)))
            out[r.value(QStringLiteral("session_id")).toString()] = {
                test::journalledMoves(tmp, table, r.value(QStringLiteral("session_id")).toString()),
                r.value(QStringLiteral("complete")).toString(),
                r.value(QStringLiteral("settled")).toString()};
    return out;
}

// The child's endless play: a word round, then a Memory board, each to its finish.
void playForever(const QString& file, const QString& origin) {
    // The loop has no exit, so the process is expected to end by the parent's kill, at whatever
    // step it has reached. The band cycles with the counter: round 0 gives 1, round 4 gives 5,
    // round 5 gives 1 again.
    Side side(file, origin);
    for (int round = 0;; ++round) {
        auto words = std::make_shared<WordRewardCoordinator>(
            kCrashLearner, WordRewardCoordinator::Links{side.cloud.get(), side.accounts.get(),
                                                        &side.cloud->wordJournal(), side.scope()});
        const Json selection{{"game", "quandra"},
                             {"contentVersion", "arcade-quandra-v1"},
                             {"language", "en"},
                             {"band", round % 5 + 1},
                             {"round", round}};
        runTask(words->prepare(QUuid::createUuid().toString(QUuid::WithoutBraces), selection));
        runTask(words->acknowledgeStart());
        const QString word = json::toQString(words->session()->words()[0]["text"]);
        // Guesses each distinct letter once, in order of first appearance, and numbers it by how
        // many came before. For "hello" that records h, e, l, o as moves 0 to 3; the second l is
        // skipped.
        QStringList typed;
        for (QChar c : word)
            if (!typed.contains(QString(c))) {
                runTask(words->record(int(typed.size()), Json(QString(c).toStdString())));
                typed << QString(c);
            }
        runTask(words->finish());

        const auto board = runTask(side.cloud->startMemoryRewards(
            kCrashLearner, std::nullopt, QStringLiteral("pictures"), std::nullopt, 2, std::nullopt,
            3,
            side.cloud->accounts().scopeKeyFor(QStringLiteral("u1"), QStringLiteral("t1"),
                                               QStringLiteral("c1")),
            QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt));
        auto memory = std::make_shared<MemoryRewardCoordinator>(
            kCrashLearner, MemoryRewardCoordinator::Links{
                               side.cloud.get(), &side.cloud->memoryJournal(), side.scope()});
        Json turns = Json::array();
        const QList<int> faces = board.board();
        // Needs faces 0, 1 and 2 twice each on the board. Searching again from a + 1 finds the
        // partner card: on 0,1,2,2,1,0 face 0 gives the turn [0,5].
        for (int face = 0; face < 3; ++face) {
            const int a = int(faces.indexOf(face));
            turns.push_back(Json::array({a, int(faces.indexOf(face, a + 1))}));
            // Passes the whole list of turns so far, not just the newest one, and finish() below
            // gets the same complete list.
            runTask(memory->record(board, turns));
        }
        runTask(memory->finish(board, turns));
    }
}

} // namespace

// Does nothing in an ordinary run. KilledRoundsAreSettledOnce starts this same executable with a
// filter for this test and sets the variables that turn it into the endless player.
TEST(RoundCrash, ChildPlays) {
    const QString file = qEnvironmentVariable("TESSALY_ROUND_CHILD_DB");
    if (file.isEmpty())
        GTEST_SKIP() << "the child of RoundCrash.KilledRoundsAreSettledOnce";
    playForever(file, qEnvironmentVariable("TESSALY_ROUND_CHILD_ORIGIN"));
}

TEST(RoundCrash, KilledRoundsAreSettledOnce) {
    test::FakeRewardsService fake;
    fake.server().addLearner("t1", "ana");
    test::TempDatabase tmp;
    {
        // Its own block, so that this Side has closed the database file before the first child
        // opens it.
        Side parent(tmp.path(), fake.origin());
        runTask(parent.cloud->_syncRewardAccount(parent.session(), kCrashLearner, false));
    }
    QTemporaryDir runtime;
    int settled = 0;
    for (int kill = 0; kill < 20; ++kill) {
        QProcessEnvironment env = test::childEnvironment(runtime.path());
        env.insert(QStringLiteral("TESSALY_ROUND_CHILD_DB"), tmp.path());
        env.insert(QStringLiteral("TESSALY_ROUND_CHILD_ORIGIN"), fake.origin());
        test::ChildProcess child(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--gtest_filter=RoundCrash.ChildPlays")}, env);
        // Read before the child starts. Taken afterwards, the number could already include the
        // child's first settled round, and the wait below would then hold out for a second one.
        const int settledBefore = fake.server().settledRounds();
        ASSERT_TRUE(child.start());
        // Each life plays at least one round to its end before a kill at a random point: a busy
        // machine slows the child, never the number of rounds the test sees settled.
        QDeadlineTimer progress(30000);
        while (fake.server().settledRounds() == settledBefore && !progress.hasExpired())
            test::pump(20);
        // Adds 0 to 599 ms after the first settled round, so the kill can fall in any step of a
        // later round.
        test::pump(int(QRandomGenerator::global()->bounded(600)));
        ::kill(pid_t(child.pid()), SIGKILL);
        // The snapshot must wait until the child is gone, or its last writes could land between
        // the two journal reads and look like changes made by recovery.
        child.waitForExit();

        const auto before = journalOf(tmp);
        Side parent(tmp.path(), fake.origin());
        runTask(parent.cloud->_syncRewardAccount(parent.session(), kCrashLearner));
        const auto after = journalOf(tmp);
        // Starts from zero for each kill because the journal keeps the rows of earlier children
        // too. The value after the last kill is the one checked at the end.
        settled = 0;
        for (const auto& [id, row] : after) {
            // Stops the test on a row that recovery added, since before.at(id) on the next line
            // would throw for it.
            ASSERT_TRUE(before.count(id)) << id.toStdString();
            EXPECT_EQ(row[0], before.at(id)[0]) << "moves of " << id.toStdString();
            // A round the kill cut off before completion may stay unsettled; just the complete
            // ones must have been settled by recovery.
            if (row[1] == u"1")
                EXPECT_EQ(row[2], u"1") << id.toStdString() << " left unsettled";
            settled += row[2] == u"1" ? 1 : 0;
        }
        // Compares two independent counts. A round settled by the service but not marked in the
        // journal makes the left side larger; one marked but not settled there makes the right
        // side larger.
        EXPECT_EQ(fake.server().settledRounds(), settled) << "kill " << kill;
    }
    // Guards against a run that passes with next to nothing played: 20 children with at least one
    // settled round each should give 20 or more, unless waits ran into their deadline.
    EXPECT_GT(settled, 10);
}
