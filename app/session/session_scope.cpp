#include "app/session/session_scope.h"

#include "app/auth/jwt_utils.h"
#include "app/auth/token_store.h"
#include "app/core/json.h"
#include "app/session/session_manager.h"

namespace tessaly {
namespace {

struct RuntimeState {
    std::shared_ptr<SessionManager> manager;
    std::optional<QString> lastKey;
    QMetaObject::Connection listener;
};

RuntimeState& runtime() {
    static RuntimeState state;
    return state;
}

std::optional<QString> sessionKey(const SessionManager& manager) {
    const AppSession& s = manager.session();
    if (!s.isAuthenticated())
        return std::nullopt;
    auto idOrNull = [](const std::optional<QString>& id) {
        return id ? Json(json::toStd(*id)) : Json(nullptr);
    };
    const Json key = Json::array({json::toStd(s.userId()), idOrNull(s.activeTenantId()),
                                  idOrNull(s.centreId()), manager.ready()});
    return QString::fromUtf8(json::dump(key));
}

void onSessionChanged() {
    RuntimeState& r = runtime();
    if (!r.manager)
        return;
    const auto key = sessionKey(*r.manager);
    if (key == r.lastKey)
        return;
    r.lastKey = key;
    SessionScopeChanges::sessionChanged(r.manager->session().isAuthenticated());
}

QString scopeText(const QString& user, const QString& tenant, const QString& centre) {
    const Json scope = Json::array({json::toStd(user), json::toStd(tenant),
                                    centre.isEmpty() ? Json(nullptr) : Json(json::toStd(centre))});
    return QString::fromUtf8(json::dump(scope));
}

} // namespace

SessionManager* SessionRuntime::manager() {
    return runtime().manager.get();
}
std::shared_ptr<SessionManager> SessionRuntime::sharedManager() {
    return runtime().manager;
}

void SessionRuntime::bind(std::shared_ptr<SessionManager> manager) {
    RuntimeState& r = runtime();
    QObject::disconnect(r.listener);
    r.manager = std::move(manager);
    if (r.manager)
        r.listener = QObject::connect(r.manager.get(), &SessionManager::changed, r.manager.get(),
                                      [] { onSessionChanged(); });
    onSessionChanged();
}

void SessionRuntime::resetForTests() {
    RuntimeState& r = runtime();
    QObject::disconnect(r.listener);
    r.manager.reset();
    r.lastKey.reset();
}

std::optional<QString> currentSyncScope() {
    if (SessionScopeChanges::credentialChangeInProgress())
        return std::nullopt;
    const SessionManager* manager = SessionRuntime::manager();
    if (!manager)
        return std::nullopt;
    const AppSession& s = manager->session();
    if (!s.isAuthenticated() || s.userId().isEmpty() ||
        s.activeTenantId().value_or(QString()).isEmpty())
        return std::nullopt;
    return scopeText(s.userId(), *s.activeTenantId(), s.centreId().value_or(QString()));
}

QCoro::Task<std::optional<QString>> resolveCurrentSyncScope() {
    co_return co_await resolveCurrentSyncScope(nullptr);
}

QCoro::Task<std::optional<QString>>
resolveCurrentSyncScope(std::shared_ptr<plugins::SecureStorage> store) {
    if (SessionScopeChanges::credentialChangeInProgress())
        co_return std::nullopt;
    const int revision = SessionScopeChanges::revision();
    TokenStore tokens = store ? TokenStore(store) : TokenStore();
    const auto node = co_await tokens.readStoredNodeToken();
    const auto main = co_await tokens.readStoredMainToken();
    if (SessionScopeChanges::credentialChangeInProgress() ||
        SessionScopeChanges::revision() != revision)
        co_return std::nullopt;
    const auto scope = syncScopeOfTokens({node, main});
    if (scope)
        co_return scope;
    co_return currentSyncScope();
}

SyncScopeResolver defaultSyncScopeResolver() {
    return [] { return resolveCurrentSyncScope(); };
}

} // namespace tessaly
