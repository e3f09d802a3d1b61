/*
 * Owns the JWT pieces of the run and passes sign-out, restoring and state queries on to the
 * controller. buildConfig has to run before buildModule, which hands the configuration to the
 * pieces it makes; until buildModule has run there is no controller, so signOut and
 * initFromStorage finish without doing anything and both state queries answer false.
 */
#include "app/main/jwt_startup.h"

#include "app/auth/auth_controller.h"
#include "app/auth/auth_interceptor.h"
#include "app/auth/token_refresh_api.h"
#include "app/config/gateway_config.h"
#include "app/core/http/http_client.h"

#include <QPointer>

namespace tessaly::app {

JwtAuthStartup::JwtAuthStartup() = default;

JwtAuthStartup::~JwtAuthStartup() {
    // The interceptor refers to the client, the refresh client and the controller.
    interceptor_.reset();
    controller_.reset();
    refreshApi_.reset();
    client_.reset();
}

void JwtAuthStartup::buildConfig() {
    config_ = AuthConfig::dev();
}

void JwtAuthStartup::buildModule() {
    http::BaseOptions options;
    options.baseUrl = config::BackendUrls::current().apiBaseUrl;
    // The order follows the dependencies: the refresh client is made from the HTTP client, and the
    // interceptor from the client, the refresh client and the controller.
    client_ = std::make_unique<http::HttpClient>(std::move(options));
    refreshApi_ = std::make_unique<TokenRefreshApi>(*client_, JwtClaimValidator(config_));
    controller_ = std::make_unique<AuthController>(config_, storage_);
    interceptor_ =
        std::make_shared<AuthInterceptor>(*client_, storage_, *refreshApi_, *controller_, config_);
    client_->addInterceptor(interceptor_);
    // The controller's signal is passed on as this object's own, so listeners need not know the
    // controller.
    connect(controller_.get(), &AuthController::changed, this, &AuthStartupLink::changed);
}

QCoro::Task<void> JwtAuthStartup::signOut() {
    if (controller_)
        co_await controller_->signOut();
}

QCoro::Task<void> JwtAuthStartup::initFromStorage() {
    if (controller_)
        co_await controller_->initFromStorage();
}

QCoro::Task<void> JwtAuthStartup::clearStorage() {
    // The local copy lives in the coroutine's frame, so the clearing does not use this object's
    // member while suspended. It needs no controller and works before buildModule.
    TokenStorage storage = storage_;
    co_await storage.clear();
}

bool JwtAuthStartup::isAuthenticated() const {
    return controller_ && controller_->isAuthenticated();
}

bool JwtAuthStartup::isLoading() const {
    return controller_ && controller_->isLoading();
}

} // namespace tessaly::app
