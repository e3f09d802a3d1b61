/*
 * Tests the token store and the local session cleanup against an in-memory secure store and
 * preferences. Tokens lie in the secure store, while flags in preferences decide what a read may
 * hand out: the re-authentication barrier hides gateway tokens, and Kid Mode swaps in the child's.
 * Saving a gateway token passes a rejection check and a credential change guard, and
 * SessionScopeChanges counts account changes in a process-wide revision. Several tests write to
 * the fake store directly to separate what is stored from what reads allow. SetUp resets the
 * shared state, so each test starts from revision 0.
 */
#include "app/auth/session_errors.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/session_manager.h"
#include "tests/auth/session_fixture.h"

using namespace tessaly;
using test::accountToken;
using test::makeJwt;

namespace {

class TokenStoreTest : public test::SessionTest {
protected:
    // Looks into the fake store past TokenStore, so that a value hidden by the barrier or Kid Mode
    // can be told from one that was deleted.
    std::optional<QString> stored(const QString& key) const {
        const auto it = secure->values.constFind(key);
        return it == secure->values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    // Rejects the token through the gate's own 401 path; the clean-up is left out here.
    void rejectOnServer(const QString& token) {
        // The gate's reader returns the same token that observe reports with 401, so the refusal
        // concerns the current session. The clearer does nothing, which leaves the barrier for the
        // test to set.
        TessalySessionAuth::resetInstanceForTests(
            {.tokenReader = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; },
             .sessionClearer = []() -> QCoro::Task<void> { co_return; }});
        test::runTask(TessalySessionAuth::instance().observe(401, token));
        // ASSERT_TRUE leaves this helper but not the calling test, so a failure here is reported
        // and the test runs on.
        ASSERT_TRUE(TessalySessionAuth::instance().isRejected());
        SessionScopeChanges::sessionChanged(true);
    }

    // Constructed before SetUp, so it has to find the fake store, or later a missing one, at the
    // time of a call.
    TokenStore store;
};

} // namespace

TEST_F(TokenStoreTest, BarrierHidesGatewayBearersUntilTheNextGatewaySave) {
    const QString parent = accountToken("parent", "t");
    test::runTask(store.saveToken(parent));
    test::runTask(store.saveNodeToken(parent));
    lockKidMode(accountToken("child", "t"));

    test::runTask(LocalSessionCleanup::clearAuthSession({.preserveSharedParent = true}));
    // The values could still be read, but the barrier answers none even in Kid Mode.
    secure->values.insert(token_keys::mainToken, parent);
    EXPECT_TRUE(prefFlag("tessaly_reauthentication_required"));
    EXPECT_EQ(test::runTask(store.readToken()), std::nullopt);
    EXPECT_EQ(test::runTask(store.readNodeToken()), std::nullopt);

    // The lock has to go first, as in Kid Mode readNodeToken answers with the child token. The
    // token saved next is the same text as parent above, so it is the save itself that lifts the
    // barrier, not a new value.
    test::runTask(prefs->remove(QStringLiteral("family_shared_phone_locked_v1")));
    const QString next = accountToken("parent", "t");
    test::runTask(store.saveNodeToken(next));
    EXPECT_FALSE(prefs->containsKey(token_keys::reauthenticationRequired));
    EXPECT_FALSE(prefs->containsKey(token_keys::skipAutoRestoreOnce));
    EXPECT_EQ(test::runTask(store.readNodeToken()), next);
}

TEST_F(TokenStoreTest, KidModeHandsOutOnlyTheChildToken) {
    test::runTask(store.saveToken(accountToken("parent", "t")));
    test::runTask(store.writeCorvantaToken(QStringLiteral("legacy-bearer")));
    test::runTask(store.saveIdentityParentToken(QStringLiteral("identity")));
    secure->values.insert(token_keys::identityToken, QStringLiteral("inst"));
    const QString child = accountToken("child", "t");
    lockKidMode(child);

    // Both gateway reads give the child token, although no node token was stored. The other three
    // kinds give none, even with values in the store.
    EXPECT_EQ(test::runTask(store.readToken()), child);
    EXPECT_EQ(test::runTask(store.readNodeToken()), child);
    EXPECT_EQ(test::runTask(store.readCorvantaToken()), std::nullopt);
    EXPECT_EQ(test::runTask(store.readIdentityParentToken()), std::nullopt);
    EXPECT_EQ(test::runTask(store.readIdentityInstitutionToken()), std::nullopt);

    // A discarded vault hands out nothing.
    test::runTask(prefs->setBool(QStringLiteral("family_shared_phone_discarded_v1"), true));
    EXPECT_EQ(test::runTask(store.readToken()), std::nullopt);
}

TEST_F(TokenStoreTest, LegacyBearerIsNeverAJwt) {
    const struct {
        const char* value;
        bool kept;
    } cases[] = {{"aaa.bbb.ccc", false},
                 {" aaa.bbb.ccc ", false},
                 {"aaa. .ccc", true},
                 {"aaa.bbb", true},
                 {"opaque", true}};
    for (const auto& c : cases) {
        const QString value = QString::fromLatin1(c.value);
        secure->values.insert(token_keys::corvantaToken, value);
        // Reading has a side effect: a value with three non-blank parts is taken for a JWT,
        // answered as none and deleted. Blankness is judged per part, so "aaa. .ccc" stays, and
        // outer spaces don't keep " aaa.bbb.ccc ".
        const auto read = test::runTask(store.readCorvantaToken());
        EXPECT_EQ(read.has_value(), c.kept) << c.value;
        EXPECT_EQ(stored(token_keys::corvantaToken).has_value(), c.kept) << c.value;
        if (c.kept) {
            EXPECT_EQ(read, value);
        }
    }
}

TEST_F(TokenStoreTest, RejectedTokenIsNeverStoredAgain) {
    const QString rejected = accountToken("u", "t");
    rejectOnServer(rejected);
    test::runTask(prefs->setBool(token_keys::reauthenticationRequired, true));
    const int revision = SessionScopeChanges::revision();

    // Each save must refuse before it touches anything: no value stored, barrier still up,
    // revision unchanged. A check made after the guard had opened would show in the revision.
    for (auto save :
         {&TokenStore::saveToken, &TokenStore::saveNodeToken, &TokenStore::saveFirebaseSession}) {
        try {
            test::runTask((store.*save)(rejected));
            ADD_FAILURE() << "saved a rejected token";
        } catch (const SessionStateError& e) {
            EXPECT_EQ(e.message(), u"The Tessaly session is no longer valid.");
        }
    }
    EXPECT_TRUE(secure->values.isEmpty());
    EXPECT_TRUE(prefFlag("tessaly_reauthentication_required"));
    EXPECT_EQ(SessionScopeChanges::revision(), revision);

    // Another token clears the rejection.
    test::runTask(store.saveToken(accountToken("u", "t", "c")));
    EXPECT_FALSE(TessalySessionAuth::instance().isRejected());
}

TEST_F(TokenStoreTest, GuardBracketsAChangeOfAccount) {
    SessionScopeChanges::sessionChanged(false); // signed out
    const QString token = accountToken("u", "t");
    test::runTask(store.saveNodeToken(token));
    // From revision 0, the sign-out and one guarded save lead to 3; clearing the tokens at the end
    // adds 2 more, for 5. Saves that keep the account add nothing.
    EXPECT_EQ(SessionScopeChanges::revision(), 3);
    EXPECT_FALSE(SessionScopeChanges::credentialChangeInProgress());

    // Same claims while settled: no credential change.
    test::runTask(store.saveNodeToken(makeJwt({{"uid", "u"}, {"tenantId", "t"}, {"v", 2}})));
    EXPECT_EQ(SessionScopeChanges::revision(), 3);

    // The node token is looked at first; without a tenant the main token's scope counts.
    test::runTask(store.saveToken(accountToken("u", "t")));
    test::runTask(store.saveNodeToken(makeJwt({{"uid", "other"}})));
    EXPECT_EQ(SessionScopeChanges::revision(), 3);
    // A node token without a tenant is passed over as a whole, its uid n included. The scope is
    // then the main token's uid, tenant and centre as a JSON array, with null for the missing
    // centre.
    EXPECT_EQ(TokenStore::rewardScope(accountToken("m", "t"), makeJwt({{"uid", "n"}})),
              u"[\"m\",\"t\",null]");

    // Removing every gateway token signs out.
    test::runTask(store.clearToken());
    EXPECT_EQ(SessionScopeChanges::revision(), 5);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
}

TEST_F(TokenStoreTest, FailedWriteFailsTheSaveAndKeepsNothingInTheClear) {
    const QString token = accountToken("u", "t");
    test::runTask(prefs->setBool(token_keys::reauthenticationRequired, true));
    SessionScopeChanges::sessionChanged(false);
    secure->failWrites.insert(token_keys::mainToken);

    EXPECT_THROW(test::runTask(store.saveToken(token)), SecureStoreWriteException);
    // The guard has to close on the error path too; a change left pending would make
    // ensureNodeTokenFromMainToken answer none.
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
    EXPECT_TRUE(prefFlag("tessaly_reauthentication_required"));
    EXPECT_FALSE(stored(token_keys::mainToken));
    EXPECT_TRUE(nowhereInTheClear(token));
    // Section 1 is the payload part. Looking for it alone catches a log line that holds the claims
    // without the whole token.
    EXPECT_TRUE(nowhereInTheClear(token.section(QLatin1Char('.'), 1, 1)));

    secure->failWrites = {QStringLiteral("*")};
    EXPECT_THROW(test::runTask(store.writeCorvantaToken(QStringLiteral("legacy"))),
                 SecureStoreWriteException);

    // Failing reads and deletes count as absent.
    secure->failWrites.clear();
    secure->values.insert(token_keys::corvantaToken, QStringLiteral("legacy"));
    secure->failReads = {QStringLiteral("*")};
    secure->failRemoves = {QStringLiteral("*")};
    EXPECT_EQ(test::runTask(store.readCorvantaToken()), std::nullopt);
    EXPECT_NO_THROW(test::runTask(store.clearAllAuthTokens(true)));
}

TEST_F(TokenStoreTest, MissingSecureStoreReadsAsAbsentAndRefusesWrites) {
    setDefaultSecureStorage(nullptr);
    EXPECT_EQ(test::runTask(store.readToken()), std::nullopt);
    EXPECT_THROW(test::runTask(store.saveToken(accountToken("u", "t"))), SecureStoreWriteException);
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(u"Secure storage fallback during readToken"));
}

TEST_F(TokenStoreTest, EnsureNodeTokenPrefersAThreePartMainToken) {
    EXPECT_EQ(test::runTask(store.ensureNodeTokenFromMainToken()), std::nullopt);
    test::runTask(store.saveNodeToken(QStringLiteral("opaque-node")));
    EXPECT_EQ(test::runTask(store.ensureNodeTokenFromMainToken()), u"opaque-node");
    const QString main = accountToken("u", "t");
    test::runTask(store.saveToken(main));
    EXPECT_EQ(test::runTask(store.ensureNodeTokenFromMainToken()), main);

    // A three-part main token is stored, yet the answer is none while an account change is open,
    // and again while a protected return is pending. The end call between them makes the second
    // refusal come from the flag alone.
    SessionScopeChanges::beginCredentialChange();
    EXPECT_EQ(test::runTask(store.ensureNodeTokenFromMainToken()), std::nullopt);
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    SessionScopeChanges::setProtectedReturnPending(true);
    EXPECT_EQ(test::runTask(store.ensureNodeTokenFromMainToken()), std::nullopt);
}

TEST_F(TokenStoreTest, KeychainCodesAreLoggedOncePerOperation) {
    class CodedStore : public plugins::SecureStorage {
    public:
        // The co_return after the throw isn't reached, but it makes this function a coroutine: the
        // error is kept in the task and thrown when that is awaited.
        QCoro::Task<std::optional<QString>> read(QString key) override {
            throw plugins::SecureStorageError(message);
            co_return std::nullopt;
        }
        QCoro::Task<void> write(QString, QString) override { co_return; }
        QCoro::Task<void> remove(QString) override { co_return; }
        std::string message = "OSStatus -25308";
    };
    auto coded = std::make_shared<CodedStore>();
    TokenStore s(coded);
    auto count = [this](const char* text) {
        return std::count_if(log.begin(), log.end(),
                             [text](const QString& l) { return l.contains(QLatin1String(text)); });
    };
    test::runTask(s.readCorvantaToken());
    test::runTask(s.readCorvantaToken());
    test::runTask(s.readIdentityParentToken());
    // Suppression goes by operation and code. Two reads with -25308 leave one line, the other
    // operation gets its own, and text that adds a second code after the known one adds no line. A
    // message without a code is logged each time, so "disk on fire" appears twice.
    EXPECT_EQ(count("during readCorvantaToken: OSStatus -25308"), 1);
    EXPECT_EQ(count("during readIdentityParentToken"), 1);
    coded->message = "OSStatus -25308 -25299";
    test::runTask(s.readCorvantaToken());
    EXPECT_EQ(count("readCorvantaToken"), 1);
    coded->message = "disk on fire";
    test::runTask(s.readCorvantaToken());
    test::runTask(s.readCorvantaToken());
    EXPECT_EQ(count("disk on fire"), 2);
}

TEST_F(TokenStoreTest, ClearAuthSessionRunsEveryStepInOrder) {
    QStringList steps;
    LocalSessionCleanup::setCollaborators({.signOutCloudAuth = [&]() -> QCoro::Task<void> {
                                               steps << QStringLiteral("cloud");
                                               co_return;
                                           },
                                           .clearActiveTenant = [&]() -> QCoro::Task<void> {
                                               steps << QStringLiteral("tenant");
                                               throw std::runtime_error("tenant store broke");
                                               co_return;
                                           },
                                           .clearAffiliation = [&]() -> QCoro::Task<void> {
                                               steps << QStringLiteral("affiliation");
                                               co_return;
                                           }});
    // An authenticated session is bound first, so that the guest role afterwards is a result of
    // the cleanup and not the starting state.
    auto manager = std::make_shared<SessionManager>(std::make_shared<SessionStorage>());
    SessionRuntime::bind(manager);
    AppSession::Fields f;
    f.userId = QStringLiteral("u");
    f.isAuthenticated = true;
    manager->applyGatewaySession(AppSession(f), std::nullopt);

    const QString parent = accountToken("u", "t");
    test::runTask(store.saveFirebaseSession(parent));
    test::runTask(store.writeCorvantaToken(QStringLiteral("legacy")));
    test::runTask(prefs->setString(QStringLiteral("session_role"), QStringLiteral("parent")));
    test::runTask(prefs->setString(QStringLiteral("cloud_persona"), QStringLiteral("parent")));
    test::runTask(
        prefs->setString(QStringLiteral("last_main_login_email"), QStringLiteral("a@b.c")));
    lockKidMode(accountToken("child", "t"));
    // The vault can't be deleted in this run. The lock flag goes all the same, and the discarded
    // flag has to be set so that the leftover vault hands out no child token.
    secure->failRemoves.insert(QStringLiteral("family_shared_phone_vault_v1"));

    test::runTask(LocalSessionCleanup::clearAuthSession());

    EXPECT_EQ(steps, (QStringList{QStringLiteral("cloud"), QStringLiteral("tenant"),
                                  QStringLiteral("affiliation")}));
    EXPECT_TRUE(SessionScopeChanges::signedOut());
    EXPECT_EQ(manager->session().role(), UserRole::guest);
    for (const QString& key : {token_keys::mainToken, token_keys::nodeToken,
                               token_keys::corvantaToken, token_keys::identityParentToken})
        EXPECT_FALSE(stored(key)) << key.toStdString();
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("session_role")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("cloud_persona")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("last_main_login_email")));
    EXPECT_FALSE(prefs->containsKey(QStringLiteral("family_shared_phone_locked_v1")));
    EXPECT_TRUE(prefFlag("family_shared_phone_discarded_v1"));
    EXPECT_TRUE(prefFlag("skip_auto_restore_once"));
    EXPECT_TRUE(prefFlag("tessaly_reauthentication_required"));
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(u"tenant store broke"));
    EXPECT_TRUE(nowhereInTheClear(parent));
}

TEST_F(TokenStoreTest, PreservingTheSharedParentKeepsTheVaultButNotTheTokens) {
    test::runTask(store.saveToken(accountToken("u", "t")));
    lockKidMode(accountToken("child", "t"));
    // What belongs to the shared phone survives: vault and lock stay, so Kid Mode goes on, while
    // the parent's main token is deleted.
    test::runTask(LocalSessionCleanup::clearAuthSession({.preserveSharedParent = true}));
    EXPECT_TRUE(stored(QStringLiteral("family_shared_phone_vault_v1")));
    EXPECT_TRUE(prefFlag("family_shared_phone_locked_v1"));
    EXPECT_FALSE(stored(token_keys::mainToken));
    // A step not handed in fails on its own and is logged.
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(u"the cloud sign-out was not handed in"));
}

TEST_F(TokenStoreTest, FullSignOutWrapsTheLocalCleanUpInOneCredentialChange) {
    // No gateway token is stored, so the server log-out sends nothing.
    test::runTask(store.writeCorvantaToken(QStringLiteral("legacy")));
    test::runTask(LocalSessionCleanup::clear());
    // Zero pending together with signed out shows that the change opened around the cleanup was
    // closed again.
    EXPECT_EQ(SessionScopeChanges::pendingCredentialChanges(), 0);
    EXPECT_TRUE(SessionScopeChanges::signedOut());
    EXPECT_FALSE(stored(token_keys::corvantaToken));
    EXPECT_TRUE(prefFlag("tessaly_reauthentication_required"));

    test::runTask(LocalSessionCleanup::suppressAutoRestoreOnce());
    EXPECT_TRUE(prefFlag("skip_auto_restore_once"));
}

namespace {
// A store that refuses to write one key and keeps everything else.
class RefusingPreferences : public Preferences {
public:
    RefusingPreferences(std::shared_ptr<Preferences> inner, QString refused)
        : inner_(std::move(inner)), refused_(std::move(refused)) {}
    std::optional<QVariant> value(const QString& key) const override { return inner_->value(key); }
    QStringList keys() const override { return inner_->keys(); }
    // Not a coroutine itself: it hands on the inner task or, for the refused key, one from a
    // lambda that answers false. So a refused write is reported by value, without an exception.
    // The lambda captures nothing, so its closure may vanish before the task is awaited.
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        if (key == refused_)
            return []() -> QCoro::Task<bool> { co_return false; }();
        return inner_->setValue(std::move(key), std::move(value));
    }
    QCoro::Task<bool> remove(QString key) override { return inner_->remove(std::move(key)); }

private:
    std::shared_ptr<Preferences> inner_;
    QString refused_;
};
} // namespace

TEST_F(TokenStoreTest, AFailedBarrierWriteReachesTheCaller) {
    Preferences::setInstance(
        std::make_shared<RefusingPreferences>(prefs, token_keys::reauthenticationRequired));
    // Other steps of the cleanup log their errors and go on. This one must throw, because without
    // the barrier flag later reads would not be held back. prefFlag looks at the wrapped store,
    // which shows that nothing was written.
    EXPECT_THROW(test::runTask(LocalSessionCleanup::clearAuthSession()), TessalyException);
    EXPECT_FALSE(prefFlag("tessaly_reauthentication_required"));
}
