// Lessons killed at random moments while they journal answers and claim sections: after
// recovery every section is settled once at the service and the journalled answers stay.

#include "app/core/http/http_transport.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "tests/support/child_process.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using arcade::ArcadeCloudService;
using arcade::ArcadeCloudSession;
using gamification::LessonRewardCoordinator;
using gamification::LessonRewardJournal;
using gamification::RewardAccountStore;

namespace {

// The parent test hands its database, service address, lesson folder and round number to the child
// through these variables. The database path also marks a process as the child: without it,
// ChildLoop skips.
const char* kDbVar = "TESSALY_LESSON_CRASH_DB";
const char* kOriginVar = "TESSALY_LESSON_CRASH_ORIGIN";
const char* kAssetsVar = "TESSALY_LESSON_CRASH_ASSETS";
const char* kRoundVar = "TESSALY_LESSON_CRASH_ROUND";
// Both sides use this token for the session and kKey for the scope, so the two have to stand for
// the same account.
const QString kToken = FakeRewardsService::token("u1", "t1", "c1");

// Builds the answer from the session id and question alone: r4-012 and question 2 give 012-2. The
// parent can therefore work out what each stored answer must be without hearing anything from the
// killed child.
QString answerOf(const QString& sessionId, int q) {
    return sessionId.right(3) + QStringLiteral("-") + QString::number(q);
}

// Everything one side needs to run lessons against the service at `origin`.
struct Side {
    // Only a reference, so the helper must outlive this object. It is also declared first because
    // the journal is built from it.
    db::DBHelper& db;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    RewardAccountStore accounts;
    std::unique_ptr<ArcadeCloudService> service;
    LessonRewardJournal journal{db, [](const QString&) {}};

    // Used by the child while it plays lessons and by the parent while it recovers, so both run
    // the same wiring. The account scope is the constant kKey rather than something read from a
    // token, as no account change happens here.
    Side(db::DBHelper& database, const QString& origin, const QString& assets)
        : db(database), accounts(RewardAccountStore::Dependencies{
                            &database, [](const QString&) {},
                            []() -> QCoro::Task<std::optional<QString>> { co_return kKey; }}) {
        ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
            co_return ArcadeCloudSession::fromToken(kToken);
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        // Copies the address into the callback, so the caller's string need not stay alive.
        d.gatewayBaseUrl = [origin] { return QString(origin + QStringLiteral("/v1")); };
        d.accounts = [this]() -> RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return db; };
        d.lessonRewards = std::make_shared<gamification::LocalLessonRewardFactory>(
            gamification::bundleAssetReader(assets), QRandomGenerator::system());
        service = std::make_unique<ArcadeCloudService>(std::move(d));
    }
    LessonRewardCoordinator coordinator() {
        return LessonRewardCoordinator(
            journal, *service, []() -> QCoro::Task<std::optional<QString>> { co_return kKey; },
            true);
    }
};

} // namespace

// Plays lessons without end and leaves only when the parent kills it. Each step waits for the one
// before, so a kill can fall before, within or after any journal write or claim.
TEST(LessonRewardCrash, ChildLoop) {
    const QString path = qEnvironmentVariable(kDbVar);
    // In an ordinary run of the whole test program the variable is not set, and without this skip
    // the loop would never return.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of LessonRewardCrash.KilledLessonsSettleOnce";
    db::DBHelper helper(applicationSchema(path));
    runTask(helper.open());
    runTask(helper.ensureGameProgressTable());
    Side side(helper, qEnvironmentVariable(kOriginVar), qEnvironmentVariable(kAssetsVar));
    runTask(side.service->refreshRewardAccount("ana"));
    auto c = side.coordinator();
    const QString round = qEnvironmentVariable(kRoundVar);
    for (int i = 0;; ++i) {
        // The round keeps ids apart across the runs that share one database. The index is padded
        // to three digits, so round 4 and lesson 12 give r4-012, and its last three characters are
        // what answerOf uses.
        const QString id = QStringLiteral("r%1-%2").arg(round).arg(i, 3, 10, QLatin1Char('0'));
        const auto session = *runTask(
            c.prepare("ana", id, std::nullopt, lessonManifest({"spelling", "writing"}), false));
        // Spelling can be claimed only once its answers are in the journal, so they are written
        // first, one per question and in order. The writing section has no answers here.
        for (int q = 0; q < 4; ++q)
            runTask(side.journal.answer(kKey, "ana", id, q, answerOf(id, q), "spelling"));
        runTask(c.completeSection("ana", session, "spelling"));
        runTask(c.completeSection("ana", session, "writing"));
        // Reported only after one whole lesson, so the kill comes when there is already something
        // in the journal to check.
        if (i == 0) {
            std::fputs("ready\n", stderr);
            std::fflush(stderr);
        }
    }
}

TEST(LessonRewardCrash, KilledLessonsSettleOnce) {
    FakeRewardsService fake;
    QTemporaryDir assets;
    QDir(assets.path()).mkpath("assets/LEVEL3");
    QFile list(assets.path() + "/assets/LEVEL3/KITE.SPL");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("red\nblue\ngreen\nsun");
    // Closes the file so that its words are on disk before the service and the child read them.
    list.close();
    fake.server().setLessonAssets(assets.path().toStdString());
    fake.server().addLearner("t1", "ana");
    TempDatabase tmp;
    runTask(tmp.helper().ensureGameProgressTable());
    tmp.reopen();

    const QString runtime = tmp.dir() + QStringLiteral("/runtime");
    // All rounds share one database and one service, so rows and events add up and the checks
    // after the loop cover every round together.
    for (int round = 0; round < 20; ++round) {
        QProcessEnvironment env = childEnvironment(runtime);
        env.insert(QString::fromLatin1(kDbVar), tmp.path());
        env.insert(QString::fromLatin1(kOriginVar), fake.origin());
        env.insert(QString::fromLatin1(kAssetsVar), assets.path());
        env.insert(QString::fromLatin1(kRoundVar), QString::number(round));
        // Starts this same test program again, with a filter that runs nothing but ChildLoop.
        ChildProcess child(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=LessonRewardCrash.ChildLoop")}, env);
        ASSERT_TRUE(child.start());
        QElapsedTimer waited;
        waited.start();
        // Ends as soon as the child reports ready or has exited, and after 15 s at the latest.
        while (!child.standardError().contains("ready") && child.running() &&
               waited.elapsed() < 15000)
            pump(10);
        // A child that stopped by itself is a failure of its own, and its error output is shown.
        // The kill below is meant to be the only end it has.
        ASSERT_TRUE(child.running()) << child.standardError().toStdString();
        // A delay of 0 to 149 ms makes the kill fall at a different point in each round. SIGKILL
        // cannot be caught, so the child runs no destructors and finishes no write.
        pump(int(QRandomGenerator::global()->bounded(150)));
        ::kill(pid_t(child.pid()), SIGKILL);
        child.waitForExit(5000);
        // Checked before recovery touches the file, so damage from the kill is not confused with
        // damage from the recovery. The same check is repeated after it.
        ASSERT_EQ(tmp.integrityCheck(), "ok") << "round " << round;

        // Recovery on the next start settles what the killed run left.
        {
            // A new helper and Side stand for the next start of the program and know only what is
            // on disk. The block ends them before the next integrity check and the next child.
            db::DBHelper helper(applicationSchema(tmp.path()));
            runTask(helper.open());
            Side side(helper, fake.origin(), assets.path());
            auto c = side.coordinator();
            // One pass makes a limited number of attempts, so several may be needed. The loop
            // stops early once no learner has anything pending.
            for (int pass = 0; pass < 10; ++pass) {
                runTask(c.recoverPending());
                if (runTask(side.journal.pendingStudents(kKey)).isEmpty())
                    break;
            }
            EXPECT_TRUE(runTask(side.journal.pendingStudents(kKey)).isEmpty()) << round;
        }
        ASSERT_EQ(tmp.integrityCheck(), "ok") << "round " << round;
    }

    // Every section row settled with the one receipt the service made for its event.
    const auto sections = tmp.rows("SELECT session_id, module, settled, receipt FROM "
                                   "rewards_lesson_sections");
    // With no rows the loops below would pass without checking anything.
    ASSERT_FALSE(sections.isEmpty());
    // A section the child claimed just before its death may be claimed again by recovery. Equal
    // counts show that the service made one event for it, not two.
    EXPECT_EQ(fake.server().settledLessonEvents(), sections.size());
    for (const auto& row : sections) {
        EXPECT_EQ(row.value("settled").toInt(), 1);
        const Json receipt = Json::parse(row.value("receipt").toString().toStdString());
        // Looks up the service's own record by event id, so the receipt on disk is compared with
        // what was really awarded and not merely with itself.
        const auto stored = fake.server().lessonOutcomes().find(receipt["eventId"]);
        ASSERT_NE(stored, fake.server().lessonOutcomes().end());
        EXPECT_EQ(stored->second, receipt);
    }
    // The answers are the ones first given, in order, and only those.
    for (const auto& row : tmp.rows("SELECT session_id, question_id, answer FROM "
                                    "rewards_lesson_answers"))
        EXPECT_EQ(row.value("answer").toString(),
                  answerOf(row.value("session_id").toString(), row.value("question_id").toInt()));
}
