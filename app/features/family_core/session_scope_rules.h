#pragma once

namespace tessaly::family {

// What a page opened for one signed-in scope needs to know about the scope now.
struct SessionScopeState {
    int revision = 0;
    int pendingCredentialChanges = 0;
    bool signedOut = false;
    bool protectedReturnPending = false;
};

// The process-wide scope as it stands.
SessionScopeState currentSessionScopeState();

// True while a page opened at `capturedRevision` may still be shown: the revision is unchanged
// and the scope is settled (no credential change under way, nobody signed out, no protected
// return pending). A later sign-in into the same account never brings it back, since the
// revision has moved on.
bool sessionScopeStillHolds(int capturedRevision, const SessionScopeState& now);

} // namespace tessaly::family
