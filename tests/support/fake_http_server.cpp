#include "tests/support/fake_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace tessaly::test {
namespace {

QString key(const QString& method, const QString& path) {
    return method.toUpper() + u' ' + path;
}

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 428:
        return "Precondition Required";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

std::optional<QString> RecordedRequest::header(const QString& name) const {
    for (const auto& [k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

Json RecordedRequest::json() const {
    return json::parse(body).value_or(Json());
}

FakeResponse FakeResponse::json(int status, const Json& body) {
    FakeResponse r;
    r.status = status;
    r.body = json::dump(body);
    r.headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/json")});
    return r;
}

FakeResponse FakeResponse::text(int status, QByteArray body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers.append({QStringLiteral("Content-Type"), QStringLiteral("text/plain")});
    return r;
}

FakeResponse FakeResponse::drop() {
    FakeResponse r;
    r.action = Action::Drop;
    return r;
}

FakeResponse FakeResponse::hang() {
    FakeResponse r;
    r.action = Action::Hang;
    return r;
}

FakeHttpServer::FakeHttpServer() : server_(new QTcpServer(this)) {
    fallback_ = [](const RecordedRequest&) {
        return FakeResponse::json(404, Json{{"message", "Not found"}});
    };
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const {
    return server_->serverPort();
}

QString FakeHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeHttpServer::on(const QString& method, const QString& path, FakeHandler handler) {
    routes_.insert(key(method, path), std::move(handler));
}

void FakeHttpServer::on(const QString& method, const QString& path, FakeResponse response) {
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void FakeHttpServer::queue(const QString& method, const QString& path, FakeResponse response) {
    queued_[key(method, path)].append(std::move(response));
}

void FakeHttpServer::fallback(FakeHandler handler) {
    fallback_ = std::move(handler);
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& r : requests_) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

int FakeHttpServer::count(const QString& method, const QString& path) const {
    int n = 0;
    for (const auto& r : requests_) {
        if (r.path == path && r.method == method.toUpper())
            ++n;
    }
    return n;
}

void FakeHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Several requests may arrive on one kept-alive connection.
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = QString::fromLatin1(first.value(0));
        request.rawTarget = QString::fromLatin1(first.value(1));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QString name = QString::fromLatin1(line.left(colon).trimmed());
            const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
            request.headers.append({name, value});
            if (name.compare(QStringLiteral("Content-Length"), Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        const QUrl target(QStringLiteral("http://fake") + request.rawTarget);
        request.path = target.path(QUrl::FullyDecoded);
        request.query = QUrlQuery(target);
        requests_.append(request);
        Q_EMIT requestReceived();
        answer(socket, request);
    }
}

void FakeHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request) {
    FakeResponse response;
    const QString k = key(request.method, request.path);
    if (auto it = queued_.find(k); it != queued_.end() && !it->isEmpty())
        response = it->takeFirst();
    else if (auto route = routes_.constFind(k); route != routes_.constEnd())
        response = (*route)(request);
    else
        response = fallback_(request);

    QPointer<QTcpSocket> target(socket);
    auto send = [target, response] {
        if (!target)
            return;
        if (response.action == FakeResponse::Action::Drop) {
            target->abort();
            return;
        }
        if (response.action == FakeResponse::Action::Hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                         reason(response.status) + "\r\n";
        for (const auto& [k, v] : response.headers)
            out += k.toUtf8() + ": " + v.toUtf8() + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
        target->write(out);
        target->flush();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, send);
    else
        send();
}

} // namespace tessaly::test
