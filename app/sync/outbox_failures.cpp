/*
 * Sorts a failed send by rethrowing its stored exception and catching it by type: a
 * GatewayCallError carries the gateway's status and body, anything else falls to the catch-all.
 * The pointer must hold an exception, since rethrow_exception on a null one is undefined. The two
 * refusal checks share gatewayRefused and, through it, refusedWith.
 */
#include "app/sync/outbox_failures.h"

#include "app/sync/outbox_gateway.h"
#include "app/sync/outbox_staging.h"

namespace tessaly::sync {

QString failureCode(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GatewayCallError& e) {
        return e.statusCode() ? QStringLiteral("HTTP_") + QString::number(*e.statusCode())
                              : kNetworkUnavailable;
    } catch (...) {
        return kSyncUnconfirmed;
    }
}

bool refusedWith(std::optional<int> status, const std::optional<Json>& body, int wanted,
                 const char* member, const char* value) {
    // An empty status differs from any wanted number, so a call that got no answer stops here.
    if (status != wanted || !body || !body->is_object())
        return false;
    const auto it = body->find(member);
    // The type is tested first because get<std::string>() throws on a number or null.
    return it != body->end() && it->is_string() && it->get<std::string>() == value;
}

namespace {

bool gatewayRefused(const std::exception_ptr& error, int status, const char* member,
                    const char* value) {
    try {
        std::rethrow_exception(error);
    } catch (const GatewayCallError& e) {
        return refusedWith(e.statusCode(), e.body(), status, member, value);
    } catch (...) {
        return false;
    }
}

} // namespace

bool rewardsUpgradeRequired(const QString& op, const std::exception_ptr& error) {
    return op == ops::kXpAdd && gatewayRefused(error, 426, "code", "REWARDS_UPGRADE_REQUIRED");
}

bool assignmentWasReplaced(const QString& op, const std::exception_ptr& error) {
    return op == ops::kCatchupComplete &&
           gatewayRefused(error, 409, "error", "assignment_no_longer_active");
}

bool unreachable(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GatewayCallError& e) {
        return !e.statusCode().has_value();
    } catch (...) {
        return false;
    }
}

} // namespace tessaly::sync
