/*
 * Forwards the shell's session questions to the process-wide validity gate and to the scope
 * revision's counters, and recognises an expired login inside an exception. The gate is looked up
 * again for each question, so a replaced gate answers from then on. The link itself sits in one
 * shared slot, which instance() fills on first use unless setInstance() has put a link there
 * before.
 */
#include "app/session/session_link.h"

#include "app/api/api_errors.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

namespace tessaly::app {
namespace {

std::shared_ptr<SessionLink>& slot() {
    static std::shared_ptr<SessionLink> link;
    return link;
}

} // namespace

SessionLink& SessionLink::instance() {
    // An empty slot gets a default link, which has no legacy sign-out callback. Passing null to
    // setInstance() therefore leads to a new default link on the next call.
    if (!slot())
        slot() = std::make_shared<GatewaySessionLink>();
    return *slot();
}

void SessionLink::setInstance(std::shared_ptr<SessionLink> link) {
    slot() = std::move(link);
}

GatewaySessionLink::GatewaySessionLink(std::function<void()> invalidateLegacy)
    : invalidateLegacy_(std::move(invalidateLegacy)) {
    // Signal to signal, with this link as the receiver, so Qt drops the connection when the link
    // is destroyed. It is tied to the gate that exists at construction.
    connect(&TessalySessionAuth::instance(), &TessalySessionAuth::changed, this,
            &SessionLink::gateChanged);
}

bool GatewaySessionLink::sessionRejected() const {
    return TessalySessionAuth::instance().isRejected();
}

bool GatewaySessionLink::playerRejected() const {
    return TessalySessionAuth::instance().isPlayerRejected();
}

QCoro::Task<bool> GatewaySessionLink::secondarySessionEndedRequiresLogin() {
    return TessalySessionAuth::instance().secondarySessionEndedRequiresLogin();
}

QCoro::Task<std::optional<QString>> GatewaySessionLink::currentGatewayToken() {
    return TessalySessionAuth::currentToken();
}

QCoro::Task<void> GatewaySessionLink::confirmRejection(QString token) {
    return TessalySessionAuth::instance().confirmRejection(std::move(token));
}

void GatewaySessionLink::requireStartupValidation() {
    TessalySessionAuth::instance().requireStartupValidation();
}

int GatewaySessionLink::credentialChangeCount() const {
    return SessionScopeChanges::pendingCredentialChanges();
}

void GatewaySessionLink::setProtectedReturnPending(bool pending) {
    SessionScopeChanges::setProtectedReturnPending(pending);
}

void GatewaySessionLink::invalidateLocalSessionState() {
    if (invalidateLegacy_)
        invalidateLegacy_();
    else
        debugLog(QStringLiteral("[session] no legacy session state to sign out locally"));
}

// Rethrowing is how the type behind the pointer is found. An HTTP error is unwrapped by calling
// this method again, so an expiry inside two nested HTTP errors still gives true, while an HTTP
// error with no inner error gives false.
bool GatewaySessionLink::isAuthExpired(const std::exception_ptr& error) const {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const api::AuthExpiredException&) {
        return true;
    } catch (const http::HttpError& wrapped) {
        // A failure that carries the legacy client's expiry as its chosen error.
        return wrapped.error() && isAuthExpired(wrapped.error());
    } catch (...) {
        return false;
    }
}

} // namespace tessaly::app
