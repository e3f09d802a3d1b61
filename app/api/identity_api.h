#pragma once

#include "app/api/backend_config.h"
#include "app/api/identity_config.h"
#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace tessaly {
class TokenStore;
namespace http {
class HttpTransport;
}
} // namespace tessaly

namespace tessaly::api {

class TessalyAuthenticatedClient;

enum class IdentityMode { parent, institution };

class IdentityApiException : public TessalyException {
public:
    IdentityApiException(int statusCode, QString message)
        : TessalyException(std::move(message)), statusCode_(statusCode) {}
    int statusCode() const { return statusCode_; }

private:
    int statusCode_;
};

class IdentityRequestTimeoutException : public TessalyException {
public:
    IdentityRequestTimeoutException(QString path, int seconds)
        : TessalyException(
              QStringLiteral("Identity request timed out after %1s for %2").arg(seconds).arg(path)),
          path_(std::move(path)), seconds_(seconds) {}
    const QString& path() const { return path_; }
    int seconds() const { return seconds_; }

private:
    QString path_;
    int seconds_;
};

class IdentitySessionExpiredException : public TessalyException {
public:
    explicit IdentitySessionExpiredException(IdentityMode mode)
        : TessalyException(QStringLiteral("Identity ") +
                           (mode == IdentityMode::parent ? QStringLiteral("parent")
                                                         : QStringLiteral("institution")) +
                           QStringLiteral(" session expired. Please sign in again.")) {}
};

class UsernameTakenException : public TessalyException {
public:
    explicit UsernameTakenException(QStringList suggestions)
        : TessalyException(QStringLiteral("username_taken")), suggestions_(std::move(suggestions)) {
    }
    const QStringList& suggestions() const { return suggestions_; }

private:
    QStringList suggestions_;
};

struct PlayerSummary {
    QString id;
    std::optional<QString> firstName;
    std::optional<QString> handle;
    std::optional<Json> profile;
    std::optional<qint64> xp;
    std::optional<qint64> gamesPlayed;
    std::optional<qint64> bestScore;

    static PlayerSummary fromJson(const Json& map);
};

// The account as "/me" reports it.
struct MeResponse {
    bool hasGuardian = false;
    std::optional<QString> username;
    QStringList roles;
    bool isAffiliated = false;
    std::optional<QString> displayName;
    QList<PlayerSummary> players;

    static MeResponse fromJson(const Json& map);
};

struct UsernameCheckResponse {
    bool available = false;
    QStringList suggestions;

    static UsernameCheckResponse fromJson(const Json& map);
};

// The home tasks of the signed-in parent.
struct HomeTasksResponse {
    QList<Json> tasks;
};

// The outcome of one centre-dashboard call.
template <class T> struct InstitutionApiResult {
    bool success = false;
    std::optional<QString> error;
    std::optional<T> value;
};

// The identity token's place in the secure store (always the parent key).
class IdentityAuthStore {
public:
    explicit IdentityAuthStore(std::shared_ptr<TokenStore> tokens);

    QString tokenKey() const;
    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<void> clearToken();

private:
    std::shared_ptr<TokenStore> tokens_;
};

// "/health" becomes "/healthz"; "/healthz" and "/v1/..." stay; every other path gets "/v1".
QString resolveIdentityUrlPath(const QString& path);
// JSON content headers, with the token (its own "bearer " prefix removed) as the bearer.
http::Headers buildIdentityHeaders(const std::optional<QString>& token);

struct IdentityClientOptions {
    BackendConfig config;                    // its identityBaseUrl is the default base
    std::shared_ptr<TokenStore> tokens;      // required
    std::shared_ptr<SessionGateLink> gate;   // required: 401s are shown to the validity gate
    std::shared_ptr<IdentityHostStore> host; // required: the run's address override
    std::shared_ptr<http::HttpTransport> transport;
    std::chrono::milliseconds timeout = std::chrono::seconds(20);
    std::chrono::milliseconds healthTimeout = std::chrono::milliseconds(800);
    IdentityMode mode = IdentityMode::parent;
};

// Sends every request of the identity service.
class IdentityApiClient {
public:
    struct RequestOptions {
        std::optional<Json> body;
        http::Headers headers;
        bool requireAuth = true;
    };

    IdentityApiClient(IdentityClientOptions options, QString baseUrl);

    const QString& baseUrl() const { return baseUrl_; }
    // Any status comes back; a 401 of an authenticated call clears the identity token when it is
    // still the one sent and throws IdentitySessionExpiredException.
    QCoro::Task<http::HttpResponse> request(QString method, QString path, RequestOptions options);
    QUrl urlFor(const QString& path) const;

private:
    IdentityClientOptions options_;
    QString baseUrl_;
    std::shared_ptr<IdentityAuthStore> auth_;
    std::shared_ptr<TessalyAuthenticatedClient> http_;
};

// The identity service: session exchange, the account, usernames, guardian mappings, health.
// Light: callers build one per use.
class IdentityApi {
public:
    explicit IdentityApi(IdentityClientOptions options);

    IdentityApiClient& client() { return *client_; }

    QCoro::Task<Json> resolveFirebaseSession(QString deviceId, QString displayName,
                                             QString firebaseIdToken);
    QCoro::Task<MeResponse> me();
    QCoro::Task<void> setUsername(QString username);
    QCoro::Task<UsernameCheckResponse> checkUsername(QString name);
    QCoro::Task<void> attachGuardianMapping(QString guardianSlug);
    // Never throws: false for any answer outside 200-299, no answer in time or any error.
    static QCoro::Task<bool> healthCheck(IdentityClientOptions options);

    // A body that is a JSON object; "Invalid response" otherwise.
    static Json decodeMap(const QByteArray& body);

private:
    IdentityClientOptions options_;
    std::shared_ptr<IdentityAuthStore> auth_;
    std::unique_ptr<IdentityApiClient> client_;
};

} // namespace tessaly::api
