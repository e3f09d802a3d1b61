#include "app/api/session_links.h"

#include "app/auth/token_store.h"
#include "app/services/scope_changes.h"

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

} // namespace

SessionLinks SessionLinks::application(std::shared_ptr<SessionGateLink> gate) {
    return {std::make_shared<TokenStoreBearers>(), std::move(gate),
            std::make_shared<ScopeRevision>()};
}

void SessionLinks::require(const QString& client) const {
    if (!tokens || !gate || !scope)
        throw MissingLinksError(client +
                                QStringLiteral(" needs its token store, validity gate and scope."));
}

} // namespace tessaly::api
