/*
 * Runs a rewards loader for the current session and gives its value only if the session scope has
 * not moved meanwhile. The scope revision is noted before the first suspension and compared after
 * each wait, with the gateway identity checked in between.
 */
#pragma once

// The template part of student_game_summary.h.

#include "app/services/scope_changes.h"

namespace tessaly::gamification {

template <class T>
QCoro::Task<T> loadRewardsPresentation(std::function<QCoro::Task<T>()> loader, T fallback,
                                       PresentationGuard guard, bool guest) {
    if (guest) {
        // A guest skips the scope and identity checks, so the loader's value is returned as it is.
        auto value = loader();
        T result = co_await std::move(value);
        co_return result;
    }
    const int revision = SessionScopeChanges::revision();
    if (!presentationScopeSettled())
        co_return fallback;
    const std::optional<PresentationIdentity> session =
        guard.gatewaySession ? guard.gatewaySession() : std::nullopt;
    std::optional<QString> scope;
    if (session && guard.resolveSyncScope) {
        auto resolve = guard.resolveSyncScope();
        scope = co_await std::move(resolve);
    }
    if (SessionScopeChanges::revision() != revision || !presentationScopeSettled())
        co_return fallback;
    if (session && !_matchesKnownGatewayIdentity(session, scope))
        co_return fallback;
    auto value = loader();
    T result = co_await std::move(value);
    // The loader may have suspended, so a value that arrives after a scope change is dropped.
    if (SessionScopeChanges::revision() != revision || !presentationScopeSettled())
        co_return fallback;
    co_return result;
}

} // namespace tessaly::gamification
