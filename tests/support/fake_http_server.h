#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace tessaly::test {

// What the fake received.
struct RecordedRequest {
    QString method;
    QString path;      // decoded path without the query
    QString rawTarget; // the request target as sent, still encoded
    QUrlQuery query;
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    std::optional<QString> header(const QString& name) const;
    Json json() const; // the body as JSON, null when it is not JSON
};

struct FakeResponse {
    int status = 200;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    int delayMs = 0;
    enum class Action { Respond, Drop, Hang } action = Action::Respond;

    static FakeResponse json(int status, const Json& body);
    static FakeResponse text(int status, QByteArray body);
    static FakeResponse drop(); // closes the connection without an answer
    static FakeResponse hang(); // accepts and never answers
};

using FakeHandler = std::function<FakeResponse(const RecordedRequest&)>;

// An HTTP/1.1 server on 127.0.0.1 that a test programs with routes and that records every
// request. Routes match on method and decoded path; queued answers are used first.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>

    void on(const QString& method, const QString& path, FakeHandler handler);
    void on(const QString& method, const QString& path, FakeResponse response);
    // Answers used once each, in order, before the route's handler.
    void queue(const QString& method, const QString& path, FakeResponse response);
    // For any request without a route; 404 by default.
    void fallback(FakeHandler handler);

    const QList<RecordedRequest>& requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QString& method, const QString& path) const;
    void clearRequests() { requests_.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);

    QTcpServer* server_;
    QHash<QString, FakeHandler> routes_;
    QHash<QString, QList<FakeResponse>> queued_;
    FakeHandler fallback_;
    QList<RecordedRequest> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace tessaly::test
