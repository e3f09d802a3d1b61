#pragma once

#include "app/api/session_links.h"

#include <memory>

namespace tessaly::evaluation {

// The account scope an evaluation request or screen started under. Work that outlives a sign-in,
// sign-out or centre switch is dropped instead of landing on the wrong account.
class EvaluationScope {
public:
    // Notes the scope revision now.
    explicit EvaluationScope(std::shared_ptr<api::SessionScopeLink> link);

    int revision() const { return revision_; }
    // No credential change in progress, nobody signed out, no protected return pending.
    bool settled() const;
    // Settled, and the revision is still the one noted.
    bool current() const;
    // The revision as it is now.
    int revisionNow() const;

private:
    std::shared_ptr<api::SessionScopeLink> link_;
    int revision_;
};

} // namespace tessaly::evaluation
