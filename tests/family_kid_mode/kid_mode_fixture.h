/*
 * Puts a parent and a child on one phone held in memory: it signs the parent in, hands the phone
 * to the child through SharedPhoneSession::enter, and supplies the options for the way back. The
 * helpers share the fixture's fake server, fake cloud, preferences and secure store, so what
 * signInParent writes is what a later entry or return works on. The options carry callbacks that
 * hold the fixture's `this`, so they must not outlive the test. The small fakes ahead of the
 * fixture let a test choose how storage or the cloud sign-in fails.
 */
#pragma once

#include "app/api/session_links.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/services/shared_phone_vault.h"
#include "plugins/secure_storage.h"
#include "tests/auth/session_fixture.h"
#include "tests/support/fake_http_server.h"

#include <QSet>

namespace tessaly::test {

// A secure store that answers every write as done and keeps nothing.
class DroppingSecureStorage : public plugins::SecureStorage {
public:
    // Reads come from `values`, which write never touches: a value just written reads back as
    // absent, while one a test put there itself is found until it is removed.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString key) override {
        values.remove(key);
        co_return;
    }
    QHash<QString, QString> values;
};

// Preferences whose writes of chosen keys report failure and change nothing.
class RefusingPreferences : public Preferences {
public:
    std::optional<QVariant> value(const QString& key) const override { return inner->value(key); }
    QStringList keys() const override { return inner->keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        // Checked before the inner store is reached, so a refused key keeps its old value. A test
        // can still give such a key a value by writing through `inner`.
        if (refused.contains(key))
            co_return false;
        co_return co_await inner->setValue(std::move(key), std::move(value));
    }
    // Does not look at `refused`: a key whose writes fail can still be removed.
    QCoro::Task<bool> remove(QString key) override {
        co_return co_await inner->remove(std::move(key));
    }
    std::shared_ptr<Preferences> inner = makeMemoryPreferences();
    QSet<QString> refused;
};

// The tokens are plain text rather than real JWTs; a test that restores the record first puts a
// makeJwt token in parentToken.
inline Json sampleVaultRecord(const QString& childToken = QStringLiteral("child.token.sig")) {
    return Json{{"parentToken", "parent.token.sig"},
                {"parentSessionId", "ps-1"},
                {"tokens",
                 {{"main", "parent.token.sig"},
                  {"node", nullptr},
                  {"corvanta", nullptr},
                  {"identity", "identity.token.sig"}}},
                {"preferences", {{"session_kind", "family"}}},
                {"childToken", json::toStd(childToken)},
                {"returnProtection", "pin"}};
}

// Keeps the process-wide validity gate out of the family client's answers.
class QuietKidModeGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The parent's cloud sign-in: one user, a sign-out that may leave it behind, a custom-token
// sign-in that signs in as `restoresAs`.
class FakeParentCloud : public family::ParentCloudSession {
public:
    QCoro::Task<void> signOut() override {
        // Counted even when `stuck` keeps the user, so a sign-out that had no effect can be told
        // from one that was never tried.
        ++signOuts;
        if (!stuck)
            user.reset();
        co_return;
    }
    bool hasSignedInUser() const override { return user.has_value(); }
    std::optional<QString> uid() const override { return user; }
    QCoro::Task<std::optional<QString>> restore(QString customToken) override {
        // The token is recorded but not checked; `restoresAs` alone decides the outcome. Unset, it
        // leaves nobody signed in and returns nullopt; "parent-2" gives a sign-in that works but
        // as another account.
        tokens.append(customToken);
        user = restoresAs;
        co_return restoresAs;
    }
    std::optional<QString> user;
    std::optional<QString> restoresAs;
    bool stuck = false;
    int signOuts = 0;
    QStringList tokens;
};

// Takes the text by value so that the coroutine holds its own copy, and callers may pass a
// temporary.
inline QCoro::Task<std::optional<QString>> kidModeFixedText(std::optional<QString> text) {
    co_return text;
}

// A parent signed in on this phone, the family service on a fake server.
class KidModeTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        SessionAuthOptions auth;
        auth.gatewayApiBase = [this] { return server.baseUrl() + QStringLiteral("/v1"); };
        TessalySessionAuth::resetInstanceForTests(auth);
    }

    // A cloud parent differs from a gateway parent only by the loginMode claim. The session id
    // ps-1 is the one entryAnswer names as the parent's.
    static Json parentClaims(bool cloud) {
        Json claims{{"uid", "parent-1"}, {"tenantId", "tenant-a"}, {"sessionId", "ps-1"}};
        if (cloud)
            claims["loginMode"] = "firebase";
        return claims;
    }
    // Tenant and issuerUid repeat the tenant and uid of parentClaims, which ties the child to that
    // parent.
    static Json childClaims() {
        return Json{{"role", "player"},       {"loginMode", "player-pairing"},
                    {"playerId", "kiran"},    {"uid", "player:kiran"},
                    {"sessionId", "cs-1"},    {"tenantId", "tenant-a"},
                    {"issuerUid", "parent-1"}};
    }
    static QString childToken(const Json& changes = Json::object()) {
        Json claims = childClaims();
        for (auto it = changes.begin(); it != changes.end(); ++it)
            claims[it.key()] = it.value();
        // Rebuilt after the changes are laid over the defaults, so a playerId of "mira" gives the
        // uid "player:mira", and a uid passed in `changes` is overwritten. The playerId must stay
        // a string.
        claims["uid"] = "player:" + claims["playerId"].get<std::string>();
        return makeJwt(claims);
    }

    // Fills the main, node, corvanta and identity tokens and stores preferences of four types
    // (string, string list, int, bool), so that a return has something of each kind to bring back.
    void signInParent(bool cloud = false) {
        parent = makeJwt(parentClaims(cloud));
        TokenStore tokens;
        runTask(tokens.saveToken(parent));
        runTask(tokens.saveNodeToken(parent));
        runTask(tokens.writeCorvantaToken(QStringLiteral("corvanta-legacy-token")));
        runTask(tokens.saveIdentityParentToken(QStringLiteral("identity.parent.sig")));
        runTask(prefs->setString(QStringLiteral("session_kind"), QStringLiteral("family")));
        runTask(prefs->setString(QStringLiteral("session_role"), QStringLiteral("parent")));
        runTask(prefs->setStringList(QStringLiteral("session_centres"),
                                     {QStringLiteral("a"), QStringLiteral("b")}));
        runTask(prefs->setInt(QStringLiteral("cloud_round"), 3));
        runTask(prefs->setBool(QStringLiteral("cloud_ready"), true));
        // The parameter hides the member of the same name, hence this->. For a gateway parent the
        // cloud user is left as it was.
        if (cloud)
            this->cloud->user = QStringLiteral("parent-1");
    }

    std::shared_ptr<family::FamilyRepository> repository(const QString& basePath) {
        family::FamilyRepositoryOptions o;
        o.basePath = basePath;
        o.gate = std::make_shared<QuietKidModeGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        // A JSON array of the uid and tenantId from parentClaims. It is fixed, so it does not
        // follow the session when the phone passes to the child.
        o.scope = [] { return kidModeFixedText(QStringLiteral("[\"parent-1\",\"tenant-a\"]")); };
        return std::make_shared<family::FamilyRepository>(std::move(o));
    }

    // Entry answers as the service gives them.
    static Json entryAnswer(const QString& token, const char* protection = "pin",
                            bool returnVersion = true) {
        Json answer{{"token", json::toStd(token)}, {"parentSessionId", "ps-1"}};
        // A null protection or a false returnVersion leaves the field out altogether instead of
        // sending it as null.
        if (protection)
            answer["returnProtection"] = protection;
        if (returnVersion)
            answer["firebaseReturnVersion"] = 1;
        return answer;
    }
    void answerEntry(const Json& answer) {
        server.on(QStringLiteral("POST"), kEntryPath, FakeResponse::json(200, answer));
    }

    // Leaves the PIN unset; enterKidMode fills it in, and a test calling enter itself has to do
    // the same when it needs one.
    family::SharedPhoneEnterOptions enterOptions(bool useParentPin = true) {
        family::SharedPhoneEnterOptions o;
        o.useParentPin = useParentPin;
        o.repository = repository(QStringLiteral("/families"));
        o.cloud = cloud;
        // The real clean-up does not reach this fake cloud, so sign it out here as the
        // application's clean-up does.
        o.clearLocal = [this]() -> QCoro::Task<void> { return cleanupAndCloudSignOut(); };
        return o;
    }
    QCoro::Task<void> cleanupAndCloudSignOut() {
        ClearAuthSessionOptions options;
        options.preserveSharedParent = true;
        co_await LocalSessionCleanup::clearAuthSession(options);
        // Runs after the local clean-up. With the flag off, the cloud user is still signed in when
        // the clean-up ends.
        if (signOutCloudInCleanup)
            co_await cloud->signOut();
    }

    family::SharedPhoneUnlockOptions unlockOptions() {
        family::SharedPhoneUnlockOptions o;
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        o.firebaseAuth = cloud;
        o.clearLocal = [this]() -> QCoro::Task<void> { return cleanupAndCloudSignOut(); };
        return o;
    }

    void enterKidMode(bool useParentPin = true, bool cloudParent = false) {
        signInParent(cloudParent);
        // The same flag picks the option and the protection in the answer, so the phone and the
        // service agree on whether a PIN is needed.
        answerEntry(entryAnswer(child, useParentPin ? "pin" : "none"));
        auto o = enterOptions(useParentPin);
        o.pin = QStringLiteral("246810");
        runTask(family::SharedPhoneSession::enter(QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                                  std::move(o)));
        // Forgets the entry request, so the counts in a test begin with the return. Handlers set
        // earlier stay in place.
        server.clearRequests();
    }

    // The message of the TessalyException a task ends with; "" on success.
    template <class T>
    QString failureOf(QCoro::Task<T> task, std::optional<QString>* code = nullptr) {
        try {
            // The family exception is caught first because it alone carries a code; `*code` keeps
            // its old value on every other path. Exceptions of other types pass through to the
            // test.
            runTask(std::move(task));
        } catch (const family::FamilyRequestException& e) {
            if (code)
                *code = e.code();
            return e.message();
        } catch (const TessalyException& e) {
            return e.message();
        }
        return QString();
    }

    QString storedToken(const QString& key) const { return secure->values.value(key); }

    // Everything the phone keeps, for "nothing changed" checks.
    QHash<QString, QString> snapshot() const {
        QHash<QString, QString> all = secure->values;
        // The prefix keeps a preference from overwriting a secure entry of the same name. Text and
        // list forms are joined because a list of several items has no text form: {a, b} gives
        // "a,b", while "family" gives "familyfamily", which is good enough for comparing.
        for (const QString& key : prefs->keys())
            all.insert(QStringLiteral("pref:") + key,
                       prefs->value(key)->toString() +
                           prefs->value(key)->toStringList().join(u','));
        return all;
    }

    // Holds the ids fam-1 and kiran that enterKidMode passes to enter, so they have to change
    // together.
    inline static const QString kEntryPath =
        QStringLiteral("/v1/families/fam-1/players/kiran/shared-device");
    FakeHttpServer server;
    std::shared_ptr<FakeParentCloud> cloud = std::make_shared<FakeParentCloud>();
    bool signOutCloudInCleanup = true;
    QString parent;
    // Made once per test, so repeated entries hand out the same token and checks can compare
    // against it.
    QString child = childToken();
};

} // namespace tessaly::test
