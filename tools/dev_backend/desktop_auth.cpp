/*
 * Runs a browser sign-in in which one side holds a secret verifier and the other presses a button
 * on an HTTPS page. Both meet in the attempts_ map: start() adds an entry, finish() puts a token
 * in it when the page posts its form, and redeem() hands the token out and removes the entry.
 * Lookups go through open(), which drops an expired entry as it is asked for. Call listen() before
 * start(), because the page's URL needs the bound port.
 */
#include "tools/dev_backend/desktop_auth.h"

#include "tools/dev_backend/dev_text.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <QUuid>

namespace tessaly::devbackend {
namespace {

// The S256 form: a SHA-256 digest of 32 bytes is 44 base64 characters with one "=" of padding, so
// 43 once the padding is left off. start() checks for that length.
QString challengeOf(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The body goes in as raw HTML, so callers must escape whatever they put into it. The two-argument
// arg() fills both places in one pass, so a "%1" inside the title or body is not expanded again.
QByteArray page(const QString& title, const QString& body) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:32em;margin:4em auto;}"
                          "button{font-size:1.2em;padding:.5em 1.5em;}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

// Takes HTML already encoded as UTF-8, so that html.size() counts bytes, as Content-Length
// requires. answer() reads the status back from its fixed position in this text.
QByteArray response(int status, const char* reason, const QByteArray& html) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html;
}

} // namespace

DesktopAuth::DesktopAuth(Options options) : options_(std::move(options)) {}

DesktopAuth::~DesktopAuth() = default;

bool DesktopAuth::listen() {
    const QDir folder(options_.dataFolder);
    const QString certPath = folder.filePath(QStringLiteral("desktop_auth_cert.pem"));
    const QString keyPath = folder.filePath(QStringLiteral("desktop_auth_key.pem"));
    QProcess openssl;
    // The key is written without a passphrase (-nodes), since QSslKey below is given none. The
    // subjectAltName entry names the IP address because browsers match the host against it rather
    // than the CN.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                   QStringLiteral("30"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished also returns false when openssl cannot be started, so a missing program ends
    // here too, as does a run longer than 60 seconds.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        if (options_.log)
            options_.log(QStringLiteral("openssl could not make the sign-in page's certificate"));
        return false;
    }
    QFile::setPermissions(keyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    // Files that open can still hold unreadable PEM; the null checks catch that before the server
    // is built.
    if (certificate.isNull() || key.isNull())
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    // Browsers are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_ = std::make_unique<QSslServer>();
    server_->setSslConfiguration(tls);
    // Connected before listen(), so no connection can arrive without a handler.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this,
            &DesktopAuth::onConnection);
    return server_->listen(QHostAddress::LocalHost, options_.pagePort);
}

QString DesktopAuth::pageOrigin() const {
    return server_ ? QStringLiteral("https://127.0.0.1:%1").arg(server_->serverPort()) : QString();
}

// The pointer leads into the map and is valid only until that entry is erased. An attempt started
// at second 1000 with the default 600 has expiresAt 1600: it still opens at 1600 and is dropped by
// the first lookup from 1601 on.
DesktopAuth::Attempt* DesktopAuth::open(const QString& id) {
    const auto it = attempts_.find(id);
    if (it == attempts_.end())
        return nullptr;
    if (it->second.expiresAt < QDateTime::currentSecsSinceEpoch()) {
        attempts_.erase(it);
        return nullptr;
    }
    return &it->second;
}

DesktopAuth::Reply DesktopAuth::start(const Json& body) {
    const QString challenge = stringAt(body, "challenge");
    if (challenge.size() != 43)
        return {400, Json{{"message", "A 43-character S256 challenge is required."}}};
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The empty third member is the custom token; empty means the browser side is still pending,
    // and redeem() relies on that.
    attempts_[id] = Attempt{
        challenge, QDateTime::currentSecsSinceEpoch() + options_.attemptLifetimeSeconds, {}};
    const QString url = pageOrigin() + QStringLiteral("/desktop-auth/") + id;
    return {200, Json{{"url", url.toStdString()}, {"id", id.toStdString()}}};
}

DesktopAuth::Reply DesktopAuth::redeem(const Json& body) {
    const QString id = stringAt(body, "id");
    Attempt* attempt = open(id);
    if (!attempt)
        return {410, Json{{"message", "This sign-in attempt is no longer valid."}}};
    // Checked before the pending state, so a caller without the right verifier learns neither the
    // status nor the token. A mismatch leaves the attempt in place, and a later call with the
    // right verifier still works.
    if (challengeOf(stringAt(body, "verifier")) != attempt->challenge)
        return {400, Json{{"message", "The verifier does not match the challenge."}}};
    if (attempt->customToken.isEmpty())
        return {202, Json{{"status", "pending"}}};
    // Copied out first, because the erase below destroys the attempt that the pointer refers to.
    const QString token = attempt->customToken;
    attempts_.erase(id); // redeemed once
    return {200, Json{{"customToken", token.toStdString()}}};
}

bool DesktopAuth::finish(const QString& id) {
    Attempt* attempt = open(id);
    if (!attempt || !options_.mintCustomToken)
        return false;
    // An empty token from the callback reports failure and leaves the attempt pending, so the
    // button can be pressed again until it expires.
    attempt->customToken = options_.mintCustomToken();
    return !attempt->customToken.isEmpty();
}

void DesktopAuth::onConnection() {
    // Drains the queue, since one signal may stand for several waiting connections.
    while (QTcpSocket* next = server_->nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(next);
        if (!socket) {
            next->deleteLater();
            continue;
        }
        // The socket deletes itself once disconnected, so every path in answer() only has to end
        // the connection.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

// One request per connection: the request line is all the page and its button need.
void DesktopAuth::answer(QSslSocket* socket) {
    // A request may arrive in several pieces, each with its own readyRead; the socket's property
    // carries the bytes seen so far from one call to the next.
    QByteArray seen = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", seen);
    if (!seen.contains("\r\n\r\n")) {
        // Caps what an unfinished header can make the server hold; below the cap it waits for
        // more.
        if (seen.size() > 16384)
            socket->disconnectFromHost();
        return;
    }
    // "GET /desktop-auth/abc HTTP/1.1" gives the method at 0 and the target at 1. value() yields
    // an empty array for a missing part, so a malformed line falls through to the 404.
    const QList<QByteArray> line = seen.left(seen.indexOf("\r\n")).split(' ');
    const QByteArray method = line.value(0);
    const QString path = QUrl(QString::fromLatin1(line.value(1))).path();
    const QString prefix = QStringLiteral("/desktop-auth/");
    QString id = path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
    const bool finishing = id.endsWith(QLatin1String("/finish"));
    // "/finish" is 7 characters, so "abc/finish" becomes the id "abc".
    if (finishing)
        id.chop(7);
    QByteArray reply;
    // Showing the page changes nothing in an open attempt. finish() is reached only for a POST
    // through the short-circuit below, so loading or reloading the page cannot complete a sign-in.
    if (method == "GET" && !id.isEmpty() && !finishing && open(id)) {
        reply = response(
            200, "OK",
            page(QStringLiteral("Sign in to Tessaly"),
                 QStringLiteral("<p>Development sign-in: no Google account is asked for. The "
                                "button signs in the demo Google parent.</p>"
                                "<form method=\"post\" action=\"/desktop-auth/%1/finish\">"
                                "<button id=\"continue\" type=\"submit\">Continue as the demo "
                                "parent</button></form>")
                     .arg(id.toHtmlEscaped())));
    } else if (method == "POST" && finishing && finish(id)) {
        reply = response(200, "OK",
                         page(QStringLiteral("Signed in"),
                              QStringLiteral("<p>You can close this page and return to "
                                             "Tessaly.</p>")));
    } else {
        reply = response(404, "Not Found",
                         page(QStringLiteral("Sign-in not found"),
                              QStringLiteral("<p>This sign-in has expired. Start again in "
                                             "Tessaly.</p>")));
    }
    // The status is cut from the reply: "HTTP/1.1 " takes 9 characters, and the 3 after it are the
    // code. The id is kept out of the log.
    if (options_.log)
        options_.log(QString::fromLatin1(method) + QStringLiteral(" /desktop-auth page ") +
                     QString::fromLatin1(reply.mid(9, 3)));
    socket->write(reply);
    // Closes only after the pending reply has been written.
    socket->disconnectFromHost();
}

} // namespace tessaly::devbackend
