#pragma once

#include "app/core/screen_keys.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessaly::api {
class IdentityApi;
}

namespace tessaly::screens {

// The navigation of the shell the post-login and sign-in screens use: AppNav's helpers, which
// the composition root connects here once.
struct PostLoginNav {
    std::function<void(QWidget*)> toPublicHome;
    std::function<void(QWidget*, bool clearStack)> toPublicLogin;
    std::function<void(QWidget*, bool showAffiliationCard, std::optional<QString> franchiseId,
                       bool clearStack)>
        toParentDashboard;
    std::function<void(QWidget*, QString centreId, QString centreName)> toInstitutionDashboard;
};

// What the post-login screens need; every entry is required.
struct PostLoginServices {
    std::function<std::shared_ptr<api::IdentityApi>()> identityApi; // a new one per use
    PostLoginNav nav;
    std::function<QCoro::Task<void>()> fullSignOut; // the server log-out and clean-up
    std::function<QCoro::Task<void>()> clearIdentityToken;
    std::function<QCoro::Task<void>()> suppressAutoRestoreOnce;
    std::function<QCoro::Task<void>(QString token)> confirmRejection;
    std::function<bool()> sessionRejected;
    std::function<QCoro::Task<void>(bool)> setAffiliated;
    std::chrono::milliseconds meTimeout = std::chrono::seconds(12);

    // Throws std::invalid_argument naming the first missing entry.
    void check() const;
};

// The post-login screens' services in the screen context.
inline constexpr ui::ScreenServiceKey<PostLoginServices> kPostLoginServices{"postLogin"};

} // namespace tessaly::screens
