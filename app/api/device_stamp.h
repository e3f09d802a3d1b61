#pragma once

#include "app/core/http/http_types.h"

#include <QString>
#include <QStringList>

namespace tessaly::api {

// The install id travels in six headers (always overwritten) and four query keys and map-body
// keys (added only where missing). Nothing is stamped when the id is blank.
inline const QStringList kDeviceHeaders{
    QStringLiteral("x-device-id"),   QStringLiteral("device-id"),   QStringLiteral("x-deviceid"),
    QStringLiteral("x-device-uuid"), QStringLiteral("device_uuid"), QStringLiteral("deviceUuid")};
inline const QStringList kDeviceKeys{QStringLiteral("deviceId"), QStringLiteral("device_id"),
                                     QStringLiteral("deviceUuid"), QStringLiteral("device_uuid")};

void stampDeviceHeaders(http::HttpRequest& request, const QString& deviceId);
void stampDeviceQuery(http::HttpRequest& request, const QString& deviceId);
// Only a JSON object body; a body already encoded as text is left as it is.
void stampDeviceBody(http::HttpRequest& request, const QString& deviceId);
// The three above.
void stampDevice(http::HttpRequest& request, const QString& deviceId);

} // namespace tessaly::api
