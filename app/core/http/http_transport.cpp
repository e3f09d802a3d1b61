#include "app/core/http/http_transport.h"

#include "app/core/http/http_body.h"
#include "app/core/http/requests_in_flight.h"

#include <QCoro/QCoroNetworkReply>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <list>

namespace tessaly::http {
namespace {

// A request's extra: the most body bytes its caller takes. An answer that declares or streams
// more is aborted at once and fails as BadResponse with its status and headers, without a body.
const QString kMaxBodyBytes = QStringLiteral("maxBodyBytes");

QByteArray encodeBody(const Body& body) {
    if (const Json* j = std::get_if<Json>(&body))
        return json::dump(*j);
    if (const QByteArray* b = std::get_if<QByteArray>(&body))
        return *b;
    return {};
}

// The address without its query: enough to tell requests apart, nothing sensitive.
QString describe(const HttpRequest& r) {
    return r.method + u' ' + r.url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

struct Open {
    QMutex lock;
    std::list<QPointer<QNetworkReply>> replies;
};
Open& open() {
    static Open o;
    return o;
}

// Counts a request from its start until its frame ends, however it ends.
class CountedRequest {
public:
    explicit CountedRequest(QNetworkReply* reply) {
        const QMutexLocker hold(&open().lock);
        entry_ = open().replies.insert(open().replies.end(), QPointer<QNetworkReply>(reply));
    }
    ~CountedRequest() {
        const QMutexLocker hold(&open().lock);
        open().replies.erase(entry_);
    }
    CountedRequest(const CountedRequest&) = delete;
    CountedRequest& operator=(const CountedRequest&) = delete;

private:
    std::list<QPointer<QNetworkReply>>::iterator entry_;
};

// Aborted from the reply's own thread's event loop, never inside the caller: the request's frame
// then ends there, not inside an owner's destructor or a teardown's loop over the open replies.
void abortLater(QPointer<QNetworkReply> reply) {
    QMetaObject::invokeMethod(
        reply.data(),
        [reply] {
            if (reply)
                reply->abort();
        },
        Qt::QueuedConnection);
}

} // namespace

int requestsInFlight() {
    const QMutexLocker hold(&open().lock);
    return int(open().replies.size());
}

void abortRequestsInFlight() {
    const QMutexLocker hold(&open().lock);
    for (const QPointer<QNetworkReply>& reply : open().replies) {
        if (reply)
            abortLater(reply);
    }
}

Json decodeBody(const QByteArray& raw, ResponseType type) {
    if (raw.isEmpty() || type == ResponseType::Bytes)
        return nullptr;
    if (type == ResponseType::Json) {
        if (auto parsed = json::parse(raw))
            return std::move(*parsed); // a copy of a large answer costs as much as its parse
    }
    return Json(raw.toStdString());
}

HttpTransport::HttpTransport() : nam_(std::make_unique<QNetworkAccessManager>()) {
    // A redirect is the caller's to follow: following it here would re-send a body and its
    // credentials to whatever host the Location names.
    nam_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpTransport::~HttpTransport() = default;

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request) {
    const QUrl url = request.url();
    if (!url.isValid() || url.scheme().isEmpty())
        throw HttpError(FailureKind::Unknown, QStringLiteral("Invalid request address"), request);

    QNetworkRequest nr(url);
    if (request.connectionIdleTimeout)
        nr.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                        int(request.connectionIdleTimeout->count()));
    for (const auto& [name, value] : request.headers.entries())
        nr.setRawHeader(name.toUtf8(), value.toUtf8());
    const QByteArray payload = encodeBody(request.body);
    if (std::holds_alternative<Json>(request.body) &&
        !request.headers.contains(QStringLiteral("Content-Type")))
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    // The standard verbs go through their own calls: only those report when the request is sent.
    const QString verb = request.method.toUpper();
    QNetworkReply* started = nullptr;
    if (verb == u"GET" && payload.isEmpty())
        started = nam_->get(nr);
    else if (verb == u"POST")
        started = nam_->post(nr, payload);
    else if (verb == u"PUT")
        started = nam_->put(nr, payload);
    else if (verb == u"DELETE" && payload.isEmpty())
        started = nam_->deleteResource(nr);
    else
        started = nam_->sendCustomRequest(nr, verb.toUtf8(), payload);
    QPointer<QNetworkReply> reply = started;
    const CountedRequest counted(started);

    // One timer walks through the phases: connecting/sending, then receiving.
    std::optional<FailureKind> timedOut;
    QTimer timer;
    timer.setSingleShot(true);
    auto arm = [&](const std::optional<milliseconds>& limit, FailureKind kind) {
        timer.stop();
        if (!limit || limit->count() <= 0)
            return;
        QObject::disconnect(&timer, nullptr, nullptr, nullptr);
        QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, kind, reply] {
            timedOut = kind;
            if (reply)
                reply->abort();
        });
        timer.start(*limit);
    };
    arm(request.timeouts.connect, FailureKind::ConnectionTimeout);
    bool sent = false;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 done, qint64 total) {
        if (sent || done <= 0)
            return;
        if (done < total) {
            arm(request.timeouts.send, FailureKind::SendTimeout);
        } else {
            sent = true;
            arm(request.timeouts.receive, FailureKind::ReceiveTimeout);
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&] {
        sent = true;
        arm(request.timeouts.receive, FailureKind::ReceiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        sent = true;
        arm(request.timeouts.receive, FailureKind::ReceiveTimeout);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [&] { arm(request.timeouts.receive, FailureKind::ReceiveTimeout); });
    // With a limit the body is taken as it streams in, so the server never waits on us and the
    // bytes are counted as they come; past the limit the answer is aborted.
    bool tooLarge = false;
    QByteArray streamed;
    if (request.extra.contains(kMaxBodyBytes))
        QObject::connect(
            reply, &QNetworkReply::readyRead, reply,
            [&tooLarge, &streamed, reply, limit = request.extra.value(kMaxBodyBytes).toLongLong()] {
                if (tooLarge)
                    return;
                const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
                streamed += reply->readAll();
                if (streamed.size() <= limit &&
                    (!declared.isValid() || declared.toLongLong() <= limit))
                    return;
                tooLarge = true;
                streamed.clear();
                reply->abort();
            });

    bool cancelled = false;
    QMetaObject::Connection cancelWatch;
    if (request.cancelOn) {
        cancelWatch = QObject::connect(request.cancelOn.data(), &QObject::destroyed, reply,
                                       [&cancelled, reply] {
                                           cancelled = true;
                                           abortLater(reply);
                                       });
    }

    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    timer.stop();
    QObject::disconnect(cancelWatch);
    QObject::disconnect(&timer, nullptr, nullptr, nullptr);
    if (reply)
        QObject::disconnect(reply, nullptr, nullptr, nullptr); // the lambdas above hold this frame
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                   [](QNetworkReply* r) {
                                                                       if (r)
                                                                           r->deleteLater();
                                                                   });

    if (cancelled)
        throw HttpError(FailureKind::Cancel,
                        QStringLiteral("Request cancelled: ") + describe(request), request);
    if (tooLarge) {
        HttpResponse head;
        head.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            head.headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
        head.request = request;
        throw HttpError(FailureKind::BadResponse,
                        QStringLiteral("Response body too large: ") + describe(request), request,
                        head);
    }
    if (timedOut) {
        const QString what =
            *timedOut == FailureKind::ConnectionTimeout ? QStringLiteral("Connection timed out")
            : *timedOut == FailureKind::SendTimeout     ? QStringLiteral("Sending timed out")
                                                        : QStringLiteral("Receiving timed out");
        throw HttpError(*timedOut, what + QStringLiteral(": ") + describe(request), request);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw HttpError(FailureKind::Cancel,
                            QStringLiteral("Request cancelled: ") + describe(request), request);
        throw HttpError(FailureKind::ConnectionError,
                        QStringLiteral("Connection failed: ") + describe(request) +
                            QStringLiteral(" (") + reply->errorString() + u')',
                        request);
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
    response.raw = streamed + reply->readAll();
    response.data = decodeBody(response.raw, request.responseType);
    response.request = std::move(request);
    co_return response;
}

} // namespace tessaly::http
