#pragma once

#include "tests/support/cloud_server/cloud_server.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

namespace tessaly::cloud::test {

struct Answer {
    int status = 0; // 0: no HTTP answer
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    Json json() const;
    std::string errorStatus() const;  // error.status of a document answer
    std::string errorMessage() const; // error.message
};

// Plain HTTP calls against the server, waiting in a local event loop: no application client.
class Wire {
public:
    explicit Wire(CloudServer& server) : server_(&server) {}
    // For a server in another process.
    Wire(QString baseUrl, QString apiKey, QString documentsRoot)
        : base_(std::move(baseUrl)), key_(std::move(apiKey)), root_(std::move(documentsRoot)) {}

    Answer send(const QByteArray& method, const QString& encodedPathAndQuery,
                const QByteArray& body = {}, const QByteArray& bearer = {},
                const QByteArray& contentType = "application/json", int timeoutMs = 5000);
    Answer accounts(const QString& verb, const Json& body, bool withKey = true);
    Answer refresh(const QString& refreshToken);
    // Under the documents root; `rest` starts with "/" or ":".
    Answer documents(const QByteArray& method, const QString& rest, const Json& body = nullptr,
                     const QByteArray& bearer = {});

    // Adds the account on the in-process server, signs in and keeps the ID token as the bearer
    // of later document calls. and keeps the ID token as the bearer of later document calls.
    QByteArray signIn(const QString& email,
                      const QString& password = QStringLiteral("secret-pass"));
    QByteArray bearer() const { return bearer_; }
    void setBearer(QByteArray bearer) { bearer_ = std::move(bearer); }

    Json commit(const Json& writes, const std::string& transaction = {}); // expects 200
    Json update(const QString& path, const Json& fields, const QStringList& mask = {});
    std::string name(const QString& path) const;

private:
    QString baseUrl() const { return server_ ? server_->baseUrl() : base_; }
    QString apiKey() const { return server_ ? server_->apiKey() : key_; }
    QString root() const { return server_ ? server_->documentsRoot() : root_; }

    CloudServer* server_ = nullptr;
    QString base_, key_, root_;
    QNetworkAccessManager nam_;
    QByteArray bearer_;
};

// One raw HTTP/1.1 request line as written, for targets a URL class would tidy up.
int rawStatus(quint16 port, const QByteArray& method, const QByteArray& target,
              const QByteArray& bearer);

} // namespace tessaly::cloud::test
