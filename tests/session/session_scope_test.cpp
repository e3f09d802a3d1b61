/*
 * Checks when the shared scope revision moves and which user, tenant and centre a sync is tied to.
 * SessionScopeChanges holds static state, a count of open credential changes, some flags and the
 * revision, and the exact revision numbers here rely on each test starting from zero. A bound
 * session manager feeds that state whenever its session key changes. Resolving a scope tries the
 * stored tokens first and then the session, and gives nothing while the credential is moving.
 */
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "tests/auth/session_fixture.h"

using namespace tessaly;
using test::accountToken;
using test::makeJwt;

namespace {

class ScopeTest : public test::SessionTest {};

// Without a centre the field stays unset, which later shows as null in the third place of the
// scope text.
AppSession gatewaySession(const char* uid, const char* tenant, const char* centre = nullptr) {
    AppSession::Fields f;
    f.userId = QString::fromLatin1(uid);
    f.role = UserRole::parent;
    f.tenantIds = {QString::fromLatin1(tenant)};
    f.activeTenantId = QString::fromLatin1(tenant);
    if (centre)
        f.centreId = QString::fromLatin1(centre);
    f.isAuthenticated = true;
    return AppSession(std::move(f));
}

class FixedStorage : public SessionStorage {
public:
    explicit FixedStorage(SessionData d) : data(std::move(d)) {}
    QCoro::Task<SessionData> read() override { co_return data; }
    SessionData data;
};

// A secure store whose reads bump the scope revision, as a sign-in landing mid-read would.
class BumpingStore : public plugins::MemorySecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Bumps before the value is returned, so a resolver that compares the revision before and
        // after its read sees them differ.
        SessionScopeChanges::sessionChanged(true);
        co_return co_await MemorySecureStorage::read(key);
    }
};

} // namespace

TEST_F(ScopeTest, CredentialChangeCounterAndFlags) {
    using S = SessionScopeChanges;
    S::beginCredentialChange();
    S::beginCredentialChange({.notifyPresentation = false});
    S::endCredentialChange();
    // Two begins and one end leave one change open; changes are counted, not toggled.
    EXPECT_TRUE(S::credentialChangeInProgress());
    S::endCredentialChange();
    EXPECT_FALSE(S::credentialChangeInProgress());
    // Four calls moved the revision by only three, so not every begin or end bumps it.
    EXPECT_EQ(S::revision(), 3);

    S::beginCredentialChange({.signingOut = true});
    // With both flags given, signing out wins.
    S::endCredentialChange({.signedIn = true, .signedOut = true});
    EXPECT_TRUE(S::signedOut());
    // Every begin has its end by now, but the signed-out state itself counts as a change in
    // progress until a session is reported.
    EXPECT_TRUE(S::credentialChangeInProgress());
    S::sessionChanged(true);
    EXPECT_FALSE(S::credentialChangeInProgress());

    const int before = S::revision();
    S::setProtectedReturnPending(true);
    S::setProtectedReturnPending(true);
    // Setting the same value twice bumps once.
    EXPECT_EQ(S::revision(), before + 1);
    EXPECT_TRUE(S::credentialChangeInProgress());
    S::setProtectedReturnPending(false);
    EXPECT_EQ(S::revision(), before + 2);

    // An unpaired end does not make the next begin count as finished.
    S::endCredentialChange();
    S::beginCredentialChange();
    // The count has to stop at zero. If the stray end took it to -1, this begin would bring it to
    // 0 and the change would look finished.
    EXPECT_TRUE(S::credentialChangeInProgress());
}

TEST_F(ScopeTest, RuntimeBumpsOnlyWhenTheSessionKeyChanges) {
    auto manager =
        std::make_shared<SessionManager>(std::make_shared<FixedStorage>(SessionData::signedOut()));
    SessionRuntime::bind(manager);
    // Binding a signed-out manager is no change, so the revision stays put.
    EXPECT_EQ(SessionScopeChanges::revision(), 0);

    SessionData legacy = SessionData::signedOut();
    legacy.isAuthenticated = true;
    legacy.role = QStringLiteral("parent");
    legacy.userSlug = QStringLiteral("u");
    legacy.franchiseId = QStringLiteral("t");
    manager = std::make_shared<SessionManager>(std::make_shared<FixedStorage>(legacy));
    SessionRuntime::bind(manager);
    test::runTask(manager->initialize());
    // Loading a signed-in session changes the key once.
    EXPECT_EQ(SessionScopeChanges::revision(), 1);
    EXPECT_FALSE(SessionScopeChanges::signedOut());

    // Same ids, now gateway-applied: one bump for the ready flag; applying it again adds none.
    manager->applyGatewaySession(gatewaySession("u", "t", "t"), std::nullopt);
    manager->applyGatewaySession(gatewaySession("u", "t", "t"), std::nullopt);
    EXPECT_EQ(SessionScopeChanges::revision(), 2);

    manager->clear();
    EXPECT_EQ(SessionScopeChanges::revision(), 3);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
}

TEST_F(ScopeTest, ScopeFromTokenClaims) {
    // The scope is a JSON array of user, tenant and centre. A missing centre is written as null,
    // so the positions stay fixed.
    EXPECT_EQ(syncScopeOfTokens({accountToken("u", "t")}), u"[\"u\",\"t\",null]");
    // Without a uid the trimmed sub is used, and without a centreId the franchise slug.
    EXPECT_EQ(syncScopeOfTokens(
                  {makeJwt({{"sub", " s-1 "}, {"tenantId", "t"}, {"franchiseSlug", "fr"}})}),
              u"[\"s-1\",\"t\",\"fr\"]");
    // Numbers become text, and centreId is preferred when both centre claims exist.
    EXPECT_EQ(syncScopeOfTokens({makeJwt(
                  {{"uid", 7}, {"tenantId", 9}, {"centreId", "c"}, {"franchiseSlug", "fr"}})}),
              u"[\"7\",\"9\",\"c\"]");
    // Skipped: no tenant, two parts, an undecodable payload; the next token is tried.
    EXPECT_EQ(
        syncScopeOfTokens({makeJwt({{"uid", "n"}}), QStringLiteral("a.b"),
                           QStringLiteral("a.%%%.c"), std::nullopt, accountToken("m", "t2", "c2")}),
        u"[\"m\",\"t2\",\"c2\"]");
    // A blank tenant counts as missing, and with no further token there is no scope.
    EXPECT_EQ(syncScopeOfTokens({makeJwt({{"uid", "u"}, {"tenantId", "  "}})}), std::nullopt);
}

TEST_F(ScopeTest, ResolvedScopePrefersNodeTokenThenMainThenSession) {
    // This token names no tenant and is passed over, which is why the main token answers first.
    secure->values.insert(QStringLiteral("node_api_token"), makeJwt({{"uid", "node-user"}}));
    secure->values.insert(QStringLiteral("main_api_token"), accountToken("main-user", "t", "c"));
    EXPECT_EQ(test::runTask(resolveCurrentSyncScope()), u"[\"main-user\",\"t\",\"c\"]");

    // Now that the node token has a tenant, it goes before the main token.
    secure->values.insert(QStringLiteral("node_api_token"), accountToken("node-user", "t"));
    EXPECT_EQ(test::runTask(resolveCurrentSyncScope()), u"[\"node-user\",\"t\",null]");

    // Without usable tokens both functions answer the session's scope.
    secure->values.clear();
    auto manager =
        std::make_shared<SessionManager>(std::make_shared<FixedStorage>(SessionData::signedOut()));
    SessionRuntime::bind(manager);
    manager->applyGatewaySession(gatewaySession("u", "t"), std::nullopt);
    EXPECT_EQ(currentSyncScope(), u"[\"u\",\"t\",null]");
    // The first call returns the resolver, the second runs it.
    EXPECT_EQ(test::runTask(defaultSyncScopeResolver()()), currentSyncScope());

    // Stored tokens are read as they are: the barrier and Kid Mode do not apply here.
    secure->values.insert(QStringLiteral("main_api_token"), accountToken("main-user", "t"));
    test::runTask(prefs->setBool(token_keys::reauthenticationRequired, true));
    lockKidMode(accountToken("child", "t"));
    EXPECT_EQ(test::runTask(resolveCurrentSyncScope()), u"[\"main-user\",\"t\",null]");
}

TEST_F(ScopeTest, NoScopeWhileTheCredentialMoves) {
    // A usable token and a matching session are both in place, so each missing scope below is due
    // to the change itself.
    secure->values.insert(QStringLiteral("main_api_token"), accountToken("u", "t"));
    auto manager =
        std::make_shared<SessionManager>(std::make_shared<FixedStorage>(SessionData::signedOut()));
    SessionRuntime::bind(manager);
    manager->applyGatewaySession(gatewaySession("u", "t"), std::nullopt);

    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    EXPECT_EQ(currentSyncScope(), std::nullopt);
    EXPECT_EQ(test::runTask(resolveCurrentSyncScope()), std::nullopt);
    // Ending with signedIn lifts the sign-out begun above, and the session's scope returns.
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    EXPECT_TRUE(currentSyncScope().has_value());

    auto bumping = std::make_shared<BumpingStore>();
    bumping->values.insert(QStringLiteral("main_api_token"), accountToken("u", "t"));
    // The token is valid, but the revision moved during the read, so the result is discarded
    // rather than tied to a session that may be gone.
    EXPECT_EQ(test::runTask(resolveCurrentSyncScope(bumping)), std::nullopt);
}
