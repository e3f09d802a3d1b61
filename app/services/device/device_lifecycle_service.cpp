/*
 * Sends the activate, heartbeat and deactivate calls through one coroutine, send(), which differs
 * for each only in the path. It goes on only with a stored token and a device id, then posts a
 * body that describes the device. A failed post is repeated once, and a second failure is logged
 * instead of thrown.
 */
#include "app/services/device/device_lifecycle_service.h"

#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/services/device/device_id_service.h"

namespace tessaly::api {
namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown to get at the message. The
// pointer must not be null.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DeviceLifecycleService::DeviceLifecycleService(std::shared_ptr<GatewayApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<void> DeviceLifecycleService::activate() {
    co_await send(QStringLiteral("/app/devices/activate"));
}

QCoro::Task<void> DeviceLifecycleService::heartbeat() {
    co_await send(QStringLiteral("/app/devices/heartbeat"));
}

QCoro::Task<void> DeviceLifecycleService::deactivate() {
    co_await send(QStringLiteral("/app/devices/deactivate"));
}

QCoro::Task<void> DeviceLifecycleService::send(QString path) {
    // This copy keeps the client alive across the waits below, even if the service is destroyed
    // meanwhile.
    auto client = client_;
    Json body;
    try {
        const bool signedIn = co_await client->hasStoredToken();
        if (!signedIn)
            co_return;
        const QString id = (co_await DeviceIdService::getDeviceId()).trimmed();
        if (id.isEmpty() || id == u"unsupported-platform")
            co_return;
        const std::string deviceId = id.toStdString();
        const std::string label = DeviceIdService::defaultDeviceLabel().toStdString();
        // Four keys carry the same id and two the same label, "tessaly-windows" where platform()
        // gives "windows".
        body = Json{{"deviceId", deviceId},
                    {"device_id", deviceId},
                    {"deviceUuid", deviceId},
                    {"device_uuid", deviceId},
                    {"platform", DeviceIdService::platform().toStdString()},
                    {"deviceName", label},
                    {"device_name", label}};
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("device lifecycle call failed path=") + path +
                 QStringLiteral(" error=") + QString::fromUtf8(e.what()));
        co_return;
    }

    std::exception_ptr first;
    try {
        co_await client->postMap(path, body);
        co_return;
    } catch (...) {
        // co_await is not allowed inside a handler, so the error is saved and the retry runs after
        // the block. The log line then reports both errors.
        first = std::current_exception();
    }
    // The server decides what an anonymous registration means.
    try {
        co_await client->postMap(path, body, true);
    } catch (...) {
        debugLog(QStringLiteral("device lifecycle call failed path=") + path +
                 QStringLiteral(" error=") + describe(first) + QStringLiteral(" retry=") +
                 describe(std::current_exception()));
    }
}

} // namespace tessaly::api
