/*
 * Takes a snapshot of the process-wide sign-in scope and decides from such a snapshot whether a
 * page opened earlier still belongs to it.
 */
#include "app/features/family_core/session_scope_rules.h"

#include "app/services/scope_changes.h"

namespace tessaly::family {

SessionScopeState currentSessionScopeState() {
    SessionScopeState s;
    s.revision = SessionScopeChanges::revision();
    s.pendingCredentialChanges = SessionScopeChanges::pendingCredentialChanges();
    s.signedOut = SessionScopeChanges::signedOut();
    s.protectedReturnPending = SessionScopeChanges::protectedReturnPending();
    return s;
}

bool sessionScopeStillHolds(int capturedRevision, const SessionScopeState& now) {
    // A page opened at revision 4 fails at revision 5, even when everything else is settled.
    return capturedRevision == now.revision && now.pendingCredentialChanges == 0 &&
           !now.signedOut && !now.protectedReturnPending;
}

} // namespace tessaly::family
