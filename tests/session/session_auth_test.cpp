/*
 * Drives the session gate and the logout flow against a local fake HTTP server, to pin down when a
 * credential counts as rejected, confirmed or merely unsettled. A typical test stores a token,
 * scripts the server's answer for one path, calls the gate, then compares the request count, the
 * clean-up count and the gate's flags. The gate is one shared instance, rebuilt in SetUp so that
 * its callbacks point at the current fixture. The logout tests pass their own clean-up coroutine
 * and watch the shared credential-change state around it.
 */
#include "app/session/session_auth.h"
#include "app/session/tessaly_logout.h"
#include "tests/auth/session_fixture.h"
#include "tests/support/fake_http_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace tessaly;
using test::accountToken;
using test::FakeResponse;
using test::makeJwt;

namespace {

// Includes the version prefix because the fake server records full request paths, while the gate
// is given a base URL that already ends in /v1.
const QString kBootstrap = QStringLiteral("/v1/app/bootstrap");

// The default uid agrees with the fixed playerId "p1". Passing "player:p2" leaves playerId at
// "p1", which gives the mismatched credential that the player test needs.
QString playerToken(const char* uid = "player:p1") {
    return makeJwt({{"role", "player"},
                    {"loginMode", "player-pairing"},
                    {"uid", uid},
                    {"playerId", "p1"},
                    {"sessionId", "s1"},
                    {"tenantId", "t1"}});
}

class GateTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        useGate();
    }

    // Replaces the shared gate, so a test can call it again midway to get another time limit.
    // Signal spies have to be attached after the last call, since they watch one particular
    // instance.
    void useGate(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        TessalySessionAuth::resetInstanceForTests(
            {.sessionClearer = [this]() -> QCoro::Task<void> {
                 // Counted before the clean-up is awaited, so the number tells how often the gate
                 // started one, whether or not it finished.
                 ++cleanups;
                 co_await LocalSessionCleanup::clearAuthSession();
             },
             .gatewayApiBase = [this]() -> QString {
                 return server.baseUrl() + QStringLiteral("/v1");
             },
             .validationTimeout = timeout});
    }

    // Looks the instance up on every call instead of keeping a reference, because useGate can swap
    // it during a test.
    TessalySessionAuth& gate() { return TessalySessionAuth::instance(); }

    void store(const QString& token) { test::runTask(TokenStore().saveToken(token)); }

    test::FakeHttpServer server;
    int cleanups = 0;
};

// Starts all checks before awaiting the first one. QCoro tasks run eagerly up to their first
// suspension, so the checks overlap; awaiting inside the first loop would run them one after
// another and test nothing shared. The list is taken by value so that the coroutine frame owns it.
QCoro::Task<void> confirmAll(QList<QString> tokens) {
    std::vector<QCoro::Task<void>> running;
    for (const QString& t : tokens)
        running.push_back(TessalySessionAuth::instance().confirmRejection(t));
    for (auto& task : running)
        co_await std::move(task);
}

} // namespace

TEST_F(GateTest, ConcurrentUnauthorisedAnswersShareOneCheckAndOneRejection) {
    const QString token = accountToken("u", "t");
    store(token);
    FakeResponse refused = FakeResponse::json(401, Json{{"error", "revoked"}});
    // Holds the first check open for 50 ms, so the other nine reports arrive while it is pending
    // and have to join it.
    refused.delayMs = 50;
    server.on(QStringLiteral("GET"), kBootstrap, refused);
    QSignalSpy notified(&gate(), &TessalySessionAuth::changed);

    test::runTask(confirmAll(QList<QString>(10, token)));

    // Ten reports lead to one request, one clean-up and one signal.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrap), 1);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_TRUE(gate().isRejected());
    EXPECT_FALSE(gate().isPlayerRejected());
    EXPECT_EQ(server.requests().at(0).header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + token);
    EXPECT_EQ(test::runTask(TokenStore().readToken()), std::nullopt);
    EXPECT_TRUE(secure->values.isEmpty());

    // Later reports of the same token change nothing, and it can never be stored again.
    test::runTask(gate().observe(401, token));
    test::runTask(gate().confirmRejection(token));
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrap), 1);
    EXPECT_EQ(cleanups, 1);
    // A rejected token is refused on storing and the rejection stays. A different token gets true
    // and lifts it, as the player test shows.
    EXPECT_FALSE(gate().credentialStored(token));
    EXPECT_TRUE(gate().isRejected());
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::invalid);
    EXPECT_FALSE(test::runTask(gate().allowAuthoritativeWork(token)));
}

TEST_F(GateTest, UnauthorisedAnswerForAReplacedTokenIsIgnored) {
    const QString old = accountToken("u", "t");
    const QString fresh = accountToken("u", "t", "c");
    store(old);
    FakeResponse refused = FakeResponse::json(401, Json::object());
    // Leaves 100 ms between the arrival of the request and its 401, which is the window for
    // swapping the token.
    refused.delayMs = 100;
    server.on(QStringLiteral("GET"), kBootstrap, refused);

    // The new token lands while the server is still being asked about the old one.
    QCoro::Task<void> confirming = gate().confirmRejection(old);
    // Storing the new token any earlier could make the report stale before a request went out,
    // which is the other case, tested further down.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty(); }));
    store(fresh);
    test::runTask(std::move(confirming));
    // The 401 speaks for the old token only. The store holds another one by now, so there is
    // neither a rejection nor a clean-up.
    EXPECT_FALSE(gate().isRejected());
    EXPECT_EQ(cleanups, 0);

    // Reported after the swap, the old token's 401 is not even checked.
    test::runTask(gate().confirmRejection(old));
    test::runTask(gate().observe(401, old));
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrap), 1);
    EXPECT_FALSE(gate().isRejected());
    EXPECT_EQ(test::runTask(TokenStore().readToken()), fresh);
}

TEST_F(GateTest, ServerConfirmationAllowsAuthoritativeWorkOncePerToken) {
    const QString token = accountToken("u", "t");
    store(token);
    // Until startup validation is required, the stored token is enough and the server is not
    // asked.
    EXPECT_TRUE(test::runTask(gate().allowAuthoritativeWork(token)));
    EXPECT_EQ(server.requests().size(), 0);

    gate().requireStartupValidation();
    server.on(QStringLiteral("GET"), kBootstrap, FakeResponse::json(200, Json::object()));
    EXPECT_TRUE(test::runTask(gate().allowAuthoritativeWork(token)));
    // The second call relies on the confirmation the first one obtained, so the count stays at
    // one.
    EXPECT_TRUE(test::runTask(gate().allowAuthoritativeWork(token)));
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrap), 1);
    // A token other than the stored one is refused even though the server would answer 200.
    EXPECT_FALSE(test::runTask(gate().allowAuthoritativeWork(accountToken("other", "t"))));

    // A new token needs its own confirmation; a 2xx of a protected request gives it.
    const QString next = accountToken("u", "t", "c");
    store(next);
    // The bootstrap count is still one afterwards, so the permission for the new token came from
    // this 204 and not from another check.
    test::runTask(gate().observe(204, next));
    EXPECT_TRUE(test::runTask(gate().allowAuthoritativeWork(next)));
    EXPECT_EQ(server.count(QStringLiteral("GET"), kBootstrap), 1);
}

TEST_F(GateTest, UnsettledAnswersLeaveTheSessionAlone) {
    const QString token = accountToken("u", "t");
    store(token);
    gate().requireStartupValidation();

    server.on(QStringLiteral("GET"), kBootstrap, FakeResponse::drop());
    // A dropped connection proves nothing about the token: the cached session is offline rather
    // than invalid, yet authoritative work stays barred because startup validation is still owed.
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::offline);
    EXPECT_FALSE(test::runTask(gate().allowAuthoritativeWork(token)));

    // Shortens the limit from five seconds to 200 ms, so the hanging answer below ends quickly.
    useGate(std::chrono::milliseconds(200));
    server.on(QStringLiteral("GET"), kBootstrap, FakeResponse::hang());
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::offline);

    server.on(QStringLiteral("GET"), kBootstrap, FakeResponse::json(500, Json::object()));
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::offline);
    EXPECT_FALSE(gate().isRejected());

    // While the phone is being handed back nothing is asked and nothing is acted on.
    server.clearRequests();
    SessionScopeChanges::setProtectedReturnPending(true);
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::offline);
    test::runTask(gate().observe(401, token));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(gate().isRejected());

    // The script still answers 500, so this result is offline because of the server and no longer
    // because of the pending return.
    SessionScopeChanges::setProtectedReturnPending(false);
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::offline);
    // The stored flag decides without a server verdict: the result turns from offline to invalid
    // while the script still says 500.
    test::runTask(prefs->setBool(token_keys::reauthenticationRequired, true));
    EXPECT_EQ(test::runTask(gate().validateCachedSession()), CachedSessionValidation::invalid);
}

TEST_F(GateTest, PlayerCredentialIsCheckedAgainstThePlayerHome) {
    const QString player = playerToken();
    ASSERT_TRUE(playerCredential(player));
    EXPECT_FALSE(playerCredential(playerToken("player:p2")));
    EXPECT_FALSE(playerCredential(accountToken("u", "t")));

    store(player);
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
              FakeResponse::json(401, Json::object()));
    test::runTask(gate().confirmRejection(player));
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/home")), 1);
    // Account tokens set only the general rejection, as the first test checks; a refused player
    // token sets this flag as well.
    EXPECT_TRUE(gate().isPlayerRejected());

    // A different token lifts the rejection.
    EXPECT_TRUE(gate().credentialStored(accountToken("u", "t")));
    EXPECT_FALSE(gate().isRejected());
    EXPECT_FALSE(gate().isPlayerRejected());
}

TEST_F(GateTest, SecondarySessionEndNeedsLoginOnlyWithoutAGatewayToken) {
    store(accountToken("u", "t"));
    EXPECT_FALSE(test::runTask(gate().secondarySessionEndedRequiresLogin()));
    test::runTask(TokenStore().clearToken());
    // Removing the last gateway token counts as signing out: nothing is decided during that.
    EXPECT_FALSE(test::runTask(gate().secondarySessionEndedRequiresLogin()));
    // Ends the signed-out state without storing a token. Only then does the missing gateway token
    // mean that a login is needed.
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(test::runTask(gate().secondarySessionEndedRequiresLogin()));
}

TEST_F(GateTest, ChildDevicePolicy) {
    EXPECT_FALSE(test::runTask(ChildSessionPolicy::isChildDevice()));
    secure->values.insert(token_keys::nodeToken, playerToken());
    EXPECT_TRUE(test::runTask(ChildSessionPolicy::isChildDevice()));
    secure->values.clear();
    // The secure store is empty here, so the flag alone makes the device count as a child's.
    test::runTask(prefs->setBool(token_keys::reauthenticationRequired, true));
    EXPECT_TRUE(test::runTask(ChildSessionPolicy::isChildDevice()));

    // Throws on every read, to show that unreadable preferences give the restrictive answer
    // instead of an exception.
    class BrokenPreferences : public Preferences {
    public:
        std::optional<QVariant> value(const QString&) const override {
            throw std::runtime_error("unreadable");
        }
        QStringList keys() const override { return {}; }
        QCoro::Task<bool> setValue(QString, QVariant) override { co_return false; }
        QCoro::Task<bool> remove(QString) override { co_return false; }
    };
    Preferences::setInstance(std::make_shared<BrokenPreferences>());
    EXPECT_TRUE(test::runTask(ChildSessionPolicy::isChildDevice()));
}

TEST_F(GateTest, LogoutAsksTheServerBrieflyAndAlwaysCleansUp) {
    const QString token = accountToken("u", "t");
    store(token);
    const QString endpoint = server.baseUrl() + QStringLiteral("/v1/auth/logout");
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/auth/logout"), FakeResponse::hang());
    bool inChange = false;
    // Long enough for a loaded machine to deliver the request before the wait gives up.
    TessalyLogout logout({.endpoint = endpoint, .timeout = std::chrono::milliseconds(1500)});
    test::runTask(logout.run([&]() -> QCoro::Task<void> {
        // Sampled inside the clean-up because the change is over once run() returns, where the
        // pending count is back at zero.
        inChange = SessionScopeChanges::credentialChangeInProgress();
        co_await LocalSessionCleanup::clearAuthSession();
    }));
    ASSERT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/v1/auth/logout")), 1);
    EXPECT_EQ(server.requests().at(0).header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + token);
    EXPECT_TRUE(inChange);
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
    EXPECT_TRUE(secure->values.isEmpty());

    // Without a stored gateway token nothing is sent; a failing clean-up still ends the change.
    EXPECT_THROW(test::runTask(logout.run([]() -> QCoro::Task<void> {
                     // The unreachable co_return below makes this lambda a coroutine, so the
                     // exception travels through the awaited task instead of leaving the call
                     // itself.
                     throw std::runtime_error("clean-up failed");
                     co_return;
                 })),
                 std::runtime_error);
    // Still the one request from the first logout, whose clean-up had removed the token.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
}

TEST_F(GateTest, LogoutSendsNothingWithoutAThreePartTokenAndGivesUpAfterFiveSeconds) {
    const QString endpoint = server.baseUrl() + QStringLiteral("/v1/auth/logout");
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/auth/logout"), FakeResponse::hang());
    int cleaned = 0;
    auto cleanup = [&]() -> QCoro::Task<void> {
        ++cleaned;
        co_await LocalSessionCleanup::clearAuthSession();
    };
    for (const QString& legacy : {QStringLiteral("opaque-legacy-token"), QStringLiteral("a.b")}) {
        // Written straight into the secure store under the main key. The two values have one part
        // and two parts, both short of the three that a logout request needs.
        secure->values.insert(token_keys::mainToken, legacy);
        test::runTask(TessalyLogout({.endpoint = endpoint}).run(cleanup));
        EXPECT_TRUE(server.requests().isEmpty()) << legacy.toStdString();
        EXPECT_FALSE(secure->values.contains(token_keys::mainToken));
    }
    // The clean-up ran for both tokens although nothing was sent.
    EXPECT_EQ(cleaned, 2);

    // The default limit: a server that never answers holds the sign-out for five seconds.
    store(accountToken("u", "t"));
    QElapsedTimer clock;
    clock.start();
    test::runTask(TessalyLogout({.endpoint = endpoint}).run(cleanup));
    const auto waited = clock.elapsed();
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/v1/auth/logout")), 1);
    EXPECT_EQ(cleaned, 3);
    // Five percent off 5000 ms is 4750 ms, so 4700 leaves a little room below an early timer.
    EXPECT_GE(waited, 4700) << "Qt's coarse timers may fire up to 5% early";
    // Generous for a slow machine, yet still proof that the wait is bounded.
    EXPECT_LT(waited, 9000);
    EXPECT_TRUE(secure->values.isEmpty());
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
}
