#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::cloud {

using Json = nlohmann::ordered_json;

struct CloudServerOptions {
    QString projectId = QStringLiteral("demo-tessaly");
    QString apiKey = QStringLiteral("local-api-key");
    // Empty: state lives in memory only. Otherwise loaded at start and rewritten after each change.
    QString dataFile;
    quint16 port = 0; // 0: any free port
    int tokenLifetimeSeconds = 3600;
    // Told of each password-reset e-mail the server would send (nothing is sent).
    std::function<void(const QString& email)> onPasswordReset;
};

// One request as the server saw it: never the body or the Authorization header.
struct CloudRequestRecord {
    QString method;
    QString path;                         // decoded, without the query
    QList<QPair<QString, QString>> query; // the API key's value is replaced by "redacted"
    int status = 0;                       // 0 when the connection was cut or left open
    QStringList queryKeys() const;
};

// What the next matching request gets instead of its normal answer.
struct CloudFault {
    enum class Kind { Status, Html, CutBody, Drop, Hang, Delay } kind = Kind::Status;
    int status = 503;
    QString statusName = QStringLiteral("UNAVAILABLE");
    QString message = QStringLiteral("The service is currently unavailable.");
    int delayMs = 0;

    static CloudFault error(int status, QString statusName, QString message);
    static CloudFault unavailable();
    static CloudFault aborted(); // what a lost transaction race answers
    static CloudFault html(int status = 502);
    static CloudFault
    cutBody();                // headers promise more body than is sent, then the connection closes
    static CloudFault drop(); // closed without an answer
    static CloudFault hang(); // accepted and never answered
    static CloudFault delay(int ms); // answered normally after a pause
};

// The sign-in and document REST subset on 127.0.0.1, for tests in process and the development
// back-end program. All three origins (accounts, token refresh, documents) are the one base URL.
class CloudServer {
public:
    explicit CloudServer(CloudServerOptions options = {});
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    bool listen(); // false when the port could not be bound
    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>
    QString projectId() const;
    QString apiKey() const;
    // "projects/<id>/databases/(default)/documents"
    QString documentsRoot() const;

    // Going away: the port is closed and open connections are cut; coming back reopens the same
    // port.
    void setReachable(bool reachable);

    // Accounts. Returns the new user's id; an existing e-mail keeps its account and gets the
    // password.
    QString addAccount(const QString& email, const QString& password,
                       const QString& displayName = {});
    void setDisabled(const QString& email, bool disabled);
    std::optional<QString> userIdFor(const QString& email) const;
    QString displayNameOf(const QString& userId) const;
    int passwordResetsFor(const QString& email) const;
    // A token the custom-token sign-in accepts, signed with the server's own key.
    QString mintCustomToken(const QString& userId, const Json& claims = Json::object()) const;
    // An ID token for a user, as if it had been issued now with the given lifetime (negative:
    // expired).
    QString idTokenFor(const QString& userId, int lifetimeSeconds = 3600) const;
    // The user an ID token this server signed belongs to, while it is valid; nullopt otherwise.
    std::optional<QString> userIdOfIdToken(const QString& token) const;
    // Lifetime of the ID tokens issued from now on.
    void setTokenLifetime(int seconds);
    // Moves the server's clock on, so tokens issued before expire without waiting.
    void advanceClock(std::chrono::seconds by);
    // Answers sign-in failures with one code that does not tell which of e-mail or password was
    // wrong.
    void setEnumerationProtection(bool on);

    // Documents, by path relative to the documents root ("rooms/r1"). Fields in the wire's typed
    // form.
    void putDocument(const QString& path, const Json& fields);
    std::optional<Json>
    document(const QString& path) const; // {"fields", "createTime", "updateTime"}
    int documentCount() const;

    // Requests under this document path prefix (whole segments) are refused as not permitted.
    void denyPrefix(const QString& path);
    void clearDenied();

    // The next `times` requests whose method matches (empty: any) and whose decoded path contains
    // pathPart get the fault.
    void failNext(const QString& method, const QString& pathPart, CloudFault fault, int times = 1);
    void clearFaults();

    QList<CloudRequestRecord> requests() const;
    int count(const QString& method, const QString& pathPart) const;
    void clearRequests();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace tessaly::cloud
