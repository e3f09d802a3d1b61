#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::api {

class GatewayApiClient;

// Registers the device with the gateway when a session begins, reports it alive after the
// post-login bootstrap and deregisters it at sign-out. Nothing is sent while nobody is signed in
// to the gateway; no call ever fails. Each call answers why nothing was sent, or none when a
// request went out (whatever its answer), so a caller never reports a request that was not made.
class DeviceLifecycleService {
public:
    explicit DeviceLifecycleService(std::shared_ptr<GatewayApiClient> client);

    QCoro::Task<std::optional<QString>> activate();
    QCoro::Task<std::optional<QString>> heartbeat();
    QCoro::Task<std::optional<QString>> deactivate();

private:
    QCoro::Task<std::optional<QString>> send(QString path);

    std::shared_ptr<GatewayApiClient> client_;
};

} // namespace tessaly::api
