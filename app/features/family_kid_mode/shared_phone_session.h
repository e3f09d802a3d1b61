#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::app::cloud {
class CloudAuth;
}
namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::family {

class FamilyRepository;

class SharedPhoneIsolationError : public TessalyException {
public:
    SharedPhoneIsolationError()
        : TessalyException(QStringLiteral("Parent authentication could not be isolated")) {}
};

// The parent's cloud sign-in as Kid Mode on a shared phone sees it.
class ParentCloudSession {
public:
    virtual ~ParentCloudSession() = default;
    virtual QCoro::Task<void> signOut() = 0;
    virtual bool hasSignedInUser() const = 0;
    // The signed-in user's uid; none without one.
    virtual std::optional<QString> uid() const { return std::nullopt; }
    // Signs in with a custom token of the family service; the signed-in user's uid. Without a
    // cloud there is none, so no parent comes back through it.
    virtual QCoro::Task<std::optional<QString>> restore(QString customToken);
    // Signs out, then fails with SharedPhoneIsolationError when a user is still signed in.
    QCoro::Task<void> isolate();
};

// No cloud is configured for this run, so no parent can be signed in to it.
class NoCloudSignIn : public ParentCloudSession {
public:
    QCoro::Task<void> signOut() override;
    bool hasSignedInUser() const override { return false; }
};

// The parent's session of the configured cloud sign-in.
class CloudParentSession : public ParentCloudSession {
public:
    // Refuses a null sign-in: without a cloud, start-up uses NoCloudSignIn.
    explicit CloudParentSession(std::shared_ptr<app::cloud::CloudAuth> auth);
    QCoro::Task<void> signOut() override;
    bool hasSignedInUser() const override;
    std::optional<QString> uid() const override;
    QCoro::Task<std::optional<QString>> restore(QString customToken) override;

private:
    std::shared_ptr<app::cloud::CloudAuth> auth_;
};

// How a parent hands the phone to a child.
struct SharedPhoneEnterOptions {
    std::optional<QString> pin; // the parent PIN just set
    bool useParentPin = true;   // false: one-tap return
    // None: a new one on "/families". Closed when entering ends.
    std::shared_ptr<FamilyRepository> repository;
    // None: the local sign-in clean-up that keeps the vault.
    std::function<QCoro::Task<void>()> clearLocal;
    // Whether the cloud sign-in is empty after the clean-up; none: asks `cloud`.
    std::function<bool()> firebaseSignedOut;
    std::shared_ptr<ParentCloudSession> cloud = std::make_shared<NoCloudSignIn>();
};

// How the parent takes the phone back.
struct SharedPhoneUnlockOptions {
    // None: a new one on "/player" bound to the child's credential. Closed when returning ends.
    std::shared_ptr<FamilyRepository> repository;
    std::function<QCoro::Task<void>()> clearLocal;
    // The client of the parent check and the cloud return; none: a new one.
    std::shared_ptr<http::HttpTransport> verifyClient;
    // The gateway base URL ending in "/v1"; none: the configured one.
    std::function<QString()> gatewayBaseUrl;
    std::shared_ptr<ParentCloudSession> firebaseAuth = std::make_shared<NoCloudSignIn>();
};

// Kid Mode on a shared phone: entering for one child and returning to the parent.
class SharedPhoneSession {
public:
    struct Dependencies {
        Preferences* preferences = nullptr; // required
        std::shared_ptr<ParentCloudSession> cloud = std::make_shared<NoCloudSignIn>();
        // The protected-return flag of the session scope.
        std::function<void(bool)> setProtectedReturnPending;
    };

    // When Kid Mode holds this phone: signs the parent's cloud user out and fails when one is
    // still signed in afterwards, then carries the stored protected-return flag into the
    // session scope. Otherwise it only retries deleting a discarded parent record. Every failure
    // reaches the caller; a missing preferences store or cloud session is refused
    // (MissingLinksError) before anything runs.
    static QCoro::Task<void> isolateOnStartup(Dependencies dependencies);

    // Saves the parent's session in the vault, clears it from the application and puts the
    // child's credential in force. Fails with FamilyRequestException, SharedPhoneVaultError or
    // SharedPhoneIsolationError; a failure after the clean-up began puts the parent back.
    static QCoro::Task<void> enter(QString familyId, QString playerId,
                                   SharedPhoneEnterOptions options = {});
    // Proves the parent (PIN or one tap) and puts the saved session back.
    static QCoro::Task<void> unlock(std::optional<QString> pin,
                                    SharedPhoneUnlockOptions options = {});
    // Whether the saved return needs the PIN; fails with code "SHARED_RETURN_STATE_UNAVAILABLE"
    // when the record is unreadable or its protection unknown.
    static QCoro::Task<bool> requiresParentPin();
    // Puts the parent's preferences and tokens of the record back and clears the vault.
    static QCoro::Task<void> restoreParent(Json record);
    // The payload of a token; throws FamilyFormatError when it is malformed.
    static Json claims(const QString& token);

    // Set while entering or returning runs.
    static bool busy();
};

} // namespace tessaly::family
