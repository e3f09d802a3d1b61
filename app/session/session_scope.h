#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tessaly {

namespace plugins {
class SecureStorage;
}
class SessionManager;

struct BeginCredentialChange {
    bool notifyPresentation = true;
    bool signingOut = false;
};

struct EndCredentialChange {
    bool notifyPresentation = true;
    bool signedIn = false;
    bool signedOut = false;
};

// Process-wide scope revision: long-running work captures it and compares after every wait, so
// a result that belongs to a previous account is dropped. Everything runs on the GUI thread.
class SessionScopeChanges : public QObject {
    Q_OBJECT
public:
    // The notifier; revisionChanged fires on every bump.
    static SessionScopeChanges& instance();

    static int revision();
    static bool credentialChangeInProgress();
    // Credential changes begun and not yet ended.
    static int pendingCredentialChanges();
    static bool signedOut();
    static bool protectedReturnPending();

    static void beginCredentialChange(BeginCredentialChange options = {});
    static void endCredentialChange(EndCredentialChange options = {});
    static void sessionChanged(bool present);
    static void setProtectedReturnPending(bool pending);

    // Back to the state of a fresh process.
    static void resetForTests();

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    void bump();

    int revision_ = 0;
    int pending_ = 0;
    bool signedOut_ = false;
    bool protectedReturnPending_ = false;
};

// Holds the one bound SessionManager and bumps the revision when the session's identity changes.
class SessionRuntime {
public:
    static SessionManager* manager();
    static std::shared_ptr<SessionManager> sharedManager();
    static void bind(std::shared_ptr<SessionManager> manager);
    static void resetForTests();
};

// The sync scope: the compact JSON array [user, tenant, centre-or-null] of the account in force.
// The first token (in the given order) whose claims name both a user and a tenant gives it.
std::optional<QString> syncScopeOfTokens(std::initializer_list<std::optional<QString>> tokens);

// From the bound session; none while a credential change is in progress.
std::optional<QString> currentSyncScope();

// From the stored gateway tokens' claims (node token first), else from the session; none while a
// credential change is in progress or when the scope moved while the tokens were read.
QCoro::Task<std::optional<QString>> resolveCurrentSyncScope();
QCoro::Task<std::optional<QString>>
resolveCurrentSyncScope(std::shared_ptr<plugins::SecureStorage> store);

// How the outbox and services take the scope without knowing where it comes from.
using SyncScopeResolver = std::function<QCoro::Task<std::optional<QString>>()>;
SyncScopeResolver defaultSyncScopeResolver();

} // namespace tessaly
