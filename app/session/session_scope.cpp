#include "app/session/session_scope.h"

#include "app/auth/jwt_utils.h"
#include "app/core/json.h"
#include "app/services/token_store.h"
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

SessionScopeChanges& SessionScopeChanges::instance() {
    static SessionScopeChanges changes;
    return changes;
}

void SessionScopeChanges::bump() {
    ++revision_;
    Q_EMIT revisionChanged(revision_);
}

int SessionScopeChanges::revision() {
    return instance().revision_;
}

bool SessionScopeChanges::credentialChangeInProgress() {
    const auto& s = instance();
    return s.pending_ > 0 || s.signedOut_ || s.protectedReturnPending_;
}

int SessionScopeChanges::pendingCredentialChanges() {
    return instance().pending_;
}
bool SessionScopeChanges::signedOut() {
    return instance().signedOut_;
}
bool SessionScopeChanges::protectedReturnPending() {
    return instance().protectedReturnPending_;
}

void SessionScopeChanges::beginCredentialChange(BeginCredentialChange options) {
    auto& s = instance();
    ++s.pending_;
    if (options.signingOut)
        s.signedOut_ = true;
    if (options.notifyPresentation)
        s.bump();
}

void SessionScopeChanges::endCredentialChange(EndCredentialChange options) {
    auto& s = instance();
    // An unpaired end must not let a later begin count as finished.
    if (s.pending_ > 0)
        --s.pending_;
    if (options.signedIn)
        s.signedOut_ = false;
    if (options.signedOut)
        s.signedOut_ = true;
    if (options.notifyPresentation)
        s.bump();
}

void SessionScopeChanges::sessionChanged(bool present) {
    auto& s = instance();
    s.signedOut_ = !present;
    s.bump();
}

void SessionScopeChanges::setProtectedReturnPending(bool pending) {
    auto& s = instance();
    if (s.protectedReturnPending_ == pending)
        return;
    s.protectedReturnPending_ = pending;
    s.bump();
}

void SessionScopeChanges::resetForTests() {
    auto& s = instance();
    s.revision_ = 0;
    s.pending_ = 0;
    s.signedOut_ = false;
    s.protectedReturnPending_ = false;
}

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

std::optional<QString> syncScopeOfTokens(std::initializer_list<std::optional<QString>> tokens) {
    for (const auto& token : tokens) {
        const auto claims = threePartClaims(token.value_or(QString()));
        if (!claims)
            continue;
        const QString user = claimText(*claims, "uid")
                                 .value_or(claimText(*claims, "sub").value_or(QString()))
                                 .trimmed();
        const QString tenant = claimText(*claims, "tenantId").value_or(QString()).trimmed();
        const QString centre =
            claimText(*claims, "centreId")
                .value_or(claimText(*claims, "franchiseSlug").value_or(QString()))
                .trimmed();
        if (!user.isEmpty() && !tenant.isEmpty())
            return scopeText(user, tenant, centre);
    }
    return std::nullopt;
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
