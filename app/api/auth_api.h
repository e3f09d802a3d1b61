#pragma once

#include "app/api/api_client.h"
#include "app/core/json.h"

#include <QStringList>
#include <chrono>
#include <memory>

namespace tessaly::api {

// The account a login answered with. The token is a gateway JWT or a legacy bearer.
struct AuthSession {
    QString token;
    QString role;
    QString franchiseSlug;
    QString userSlug;
    QString franchiseName;
    QString displayName;
    QString guardianId;
    QStringList studentSlugs;
    Json linkedStudents = Json::array();

    static AuthSession fromLoginResponse(const Json& response, const QString& email);
};

// E-mail and password sign-in over the gateway's login, the legacy login and the gateway's older
// login, in that order.
class AuthApi {
public:
    struct Options {
        std::chrono::milliseconds timeout = std::chrono::seconds(15); // connect, send and receive
    };

    AuthApi(std::shared_ptr<ApiClient> client, std::shared_ptr<BearerSource> tokens);
    AuthApi(std::shared_ptr<ApiClient> client, std::shared_ptr<BearerSource> tokens,
            Options options);

    // The three addresses, without repeats.
    QStringList loginUrls() const;

    // Throws the remembered 401/403 failure when every address refused, else the last failure;
    // InvalidCredentialsException for a refused e-mail and password.
    QCoro::Task<AuthSession> login(QString deviceId, QString deviceLabel, QString email,
                                   QString password);

    static QString readDisplayName(const Json& response, const QString& email);

private:
    QCoro::Task<void> persistSessionToken(QString token);

    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<BearerSource> tokens_;
    Options options_;
};

} // namespace tessaly::api
