#include "app/api/session_links.h"

#include "app/services/token_store.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

namespace tessaly::api {
namespace {

// The application's token store: a new facade over the process-wide secure store.
class TokenStoreBearers : public BearerSource {
public:
    QCoro::Task<std::optional<QString>> readToken() override { return store_.readToken(); }
    QCoro::Task<std::optional<QString>> readNodeToken() override { return store_.readNodeToken(); }
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() override {
        return store_.ensureNodeTokenFromMainToken();
    }
    QCoro::Task<std::optional<QString>> readCorvantaToken() override {
        return store_.readCorvantaToken();
    }
    QCoro::Task<void> writeCorvantaToken(QString token) override {
        return store_.writeCorvantaToken(std::move(token));
    }
    QCoro::Task<void> clearCorvantaToken() override { return store_.clearCorvantaToken(); }
    QCoro::Task<void> writeMainToken(QString token) override {
        return store_.writeMainToken(std::move(token));
    }
    QCoro::Task<void> saveNodeToken(QString token) override {
        return store_.saveNodeToken(std::move(token));
    }

private:
    TokenStore store_;
};

// The process-wide validity gate, looked up on every call so a replaced gate is the one told.
class ValidityGate : public SessionGateLink {
public:
    QCoro::Task<void> observe(int statusCode, QString token) override {
        return TessalySessionAuth::instance().observe(statusCode, std::move(token));
    }
    QCoro::Task<void> confirmRejection(QString token) override {
        return TessalySessionAuth::instance().confirmRejection(std::move(token));
    }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override {
        return TessalySessionAuth::instance().secondarySessionEndedRequiresLogin();
    }
};

class ScopeRevision : public SessionScopeLink {
public:
    int revision() const override { return SessionScopeChanges::revision(); }
    bool credentialChangeInProgress() const override {
        return SessionScopeChanges::credentialChangeInProgress();
    }
};

} // namespace

SessionLinks SessionLinks::defaults() {
    return {std::make_shared<TokenStoreBearers>(), std::make_shared<ValidityGate>(),
            std::make_shared<ScopeRevision>()};
}

SessionLinks SessionLinks::orDefaults() const {
    if (tokens && gate && scope)
        return *this;
    const SessionLinks fallback = defaults();
    return {tokens ? tokens : fallback.tokens, gate ? gate : fallback.gate,
            scope ? scope : fallback.scope};
}

} // namespace tessaly::api
