#include "app/api/device_stamp.h"

namespace tessaly::api {

void stampDeviceHeaders(http::HttpRequest& request, const QString& deviceId) {
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return;
    for (const QString& name : kDeviceHeaders)
        request.headers.set(name, id);
}

void stampDeviceQuery(http::HttpRequest& request, const QString& deviceId) {
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return;
    for (const QString& key : kDeviceKeys) {
        if (!request.hasQuery(key))
            request.query.append({key, id});
    }
}

void stampDeviceBody(http::HttpRequest& request, const QString& deviceId) {
    const QString id = deviceId.trimmed();
    Json* body = std::get_if<Json>(&request.body);
    if (id.isEmpty() || !body || !body->is_object())
        return;
    for (const QString& key : kDeviceKeys) {
        const std::string k = key.toStdString();
        if (!body->contains(k))
            (*body)[k] = id.toStdString();
    }
}

void stampDevice(http::HttpRequest& request, const QString& deviceId) {
    stampDeviceHeaders(request, deviceId);
    stampDeviceQuery(request, deviceId);
    stampDeviceBody(request, deviceId);
}

} // namespace tessaly::api
