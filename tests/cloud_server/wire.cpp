/*
 * Sends blocking HTTP requests for the tests and turns each reply into an Answer. Account, token
 * and document calls build a target and payload and pass them to send, which runs a local event
 * loop until the reply finishes or time runs out. signIn stores the token that documents uses by
 * default, and commit and update build on documents. rawStatus stands apart and writes to a bare
 * socket.
 */
#include "tests/cloud_server/wire.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaly::cloud::test {

Json Answer::json() const {
    // With exceptions off, a body that is not JSON parses to a discarded value. It becomes null
    // here, and the error readers then give empty text.
    Json j = Json::parse(body.toStdString(), nullptr, false);
    return j.is_discarded() ? Json() : j;
}

std::string Answer::errorStatus() const {
    const Json j = json();
    return j.is_object() && j.contains("error") ? j["error"].value("status", "") : "";
}

std::string Answer::errorMessage() const {
    const Json j = json();
    return j.is_object() && j.contains("error") ? j["error"].value("message", "") : "";
}

Answer Wire::send(const QByteArray& method, const QString& target, const QByteArray& body,
                  const QByteArray& bearer, const QByteArray& contentType, int timeoutMs) {
    QNetworkRequest request(QUrl::fromEncoded((baseUrl() + target).toUtf8(), QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout counts time without progress, so a slow trickle could outlast it. This
    // timer caps the whole wait: 7000 ms for the default 5000.
    QTimer::singleShot(timeoutMs + 2000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Error and body are taken before abort, which would mark a reply still running as cancelled.
    a.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    a.body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return a;
}

Answer Wire::accounts(const QString& verb, const Json& body, bool withKey) {
    QString target = QStringLiteral("/v1/accounts:") + verb;
    if (withKey)
        target += QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey()));
    return send("POST", target, QByteArray::fromStdString(body.dump()));
}

Answer Wire::refresh(const QString& refreshToken) {
    // In a form body a bare + means a space and & starts a new field, so the token is encoded.
    const QByteArray form =
        "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken);
    return send("POST", QStringLiteral("/v1/token?key=") + apiKey(), form, {},
                "application/x-www-form-urlencoded");
}

Answer Wire::documents(const QByteArray& method, const QString& rest, const Json& body,
                       const QByteArray& bearer) {
    // Dumping a null Json would send the text null, so the default body becomes an empty payload.
    const QByteArray payload =
        body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    // An empty bearer selects the stored one, so a call without a token needs the stored one
    // cleared first.
    return send(method, QStringLiteral("/v1/") + root() + rest, payload,
                bearer.isEmpty() ? bearer_ : bearer);
}

QByteArray Wire::signIn(const QString& email, const QString& password) {
    // Needs a Wire built on a CloudServer, since server_ is null otherwise.
    server_->addAccount(email, password);
    const Answer a =
        accounts(QStringLiteral("signInWithPassword"), Json{{"email", email.toStdString()},
                                                            {"password", password.toStdString()},
                                                            {"returnSecureToken", true}});
    EXPECT_EQ(a.status, 200) << a.body.toStdString();
    bearer_ = QByteArray::fromStdString(a.json().value("idToken", ""));
    return bearer_;
}

std::string Wire::name(const QString& path) const {
    return QString(root() + u'/' + path).toStdString();
}

Json Wire::commit(const Json& writes, const std::string& transaction) {
    Json body = Json{{"writes", writes}};
    if (!transaction.empty())
        body["transaction"] = transaction;
    const Answer a = documents("POST", QStringLiteral(":commit"), body);
    // This check is not fatal: the body is returned after another status too, so callers may
    // receive an error object.
    EXPECT_EQ(a.status, 200) << a.body.toStdString();
    return a.json();
}

Json Wire::update(const QString& path, const Json& fields, const QStringList& mask) {
    Json write = Json{{"update", Json{{"name", name(path)}, {"fields", fields}}}};
    if (!mask.isEmpty()) {
        Json paths = Json::array();
        for (const auto& p : mask)
            paths.push_back(p.toStdString());
        write["updateMask"] = Json{{"fieldPaths", paths}};
    }
    return commit(Json::array({write}));
}

// Gives -1 when no connection is made, 0 when no status code can be read, and otherwise the code:
// "HTTP/1.1 404 Not Found" is split at spaces and yields 404.
int rawStatus(quint16 port, const QByteArray& method, const QByteArray& target,
              const QByteArray& bearer) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000))
        return -1;
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                 bearer + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray response;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        // The status line can arrive in pieces, so bytes collect until a line end shows up. A
        // disconnect or three seconds also end the wait.
        response += socket.readAll();
        if (response.contains("\r\n"))
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    const QList<QByteArray> statusLine = response.left(response.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
}

} // namespace tessaly::cloud::test
