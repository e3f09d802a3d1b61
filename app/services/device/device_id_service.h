#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::api {

// The install id: one random UUID per user, kept in the preferences store, sent to the gateway
// as the device identity. It survives sign-out and every change of account.
class DeviceIdService {
public:
    static inline const QString kDeviceIdKey = QStringLiteral("install_device_id");
    static inline const QString kCreatedAtKey = QStringLiteral("install_device_created_at");

    // Never empty. A stored value that is not a UUID is replaced by a new one. Throws when the
    // preferences store fails to keep a new id.
    static QCoro::Task<QString> getDeviceId();

    // "tessaly-" followed by the platform the application runs on.
    static QString defaultDeviceLabel();
    // The platform reported to the gateway: "windows", "linux", ...
    static QString platform();

    static bool looksLikeUuid(const QString& text);
};

} // namespace tessaly::api
