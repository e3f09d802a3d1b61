#pragma once

#include "app/api/auth_api.h"
#include "app/api/students_api.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly {
namespace db {
class DBHelper;
}
class Preferences;
class TokenStore;
} // namespace tessaly

namespace tessaly::api {

// A sign-in step that ran past its limit, with its own fixed text.
class SignInTimeoutException : public TessalyException {
public:
    using TessalyException::TessalyException;
};

struct AuthCoordinatorResult {
    AuthSession session;
    bool cloudConnected = false;
    QString persona; // "parent" or "institution"
};

namespace cloud_keys {
inline const QString connected = QStringLiteral("cloud_connected");
inline const QString persona = QStringLiteral("cloud_persona");
inline const QString franchiseSlug = QStringLiteral("cloud_franchise_slug");
inline const QString guardianSlug = QStringLiteral("cloud_guardian_slug");
inline const QString studentSlugs = QStringLiteral("cloud_student_slugs");
inline const QString statusMessage = QStringLiteral("cloud_status_message");
} // namespace cloud_keys

// The e-mail and password sign-in of centre staff and guardians, from the login to the stored
// login state. Each step has its own time limit.
class AuthCoordinator {
public:
    struct Options {
        BackendConfig config; // the gateway origin of the token exchange
        std::shared_ptr<http::HttpTransport> transport;
        std::function<QCoro::Task<QString>()> deviceId; // default: the install id
        std::function<QString()> deviceLabel;           // default: the device's label
        std::chrono::milliseconds deviceIdTimeout = std::chrono::seconds(8);
        std::chrono::milliseconds loginTimeout = std::chrono::seconds(55);
        std::chrono::milliseconds rosterTimeout = std::chrono::seconds(12);
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(12);
        std::chrono::milliseconds prefsTimeout = std::chrono::seconds(12);
        std::chrono::milliseconds exchangeTimeout = std::chrono::seconds(15);
    };

    // Every collaborator is required.
    AuthCoordinator(std::shared_ptr<AuthApi> auth, std::shared_ptr<StudentsApi> students,
                    db::DBHelper& db, std::shared_ptr<TokenStore> tokens,
                    std::shared_ptr<Preferences> preferences, Options options);

    QCoro::Task<AuthCoordinatorResult> signInWithCorvanta(QString email, QString password);

    static bool isGuardianLikeRole(const QString& role);
    static bool looksLikeJwt(const QString& token);

private:
    QCoro::Task<bool> connectNodeSession(QString deviceId, QString email, QString token);
    QCoro::Task<bool> exchangeForGatewaySession(QString deviceId, QString email, QString token);
    QCoro::Task<void> saveCloudPrefs(bool connected, QString franchiseSlug, QString guardianSlug,
                                     QString persona, QStringList studentSlugs);

    std::shared_ptr<AuthApi> auth_;
    std::shared_ptr<StudentsApi> students_;
    db::DBHelper& db_;
    std::shared_ptr<TokenStore> tokens_;
    std::shared_ptr<Preferences> preferences_;
    Options options_;
};

} // namespace tessaly::api
