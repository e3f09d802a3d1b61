/*
 * Runs the reward coordinator against a temporary database and a fake rewards service reached over
 * HTTP. A shared fixture joins the account store, cloud service and journal, and lets a test
 * change the token, the clock and the random fraction while they are in use. Tests prepare a
 * lesson, record answers or completed sections in the journal, then claim the sections directly or
 * through a recovery pass. The outcome is read from the number of finish requests, the settled
 * column and the events counted by the service. One test drives the retry gate alone, with no
 * database or service.
 */
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards/lesson_recovery_gate.h"
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCloudService;
using arcade::ArcadeCloudSession;
using gamification::LessonRecoveryGate;
using gamification::LessonRewardCoordinator;
using gamification::LessonRewardJournal;
using gamification::LessonRewardSession;
using gamification::RewardAccountStore;

namespace {

// Gives the hex digest alone by cutting the tool's output at the first space, which drops the file
// name column.
QString sha256sum(const QByteArray& text) {
    QProcess p;
    p.start(QStringLiteral("sha256sum"));
    p.write(text);
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// Member order matters here: the database comes before the account store and journal that are
// built from it, and accountLinks before accounts. Many callbacks capture this, so a fixture has
// to stay at one address for its whole life.
struct Lessons {
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    QTemporaryDir assets;
    // Read again on each session or scope lookup, so assigning another token in mid-test acts as a
    // change of account.
    QString token = test::FakeRewardsService::token("u1", "t1", "c1");
    QStringList log;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    RewardAccountStore::Dependencies accountLinks{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            // A token that gives no session yields no scope, rather than an empty key.
            const auto session = ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }};
    RewardAccountStore accounts{accountLinks};
    // Stays null until the constructor body has set up the tables, the lesson files and the fake
    // service.
    std::unique_ptr<ArcadeCloudService> service;
    LessonRewardJournal journal{tmp.helper(), [](const QString&) {}};
    // Stands still unless a test moves it, which makes retry times exact.
    QDateTime now = QDateTime::currentDateTime();
    // Feeds the random part of the retry wait. At 0.0 the wait is the plain 30 s, 60 s and so on;
    // at 1.0 it is a fifth longer.
    double fraction = 0.0;

    Lessons() {
        // The database is opened and its tables are made first, since the account refresh at the
        // end of this constructor already works with the store built on it.
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        setDebugLogSink([this](const QString& line) { log.append(line); });
        // Four words, which give the spelling section its questions 0 to 3.
        put("assets/LEVEL3/KITE.SPL", "red\nblue\ngreen\nsun");
        put("assets/LEVEL3/KITE.BGP",
            "1) Which?\na) one\nb) two\n@B\n\n2) Where?\na) up\nb) down\n@A\n");
        put("assets/ticket/GROUPS.CKT", "satpin\nmerdhc\ngobluk\nfwyvjz\nqxaemo\n");
        // The fake service is pointed at the same folder the device reads, so the device's
        // estimate and the service's award can be compared on the same lesson content.
        fake.server().setLessonAssets(assets.path().toStdString());
        fake.server().addLearner("t1", "ana");
        // Puts the journal's retry waits under the test's clock and fraction, so back-off can be
        // tested without sleeping.
        journal.setGate(std::make_unique<LessonRecoveryGate>([this] { return now; },
                                                             [this] { return fraction; }));
        ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
            const auto session = ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        // The callback holds its own share of the transport, so the transport lives at least as
        // long as the callback does.
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        d.lessonRewards = std::make_shared<gamification::LocalLessonRewardFactory>(
            gamification::bundleAssetReader(assets.path()), QRandomGenerator::system());
        // Short enough that a finish request left hanging by hangNextFinish ends as a time-out
        // within the test.
        d.requestTimeout = std::chrono::milliseconds(1500);
        service = std::make_unique<ArcadeCloudService>(std::move(d));
        // The learner's account is on the device.
        test::runTask(service->refreshRewardAccount("ana"));
    }
    // The sink set in the constructor appends to this object's log. Without the reset, a line
    // logged by a later test would go to a destroyed list.
    ~Lessons() { setDebugLogSink({}); }

    // Opening with WriteOnly truncates, so a second put on the same key replaces the file. One
    // test uses this to spoil the reading questions after the fixture is built.
    void put(const QString& key, const QByteArray& bytes) {
        QDir(assets.path()).mkpath(QFileInfo(key).path());
        QFile f(QDir(assets.path()).filePath(key));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // The scope is looked up through the account store at each call instead of being fixed here,
    // which is how a changed token reaches a coordinator that already exists.
    LessonRewardCoordinator coordinator(bool local = true) {
        return LessonRewardCoordinator(
            journal, *service, [this] { return accounts.currentScopeKey(); }, local);
    }
    // The result is dereferenced directly, so this is for lessons whose preparation must yield a
    // session.
    LessonRewardSession prepare(LessonRewardCoordinator& c, const QString& id,
                                const QStringList& sections) {
        return *test::runTask(
            c.prepare("ana", id, std::nullopt, test::lessonManifest(sections), false));
    }
    // Queues one unanswered response for the offline finish path only. A test that needs two
    // time-outs has to call this before each of them.
    void hangNextFinish() {
        fake.http().queue(
            "POST",
            test::FakeRewardsService::path("/students/ana/rewards/lessons/offline/sections/finish"),
            test::FakeResponse::hang());
    }
    // Adds the offline and the ordinary finish path, so a claim sent by either route is counted.
    // Requests that ended in a time-out count as well.
    int finishes() const {
        return int(fake.requestsTo("/students/ana/rewards/lessons/offline/sections/finish").size() +
                   fake.requestsTo("/students/ana/rewards/lessons/sections/finish").size());
    }
    // 1 means settled, -1 means declined for good and 0 means still open for a later pass.
    int settled(const QString& sessionId, const QString& module) const {
        return tmp
            .value(
                "SELECT settled FROM rewards_lesson_sections WHERE session_id = ? AND module = ?",
                {sessionId, module})
            .toInt();
    }
    // Gives the message of a TessalyException, or an empty string when the task ends normally.
    // Other exceptions pass through and fail the test.
    QString failure(QCoro::Task<std::optional<gamification::LessonRewardResult>> task) {
        try {
            test::runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST(LessonRewardCoordinator, ClaimsASectionOnceWithTheDevicesEstimate) {
    Lessons l;
    auto c = l.coordinator();
    const LessonRewardSession s = l.prepare(c, "lesson-1", {"spelling", "eye_kinetics"});
    EXPECT_TRUE(s.isLocallyPrepared());
    EXPECT_TRUE(l.fake.requestsTo("/students/ana/rewards/lessons/start").isEmpty());
    // Answers go in from question 0 upwards, one for each word of the list. The capitals and
    // trailing spaces in the first three are there to show below that the request carries the text
    // as typed.
    for (int i = 0; i < 4; ++i)
        test::runTask(
            l.journal.answer(kKey, "ana", "lesson-1", i, i == 3 ? "moon" : "RED  ", "spelling"));
    // Taken before the claim, while the section is still pending, so that the award can be checked
    // against it afterwards.
    const auto estimate = test::runTask(c.pendingEstimate("ana", s, "spelling"));

    // Two claims of one section in flight share one request and one result.
    auto first = c.completeSection("ana", s, "spelling");
    // QCoro tasks start running when they are called, so both claims are under way before either
    // one is awaited.
    auto second = c.completeSection("ana", s, "spelling");
    const auto a = test::runTask(std::move(first));
    const auto b = test::runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(l.finishes(), 1);
    EXPECT_EQ(a->receipt(), b->receipt());
    EXPECT_EQ(a->xpAwarded(), estimate.xp);
    EXPECT_EQ(a->razurAwardedUnits(), estimate.razurUnits);
    EXPECT_EQ(l.settled("lesson-1", "spelling"), 1);
    // The event id depends only on the session and module: the prefix section_ and the SHA-256 of
    // their compact JSON array. Claiming the section again therefore names the same event.
    EXPECT_EQ(a->receipt()["eventId"].get<std::string>(),
              QString("section_" + sha256sum(R"(["lesson-1","spelling"])")).toStdString());
    const Json body =
        l.fake.requestsTo("/students/ana/rewards/lessons/offline/sections/finish")[0].json();
    EXPECT_EQ(body["format"], "lesson-offline-section-v1");
    EXPECT_EQ(body["assessments"]["spelling"]["answers"][0],
              (Json{{"questionId", 0}, {"value", "RED  "}}));
    // The lesson also has eye_kinetics, but the claim lists only the section that is finished.
    EXPECT_EQ(body["completedSections"], Json::array({"spelling"}));

    // A repeated claim is answered with the stored outcome; the totals add the receipts.
    test::runTask(l.journal.settleSection(kKey, "ana", "lesson-1", "spelling"));
    // Puts the row back to unsettled with no receipt, as if the service's answer had never been
    // stored. The next claim must then obtain the same receipt again, and the service must still
    // count one event.
    l.tmp.exec("UPDATE rewards_lesson_sections SET settled = 0, receipt = NULL");
    const auto again = test::runTask(c.completeSection("ana", s, "spelling"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->receipt(), a->receipt());
    EXPECT_EQ(l.fake.server().settledLessonEvents(), 1);
    // Completed in the journal but never claimed, so the totals report it as one unsettled section
    // with a pending 1 XP and 2500 units, apart from the XP already awarded for spelling.
    test::runTask(l.journal.completeSection(kKey, "ana", "lesson-1", "eye_kinetics"));
    const auto totals = test::runTask(c.totals("ana", "lesson-1"));
    EXPECT_EQ(totals.xp, a->xpAwarded());
    EXPECT_EQ(totals.unsettled, 1);
    EXPECT_EQ(totals.pendingXp, 1);
    EXPECT_EQ(totals.pendingRazurUnits, 2500);
    // No answer or receipt body in the log.
    for (const QString& line : l.log)
        EXPECT_FALSE(line.contains("moon")) << line.toStdString();
}

TEST(LessonRewardCoordinator, DeclinesOrKeepsSectionsByTheServicesAnswer) {
    Lessons l;
    auto c = l.coordinator();
    struct Case {
        int status;
        const char* code;
        int settled;
    };
    // The HTTP status alone does not decide: 409 both declines and keeps a section, depending on
    // the code. An expired session or unavailable section ends at -1, while unavailable content, a
    // changed assignment and a busy service leave 0, so that recovery can try again.
    const std::vector<Case> cases = {{410, "REWARDS_SESSION_EXPIRED", -1},
                                     {409, "REWARDS_SECTION_UNAVAILABLE", -1},
                                     {409, "REWARDS_CONTENT_UNAVAILABLE", 0},
                                     {409, "REWARDS_ASSIGNMENT_CHANGED", 0},
                                     {503, "REWARDS_BUSY", 0}};
    int n = 0;
    for (const Case& k : cases) {
        // Each case gets its own session, d0 to d4, so one case's row cannot affect the next.
        const QString id = QStringLiteral("d%1").arg(n++);
        const LessonRewardSession s = l.prepare(c, id, {"writing"});
        l.fake.server().failLessonFinishes(k.status, k.code);
        EXPECT_FALSE(test::runTask(c.completeSection("ana", s, "writing"))) << k.code;
        EXPECT_EQ(l.settled(id, "writing"), k.settled) << k.code;
    }
    // An unavailable reading module is declined without a request.
    l.put("assets/LEVEL3/KITE.BGP", "not a question file");
    // Preparation reads the spoiled file, still yields a session and lists reading as unavailable.
    // The claim can then be declined on the device, which the unchanged request count shows.
    const LessonRewardSession s = l.prepare(c, "no-reading", {"reading"});
    EXPECT_EQ(s.document()["unavailableAssessments"], Json::array({"reading"}));
    const int before = l.finishes();
    EXPECT_FALSE(test::runTask(c.completeSection("ana", s, "reading")));
    EXPECT_EQ(l.finishes(), before);
    EXPECT_EQ(l.settled("no-reading", "reading"), -1);

    // A time-out stores nothing and leaves the section for a later pass.
    const LessonRewardSession lost = l.prepare(c, "lost", {"writing"});
    // A time-out is treated like a busy service, not like a refusal: the row stays at 0.
    l.hangNextFinish();
    EXPECT_FALSE(test::runTask(c.completeSection("ana", lost, "writing")));
    EXPECT_EQ(l.settled("lost", "writing"), 0);
    EXPECT_EQ(l.fake.server().settledLessonEvents(), 0);
    EXPECT_TRUE(l.log.join('\n').contains("Lesson section reward: "));
}

TEST(LessonRewardCoordinator, AnAccountChangeEndsTheClaim) {
    Lessons l;
    auto c = l.coordinator();
    const LessonRewardSession s = l.prepare(c, "lesson-1", {"writing"});
    // The session was prepared for u1, and the claim now runs as u2. The check has to come before
    // anything is written or sent, so both the section table and the request count must stay at
    // zero.
    l.token = test::FakeRewardsService::token("u2", "t1", "c1");
    EXPECT_EQ(l.failure(c.completeSection("ana", s, "writing")), u"Your account changed.");
    EXPECT_EQ(l.finishes(), 0);
    EXPECT_EQ(l.tmp.value("SELECT COUNT(*) FROM rewards_lesson_sections").toInt(), 0);
}

TEST(LessonRecoveryGate, SpacesOutRetries) {
    QDateTime now = QDateTime::currentDateTime();
    double r = 0;
    // The gate sees now and r through references, so each assignment below takes effect at its
    // next call.
    LessonRecoveryGate gate([&] { return now; }, [&] { return r; });
    // The base wait doubles from 30 s, and the fraction adds up to a fifth: the second failure has
    // base 60 and fraction 1.0, giving 72. The seventh would be 1920 but is held at 1800. The last
    // step shows that the limit also covers the random part, since fraction 1.0 still gives 1800.
    const std::vector<std::pair<double, qint64>> steps = {{0.0, 30},   {1.0, 72},  {0.0, 120},
                                                          {0.0, 240},  {0.0, 480}, {0.0, 960},
                                                          {0.0, 1800}, {1.0, 1800}};
    for (const auto& [fraction, seconds] : steps) {
        r = fraction;
        gate.failed("k");
        EXPECT_EQ(now.secsTo(gate.retryFor("k")->retryAt), seconds);
        EXPECT_FALSE(gate.ready("k"));
    }
    // Eight failures were recorded, but the attempt count stops at 7.
    EXPECT_EQ(gate.retryFor("k")->attempts, 7);
    // The wait is over exactly at retryAt, not one second later.
    now = now.addSecs(1800);
    EXPECT_TRUE(gate.ready("k"));
    // With k this makes kMaxEntries + 6 names, so six have to go. The two checked below, k and 0,
    // are the ones that failed first.
    for (int i = 0; i < LessonRecoveryGate::kMaxEntries + 5; ++i)
        gate.failed(QString::number(i));
    EXPECT_EQ(gate.retryEntries(), LessonRecoveryGate::kMaxEntries);
    EXPECT_FALSE(gate.retryFor("0"));
    EXPECT_FALSE(gate.retryFor("k"));
}

TEST(LessonRewardCoordinator, RecoveryRetriesWithBackOffAndBoundsAPass) {
    Lessons l;
    auto c = l.coordinator();
    const LessonRewardSession s = l.prepare(c, "lesson-1", {"writing"});
    // Marks the section complete without claiming it, the state a lesson is in when the claim
    // never got out. Recovery has to pick it up from the journal.
    test::runTask(l.journal.completeSection(kKey, "ana", "lesson-1", "writing"));
    // A time-out twice: retried no sooner than 30 s, then 60 s after the failure.
    l.hangNextFinish();
    test::runTask(c.recover("ana"));
    EXPECT_EQ(l.finishes(), 1);
    // The clock has not moved since the failure, so this pass must send nothing.
    test::runTask(c.recover("ana"));
    EXPECT_EQ(l.finishes(), 1);
    l.now = l.now.addSecs(30);
    l.hangNextFinish();
    test::runTask(c.recover("ana"));
    EXPECT_EQ(l.finishes(), 2);
    // The second failure doubled the wait to 60 s. At 59 s the section is held back, and one
    // second later it is sent.
    l.now = l.now.addSecs(59);
    test::runTask(c.recover("ana"));
    EXPECT_EQ(l.finishes(), 2);
    l.now = l.now.addSecs(1);
    // Unlike recover, this names no learner and finds them in the journal. No hanging response is
    // queued any more, so the third request settles the section.
    test::runTask(c.recoverPending());
    EXPECT_EQ(l.finishes(), 3);
    EXPECT_EQ(l.settled("lesson-1", "writing"), 1);

    // 25 unsettled sections: a pass makes 20 attempts, the next settles the rest.
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("many-%1").arg(i);
        // A section of eye_kinetics needs no answers, so completing it in the journal is enough to
        // make it pending.
        l.prepare(c, id, {"eye_kinetics"});
        test::runTask(l.journal.completeSection(kKey, "ana", id, "eye_kinetics"));
    }
    const int before = l.finishes();
    test::runTask(c.recover("ana"));
    EXPECT_EQ(l.finishes() - before, 20);
    // The clock has not moved. The five sections left over were never tried, so no retry wait
    // holds them back.
    test::runTask(c.recoverPending());
    EXPECT_EQ(l.finishes() - before, 25);
    EXPECT_TRUE(test::runTask(l.journal.pendingStudents(kKey)).isEmpty());
}
