#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {

// What the HTTP clients need of the token store: the bearers and the few writes a login makes.
class BearerSource {
public:
    virtual ~BearerSource() = default;
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;     // the main gateway bearer
    virtual QCoro::Task<std::optional<QString>> readNodeToken() = 0; // the application-API bearer
    virtual QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() = 0;
    virtual QCoro::Task<std::optional<QString>> readCorvantaToken() = 0; // the legacy bearer
    virtual QCoro::Task<void> writeCorvantaToken(QString token) = 0;
    virtual QCoro::Task<void> clearCorvantaToken() = 0;
    virtual QCoro::Task<void> writeMainToken(QString token) = 0;
    virtual QCoro::Task<void> saveNodeToken(QString token) = 0;
};

// What the clients tell the gateway session validity gate, and ask of it.
class SessionGateLink {
public:
    virtual ~SessionGateLink() = default;
    virtual QCoro::Task<void> observe(int statusCode, QString token) = 0;
    virtual QCoro::Task<void> confirmRejection(QString token) = 0;
    virtual QCoro::Task<bool> secondarySessionEndedRequiresLogin() = 0;
};

// The session scope revision, to drop work that an account change overtook.
class SessionScopeLink {
public:
    virtual ~SessionScopeLink() = default;
    virtual int revision() const = 0;
    virtual bool credentialChangeInProgress() const = 0;
};

// A client was built without the links it needs.
class MissingLinksError : public TessalyException {
public:
    explicit MissingLinksError(QString message)
        : TessalyException(std::move(message), NotForUsers{}) {}
};

struct SessionLinks {
    std::shared_ptr<BearerSource> tokens;
    std::shared_ptr<SessionGateLink> gate;
    std::shared_ptr<SessionScopeLink> scope;

    // The application's token store and scope revision with the validity gate, which lives above
    // the clients; the composition root builds these once.
    static SessionLinks application(std::shared_ptr<SessionGateLink> gate);
    // Refuses links with one missing (MissingLinksError): a client never falls back to the
    // application's own.
    void require(const QString& client) const;
};

} // namespace tessaly::api
