#include "app/services/device_token_service.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessaly {

DeviceTokenService& DeviceTokenService::instance() {
    static DeviceTokenService service;
    return service;
}

QCoro::Task<void> DeviceTokenService::stopForLogout() {
    stopped_ = true;
    ++generation_;
    // Without push support there is no retry timer, pending tap or push token to revoke.
    co_return;
}

QCoro::Task<void> DeviceTokenService::registerAfterLogin() {
    // The generation stays: it only moves on a sign-out, so a registration begun before one
    // can still tell it is stale.
    stopped_ = false;
    co_return;
}

bool DeviceTokenService::tapMatchesScope(const QVariantMap& tap,
                                         const std::optional<QString>& scope) {
    if (!scope)
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(scope->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    const QJsonArray parts = doc.array();
    if (parts.size() < 2 || !parts.at(1).isString())
        return false;
    const QVariant tenant = tap.value(QStringLiteral("tenantId"));
    if (!tenant.isValid() || tenant.isNull() || tenant.toString() != parts.at(1).toString())
        return false;
    const QVariant recipient = tap.value(QStringLiteral("recipientUid"));
    if (recipient.isValid() && !recipient.isNull())
        return parts.at(0).isString() && recipient.toString() == parts.at(0).toString();
    return true;
}

} // namespace tessaly
