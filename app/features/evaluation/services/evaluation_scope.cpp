#include "app/features/evaluation/services/evaluation_scope.h"

#include "app/services/scope_changes.h"

namespace tessaly::evaluation {

EvaluationScope::EvaluationScope(std::shared_ptr<api::SessionScopeLink> link)
    : link_(std::move(link)), revision_(0) {
    if (!link_)
        throw api::MissingLinksError(QStringLiteral("The evaluation scope needs its scope link."));
    revision_ = link_->revision();
}

bool EvaluationScope::settled() const {
    // The link carries the revision and the credential changes; the signed-out and
    // protected-return flags are the process-wide scope's own.
    return !link_->credentialChangeInProgress() && !SessionScopeChanges::signedOut() &&
           !SessionScopeChanges::protectedReturnPending();
}

bool EvaluationScope::current() const {
    return settled() && link_->revision() == revision_;
}

int EvaluationScope::revisionNow() const {
    return link_->revision();
}

} // namespace tessaly::evaluation
