#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace tessaly::api {

class GatewayApiClient;

// Registers the device with the gateway when a session begins, reports it alive after the
// post-login bootstrap and deregisters it at sign-out. Nothing is sent while nobody is signed in
// to the gateway; no call ever fails.
class DeviceLifecycleService {
public:
    explicit DeviceLifecycleService(std::shared_ptr<GatewayApiClient> client);

    QCoro::Task<void> activate();
    QCoro::Task<void> heartbeat();
    QCoro::Task<void> deactivate();

private:
    QCoro::Task<void> send(QString path);

    std::shared_ptr<GatewayApiClient> client_;
};

} // namespace tessaly::api
