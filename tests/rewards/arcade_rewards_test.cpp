/*
 * Runs the arcade cloud service and the reward account store against a fake rewards service, with
 * a real HTTP transport and a temporary database. The Arcade struct wires them together with
 * callbacks that read its members at call time, so a test can switch the sign-in by assigning
 * token while a request is under way. A sync caches the learner's account, which store commands
 * need before they can run. Each command leaves a journal entry, and tests follow its state beside
 * the cached balance and the requests sent. An answer queued for a path replaces the fake
 * service's own reply.
 */
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_command_store.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/printers.h"
#include "tests/support/reward_documents.h"
#include "tests/support/reward_owner_key.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCloudException;
using arcade::ArcadeCloudService;
using arcade::ArcadeCloudSession;
using arcade::ArcadeSyncStatus;
using gamification::RewardAccountStore;

namespace {

// The price is in whole Razur, whereas commands and balances count thousandths: an item made with
// price 2 is bought with 2000.
Json frame(int n, int price) {
    Json item = test::storeItem(test::storeItemId(n), price);
    item.erase("ignored");
    return item;
}

// Member order matters. The account store takes the address of tmp's helper, and the service
// initialiser calls make(), which copies transport, so these have to be declared earlier. The
// callbacks hold this, so the object must stay where it was built.
struct Arcade {
    test::FakeRewardsService fake;
    test::TempDatabase tmp;
    // Learners the account store reported as changed, in order and with repeats.
    QStringList announced;
    QString token = test::FakeRewardsService::token("u1", "t1", "c1");
    // The answer of the session gate; false makes the service treat authoritative work as offline.
    bool allowed = true;
    QStringList log;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    RewardAccountStore accounts{RewardAccountStore::Dependencies{
        &tmp.helper(), [this](const QString& learner) { announced.append(learner); },
        [this]() -> QCoro::Task<std::optional<QString>> {
            // The scope is worked out from the current token on every call, and a token that does
            // not parse gives no scope. This is how a changed sign-in becomes visible to the
            // store.
            const auto session = ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }}};
    std::unique_ptr<ArcadeCloudService> service = make();

    Arcade() {
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
        setDebugLogSink([this](const QString& line) { log.append(line); });
        rewards::LearnerSeed seed;
        seed.carried = {"avatar_fox"};
        // The learner starts out owning item 1, so a test can ask to equip it without buying it
        // first.
        seed.purchases = {{test::storeItemId(1), 1500}};
        seed.equipped = {{"avatar", "avatar_fox"}};
        fake.server().addStoreItem(frame(1, 1));
        fake.server().addStoreItem(frame(2, 2));
        fake.server().addStoreItem(frame(3, 9));
        // Item 4 is affordable but has no stock left, so that a purchase fails for that reason
        // alone.
        Json stocked = frame(4, 1);
        stocked["itemType"] = "physical_reward";
        stocked["realStock"] = Json{{"contractVersion", 1},
                                    {"remainingQuantity", 0},
                                    {"collection", "centre"},
                                    {"limitPerLearner", 1}};
        fake.server().addStoreItem(stocked);
        fake.server().addLearner("t1", "ana", seed);
    }
    // The sink holds this and writes into log, so it is removed before the members go away.
    ~Arcade() { setDebugLogSink({}); }

    // Builds another service on the same database, account store and transport. Tests use it for a
    // shorter time limit, or as a restarted application that knows only what was saved.
    std::unique_ptr<ArcadeCloudService>
    make(std::chrono::milliseconds timeout = std::chrono::seconds(12)) {
        ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
            const auto session = ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [this](QString) -> QCoro::Task<bool> {
            const bool allow = allowed;
            co_return allow;
        };
        // The lambda owns a share of the transport, which therefore lives as long as the service
        // that sends through it.
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        d.requestTimeout = timeout;
        // Tests that wait for a sync after local changes have to pump for longer than this.
        d.localChangeDelay = std::chrono::milliseconds(300);
        return std::make_unique<ArcadeCloudService>(std::move(d));
    }
    ArcadeCloudSession session() const { return *ArcadeCloudSession::fromToken(token); }
    // Reads the payload without naming a learner, so it suits tests that cache one account.
    // Comparing it before and after a step shows that nothing was saved.
    QString cached() const {
        return tmp.value(QStringLiteral("SELECT payload FROM rewards_account_cache")).toString();
    }
    // Gives the balance the device knows, not the server's. A result of -1 means no cached
    // account, which keeps it apart from an empty wallet.
    qint64 balance() {
        const auto state = test::runTask(accounts.read(QStringLiteral("ana"), kKey));
        return state && state->snapshot ? state->snapshot->balanceRazurUnits() : -1;
    }
    // An empty text means that the task succeeded. Exceptions outside the TessalyException family
    // pass through and fail the test.
    QString failureOf(QCoro::Task<gamification::RewardCommandResult> task) {
        try {
            test::runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
    // Joins the entries in insertion order, each as its status with the error code after a colon
    // if there is one, as in done,rejected:REWARDS_PRICE_CHANGED.
    QString journal() const {
        QStringList rows;
        for (const auto& row : tmp.rows(QStringLiteral(
                 "SELECT status, error_code FROM rewards_command_journal ORDER BY rowid")))
            rows << row.value(QStringLiteral("status")).toString() +
                        (row.value(QStringLiteral("error_code")).isNull()
                             ? QString()
                             : QLatin1Char(':') +
                                   row.value(QStringLiteral("error_code")).toString());
        return rows.join(QLatin1Char(','));
    }
    // Calls the sync step directly so that its exceptions reach the test; refreshRewardAccount
    // instead returns no value and keeps the failure for status() and lastFailure().
    void sync() { test::runTask(service->_syncRewardAccount(session(), QStringLiteral("ana"))); }
};

// Hands back the exception itself, so a caller can rethrow it and inspect its type, status and
// code. Null means that the task finished.
template <class T> std::exception_ptr failure(QCoro::Task<T> task) {
    try {
        test::runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

TEST(ArcadeRequests, AnswersAndFailuresOfTheOneRequestRoutine) {
    Arcade a;
    auto& http = a.fake.http();
    const QString path = QStringLiteral("/probe");
    const QString full = test::FakeRewardsService::path(path);
    struct Row {
        const char* name;
        test::FakeResponse response;
        bool post;
        QString message; // empty: answered
        std::optional<int> status;
        std::optional<QString> code;
        Json answer = Json::object();
    };
    // A success whose body is not a JSON object reads as an empty object. An error keeps its HTTP
    // status, but its text is used only when it comes in the JSON envelope; the HTML page gives
    // way to the general connection message.
    const std::vector<Row> rows = {
        {"an object",
         test::FakeResponse::json(200, Json{{"a", 1}}),
         false,
         {},
         {},
         {},
         Json{{"a", 1}}},
        {"a list reads as {}", test::FakeResponse::json(200, Json::array({1})), false, {}, {}, {}},
        {"text reads as {}", test::FakeResponse::text(204, ""), true, {}, {}, {}},
        {"an error envelope",
         test::FakeResponse::json(409, Json{{"error", "Busy."}, {"code", "REWARDS_BUSY"}}), true,
         "Busy.", 409, "REWARDS_BUSY"},
        {"an HTML 502",
         test::FakeResponse::text(502, "<html>Bad gateway</html>"),
         false,
         ArcadeCloudService::kCouldNotConnect,
         502,
         {}},
    };
    for (const Row& r : rows) {
        http.queue(r.post ? "POST" : "GET", full, r.response);
        auto request = a.service->_request(a.session(), path,
                                           r.post ? std::optional(Json{{"x", 1}}) : std::nullopt);
        // Each row is checked on both paths: an answer where a message was expected fails on
        // isEmpty(), and an exception where an answer was expected fails on the message.
        try {
            EXPECT_EQ(test::runTask(std::move(request)), r.answer) << r.name;
            EXPECT_TRUE(r.message.isEmpty()) << r.name;
        } catch (const ArcadeCloudException& e) {
            EXPECT_EQ(e.message(), r.message) << r.name;
            EXPECT_EQ(e.status(), r.status) << r.name;
            EXPECT_EQ(e.code(), r.code) << r.name;
        }
    }
    // A cut answer: the transport may send the request once more on a fresh connection.
    const QString cut = test::FakeRewardsService::path(QStringLiteral("/cut"));
    // Two drops are queued so that a second send is cut as well and cannot reach the fake
    // service's normal reply.
    http.queue("GET", cut, test::FakeResponse::drop());
    http.queue("GET", cut, test::FakeResponse::drop());
    try {
        test::runTask(a.service->_request(a.session(), QStringLiteral("/cut")));
        ADD_FAILURE() << "a cut answer was taken";
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), ArcadeCloudService::kCouldNotConnect);
        // Without a complete answer there is no HTTP status to report.
        EXPECT_FALSE(e.status());
    }

    const auto sent = a.fake.http().requestsTo(full);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0].method, u"GET");
    EXPECT_EQ(sent[0].header("Authorization"), QString(QStringLiteral("Bearer ") + a.token));
    EXPECT_EQ(sent[0].header("Content-Type"), QStringLiteral("application/json"));
    // Index 2 is the third table row, the first one sent as a POST, so it is the first request
    // with a body.
    EXPECT_EQ(sent[2].json(), (Json{{"x", 1}}));

    // The session gate refuses a POST; a GET does not ask it.
    a.allowed = false;
    const auto refused = failure(a.service->_request(a.session(), path, Json::object()));
    try {
        std::rethrow_exception(refused);
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), ArcadeCloudService::kOffline);
        EXPECT_EQ(e.code(), QStringLiteral("OFFLINE_AUTHORITATIVE"));
    }
    // The gate stays closed for the rest of this test, so the requests that follow are all GETs.
    http.queue("GET", full, test::FakeResponse::json(200, Json::object()));
    EXPECT_NO_THROW(test::runTask(a.service->_request(a.session(), path)));

    // No answer within the limit is a time-out.
    auto quick = a.make(std::chrono::milliseconds(300));
    http.queue("GET", full, test::FakeResponse::hang());
    EXPECT_THROW(test::runTask(quick->_request(a.session(), path)), StepTimeoutException);

    // Another sign-in while the answer is on its way: the 200 does not count.
    test::FakeResponse late = test::FakeResponse::json(200, Json::object());
    // The token changes after 100 ms and the answer comes after 300, so the request starts under
    // one sign-in and ends under another. The service has to compare the two after the answer,
    // since the check before sending still passes.
    late.delayMs = 300;
    http.queue("GET", full, late);
    QTimer::singleShot(100, [&a] { a.token = test::FakeRewardsService::token("u2", "t1"); });
    try {
        test::runTask(a.service->_request(a.session(), path));
        ADD_FAILURE() << "answered";
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), ArcadeCloudService::kChangedReopen);
    }
    for (const QString& line : a.log)
        EXPECT_FALSE(line.contains(a.token) || line.contains(QStringLiteral("Bad gateway")))
            << line.toStdString();
}

TEST(ArcadeRewardsAccount, ASyncCachesTheVerifiedAccountAndAnnouncesItOnce) {
    Arcade a;
    a.sync();
    EXPECT_EQ(a.announced, QStringList{QStringLiteral("ana")});
    EXPECT_EQ(a.service->status(QStringLiteral("ana")), ArcadeSyncStatus::rewardsReady);
    EXPECT_EQ(a.balance(), 3500);
    // The account is the same as the cached one, so the second sync announces nothing and the
    // count stays at one.
    a.sync();
    EXPECT_EQ(a.announced.size(), 1);

    // Bad answers change nothing. Only an account that does not verify reads as the move to
    // the new scheme; a server failure keeps its own text and status.
    const QString before = a.cached();
    const QString path = test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards"));
    struct Bad {
        const char* name;
        test::FakeResponse response;
        QString message;
        std::optional<int> status;
    };
    // The first answer arrives as HTTP 200, yet the exception carries 426: the service sets that
    // status itself when the account does not verify. The 502 keeps its own.
    const std::vector<Bad> bad = {
        {"an unverifiable account", test::FakeResponse::json(200, Json::array()),
         ArcadeCloudService::kUpgradeRequired, 426},
        {"a 502", test::FakeResponse::text(502, "<html/>"), ArcadeCloudService::kCouldNotConnect,
         502},
    };
    for (const Bad& b : bad) {
        a.fake.http().queue("GET", path, b.response);
        try {
            a.sync();
            ADD_FAILURE() << b.name << " synced";
        } catch (const ArcadeCloudException& e) {
            EXPECT_EQ(e.message(), b.message) << b.name;
            EXPECT_EQ(e.status(), b.status) << b.name;
        }
    }
    // Neither failure may touch the cached account, so the device goes on showing the last
    // verified one.
    EXPECT_EQ(a.cached(), before);
    for (const QString& line : a.log)
        EXPECT_FALSE(line.contains(QStringLiteral("requestedStudentId"))) << line.toStdString();
}

TEST(ArcadeRewardsAccount, AHiddenOrSuspendedApplicationRefreshesNoPlayer) {
    Arcade a;
    a.sync();
    // A service that has not refreshed the learner yet; its account is cached.
    const auto fresh = a.make();
    const QString path = test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards"));
    // Requests are compared with this count, because the sync above has already made one.
    const int synced = a.fake.http().count("GET", path);
    for (const Qt::ApplicationState state : {Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        fresh->didChangeAppLifecycleState(state);
        EXPECT_TRUE(fresh->paused()) << state;
        // The task is started without being awaited, and the pump gives a wrongly sent request
        // time to show up.
        fresh->refreshPlayer(QStringLiteral("ana")).start();
        test::pump(100);
        EXPECT_EQ(a.fake.http().count("GET", path), synced) << state;
    }
    // A window that only lost the focus is still in use.
    fresh->didChangeAppLifecycleState(Qt::ApplicationInactive);
    EXPECT_FALSE(fresh->paused());
    fresh->refreshPlayer(QStringLiteral("ana")).start();
    // The refresh runs in the background, so the test waits for its request instead of a return
    // value.
    EXPECT_TRUE(test::waitUntil([&] { return a.fake.http().count("GET", path) == synced + 1; }));
}

TEST(ArcadeRewardsAccount, AnUpgradeAnswerMarksTheLearnerAndHoldsItsLegacyRows) {
    Arcade a;
    // The queued row carries the same user, tenant and client values as the fixture's token, u1,
    // t1 and c1, so it belongs to the current sign-in and can be held.
    a.tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                              "payload_json, status, created_at, updated_at) VALUES ('x', "
                              "'student', 'ben', 'XP_ADD', ?, 'pending', 1, 1)"),
               {QStringLiteral(R"({"studentSlug":"ben","_syncScope":"[\"u1\",\"t1\",\"c1\"]"})")});
    a.fake.server().requireUpgrade("ben", true);
    // A required upgrade is an expected outcome here: the call returns no account id instead of
    // throwing, and the reason is read from status() and lastFailure().
    EXPECT_FALSE(test::runTask(a.service->refreshRewardAccount(QStringLiteral("ben"))));
    EXPECT_EQ(a.service->status(QStringLiteral("ben")), ArcadeSyncStatus::upgradeRequired);
    EXPECT_EQ(a.service->lastFailure(QStringLiteral("ben")), ArcadeCloudService::kUpgradeRequired);
    // The row moves from pending to rewards_held but is kept, so the old change is neither sent
    // nor lost.
    EXPECT_EQ(
        a.tmp.value(QStringLiteral("SELECT status FROM sync_queue WHERE id = 'x'")).toString(),
        u"rewards_held");
    const auto state = test::runTask(a.accounts.read(QStringLiteral("ben"), kKey));
    // The learner now has a stored state without a snapshot: the mark exists although no account
    // was ever verified, and it belongs to the current scope.
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->snapshot);
    EXPECT_FALSE(state->scopeMismatch);

    // A learner without any state is marked first, then synced.
    EXPECT_EQ(test::runTask(a.service->refreshRewardAccount(QStringLiteral("ana"))),
              QString::fromStdString(a.fake.server().account("t1", "ana")["accountId"]));
    // The guest has no rewards account, so the refresh returns nothing and sends no request.
    EXPECT_FALSE(test::runTask(a.service->refreshRewardAccount(QStringLiteral("arcade_guest"))));
    EXPECT_EQ(a.fake.requestsTo(QStringLiteral("/students/arcade_guest/rewards")).size(), 0);
}

TEST(ArcadeRewardsAccount, LocalChangesWithinTheDelayGiveOneSync) {
    Arcade a;
    a.sync();
    a.fake.http().clearRequests();
    a.service->start();
    auto& changes = gamification::ProgressChanges::instance();
    // Three changes 100 ms apart fall within the 300 ms delay and have to be merged. The long pump
    // further down lets the delay run out and would also reveal a second sync.
    for (int i = 0; i < 3; ++i) {
        changes.notify(QStringLiteral("ana"));
        test::pump(100);
    }
    // With true as the second argument the change asks for no sync; otherwise every change coming
    // from the cloud would cause another request.
    changes.notify(QStringLiteral("cloud-only"), true);
    test::pump(900);
    EXPECT_EQ(a.fake.requestsTo(QStringLiteral("/students/ana/rewards")).size(), 1);
    EXPECT_EQ(a.fake.requestsTo(QStringLiteral("/students/cloud-only/rewards")).size(), 0);
}

TEST(ArcadeRewardsAccount, ASignInChangeBetweenTwoStepsWritesNothing) {
    Arcade a;
    // The answer is a valid account, so only the changed sign-in can stop it from being cached.
    // Its delay of 300 ms leaves room for the switch at 100 ms.
    test::FakeResponse late = test::FakeResponse::json(200, a.fake.server().account("t1", "ana"));
    late.delayMs = 300;
    a.fake.http().queue("GET", test::FakeRewardsService::path("/students/ana/rewards"), late);
    QTimer::singleShot(100, [&a] { a.token = test::FakeRewardsService::token("u2", "t1"); });
    try {
        a.sync();
        ADD_FAILURE() << "synced";
    } catch (const ArcadeCloudException& e) {
        EXPECT_EQ(e.message(), ArcadeCloudService::kChangedRefresh);
    }
    EXPECT_EQ(a.tmp.value(QStringLiteral("SELECT COUNT(*) FROM rewards_account_cache")).toInt(), 0);

    // The same in the store: the command stays open, nothing is saved.
    a.token = test::FakeRewardsService::token("u1", "t1", "c1");
    // Store commands need a cached account, so the first sign-in is restored and synced before the
    // second half.
    a.sync();
    const QString before = a.cached();
    test::FakeResponse slow = test::FakeResponse::json(200, Json::object());
    slow.delayMs = 300;
    a.fake.http().queue("POST", test::FakeRewardsService::path("/students/ana/rewards/commands"),
                        slow);
    QTimer::singleShot(100, [&a] { a.token = test::FakeRewardsService::token("u2", "t1"); });
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic(
                  "ana", QString::fromStdString(test::storeItemId(2)), false, 2000)),
              ArcadeCloudService::kChangedReopen);
    EXPECT_EQ(a.cached(), before);
    // The answer came under another sign-in and is not used, so the entry stays pending. It can be
    // resumed later under its own sign-in instead of being counted as done or rejected.
    EXPECT_EQ(a.journal(), u"pending");
}

TEST(ArcadeRazurStore, CommandsAgainstTheService) {
    Arcade a;
    a.sync();
    const QString two = QString::fromStdString(test::storeItemId(2));
    const QString three = QString::fromStdString(test::storeItemId(3));
    const QString four = QString::fromStdString(test::storeItemId(4));

    // The third argument chooses between buying (false) and equipping (true), and the last is the
    // price the learner saw. It matches price 2, so 3500 - 2000 leaves 1500.
    const auto bought = test::runTask(a.service->selectRewardCosmetic("ana", two, false, 2000));
    EXPECT_EQ(bought.reason(), u"purchased");
    EXPECT_EQ(a.balance(), 1500);
    const auto worn = test::runTask(a.service->selectRewardCosmetic("ana", two, true, 2000));
    EXPECT_EQ(worn.rewardAccount().equipped().value("frame"), two);

    // The price changed: refused, journalled as rejected, nothing spent.
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", three, false, 8000)),
              QStringLiteral("The price changed. Refresh the store before buying; no Razur was "
                             "spent."));
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", three, false, 9000)),
              QStringLiteral("You need more Razur for this look. Your balance has been "
                             "refreshed."));
    // The price of 1000 is within the balance, which leaves the missing stock as the only reason
    // to refuse.
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", four, false, 1000)),
              QStringLiteral("This reward has just sold out. No Razur was spent. Refresh the "
                             "Store."));
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", three, true, 9000)),
              QStringLiteral("Unlock this cosmetic before using it."));
    // The status done means that the command was answered, not that it was granted: lacking funds,
    // missing stock and a locked item all end as done. The price change is the one recorded as
    // rejected, with its code.
    EXPECT_EQ(a.journal(), u"done,done,rejected:REWARDS_PRICE_CHANGED,done,done,done");
    EXPECT_EQ(a.balance(), 1500);
    // Only the purchase and the equipping took effect on the server; the four refusals applied
    // nothing.
    EXPECT_EQ(a.fake.server().appliedCommands(), 2);
}

TEST(ArcadeRazurStore, ALostAnswerIsResumedWithTheSameEventAndNoSecondCharge) {
    Arcade a;
    a.sync();
    const QString two = QString::fromStdString(test::storeItemId(2));
    // Every answer of the first try is lost, the transport's own second send included.
    a.fake.loseAnswers(100);
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", two, false, 2000)),
              ArcadeCloudService::kCouldNotConnect);
    a.fake.loseAnswers(0);
    EXPECT_EQ(a.journal(), u"pending");
    EXPECT_EQ(a.balance(), 3500); // the device has not heard yet

    // Another choice of the same owner finishes the open one first.
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic(
                  "ana", QString::fromStdString(test::storeItemId(1)), true, 1000)),
              QStringLiteral("Your previous store choice is confirmed. Review your wallet before "
                             "choosing another item."));
    const auto posts = a.fake.requestsTo(QStringLiteral("/students/ana/rewards/commands"));
    ASSERT_GE(posts.size(), 2);
    // The same event id on every send lets the server recognise the repeats, which is why it
    // applied one command although several posts arrived.
    for (const auto& post : posts)
        EXPECT_EQ(post.json()["eventId"], posts[0].json()["eventId"]);
    EXPECT_EQ(a.fake.server().appliedCommands(), 1);
    EXPECT_EQ(a.balance(), 1500);
    EXPECT_EQ(a.journal(), u"done");
}

TEST(ArcadeRazurStore, ARestartBetweenReceivedAndAcknowledgedSendsNothing) {
    Arcade a;
    a.sync();
    const QString two = QString::fromStdString(test::storeItemId(2));
    // The answer is journalled, then the account save fails: the command stays received.
    a.tmp.exec(QStringLiteral("CREATE TRIGGER no_save BEFORE UPDATE ON rewards_account_cache "
                              "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    a.tmp.exec(QStringLiteral("CREATE TRIGGER no_insert BEFORE INSERT ON rewards_account_cache "
                              "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    EXPECT_FALSE(a.failureOf(a.service->selectRewardCosmetic("ana", two, false, 2000)).isEmpty());
    EXPECT_EQ(a.journal(), u"received");
    a.tmp.exec(QStringLiteral("DROP TRIGGER no_save"));
    a.tmp.exec(QStringLiteral("DROP TRIGGER no_insert"));

    // The new service has no memory of the purchase, so whatever it knows comes from the database.
    a.service = a.make(); // a new run
    a.fake.http().clearRequests();
    // The stored answer is replayed instead of a new command being sent. The learner still gets
    // the purchased result, and the charge of 2000 is booked once, leaving 1500.
    const auto result = test::runTask(a.service->selectRewardCosmetic("ana", two, false, 2000));
    EXPECT_EQ(result.reason(), u"purchased");
    EXPECT_TRUE(a.fake.requestsTo(QStringLiteral("/students/ana/rewards/commands")).isEmpty());
    EXPECT_EQ(a.journal(), u"done");
    EXPECT_EQ(a.balance(), 1500);
}

TEST(ArcadeRazurStore, RefusesWithoutAUsableAccountOrWhileAnotherChoiceRuns) {
    Arcade a;
    // No sync has run, so there is no cached account to check the choice against, and the request
    // is refused before the item or price matters.
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", "x", false, 1)),
              QStringLiteral("This rewards account is not ready for store changes. Refresh your "
                             "account first."));
    a.sync();
    // The delay keeps the first command under way while the other calls are made.
    test::FakeResponse slow = test::FakeResponse::json(500, Json::object());
    slow.delayMs = 300;
    const QString commands = test::FakeRewardsService::path("/students/ana/rewards/commands");
    a.fake.http().queue("POST", commands, slow);
    const QString two = QString::fromStdString(test::storeItemId(2));
    // A QCoro task starts running when it is called, so the purchase is already in progress before
    // the next lines. The identical second call joins it, and both end with the same failure from
    // a single POST.
    auto first = a.service->selectRewardCosmetic("ana", two, false, 2000);
    auto same = a.service->selectRewardCosmetic("ana", two, false, 2000);
    // Same item, but equipping instead of buying, so it counts as a different choice and is
    // refused while the first is open.
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", two, true, 2000)),
              QStringLiteral("Your previous store choice is still being confirmed."));
    EXPECT_EQ(a.failureOf(std::move(first)), ArcadeCloudService::kCouldNotConnect);
    EXPECT_EQ(a.failureOf(std::move(same)), ArcadeCloudService::kCouldNotConnect);
    EXPECT_EQ(a.fake.http().requestsTo(commands).size(), 1);
    // An empty token gives no session, so the call ends with the sign-in message.
    a.token.clear();
    EXPECT_EQ(a.failureOf(a.service->selectRewardCosmetic("ana", two, false, 2000)),
              QStringLiteral("Connect and sign in to use the Razur Store."));
}
