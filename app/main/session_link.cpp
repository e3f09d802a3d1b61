#include "app/main/session_link.h"

#include "app/core/log.h"

namespace tessaly::app {
namespace {

std::shared_ptr<SessionLink>& slot() {
    static std::shared_ptr<SessionLink> link;
    return link;
}

void notBuilt(const QString& what) {
    debugLog(QStringLiteral("[session] not built yet: ") + what);
}

} // namespace

SessionLink& SessionLink::instance() {
    if (!slot())
        slot() = std::make_shared<NotBuiltSessionLink>();
    return *slot();
}

void SessionLink::setInstance(std::shared_ptr<SessionLink> link) { slot() = std::move(link); }

QCoro::Task<bool> NotBuiltSessionLink::secondarySessionEndedRequiresLogin() {
    // No gateway token can be stored without the session layer, so a new login is needed.
    notBuilt(QStringLiteral("secondary session check (no gateway token can be stored)"));
    co_return true;
}

QCoro::Task<std::optional<QString>> NotBuiltSessionLink::currentGatewayToken() {
    notBuilt(QStringLiteral("gateway token store"));
    co_return std::nullopt;
}

QCoro::Task<void> NotBuiltSessionLink::confirmRejection(QString) {
    notBuilt(QStringLiteral("session rejection check"));
    co_return;
}

void NotBuiltSessionLink::requireStartupValidation() {
    notBuilt(QStringLiteral("start-up validation of the stored gateway session"));
}

void NotBuiltSessionLink::setProtectedReturnPending(bool) {
    notBuilt(QStringLiteral("session scope revision (protected return flag)"));
}

void NotBuiltSessionLink::invalidateLocalSessionState() {
    notBuilt(QStringLiteral("legacy session state"));
}

bool NotBuiltSessionLink::isAuthExpired(const std::exception_ptr&) const {
    // The expired-authentication error belongs to the legacy centre client, not built yet.
    return false;
}

} // namespace tessaly::app
