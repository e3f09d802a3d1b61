/*
 * Drives KidAppearanceController against a fake rewards service and a temporary database, and
 * checks what it shows, saves and drops. A refresh first shows the account cached by the store,
 * then asks the service, and a good answer is saved, read back and marked confirmed. The tests
 * steer this through the fixture's scope, the service's delays and its queued answers, and count
 * requests and change notices to prove what did not happen. Scope changes are the strictest case:
 * they empty a controller for good, even with a request under way.
 */
#include "app/features/family_core/player_client.h"
#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using gamification::RewardAccountStore;

// Carries the same three ids as the fixture's token. The second, t1, is also the tenant the
// learner is added under, and it appears again in the cached row.
const QString kAnaScope = QStringLiteral(R"(["u1","t1","c1"])");

// The cache table as the sqlite3 program reads it from the file, one "slug|tenant|scope" line
// per row.
QString appearanceCacheRows(const QString& file) {
    // A separate process sees only what has been committed to the database, not what the store
    // still holds in memory or in an open transaction.
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file,
             QStringLiteral("SELECT student_slug, tenant_id, scope_key FROM "
                            "rewards_account_cache ORDER BY student_slug")});
    // The failure is returned as text, so a missing program or a timeout breaks the comparison and
    // shows its reason. An empty result would pass for an empty table, which one test expects.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError()) +
               QStringLiteral(">");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The store keeps a pointer to the database helper and is declared after it, so it is destroyed
// first. Controllers hold a bare pointer to the store in turn, and live as locals of the tests,
// which end before the fixture does.
class KidAppearanceTest : public test::ProcessStateFixture {
protected:
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    // Read afresh by both the store and the repository through their callbacks, so assigning it in
    // a test changes who is signed in for controllers that already exist.
    std::optional<QString> syncScope = kAnaScope;
    QString bearer = test::FakeRewardsService::token("u1", "t1", "c1");
    std::unique_ptr<RewardAccountStore> store;
    const QString readPath =
        test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards"));

    void SetUp() override {
        ProcessStateFixture::SetUp();
        // The order matters: the database has to be open before tables are made, and the tables
        // have to exist before the store reads or writes them.
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(RewardAccountStore::ensureTables(tmp.helper()));
        store = std::make_unique<RewardAccountStore>(RewardAccountStore::Dependencies{
            &tmp.helper(), {}, [this]() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> scope = syncScope;
                co_return scope;
            }});
        // 7000 is the figure the tests look for in the wallet, whether it came from the service or
        // from the cache.
        rewards::LearnerSeed seed;
        seed.earnedUnits = 7000;
        fake.server().addLearner("t1", "ana", seed);
    }

    // Each controller starts with nothing in memory but shares the store, so whatever a second one
    // shows before an answer arrives must come from the cache.
    std::unique_ptr<KidAppearanceController> make(const QString& player = QStringLiteral("ana")) {
        KidAppearanceController::Dependencies d;
        d.store = store.get();
        d.repository = [this](bool home) {
            FamilyRepositoryOptions o;
            o.scope = [this] { return test::answerText(syncScope); };
            o.token = [this] { return test::answerText(bearer); };
            o.gate = std::make_shared<test::SilentGate>();
            o.gatewayBaseUrl = [this]() -> QString {
                return fake.origin() + QStringLiteral("/v1");
            };
            return std::make_shared<ChildRewardsRepository>(home, o);
        };
        return std::make_unique<KidAppearanceController>(player, d);
    }

    // Counts from the start of the test, including the read made by confirmOnce; tests that fill
    // the cache first therefore compare with an earlier count.
    int reads() const { return fake.requestsTo(QStringLiteral("/students/ana/rewards")).size(); }

    // Fills the cache through one confirmed refresh of a controller of its own.
    void confirmOnce() {
        auto first = make();
        test::runTask(first->refresh());
        ASSERT_TRUE(first->confirmed());
    }
};

TEST_F(KidAppearanceTest, ConfirmedAccountIsSavedReadBackAndShown) {
    auto c = make();
    int notices = 0;
    QObject::connect(c.get(), &KidAppearanceController::changed, [&] { ++notices; });
    test::runTask(c->refresh());
    ASSERT_TRUE(c->wallet());
    EXPECT_TRUE(c->confirmed());
    EXPECT_EQ(c->wallet()->earnedUnits(), 7000);
    EXPECT_EQ(c->snapshot()->requestedStudentId(), QStringLiteral("ana"));
    // At least one notice is asked for, not an exact number, because a refresh may report several
    // steps such as loading and the result.
    EXPECT_GE(notices, 1);
    EXPECT_EQ(appearanceCacheRows(tmp.path()), QStringLiteral("ana|t1|") + kAnaScope);
    const auto sent = fake.requestsTo(QStringLiteral("/students/ana/rewards"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("GET"));
    EXPECT_TRUE(sent[0].body.isEmpty());
}

TEST_F(KidAppearanceTest, CachedAccountIsShownFirstAndKeptUnconfirmedWhenTheServiceFails) {
    confirmOnce();
    auto c = make();
    test::FakeResponse refused = test::FakeResponse::json(503, Json::object());
    // The delay leaves a stretch of time in which the cached account is on show while the request
    // is still open. The listener below records that moment, which would be over by the time the
    // refresh returns.
    refused.delayMs = 400;
    fake.http().queue(QStringLiteral("GET"), readPath, refused);
    bool shownWhileWaiting = false;
    QObject::connect(c.get(), &KidAppearanceController::changed, [&] {
        if (c->wallet() && c->loading() && !c->confirmed())
            shownWhileWaiting = true;
    });
    auto running = c->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return shownWhileWaiting; }));
    EXPECT_EQ(c->wallet()->earnedUnits(), 7000);
    test::runTask(std::move(running));
    EXPECT_FALSE(c->loading());
    ASSERT_TRUE(c->wallet());
    // A 503 takes nothing away: the cached wallet stays, merely unconfirmed, and the controller is
    // not invalidated because the learner is still the same.
    EXPECT_FALSE(c->confirmed());
    EXPECT_FALSE(c->invalidated());

    // A cache-only refresh shows the same account and never reaches the service.
    const int before = reads();
    test::runTask(c->refresh(false));
    EXPECT_EQ(reads(), before);
    EXPECT_TRUE(c->wallet());
    EXPECT_FALSE(c->confirmed());
}

TEST_F(KidAppearanceTest, ScopeChangeDuringTheRequestEmptiesItAndSavesNothing) {
    fake.delayAnswers(400);
    auto c = make();
    int notices = 0;
    QObject::connect(c.get(), &KidAppearanceController::changed, [&] { ++notices; });
    auto running = c->refresh();
    // Waits until the service has received the request, so the scope change falls between the
    // request and its answer.
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 1; }));
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(c->invalidated());
    EXPECT_FALSE(c->wallet());
    // The change itself may send notices; from here on there must be no more, since the late
    // answer belongs to a session that is over.
    const int atChange = notices;
    test::runTask(std::move(running));
    // 500 ms is longer than the 400 ms delay, so a late answer would have had time to arrive and
    // be saved.
    test::pump(500);
    EXPECT_EQ(notices, atChange);
    EXPECT_FALSE(c->wallet());
    EXPECT_EQ(appearanceCacheRows(tmp.path()), QString());
    // The controller stays closed after the change: this refresh ends without a second request.
    test::runTask(c->refresh());
    EXPECT_EQ(reads(), 1);
}

TEST_F(KidAppearanceTest, AnotherScopeKeyOrNoLearnerEmptiesItForGood) {
    struct Row {
        const char* name;
        std::optional<QString> later;
    };
    const Row rows[] = {
        {"another user", QStringLiteral(R"(["u2","t1","c1"])")},
        {"nobody signed in", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        syncScope = kAnaScope;
        auto c = make();
        test::runTask(c->refresh());
        ASSERT_TRUE(c->wallet());
        // No scope change is announced here. The controller has to notice by itself, on the next
        // refresh, that the key differs from the one it loaded under.
        syncScope = row.later;
        const int before = reads();
        test::runTask(c->refresh());
        EXPECT_TRUE(c->invalidated());
        EXPECT_FALSE(c->wallet());
        EXPECT_FALSE(c->snapshot());
        syncScope = kAnaScope; // even back under the first key it stays empty
        test::runTask(c->refresh());
        EXPECT_FALSE(c->wallet());
        EXPECT_EQ(reads(), before);
    }
}

TEST_F(KidAppearanceTest, GuestsAndLocalPlayersNeverLoad) {
    // Fills the cache for "ana" first, so that an id such as "family_player:ana" would have
    // something to show if it were wrongly taken for that learner.
    confirmOnce();
    const int before = reads();
    for (const char* id : {"family_player:ana", "arcade_guest", "arcade_player:ana", ""}) {
        SCOPED_TRACE(id);
        auto c = make(QString::fromUtf8(id));
        test::runTask(c->refresh());
        EXPECT_FALSE(c->wallet());
        // Nothing was loaded, so nothing is dropped either: these players are simply empty, which
        // is a different state from invalidated.
        EXPECT_FALSE(c->invalidated());
    }
    EXPECT_EQ(reads(), before);
}

TEST_F(KidAppearanceTest, OverlappingRefreshIsDroppedAndDisposeStopsEverything) {
    fake.delayAnswers(300);
    auto c = make();
    int notices = 0;
    QObject::connect(c.get(), &KidAppearanceController::changed, [&] { ++notices; });
    auto first = c->refresh();
    auto second = c->refresh();
    test::runTask(std::move(second)); // returns at once
    // Still loading after the second call has finished, which proves that the second call did not
    // wait for the first one's answer.
    EXPECT_TRUE(c->loading());
    test::runTask(std::move(first));
    EXPECT_EQ(reads(), 1);
    EXPECT_TRUE(c->confirmed());

    auto again = c->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 2; }));
    const int atDispose = notices;
    c->dispose();
    test::runTask(std::move(again));
    // Runs past the 300 ms delay, so an answer to the abandoned request could still have raised a
    // notice.
    test::pump(400);
    EXPECT_EQ(notices, atDispose);
}

} // namespace
} // namespace tessaly::family
