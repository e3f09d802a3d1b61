#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace tessaly::plugins {

enum class PermissionStatus { granted, denied, restricted, permanentlyDenied };

// The application's permissions; only the location while the application is in use so far.
class Permissions : public engine::Plugin {
public:
    virtual QCoro::Task<PermissionStatus> locationWhenInUseStatus() = 0;
    // Asks the user where the platform can; answers the status after asking.
    virtual QCoro::Task<PermissionStatus> requestLocationWhenInUse() = 0;
};

// Windows keeps the location consent in its privacy settings, which the application can read
// but not prompt for; Linux has no per-application permission, so a usable position source
// counts as granted.
class PlatformPermissions : public Permissions {
public:
    // usableSource: whether the device has a position source to use.
    explicit PlatformPermissions(std::function<bool()> usableSource);
    QCoro::Task<PermissionStatus> locationWhenInUseStatus() override;
    QCoro::Task<PermissionStatus> requestLocationWhenInUse() override;

private:
    PermissionStatus current() const;
    std::function<bool()> usableSource_;
};

} // namespace tessaly::plugins
