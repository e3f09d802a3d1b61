#include "app/api/device_lifecycle_service.h"

#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/services/device/device_id_service.h"

namespace tessaly::api {
namespace {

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

QCoro::Task<std::optional<QString>> DeviceLifecycleService::activate() {
    co_return co_await send(QStringLiteral("/app/devices/activate"));
}

QCoro::Task<std::optional<QString>> DeviceLifecycleService::heartbeat() {
    co_return co_await send(QStringLiteral("/app/devices/heartbeat"));
}

QCoro::Task<std::optional<QString>> DeviceLifecycleService::deactivate() {
    co_return co_await send(QStringLiteral("/app/devices/deactivate"));
}

QCoro::Task<std::optional<QString>> DeviceLifecycleService::send(QString path) {
    auto client = client_;
    Json body;
    try {
        const bool signedIn = co_await client->hasStoredToken();
        if (!signedIn)
            co_return QStringLiteral("no gateway session token");
        const QString id = (co_await DeviceIdService::getDeviceId()).trimmed();
        if (id.isEmpty() || id == u"unsupported-platform")
            co_return QStringLiteral("no device id");
        const std::string deviceId = id.toStdString();
        const std::string label = DeviceIdService::defaultDeviceLabel().toStdString();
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
        co_return QStringLiteral("the request could not be prepared");
    }

    std::exception_ptr first;
    try {
        co_await client->postMap(path, body);
        co_return std::nullopt;
    } catch (...) {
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
    co_return std::nullopt;
}

} // namespace tessaly::api
