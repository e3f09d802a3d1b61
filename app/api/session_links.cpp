#include "app/api/session_links.h"

#include "app/services/token_store.h"
#include "app/session/scope_changes.h"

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

class ScopeRevision : public SessionScopeLink {
public:
    int revision() const override { return SessionScopeChanges::revision(); }
    bool credentialChangeInProgress() const override {
        return SessionScopeChanges::credentialChangeInProgress();
    }
};

std::function<std::shared_ptr<SessionGateLink>()>& defaultGate() {
    static std::function<std::shared_ptr<SessionGateLink>()> make;
    return make;
}

} // namespace

void SessionLinks::setDefaultGate(std::function<std::shared_ptr<SessionGateLink>()> make) {
    defaultGate() = std::move(make);
}

SessionLinks SessionLinks::defaults() {
    const auto& makeGate = defaultGate();
    return {std::make_shared<TokenStoreBearers>(), makeGate ? makeGate() : nullptr,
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
