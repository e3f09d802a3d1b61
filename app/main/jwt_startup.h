#pragma once

#include "app/auth/auth_tokens.h"
#include "app/auth/token_storage.h"
#include "app/main/startup_links.h"

#include <memory>

namespace tessaly {
class AuthController;
class AuthInterceptor;
class TokenRefreshApi;
namespace http {
class HttpClient;
}
} // namespace tessaly

namespace tessaly::app {

// The JWT module of the run, one of each piece: the configuration, a client on the legacy
// centre base URL, the token storage, the refresh client, the controller and the interceptor
// installed on that client.
class JwtAuthStartup : public AuthStartupLink {
    Q_OBJECT
public:
    JwtAuthStartup();
    ~JwtAuthStartup() override;

    void buildConfig() override;
    void buildModule() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> initFromStorage() override;
    QCoro::Task<void> clearStorage() override;
    bool isAuthenticated() const override;
    bool isLoading() const override;

    AuthController* controller() const { return controller_.get(); }
    http::HttpClient* client() const { return client_.get(); }

private:
    AuthConfig config_;
    TokenStorage storage_;
    std::unique_ptr<http::HttpClient> client_;
    std::unique_ptr<TokenRefreshApi> refreshApi_;
    std::unique_ptr<AuthController> controller_;
    std::shared_ptr<AuthInterceptor> interceptor_;
};

} // namespace tessaly::app
