#pragma once

#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/sync/outbox_gateway.h"

#include <functional>
#include <memory>

namespace tessaly::sync {

// Turns one outbox row into its call of the gateway's application API (for the two local
// catch-up operations, a lookup of the matching assignment and at most one call). Completes when
// the call succeeded; the gateway's failures arrive as GatewayCallError, the outbox's own as
// OutboxRefusal.
QCoro::Task<void> executeOperation(api::NodeBackendApi& api, QString entityId, QString entityType,
                                   QString op, Json payload);

inline const QString kCatchupNotSynced =
    QStringLiteral("Waiting for the matching class catch-up assignment to sync.");

// The outbox's client of the application API: one NodeBackendApi, bound to one credential.
class NodeOutboxGateway : public OutboxGateway {
public:
    explicit NodeOutboxGateway(std::shared_ptr<api::NodeBackendApi> api);
    QCoro::Task<void> execute(QString entityId, QString entityType, QString op,
                              Json payload) override;

private:
    std::shared_ptr<api::NodeBackendApi> api_;
};

// What deciding whether the device may send takes.
struct NodeOutboxAccessOptions {
    // The device is affiliated with a centre (unset reads as false).
    std::function<bool()> isAffiliated;
    // The gateway bearer the outbox sends with, trimmed; empty when there is none.
    std::function<QCoro::Task<QString>()> readCredential;
    // The credential is a paired child player's.
    std::function<bool(const QString&)> isPlayerCredential;
    // The client's addresses, time-outs and links; its token source is replaced by the
    // credential read for the row. One transport is shared by every client made here.
    api::NodeApiClient::Options client;
};

// Reads affiliation and credential once per call and answers a client that sends exactly that
// credential; none when it is empty, or the device is neither affiliated nor holds a player
// credential.
OutboxAccessSource nodeOutboxAccess(NodeOutboxAccessOptions options);

} // namespace tessaly::sync
