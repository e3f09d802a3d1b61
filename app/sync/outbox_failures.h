#pragma once

#include "app/core/json.h"

#include <QString>
#include <exception>
#include <optional>

namespace tessaly::sync {

// The outbox's reading of a row's failed send: the gateway's answer (a GatewayCallError with its
// status and JSON body), an answer that never came, or any other failure. They never fail.

// The row's last error: "HTTP_<status>" for an answer, kNetworkUnavailable when the gateway was
// not reached, kSyncUnconfirmed for any other failure.
QString failureCode(const std::exception_ptr& error);

// The gateway answered this status with a JSON object body whose member is the text value.
bool refusedWith(std::optional<int> status, const std::optional<Json>& body, int wanted,
                 const char* member, const char* value);

// An XP row the gateway holds back until the rewards are upgraded (426, "code").
bool rewardsUpgradeRequired(const QString& op, const std::exception_ptr& error);

// A catch-up completion whose assignment was replaced meanwhile (409, "error").
bool assignmentWasReplaced(const QString& op, const std::exception_ptr& error);

// The gateway was not reached: a GatewayCallError without a status.
bool unreachable(const std::exception_ptr& error);

} // namespace tessaly::sync
