#pragma once

#include "app/services/scope_changes.h"

namespace tessaly {

// A flag that holds for the session it was raised in: once the session scope revision moves (a
// sign-in, a sign-out, a protected return), it reads as lowered, so a new sign-in starts clear.
class SessionFlag {
public:
    bool raised() const { return raised_ && revision_ == SessionScopeChanges::revision(); }
    void raise() {
        raised_ = true;
        revision_ = SessionScopeChanges::revision();
    }
    void lower() { raised_ = false; }

private:
    bool raised_ = false;
    int revision_ = 0;
};

} // namespace tessaly
