/*
 * Runs a local HTTP server that answers like Google's sign-in, token and Firestore REST services,
 * and can be told to misbehave. HttpFront passes each request to Impl::handle(), which records it
 * and then either plays out a waiting fault or lets answer() write what route() works out. route()
 * sends the request to the accounts or the documents side and turns their exceptions into that
 * side's error format. The public methods work on the same Impl without a request, so a test can
 * prepare and inspect what its client sees. Changes are written to the data file by save() if one
 * is set, and read back on construction.
 */
#include "tests/support/cloud_server/cloud_server.h"

#include "tests/support/cloud_server/accounts.h"
#include "tests/support/cloud_server/documents.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>

namespace tessaly::cloud {

// Keeps the order of the query and any repeated keys.
QStringList CloudRequestRecord::queryKeys() const {
    QStringList keys;
    for (const auto& [k, _] : query)
        keys.append(k);
    return keys;
}

// Sets only the answer's parts; the kind and the delay keep the defaults of the struct.
CloudFault CloudFault::error(int status, QString statusName, QString message) {
    CloudFault f;
    f.status = status;
    f.statusName = std::move(statusName);
    f.message = std::move(message);
    return f;
}

// This fault is the default-constructed CloudFault, so changing the struct's defaults changes what
// this gives.
CloudFault CloudFault::unavailable() {
    return {};
}

// The answer Firestore gives when transactions contend for a document, which clients are expected
// to retry.
CloudFault CloudFault::aborted() {
    return error(409, QStringLiteral("ABORTED"), QStringLiteral("Transaction lock timeout."));
}

// For an answer that is not JSON, as a proxy in between might send; handle() builds the page from
// the status.
CloudFault CloudFault::html(int status) {
    CloudFault f;
    f.kind = Kind::Html;
    f.status = status;
    return f;
}

// The header announces the full length, but the connection ends after half the body.
CloudFault CloudFault::cutBody() {
    CloudFault f;
    f.kind = Kind::CutBody;
    return f;
}

// The connection is aborted without a byte of answer, so the client sees a network error at once.
CloudFault CloudFault::drop() {
    CloudFault f;
    f.kind = Kind::Drop;
    return f;
}

// Nothing is written and the connection stays open, so the client's own timeout has to end the
// wait.
CloudFault CloudFault::hang() {
    CloudFault f;
    f.kind = Kind::Hang;
    return f;
}

// The request is carried out only after the wait, so its changes are not visible during the delay
// either.
CloudFault CloudFault::delay(int ms) {
    CloudFault f;
    f.kind = Kind::Delay;
    f.delayMs = ms;
    return f;
}

namespace {

// Holds copies of what is needed from the request, because a delayed answer runs after the handler
// has returned. The path stays percent-encoded so that documentsRoute() can tell a separator from
// an encoded slash.
struct Incoming {
    QString method;
    QString rawPath;
    QUrlQuery query;
    QByteArray body;
    QByteArray authorization;
};

// Filled by position as {status, body}, so the order of the fields matters.
struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=UTF-8";
};

// A status not listed gets the text "Status"; clients go by the number.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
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
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// The answer is written straight to the socket, so the header is put together by hand and must end
// with the empty line. The length is passed separately from the body because a cut answer
// announces more than it sends.
QByteArray head(int status, const QByteArray& type, qint64 length) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(length) +
           "\r\n\r\n";
}

QString methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    default:
        return QStringLiteral("OTHER");
    }
}

Response jsonResponse(int status, const Json& body) {
    return {status, QByteArray::fromStdString(body.dump())};
}

// The Firestore error format, with the status name always present. The arguments are status name
// first and message second, the reverse of accountsError().
Response documentsError(int status, const std::string& statusName, const std::string& message) {
    return jsonResponse(
        status,
        Json{{"error", Json{{"code", status}, {"message", message}, {"status", statusName}}}});
}

// The sign-in error format: the message is repeated in an "errors" list, and "status" is left out
// when the name is empty, as it is for the codes Accounts throws through fail().
Response accountsError(int status, const std::string& message, const std::string& statusName = {}) {
    Json error = Json::object();
    error["code"] = status;
    error["message"] = message;
    error["errors"] =
        Json::array({Json{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}});
    if (!statusName.empty())
        error["status"] = statusName;
    return jsonResponse(status, Json{{"error", error}});
}

// An empty body counts as {}, so the fields are then simply missing. Broken JSON and JSON that is
// not an object, such as [1], are both refused.
Json bodyJson(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        return Json::object();
    Json j = Json::parse(body.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        invalidArgument("Invalid JSON payload received.");
    return j;
}

} // namespace

// Declared ahead because Impl owns a pointer to it, while its methods call back into Impl.
class HttpFront;

// Must stay at one address: the clocks and HttpFront keep a pointer to it. CloudServer therefore
// holds it through a unique_ptr.
struct CloudServer::Impl {
    // An empty method matches any request, and pathPart matches anywhere in the decoded path. left
    // counts the requests it still applies to.
    struct PendingFault {
        QString method, pathPart;
        CloudFault fault;
        int left = 1;
    };

    explicit Impl(CloudServerOptions o);

    void handle(const QHttpServerRequest& request, QTcpSocket* socket);
    void answer(const Incoming& in, int record, QTcpSocket* socket);
    Response route(const Incoming& in);
    Response accountsRoute(const Incoming& in, const QString& verb);
    Response documentsRoute(const Incoming& in);
    std::optional<Response> checkKey(const Incoming& in, bool required) const;
    std::optional<CloudFault> takeFault(const QString& method, const QString& path);
    QString root() const;
    // Real time plus the offset, worked out on each call, so advanceClock() takes effect at once.
    qint64 nowSeconds() const { return QDateTime::currentSecsSinceEpoch() + offsetSeconds; }
    void load();
    void save() const;

    // The order of the members matters. options comes first because the accounts and documents are
    // built from its project id. http comes after both, so it is destroyed before the data its
    // handler works on.
    CloudServerOptions options;
    qint64 offsetSeconds = 0;
    Accounts accounts;
    Documents documents;
    std::unique_ptr<HttpFront> http;
    quint16 port = 0;
    QList<PendingFault> faults;
    QList<CloudRequestRecord> records;
    // The sockets belong to the HTTP server; a QPointer turns null when its socket is deleted.
    QList<QPointer<QTcpSocket>> sockets;
};

// The server's one way in: every request reaches the handler with its socket, so a fault can cut
// it.
class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(CloudServer::Impl* d) : d_(d) {}

protected:
    // Returning true claims the request even if nothing has been written yet, which is what leaves
    // room for delays, hangs and dropped connections.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        d_->handle(request, socket);
        return true;
    }
    // Has nothing to do, since handleRequest() claims each request.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    CloudServer::Impl* d_;
};

// Both clocks add the same offset, so token expiry and document times move together.
CloudServer::Impl::Impl(CloudServerOptions o)
    : options(std::move(o)), accounts(options.projectId, [this] { return nowSeconds(); }),
      documents(
          QStringLiteral("projects/%1/databases/(default)/documents").arg(options.projectId),
          [this] {
              using namespace std::chrono;
              // Documents are timed in microseconds, so one second of offset counts as 1000000.
              return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() +
                     offsetSeconds * 1000000;
          }),
      http(std::make_unique<HttpFront>(this)) {
    accounts.setLifetime(options.tokenLifetimeSeconds);
    load();
}

QString CloudServer::Impl::root() const {
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(options.projectId);
}

// With no file name, no readable file or no JSON object in it, the server keeps its empty start. A
// missing section is read as an empty object.
void CloudServer::Impl::load() {
    if (options.dataFile.isEmpty())
        return;
    QFile file(options.dataFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const Json state = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!state.is_object())
        return;
    accounts.loadState(state.value("auth", Json::object()));
    documents.loadState(state.value("documents", Json::object()));
}

// Writes the whole state each time. QSaveFile replaces the old file only on commit(), so an
// interrupted write leaves the previous state in place.
void CloudServer::Impl::save() const {
    if (options.dataFile.isEmpty())
        return;
    QSaveFile file(options.dataFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const Json state =
        Json{{"version", 1}, {"auth", accounts.toState()}, {"documents", documents.toState()}};
    file.write(QByteArray::fromStdString(state.dump(1)));
    file.commit();
}

// The first matching fault in the order they were added is used. With times set to 2, the first
// two matching requests get it and the third is answered normally.
std::optional<CloudFault> CloudServer::Impl::takeFault(const QString& method, const QString& path) {
    for (qsizetype i = 0; i < faults.size(); ++i) {
        PendingFault& f = faults[i];
        if ((f.method.isEmpty() || f.method.compare(method, Qt::CaseInsensitive) == 0) &&
            path.contains(f.pathPart)) {
            // Copied before removeAt(), which destroys the entry that f refers to.
            const CloudFault fault = f.fault;
            if (--f.left <= 0)
                faults.removeAt(i);
            return fault;
        }
    }
    return std::nullopt;
}

void CloudServer::Impl::handle(const QHttpServerRequest& request, QTcpSocket* socket) {
    Incoming in;
    in.method = methodName(request.method());
    // Encoded here for splitting into segments; the record below gets the decoded form, which
    // faults and count() compare with.
    in.rawPath = request.url().path(QUrl::FullyEncoded);
    in.query = request.query();
    in.body = request.body();
    in.authorization = request.value("Authorization");

    CloudRequestRecord record;
    record.method = in.method;
    record.path = QUrl::fromPercentEncoding(in.rawPath.toUtf8());
    // The API key's value is replaced before it is stored, so the records show that a key was sent
    // but not which one.
    for (const auto& [k, v] : in.query.queryItems(QUrl::FullyDecoded))
        record.query.append({k, k == QLatin1String("key") ? QStringLiteral("redacted") : v});
    // The index is kept rather than a reference, because the list can grow before a delayed answer
    // fills in its status.
    const int index = int(records.size());
    records.append(record);

    // Clears the entries of deleted sockets. The check after it is needed because a kept-open
    // connection brings several requests on one socket.
    sockets.removeAll(nullptr);
    if (!sockets.contains(socket))
        sockets.append(socket);

    const std::optional<CloudFault> fault = takeFault(in.method, record.path);
    if (!fault) {
        answer(in, index, socket);
        return;
    }
    // The socket is both the timers' context and guarded, so nothing is written to a connection
    // that closed during the wait.
    QPointer<QTcpSocket> guard(socket);
    switch (fault->kind) {
    case CloudFault::Kind::Delay:
        QTimer::singleShot(fault->delayMs, socket, [this, in, index, guard] {
            if (guard)
                answer(in, index, guard);
        });
        return;
    case CloudFault::Kind::Drop:
        // A zero timer puts the abort off until the event loop runs again, after the server has
        // returned from this handler.
        QTimer::singleShot(0, socket, [guard] {
            if (guard)
                guard->abort();
        });
        return;
    case CloudFault::Kind::Hang:
        return;
    case CloudFault::Kind::Html: {
        records[index].status = fault->status;
        const QByteArray page = "<html><head><title>" + QByteArray::number(fault->status) + ' ' +
                                reason(fault->status) +
                                "</title></head><body>Bad gateway</body></html>";
        socket->write(head(fault->status, "text/html; charset=UTF-8", page.size()) + page);
        return;
    }
    case CloudFault::Kind::CutBody: {
        // The answer is worked out (and any change kept), but only half of its body arrives.
        const Response r = route(in);
        socket->write(head(r.status, r.contentType, r.body.size()) +
                      r.body.left(r.body.size() / 2));
        // abort() discards what is still waiting to be sent, so the half body is pushed out first
        // and the connection ends a little later. For a body of 101 bytes the client is promised
        // 101 and gets 50.
        socket->flush();
        QTimer::singleShot(20, socket, [guard] {
            if (guard)
                guard->abort();
        });
        return;
    }
    case CloudFault::Kind::Status: {
        const Response r = documentsError(fault->status, fault->statusName.toStdString(),
                                          fault->message.toStdString());
        records[index].status = r.status;
        socket->write(head(r.status, r.contentType, r.body.size()) + r.body);
        return;
    }
    }
}

void CloudServer::Impl::answer(const Incoming& in, int record, QTcpSocket* socket) {
    const Response r = route(in);
    // clearRequests() may have emptied the list while a delayed answer was waiting.
    if (record < records.size())
        records[record].status = r.status;
    socket->write(head(r.status, r.contentType, r.body.size()) + r.body);
}

// nullopt means that the request may go on. A missing key is refused with 403 only where one is
// required, but a wrong key is refused with 400 in either case.
std::optional<Response> CloudServer::Impl::checkKey(const Incoming& in, bool required) const {
    if (!in.query.hasQueryItem(QStringLiteral("key"))) {
        if (!required)
            return std::nullopt;
        return accountsError(403, "The request is missing a valid API key.", "PERMISSION_DENIED");
    }
    if (in.query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded) != options.apiKey)
        return accountsError(400, "API key not valid. Please pass a valid API key.",
                             "INVALID_ARGUMENT");
    return std::nullopt;
}

// Both flags are set outside the try block because the handlers below need them to choose the
// error format.
Response CloudServer::Impl::route(const Incoming& in) {
    const bool toAccounts = in.rawPath.startsWith(QLatin1String("/v1/accounts:"));
    const bool toToken = in.rawPath == QLatin1String("/v1/token");
    try {
        if (toAccounts || toToken) {
            if (in.method != QLatin1String("POST"))
                return accountsError(404, "Not found");
            if (auto bad = checkKey(in, true))
                return *bad;
            // The prefix "/v1/accounts:" is 13 characters long, so "/v1/accounts:signUp" leaves
            // "signUp".
            if (toAccounts)
                return accountsRoute(in, in.rawPath.mid(13));
            // The token service takes a form body; JSON is accepted as well.
            QString grant, refresh;
            // The body's first character decides, not its content type. In JSON the snake_case
            // name is preferred and the camelCase one is the fallback.
            if (in.body.trimmed().startsWith('{')) {
                const Json b = bodyJson(in.body);
                grant = QString::fromStdString(b.value("grant_type", b.value("grantType", "")));
                refresh =
                    QString::fromStdString(b.value("refresh_token", b.value("refreshToken", "")));
            } else {
                // A form writes a space as "+", which QUrlQuery does not translate. The
                // replacement comes before percent-decoding, so a real plus sent as "%2B"
                // survives.
                QUrlQuery form(QString::fromUtf8(in.body).replace(u'+', u' '));
                grant = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
                refresh = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
            }
            // Refreshing changes no stored state, so no save() follows.
            const Json out = accounts.refresh(grant, refresh);
            return jsonResponse(200, out);
        }
        if (in.rawPath.startsWith(QLatin1String("/v1/projects/")))
            return documentsRoute(in);
        return documentsError(404, "NOT_FOUND", "No such method.");
    } catch (const CloudError& e) {
        if (toAccounts || toToken)
            return accountsError(e.http, e.what(), e.status);
        return documentsError(e.http, e.status, e.what());
    } catch (const Json::exception& e) {
        // A field of the wrong type makes the JSON library throw while the request is being
        // handled; it is answered with 400 like a body that cannot be parsed.
        const std::string message = std::string("Invalid JSON payload received. ") + e.what();
        if (toAccounts || toToken)
            return accountsError(400, message, "INVALID_ARGUMENT");
        return documentsError(400, "INVALID_ARGUMENT", message);
    }
}

Response CloudServer::Impl::accountsRoute(const Incoming& in, const QString& verb) {
    const Json body = bodyJson(in.body);
    Json out;
    if (verb == QLatin1String("signUp"))
        out = accounts.signUp(body);
    else if (verb == QLatin1String("signInWithPassword"))
        out = accounts.signInWithPassword(body);
    else if (verb == QLatin1String("signInWithCustomToken"))
        out = accounts.signInWithCustomToken(body);
    else if (verb == QLatin1String("update"))
        out = accounts.update(body);
    else if (verb == QLatin1String("sendOobCode")) {
        out = accounts.sendOobCode(body);
        // Reached only if sendOobCode() did not throw, so a refused request does not run the
        // callback.
        if (options.onPasswordReset)
            options.onPasswordReset(QString::fromStdString(out.value("email", "")));
    } else if (verb == QLatin1String("lookup"))
        out = accounts.lookup(body);
    else
        return accountsError(404, "Not found");
    // A sign-in changes state too, by its login time and its new refresh token. A failed request
    // throws before this line.
    save();
    return jsonResponse(200, out);
}

// Checks in a fixed order: the shape of the path, the database, the ID token, the API key, then
// the resource itself. A request with several problems gets the answer of the first.
Response CloudServer::Impl::documentsRoute(const Incoming& in) {
    QStringList raw = in.rawPath.split(u'/');
    // "", "v1", "projects", id, "databases", db, "documents[:verb]", ...
    if (raw.size() < 7 || raw[4] != QLatin1String("databases"))
        return documentsError(404, "NOT_FOUND", "No such method.");
    // Segments are decoded after the split, so an encoded slash cannot make two segments out of
    // one.
    auto decoded = [](const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
    if (decoded(raw[3]) != options.projectId || decoded(raw[5]) != QLatin1String("(default)"))
        return documentsError(404, "NOT_FOUND", "The database does not exist.");

    const QByteArray auth = in.authorization;
    // "Bearer " is 7 characters long, so a header with nothing behind it is refused as well.
    if (!auth.startsWith("Bearer ") || auth.size() <= 7)
        return documentsError(401, "UNAUTHENTICATED",
                              "Request is missing required authentication credential.");
    std::string why;
    // The reason stays in why and is not sent: an expired token, an unknown user and a disabled
    // one get the same 401.
    if (!accounts.verify(QString::fromLatin1(auth.mid(7)), why))
        return documentsError(401, "UNAUTHENTICATED",
                              "Request had invalid authentication credentials.");
    // The key is optional on this side, but if one is sent it must be right.
    if (auto bad = checkKey(in, false))
        return *bad;

    QString verb;
    // Only a POST carries a verb. In the other methods a colon is part of the id, so a GET of
    // "a:b" asks for that very name.
    if (in.method == QLatin1String("POST")) {
        const qsizetype colon = raw.last().lastIndexOf(u':');
        if (colon >= 0) {
            verb = raw.last().mid(colon + 1);
            raw.last().truncate(colon);
        }
    }
    // Has to come after the verb is cut off, because in "documents:commit" the verb is attached to
    // this segment.
    if (raw[6] != QLatin1String("documents"))
        return documentsError(404, "NOT_FOUND", "No such method.");
    QStringList segments;
    for (qsizetype i = 7; i < raw.size(); ++i) {
        const QString s = decoded(raw[i]);
        // An empty segment comes from a doubled or trailing slash, and a slash within one from
        // "%2F".
        if (s.isEmpty() || s == u'.' || s == QLatin1String("..") || s.contains(u'/'))
            invalidArgument("Invalid path segment in the resource name.");
        if (s.size() > 2 && s.startsWith(QLatin1String("__")) && s.endsWith(QLatin1String("__")))
            invalidArgument("Resource id \"" + s.toStdString() + "\" is reserved.");
        segments.append(s);
    }

    // Collects the values of a repeated parameter, so "mask.fieldPaths=a&mask.fieldPaths=b" gives
    // a and b; queryItemValue() would return only the first.
    auto all = [&](const char* key) {
        QStringList values;
        for (const auto& [k, v] : in.query.queryItems(QUrl::FullyDecoded)) {
            if (k == QLatin1String(key))
                values.append(v);
        }
        return values;
    };
    const std::string transaction =
        in.query.queryItemValue(QStringLiteral("transaction"), QUrl::FullyDecoded).toStdString();
    const QString name = root() + u'/' + segments.join(u'/');

    if (in.method == QLatin1String("GET")) {
        if (segments.isEmpty())
            invalidArgument("A collection or document path is needed.");
        // Collections and documents alternate in a path, so an even count names a document
        // ("users/u1") and an odd one a collection ("users").
        if (segments.size() % 2 == 0)
            return jsonResponse(200, documents.get(segments, all("mask.fieldPaths"), transaction));
        // A missing or unreadable size becomes 0.
        const int pageSize = in.query.queryItemValue(QStringLiteral("pageSize")).toInt();
        const std::string token =
            in.query.queryItemValue(QStringLiteral("pageToken"), QUrl::FullyDecoded).toStdString();
        return jsonResponse(
            200, documents.list(segments, pageSize, token, all("mask.fieldPaths"), transaction));
    }
    if (in.method == QLatin1String("POST") && !verb.isEmpty()) {
        const Json body = bodyJson(in.body);
        if (verb == QLatin1String("runQuery")) {
            // Zero segments, the root, is even and passes.
            if (segments.size() % 2 != 0)
                invalidArgument("A query's parent must be a document or the root.");
            // runQuery() already returns the finished text, so it does not go through
            // jsonResponse().
            return {200, QByteArray::fromStdString(documents.runQuery(segments, body))};
        }
        // The remaining verbs apply to the whole database and are accepted only directly on
        // "documents".
        if (!segments.isEmpty())
            return documentsError(404, "NOT_FOUND", "No such method.");
        if (verb == QLatin1String("commit")) {
            const Json out = documents.commit(body);
            // Only a commit is saved here; beginning or rolling back a transaction does not write
            // the file.
            save();
            return jsonResponse(200, out);
        }
        if (verb == QLatin1String("beginTransaction"))
            return jsonResponse(200, documents.beginTransaction(body));
        if (verb == QLatin1String("rollback")) {
            documents.rollback(body);
            return jsonResponse(200, Json::object());
        }
        return documentsError(404, "NOT_FOUND", "No such method.");
    }
    if ((in.method == QLatin1String("PATCH") || in.method == QLatin1String("DELETE")) &&
        !segments.isEmpty() && segments.size() % 2 == 0) {
        // The single-document write forms are one-write commits.
        Json write = Json::object();
        if (in.method == QLatin1String("DELETE")) {
            write["delete"] = name.toStdString();
        } else {
            Json update = bodyJson(in.body);
            // The name from the path replaces any name in the body, so the write goes to the
            // addressed document.
            update["name"] = name.toStdString();
            write["update"] = update;
            const QStringList mask = all("updateMask.fieldPaths");
            // Without a mask in the query the write has no "updateMask" entry at all, rather than
            // one with an empty list.
            if (!mask.isEmpty()) {
                Json paths = Json::array();
                for (const auto& p : mask)
                    paths.push_back(p.toStdString());
                write["updateMask"] = Json{{"fieldPaths", paths}};
            }
        }
        // Only the exact text "true" asks for an existing document; any other value is passed on
        // as false.
        if (in.query.hasQueryItem(QStringLiteral("currentDocument.exists")))
            write["currentDocument"] =
                Json{{"exists", in.query.queryItemValue(QStringLiteral("currentDocument.exists")) ==
                                    QLatin1String("true")}};
        const Json out = documents.commit(Json{{"writes", Json::array({write})}});
        save();
        if (in.method == QLatin1String("DELETE"))
            return jsonResponse(200, Json::object());
        // Reads the document back after the commit, so the answer shows what was stored, cut down
        // to the fields asked for.
        return jsonResponse(200, documents.get(segments, all("mask.fieldPaths"), {}));
    }
    return documentsError(404, "NOT_FOUND", "No such method.");
}

CloudServer::CloudServer(CloudServerOptions options)
    : d(std::make_unique<Impl>(std::move(options))) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
CloudServer::~CloudServer() = default;

bool CloudServer::listen() {
    // With port 0 in the options the system picks a free port, and the number kept here is the
    // real one. A result of 0 means that listening failed.
    d->port = d->http->listen(QHostAddress::LocalHost, d->options.port);
    return d->port != 0;
}

quint16 CloudServer::port() const {
    return d->port;
}
QString CloudServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}
QString CloudServer::projectId() const {
    return d->options.projectId;
}
QString CloudServer::apiKey() const {
    return d->options.apiKey;
}
QString CloudServer::documentsRoot() const {
    return d->root();
}

// Takes the server off the network and back on at the same port, so a client's base URL stays
// valid. Accounts, documents and records are kept. Before listen() there is no server and the call
// does nothing.
void CloudServer::setReachable(bool reachable) {
    const QList<QTcpServer*> servers = d->http->servers();
    if (servers.isEmpty())
        return;
    if (reachable) {
        if (!servers.first()->isListening())
            servers.first()->listen(QHostAddress::LocalHost, d->port);
        return;
    }
    // Closed before the connections are cut, so a client that reconnects at once is refused.
    servers.first()->close();
    for (const auto& s : std::as_const(d->sockets)) {
        if (s)
            s->abort();
    }
    d->sockets.clear();
    // Also the connections a client opened ahead and has not sent a request on yet: one left
    // open would still reach the server.
    for (QTcpSocket* s : servers.first()->findChildren<QTcpSocket*>())
        s->abort();
}

QString CloudServer::addAccount(const QString& email, const QString& password,
                                const QString& displayName) {
    const QString uid = d->accounts.add(email, password, displayName);
    d->save();
    return uid;
}

void CloudServer::setDisabled(const QString& email, bool disabled) {
    d->accounts.setDisabled(email, disabled);
    d->save();
}

std::optional<QString> CloudServer::userIdFor(const QString& email) const {
    return d->accounts.userIdFor(email);
}
QString CloudServer::displayNameOf(const QString& userId) const {
    return d->accounts.displayNameOf(userId);
}
int CloudServer::passwordResetsFor(const QString& email) const {
    return d->accounts.resetsFor(email);
}

QString CloudServer::mintCustomToken(const QString& userId, const Json& claims) const {
    return d->accounts.mintCustomToken(userId, claims);
}

QString CloudServer::idTokenFor(const QString& userId, int lifetimeSeconds) const {
    return d->accounts.idToken(userId, lifetimeSeconds);
}

// Gives nullopt for a token that is expired, wrongly signed or of an unknown or disabled user, by
// the same check as for a document request.
std::optional<QString> CloudServer::userIdOfIdToken(const QString& token) const {
    std::string why;
    const auto claims = d->accounts.verify(token, why);
    if (!claims)
        return std::nullopt;
    return QString::fromStdString(claims->value("user_id", ""));
}

// Applies to tokens made from now on; those already handed out keep their expiry.
void CloudServer::setTokenLifetime(int seconds) {
    d->accounts.setLifetime(seconds);
}
// Adds to the earlier offset. With a lifetime of 3600, moving on by an hour makes the ID tokens
// handed out so far expire.
void CloudServer::advanceClock(std::chrono::seconds by) {
    d->offsetSeconds += by.count();
}
void CloudServer::setEnumerationProtection(bool on) {
    d->accounts.setProtection(on);
}

void CloudServer::putDocument(const QString& path, const Json& fields) {
    d->documents.put(path, fields);
    d->save();
}

// Both times are returned as formatted text; an unknown path gives nullopt.
std::optional<Json> CloudServer::document(const QString& path) const {
    const auto doc = d->documents.find(path);
    if (!doc)
        return std::nullopt;
    return Json{{"fields", doc->fields},
                {"createTime", doc->createTime.format()},
                {"updateTime", doc->updateTime.format()}};
}

int CloudServer::documentCount() const {
    return d->documents.size();
}
void CloudServer::denyPrefix(const QString& path) {
    d->documents.deny(path);
}
void CloudServer::clearDenied() {
    d->documents.clearDenied();
}

// Goes to the end of the list, so of two faults that match the same request, the earlier one is
// used up first.
void CloudServer::failNext(const QString& method, const QString& pathPart, CloudFault fault,
                           int times) {
    d->faults.append({method, pathPart, std::move(fault), times});
}

void CloudServer::clearFaults() {
    d->faults.clear();
}
QList<CloudRequestRecord> CloudServer::requests() const {
    return d->records;
}

// The method must match in upper case as recorded, unlike in failNext(); an empty one counts all
// methods. The path is the decoded one, without the query.
int CloudServer::count(const QString& method, const QString& pathPart) const {
    int n = 0;
    for (const auto& r : d->records) {
        if ((method.isEmpty() || r.method == method) && r.path.contains(pathPart))
            ++n;
    }
    return n;
}

void CloudServer::clearRequests() {
    d->records.clear();
}

} // namespace tessaly::cloud
