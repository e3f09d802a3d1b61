#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::sync {

// A gateway call that failed: with the answer's status and JSON body when the gateway
// answered, without a status when it could not be reached. Detail for the log only.
class GatewayCallError : public TessalyException {
public:
    GatewayCallError(std::optional<int> statusCode, std::optional<Json> body, QString detail)
        : TessalyException(std::move(detail), NotForUsers{}), statusCode_(statusCode),
          body_(std::move(body)) {}

    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<Json>& body() const { return body_; }

private:
    std::optional<int> statusCode_;
    std::optional<Json> body_;
};

// The outbox itself refused to send a row (an unknown operation, a catch-up not synced yet).
class OutboxRefusal : public TessalyException {
public:
    explicit OutboxRefusal(QString message) : TessalyException(std::move(message), NotForUsers{}) {}
};

// One client of the gateway's application API, bound to the credential it was made with.
class OutboxGateway {
public:
    virtual ~OutboxGateway() = default;
    // Sends one operation with the row's payload (its stamp removed). Completes when the call
    // succeeded; fails with GatewayCallError, OutboxRefusal or another error.
    virtual QCoro::Task<void> execute(QString entityId, QString entityType, QString op,
                                      Json payload) = 0;
};

// What the device may send with right now.
struct OutboxAccess {
    std::shared_ptr<OutboxGateway> api;
    // The credential is a paired child player's: only home-lesson work may go out.
    bool child = false;
};

// Reads the affiliation and the credential once and answers a client bound to that credential,
// or none when the device may send nothing.
using OutboxAccessSource = std::function<QCoro::Task<std::optional<OutboxAccess>>()>;

} // namespace tessaly::sync
