/*
 * Hands out one install id, reading the preferences first and making a new UUID when no usable one
 * is stored. First-time callers that overlap wait on one shared creation. The id is written before
 * its creation time, and a failed write of either ends in an exception.
 */
#include "app/services/device/device_id_service.h"

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/services/client_build_attribution.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace tessaly::api {
namespace {

// A missing, blank or malformed value comes back as an empty string, which both callers take as
// "no id yet".
QString storedId() {
    const QString stored = Preferences::instance()
                               .getString(DeviceIdService::kDeviceIdKey)
                               .value_or(QString())
                               .trimmed();
    return DeviceIdService::looksLikeUuid(stored) ? stored : QString();
}

QCoro::Task<QString> createDeviceId() {
    // Another caller may have stored one since this caller looked.
    if (const QString stored = storedId(); !stored.isEmpty())
        co_return stored;
    // The pattern in looksLikeUuid() has no braces, so an id stored with them would be rejected at
    // the next read and replaced.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto& prefs = Preferences::instance();
    const bool idKept = co_await prefs.setString(DeviceIdService::kDeviceIdKey, id);
    if (!idKept)
        throw TessalyException(QStringLiteral("Could not store the install id."));
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The id is already stored here: if this write fails the call throws, but the next one finds
    // the id and returns it.
    const bool timeKept = co_await prefs.setString(DeviceIdService::kCreatedAtKey, createdAt);
    if (!timeKept)
        throw TessalyException(QStringLiteral("Could not store the install id."));
    co_return id;
}

// Callers that ask before the id exists share one creation, so all of them get the same id.
async::SharedInFlight<QString>& creation() {
    static async::SharedInFlight<QString> inFlight;
    return inFlight;
}

} // namespace

bool DeviceIdService::looksLikeUuid(const QString& text) {
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

QCoro::Task<QString> DeviceIdService::getDeviceId() {
    if (const QString stored = storedId(); !stored.isEmpty())
        co_return stored;
    co_return co_await creation().run([] { return createDeviceId(); });
}

QString DeviceIdService::platform() {
    return ClientBuildAttribution::platformName();
}

QString DeviceIdService::defaultDeviceLabel() {
    return QStringLiteral("tessaly-") + platform();
}

} // namespace tessaly::api
