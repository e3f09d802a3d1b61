#pragma once

#include "app/auth/jwt_utils.h"
#include "app/services/scope_changes.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

namespace plugins {
class SecureStorage;
}
class SessionManager;

// Holds the one bound SessionManager and bumps the revision when the session's identity changes.
class SessionRuntime {
public:
    static SessionManager* manager();
    static std::shared_ptr<SessionManager> sharedManager();
    static void bind(std::shared_ptr<SessionManager> manager);
    static void resetForTests();
};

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
