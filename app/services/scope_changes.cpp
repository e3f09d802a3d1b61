/*
 * Keeps one process-wide revision number together with the state that tells whether credentials
 * are changing. The static functions work on the single instance, and bump() raises the revision
 * and then emits it. Begin and end calls are counted, so each begin needs its own end.
 */
#include "app/services/scope_changes.h"

namespace tessaly {

SessionScopeChanges& SessionScopeChanges::instance() {
    static SessionScopeChanges changes;
    return changes;
}

void SessionScopeChanges::bump() {
    ++revision_;
    Q_EMIT revisionChanged(revision_);
}

int SessionScopeChanges::revision() {
    return instance().revision_;
}

// A signed-out session also counts as in progress, even with no change pending.
bool SessionScopeChanges::credentialChangeInProgress() {
    const auto& s = instance();
    return s.pending_ > 0 || s.signedOut_ || s.protectedReturnPending_;
}

int SessionScopeChanges::pendingCredentialChanges() {
    return instance().pending_;
}
bool SessionScopeChanges::signedOut() {
    return instance().signedOut_;
}
bool SessionScopeChanges::protectedReturnPending() {
    return instance().protectedReturnPending_;
}

// Overlapping changes add up: two begins and one end leave pending_ at 1. The flag is set before
// the bump, so directly connected slots see the new state.
void SessionScopeChanges::beginCredentialChange(BeginCredentialChange options) {
    auto& s = instance();
    ++s.pending_;
    if (options.signingOut)
        s.signedOut_ = true;
    if (options.notifyPresentation)
        s.bump();
}

void SessionScopeChanges::endCredentialChange(EndCredentialChange options) {
    auto& s = instance();
    // An unpaired end must not let a later begin count as finished.
    if (s.pending_ > 0)
        --s.pending_;
    // With neither option set, the flag stays as the begin left it; with both, signedOut wins
    // because it is applied last.
    if (options.signedIn)
        s.signedOut_ = false;
    if (options.signedOut)
        s.signedOut_ = true;
    if (options.notifyPresentation)
        s.bump();
}

void SessionScopeChanges::sessionChanged(bool present) {
    auto& s = instance();
    s.signedOut_ = !present;
    s.bump();
}

void SessionScopeChanges::setProtectedReturnPending(bool pending) {
    auto& s = instance();
    // An unchanged value must not bump, or work captured under the same scope would be dropped.
    if (s.protectedReturnPending_ == pending)
        return;
    s.protectedReturnPending_ = pending;
    s.bump();
}

void SessionScopeChanges::resetForTests() {
    auto& s = instance();
    s.revision_ = 0;
    s.pending_ = 0;
    s.signedOut_ = false;
    s.protectedReturnPending_ = false;
}

} // namespace tessaly
