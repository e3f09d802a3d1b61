/*
 * Turns document and query operations into JSON requests to Firestore's REST interface and keeps a
 * per-user cache in step with the answers. Public methods hand a shared core to coroutines, which
 * check paths, build a request and send it through call(), where the token and its one refresh are
 * handled. A successful read is cached if the same user is still signed in, and a read that fails
 * offline may fall back to that cache. Writes are checked and encoded first, sent in one commit,
 * and then replayed onto the cache by remember(). Transactions wrap the same read and commit
 * helpers in a retry loop, and listeners repeat server reads.
 */
#include "app/cloud/firestore_document_store.h"

#include "app/cloud/cloud_cache.h"
#include "app/cloud/firestore_listener.h"
#include "app/cloud/firestore_wire.h"
#include "app/core/async.h"
#include "app/core/http/http_body.h"
#include "app/core/http/http_client.h"

#include <QUrl>
#include <cmath>
#include <stdexcept>

namespace tessaly::app::cloud {

namespace detail {

// State shared by the store and its running coroutines. They hold it by shared_ptr, so a request
// still waiting for its answer keeps the options, identity and cache alive even if the store
// object is gone.
struct FirestoreCore {
    http::ClientHandle http;
    std::shared_ptr<CloudIdentity> identity;
    FirestoreOptions options;
    QString baseUrl;     // the service's origin
    QString root;        // the database's documents resource name
    QString encodedRoot; // the same as a URL path, from "/v1/"
    DocumentCache cache;
};

} // namespace detail

namespace {

using detail::FirestoreCore;
using Core = std::shared_ptr<FirestoreCore>;

// Encodes segment by segment and joins afterwards, so the separators stay literal: "a b" and "c"
// give "a%20b/c". Encoding the joined path would turn its slashes into "%2F".
QString encodeSegments(const QStringList& segments) {
    QStringList parts;
    for (const auto& s : segments)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(s)));
    return parts.join(u'/');
}

// With no segments this is the documents root itself, which a query on a top-level collection
// needs as its parent.
QString urlOf(const FirestoreCore& core, const QStringList& segments) {
    return segments.isEmpty() ? core.encodedRoot
                              : core.encodedRoot + u'/' + encodeSegments(segments);
}

// Resource names travel inside JSON bodies, so the path stays unencoded here, unlike in urlOf.
QString nameOf(const FirestoreCore& core, const DocumentRef& ref) {
    return core.root + u'/' + ref.path();
}

// An empty problem text means the path is usable. Anything else becomes "invalid-argument", which
// isn't retried, since no request has been sent yet.
void check(const QString& problem, const QString& what) {
    if (!problem.isEmpty())
        throw CloudException(QStringLiteral("invalid-argument"),
                             what + QStringLiteral(": ") + problem);
}

// A request in a form that can be sent twice: call() copies from it on each attempt.
struct Call {
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;
    http::Body body;
    QString what; // for the error text: the operation and the document path, never the URL
};

// Takes a successful answer's text before any JSON is built; false leaves it to the JSON.
using TextReader = std::function<bool(const QByteArray& text)>;

// One request with the bearer; refreshed once when the server calls the token unauthenticated.
// With readText, an answer it takes gives null.
QCoro::Task<Json> call(Core core, Call c, TextReader readText = {}) {
    // At most two rounds: attempt 0 takes the token the identity offers, attempt 1 asks with the
    // refresh flag set. The two continue statements below require attempt == 0, so a second
    // "unauthenticated" is thrown to the caller.
    for (int attempt = 0;; ++attempt) {
        QString token;
        {
            std::optional<CloudException> failure;
            try {
                auto tokenTask = core->identity->idToken(attempt > 0);
                token = co_await std::move(tokenTask);
            } catch (const CloudException&) {
                throw;
            } catch (const std::exception& e) {
                // Other exceptions from the identity are turned into a CloudException, so callers
                // that catch that type also see a failed sign-in. It is thrown at once, without
                // the second round.
                failure = CloudException(QStringLiteral("unauthenticated"),
                                         c.what + QStringLiteral(": no token: ") +
                                             QString::fromUtf8(e.what()));
            }
            if (failure)
                throw *failure;
        }

        http::HttpRequest r;
        r.method = c.method;
        r.baseUrl = core->baseUrl;
        r.path = c.path;
        r.query = c.query;
        // Copied, not moved, because a second attempt needs the same body again.
        r.body = c.body;
        r.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
        const auto limit = core->options.requestTimeout;
        r.timeouts = http::Timeouts{limit, limit, limit};
        // With a text reader the raw bytes are requested, so the JSON tree is built only if the
        // reader declines them.
        r.responseType = readText ? http::ResponseType::Bytes : http::ResponseType::Json;

        std::optional<CloudException> failure;
        std::optional<http::HttpResponse> response;
        try {
            auto fetch = core->http.fetch(std::move(r));
            response = co_await std::move(fetch);
        } catch (const http::HttpError& e) {
            // A request made for bytes also gets its error answer undecoded. It is decoded here so
            // that fromHttpError can see the service's own error body and not just the status.
            std::optional<Json> body;
            if (const auto& answer = e.response(); readText && answer && answer->data.is_null())
                body = http::decodeBody(answer->raw, http::ResponseType::Json);
            failure = wire::fromHttpError(e, c.what, body ? &*body : nullptr);
        }
        if (failure) {
            if (failure->code() == QLatin1String("unauthenticated") && attempt == 0)
                continue;
            throw *failure;
        }
        // The reader sees the raw text first. If it declines, the text is decoded as JSON and
        // takes the same checks as an ordinary answer.
        if (readText && response->data.is_null()) {
            if (readText(response->raw))
                co_return Json();
            response->data = http::decodeBody(response->raw, http::ResponseType::Json);
        }
        // Objects and arrays are the two shapes accepted, the array being what runQuery sends. A
        // bare value or null counts as unreadable.
        if (!response->data.is_object() && !response->data.is_array())
            throw wire::unreadableAnswer(c.what);
        // An error can also arrive as the body of a response the HTTP layer accepted, so the body
        // is inspected too, with the same single retry for the token.
        if (auto e = wire::fromErrorBody(response->data, response->statusCode, c.what)) {
            if (e->code() == QLatin1String("unauthenticated") && attempt == 0)
                continue;
            throw *e;
        }
        Json out = std::move(response->data);
        co_return out;
    }
}

// The server's "not found" of a document, as opposed to a database or method it does not know.
bool isMissingDocument(const CloudException& e) {
    return e.code() == QLatin1String("not-found") &&
           !e.message().contains(QLatin1String("does not exist"), Qt::CaseInsensitive) &&
           !e.message().contains(QLatin1String("no such method"), Qt::CaseInsensitive);
}

// Leaves exists false, the data empty and the times unset.
DocumentSnapshot missing(const DocumentRef& ref) {
    DocumentSnapshot s;
    s.ref = ref;
    return s;
}

// Serves plain reads, document listeners and transaction reads. A non-empty transaction id is
// added to the query string, so the read belongs to that transaction.
QCoro::Task<DocumentSnapshot> readDocument(Core core, DocumentRef ref, ReadSource source,
                                           QString transaction) {
    const QString what = QStringLiteral("Reading ") + ref.path();
    check(ref.problem(), what);
    // Remembered before the request, because the signed-in user can change while the coroutine is
    // suspended.
    const QString user = core->identity->currentUserId();
    Call c{QStringLiteral("GET"), urlOf(*core, ref.segments()), {}, {}, what};
    if (!transaction.isEmpty())
        c.query.append({QStringLiteral("transaction"), transaction});

    std::optional<CloudException> failure;
    std::optional<DocumentSnapshot> snap;
    try {
        auto request = call(core, std::move(c));
        const Json doc = co_await std::move(request);
        snap = wire::parseDocument(doc, core->root);
        // The caller's ref replaces the parsed one, so the snapshot compares equal to what was
        // asked for.
        snap->ref = ref;
    } catch (const CloudException& e) {
        failure = e;
    }
    // A missing document becomes a snapshot and is cached like any other answer, so a later
    // offline read can report it as missing too.
    if (failure && isMissingDocument(*failure))
        snap = missing(ref);
    if (snap) {
        // An answer that outlived its user's sign-in is not kept.
        if (core->identity->currentUserId() == user)
            core->cache.putSnapshot(user, *snap);
        DocumentSnapshot out = std::move(*snap);
        co_return out;
    }
    if (source == ReadSource::ServerOrCache && isOfflineError(*failure)) {
        // The user is asked for again here, so the fallback comes from the cache of whoever is
        // signed in now, not of whoever started the read.
        if (auto cached = core->cache.document(core->identity->currentUserId(), ref)) {
            DocumentSnapshot out = std::move(*cached);
            co_return out;
        }
    }
    throw *failure;
}

// Builds the "where" part. A field equal to 5 gives a fieldFilter with op EQUAL, while null gives
// a unaryFilter with IS_NULL and no value.
Json equalityFilter(const Query& q) {
    const std::string field = json::toStd(wire::encodeFieldPath(q.fieldPath));
    const std::optional<double> real = q.value.asDouble();
    if (q.value.isNull() || (real && std::isnan(*real))) {
        // The service compares with null and NaN only through the unary form.
        return Json{{"unaryFilter", Json{{"op", q.value.isNull() ? "IS_NULL" : "IS_NAN"},
                                         {"field", Json{{"fieldPath", field}}}}}};
    }
    return Json{{"fieldFilter", Json{{"field", Json{{"fieldPath", field}}},
                                     {"op", "EQUAL"},
                                     {"value", wire::toWire(q.value)}}}};
}

// Two routes: an unfiltered query lists the collection page by page, a filtered one posts a single
// runQuery. Neither touches the cache; readQuery does that with the finished result.
QCoro::Task<QuerySnapshot> readFromServer(Core core, Query q, QString what) {
    QuerySnapshot out;
    if (!q.filtered()) {
        QString pageToken;
        // Repeats until the server returns no next token. With a page size of 100 and full pages,
        // 250 documents take three requests. If a later page fails, the exception drops the pages
        // already read, so a partial list is never returned as complete.
        do {
            Call c{QStringLiteral("GET"), urlOf(*core, q.collection.segments()), {}, {}, what};
            c.query.append({QStringLiteral("pageSize"), QString::number(core->options.pageSize)});
            if (!pageToken.isEmpty())
                c.query.append({QStringLiteral("pageToken"), pageToken});
            auto request = call(core, std::move(c));
            const Json page = co_await std::move(request);
            wire::ListPage read = wire::parseListPage(page, core->root, what);
            for (auto& d : read.docs)
                out.docs.push_back(std::move(d));
            pageToken = read.nextPageToken;
        } while (!pageToken.isEmpty());
        co_return out;
    }

    // runQuery is addressed to the parent, and the collection is named in the body. For
    // "tenants/t1/students" the URL ends in "tenants/t1:runQuery" and collectionId is "students";
    // for a top-level collection it ends in "documents:runQuery".
    const std::optional<DocumentRef> parent = q.collection.parent();
    Json structured = Json::object();
    structured["from"] = Json::array({Json{{"collectionId", json::toStd(q.collection.id())}}});
    structured["where"] = equalityFilter(q);
    Json body = Json{{"structuredQuery", std::move(structured)}};
    Call c{QStringLiteral("POST"),
           urlOf(*core, parent ? parent->segments() : QStringList()) + QStringLiteral(":runQuery"),
           {},
           std::move(body),
           what};
    // A roster's answer runs to megabytes: read into documents as it is parsed, its JSON is
    // never built, copied and dropped.
    std::optional<std::vector<DocumentSnapshot>> read;
    // Captures read by reference, which holds because this coroutine's frame stays alive until the
    // request below has finished.
    TextReader readText = [&read, root = core->root](const QByteArray& text) {
        read = wire::readQueryAnswerText(text, root);
        return read.has_value();
    };
    auto request = call(core, std::move(c), std::move(readText));
    const Json answer = co_await std::move(request);
    // If the reader took the text, answer is null and must not be parsed. Otherwise answer holds
    // the JSON and parseQueryAnswer works from that.
    out.docs = read ? std::move(*read) : wire::parseQueryAnswer(answer, core->root, what);
    co_return out;
}

// The query counterpart of readDocument, with the same user check and offline fallback. An empty
// name in the filter path, as in "a..b", is refused before any request.
QCoro::Task<QuerySnapshot> readQuery(Core core, Query q, ReadSource source) {
    const QString what = QStringLiteral("Reading ") + q.collection.path();
    check(q.collection.problem(), what);
    for (const auto& name : q.fieldPath) {
        if (name.isEmpty())
            check(QStringLiteral("The filter's field path has an empty name"), what);
    }
    const QString user = core->identity->currentUserId();
    std::optional<CloudException> failure;
    std::optional<QuerySnapshot> snap;
    try {
        auto read = readFromServer(core, q, what);
        snap = co_await std::move(read);
    } catch (const CloudException& e) {
        failure = e;
    }
    if (snap) {
        if (core->identity->currentUserId() == user) {
            // Documents are stored one by one, under the same user as single reads, and the query
            // is noted after them.
            for (const auto& d : snap->docs)
                core->cache.putSnapshot(user, d);
            core->cache.noteQuery(user, q);
        }
        QuerySnapshot out = std::move(*snap);
        co_return out;
    }
    // Reached only with failure set, since a successful read has already returned. Errors such as
    // a refused permission skip the cache and are thrown.
    if (source == ReadSource::ServerOrCache && isOfflineError(*failure)) {
        if (auto cached = core->cache.query(core->identity->currentUserId(), q)) {
            QuerySnapshot out = std::move(*cached);
            co_return out;
        }
    }
    throw *failure;
}

// What the cache keeps after a write the server took.
struct PendingWrite {
    DocumentRef ref;
    bool remove = false;
    FieldMap data;
    SetMode mode = SetMode::Merge;
    wire::EncodedSet encoded;
};

// Mirrors a merge on the cached copy. Merging {a: {x: 5}} into {a: {x: 1, y: 2}} gives {a: {x: 5,
// y: 2}}. Server timestamps are skipped because remember() fills them in from the commit answer.
void mergeInto(FieldMap& target, const FieldMap& data) {
    for (const auto& [k, v] : data) {
        if (v.isServerTimestamp())
            continue;
        // An empty map goes to the else branch and replaces the old value, so merging {a: {}}
        // clears a. Recursing into it would change nothing.
        if (const FieldMap* inner = v.asMap(); inner && !inner->isEmpty()) {
            FieldMap nested;
            // If the old value is not a map, nested starts empty and the new map takes its place.
            if (const FieldValue* old = target.find(k); old && old->asMap())
                nested = *old->asMap();
            mergeInto(nested, *inner);
            target.set(k, FieldValue(std::move(nested)));
        } else {
            target.set(k, v);
        }
    }
}

// Used for overwrites, where the old fields don't count. Timestamp placeholders are left out at
// every map level, and a map that held nothing else stays as an empty map.
FieldMap withoutSentinels(const FieldMap& data) {
    FieldMap out;
    for (const auto& [k, v] : data) {
        if (v.isServerTimestamp())
            continue;
        if (const FieldMap* inner = v.asMap())
            out.set(k, FieldValue(withoutSentinels(*inner)));
        else
            out.set(k, v);
    }
    return out;
}

// The server keeps timestamps to the microsecond: the copy holds what a read would give.
FieldMap asServerKeeps(const FieldMap& data);
// Cuts off, does not round: 123456789 nanos lose 789 and become 123456000. Maps and arrays are
// walked too, the maps through the overload below.
FieldValue asServerKeeps(const FieldValue& value) {
    if (auto stamp = value.asTimestamp()) {
        stamp->nanos -= stamp->nanos % 1000;
        return FieldValue(*stamp);
    }
    if (const FieldMap* inner = value.asMap())
        return FieldValue(asServerKeeps(*inner));
    if (const FieldArray* list = value.asArray()) {
        FieldArray out;
        for (const FieldValue& item : *list)
            out.push_back(asServerKeeps(item));
        return FieldValue(std::move(out));
    }
    return value;
}

FieldMap asServerKeeps(const FieldMap& data) {
    FieldMap out;
    for (const auto& [k, v] : data)
        out.set(k, asServerKeeps(v));
    return out;
}

// Runs after a commit has succeeded. If the user changed while it was under way, nothing is
// stored.
void remember(FirestoreCore& core, const QString& user, const std::vector<PendingWrite>& writes,
              const Json& answer) {
    if (core.identity->currentUserId() != user)
        return;
    const wire::CommitAnswer read = wire::parseCommitAnswer(answer);
    const std::optional<Timestamp>& commitTime = read.commitTime;
    // Goes in commit order and stores as it goes, so a second write to the same document builds on
    // the entry left by the first. Results are matched to writes by index; a write without one
    // gets an empty result.
    for (size_t i = 0; i < writes.size(); ++i) {
        const PendingWrite& w = writes[i];
        const wire::CommitResult result =
            i < read.results.size() ? read.results[i] : wire::CommitResult{};
        if (w.remove) {
            // A removal stores a default entry in place of the old one, so the former data cannot
            // be served from the cache.
            core.cache.put(user, w.ref.path(), DocumentCache::Entry{});
            continue;
        }
        DocumentCache::Entry entry;
        const auto before = core.cache.find(user, w.ref.path());
        if (w.mode == SetMode::Merge) {
            if (before && before->exists)
                entry.data = before->data;
            mergeInto(entry.data, w.data);
        } else {
            entry.data = withoutSentinels(w.data);
        }
        // Done before the timestamps below are set, as those come from the server's answer and
        // need no cutting.
        entry.data = asServerKeeps(entry.data);
        for (size_t t = 0; t < w.encoded.transformPaths.size(); ++t) {
            // The value for a server timestamp is taken from the write's own transform result,
            // else from the commit time, else it is null.
            FieldValue value = commitTime ? FieldValue(*commitTime) : FieldValue();
            if (t < result.transforms.size() && result.transforms[t])
                value = *result.transforms[t];
            entry.data.setAt(w.encoded.transformPaths[t], value);
        }
        entry.exists = true;
        entry.updateTime = result.updateTime;
        if (!entry.updateTime)
            entry.updateTime = commitTime;
        // An existing document keeps its creation time. One that was absent or not cached takes
        // the time of this write.
        entry.createTime = before && before->exists ? before->createTime : entry.updateTime;
        core.cache.put(user, w.ref.path(), std::move(entry));
    }
}

// Checks and encodes without sending, so bad input surfaces before any request.
PendingWrite prepareSet(const FirestoreCore& core, const DocumentRef& ref, FieldMap data,
                        SetMode mode) {
    check(ref.problem(), QStringLiteral("Writing ") + ref.path());
    PendingWrite w;
    w.ref = ref;
    w.mode = mode;
    // Must come before the move below, since encodeSet reads data.
    w.encoded = wire::encodeSet(nameOf(core, ref), data, mode);
    w.data = std::move(data);
    return w;
}

Json writeOf(const FirestoreCore& core, const PendingWrite& w) {
    if (w.remove)
        return Json{{"delete", json::toStd(nameOf(core, w.ref))}};
    return w.encoded.write;
}

// The single path by which writes reach the server. The list keeps the order of writes, which
// remember() relies on to match results. An empty transaction id makes it a plain commit.
QCoro::Task<void> commitWrites(Core core, std::vector<PendingWrite> writes, QString transaction,
                               QString what) {
    const QString user = core->identity->currentUserId();
    Json list = Json::array();
    for (const auto& w : writes)
        list.push_back(writeOf(*core, w));
    Json body = Json{{"writes", std::move(list)}};
    if (!transaction.isEmpty())
        body["transaction"] = json::toStd(transaction);
    Call c{QStringLiteral("POST"),
           core->encodedRoot + QStringLiteral(":commit"),
           {},
           std::move(body),
           what};
    auto request = call(core, std::move(c));
    const Json answer = co_await std::move(request);
    remember(*core, user, writes, answer);
}

// Buffers sets locally and sends reads to the server at once, so a get does not see a set made
// earlier in the same body.
class RestTransaction : public DocumentTransaction {
public:
    RestTransaction(Core core, QString id) : core_(std::move(core)), id_(std::move(id)) {}

    QCoro::Task<DocumentSnapshot> get(DocumentRef ref) override {
        // Server only: a cached copy would not be part of the transaction, and the commit could
        // not detect a conflict on it.
        return readDocument(core_, std::move(ref), ReadSource::Server, id_);
    }
    void set(const DocumentRef& ref, FieldMap data, SetMode mode) override {
        writes_.push_back(prepareSet(*core_, ref, std::move(data), mode));
    }
    // Empties the buffer by moving it out, so it is called once per attempt.
    std::vector<PendingWrite> takeWrites() { return std::move(writes_); }

private:
    Core core_;
    QString id_;
    std::vector<PendingWrite> writes_;
};

// Lets a document listener use the query listener. The result holds exactly one snapshot, even for
// a missing document.
QCoro::Task<QuerySnapshot> wrapDocument(QCoro::Task<DocumentSnapshot> task) {
    DocumentSnapshot doc = co_await std::move(task);
    QuerySnapshot out;
    out.docs.push_back(std::move(doc));
    co_return out;
}

// Failures of the service are swallowed so that they don't hide the error that led to the
// rollback.
QCoro::Task<void> rollback(Core core, QString id) {
    try {
        Call c{QStringLiteral("POST"),
               core->encodedRoot + QStringLiteral(":rollback"),
               {},
               Json{{"transaction", json::toStd(id)}},
               QStringLiteral("Rolling back")};
        auto request = call(core, std::move(c));
        co_await std::move(request);
    } catch (const CloudException&) {
        // The transaction expires on its own.
    }
}

// Each round begins a transaction, runs the body and commits. Only "aborted", from the body or the
// commit, leads to another round. The body can run several times, so its effects outside the
// transaction must bear repeating.
QCoro::Task<void> transact(Core core, TransactionBody body) {
    const int attempts = std::max(1, core->options.transactionAttempts);
    QString previous;
    std::optional<CloudException> lastConflict;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            // The wait grows with each retry: with a delay of 100 ms, the second attempt waits 100
            // ms and the third 200 ms.
            auto pause = async::delay(core->options.transactionRetryDelay * (attempt - 1));
            co_await std::move(pause);
        }
        Json options = Json::object();
        // A retry names the transaction it replaces, which lets the service treat it as a
        // continuation of the one that lost.
        options["readWrite"] =
            previous.isEmpty() ? Json::object() : Json{{"retryTransaction", json::toStd(previous)}};
        Call begin{QStringLiteral("POST"),
                   core->encodedRoot + QStringLiteral(":beginTransaction"),
                   {},
                   Json{{"options", std::move(options)}},
                   QStringLiteral("Starting a transaction")};
        auto beginTask = call(core, std::move(begin));
        const Json started = co_await std::move(beginTask);
        if (!started.contains("transaction") || !started["transaction"].is_string())
            throw wire::unreadableAnswer(QStringLiteral("Starting a transaction"));
        const QString id = json::toQString(started["transaction"].get<std::string>());
        previous = id;

        // Made anew in each round, so writes buffered by a failed attempt are not carried over.
        RestTransaction tx(core, id);
        std::exception_ptr bodyError;
        bool conflict = false;
        try {
            auto run = body(tx);
            co_await std::move(run);
        } catch (const CloudException& e) {
            conflict = e.code() == QLatin1String("aborted");
            if (conflict)
                lastConflict = e;
            bodyError = std::current_exception();
        } catch (...) {
            bodyError = std::current_exception();
        }
        // The rollback is awaited here because C++ does not allow co_await inside a catch handler;
        // the exception is kept in bodyError until then.
        if (bodyError) {
            auto undo = rollback(core, id);
            co_await std::move(undo);
            if (conflict)
                continue;
            std::rethrow_exception(bodyError);
        }

        std::optional<CloudException> failure;
        try {
            auto commit =
                commitWrites(core, tx.takeWrites(), id, QStringLiteral("Committing a transaction"));
            co_await std::move(commit);
            co_return;
        } catch (const CloudException& e) {
            failure = e;
        }
        // Other commit failures end the transaction at once. An "aborted" one is kept for the
        // final message and the loop goes on.
        if (failure->code() != QLatin1String("aborted"))
            throw *failure;
        lastConflict = failure;
    }
    throw CloudException(
        QStringLiteral("aborted"),
        QStringLiteral("The transaction lost to other writers %1 times in a row%2")
            .arg(attempts)
            .arg(lastConflict ? QStringLiteral(": ") + lastConflict->message() : QString()));
}

} // namespace

// Throws std::invalid_argument if the identity or project id is missing, before the HTTP client is
// built.
FirestoreDocumentStore::FirestoreDocumentStore(const plugins::CloudConfig& config,
                                               std::shared_ptr<CloudIdentity> identity,
                                               FirestoreOptions options,
                                               std::shared_ptr<http::HttpTransport> transport)
    : core_(std::make_shared<FirestoreCore>()) {
    if (!identity)
        throw std::invalid_argument("FirestoreDocumentStore needs the signed-in identity");
    if (config.projectId.trimmed().isEmpty())
        throw std::invalid_argument("FirestoreDocumentStore needs a project id");
    http::BaseOptions base;
    // The trailing slash is stripped because the request paths begin with "/v1/".
    base.baseUrl = config.firestoreOrigin.toString(QUrl::StripTrailingSlash);
    // Copied before base is moved into the client on the next line.
    core_->baseUrl = base.baseUrl;
    http_ = std::make_unique<http::HttpClient>(std::move(base), std::move(transport));
    core_->http = http_->handle();
    core_->identity = std::move(identity);
    core_->options = options;
    core_->root = QStringLiteral("projects/%1/databases/(default)/documents").arg(config.projectId);
    core_->encodedRoot = QStringLiteral("/v1/projects/%1/databases/(default)/documents")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(config.projectId)));
}

FirestoreDocumentStore::~FirestoreDocumentStore() = default;

QString FirestoreDocumentStore::databaseRoot() const {
    return core_->root;
}

QCoro::Task<DocumentSnapshot> FirestoreDocumentStore::get(DocumentRef ref, ReadSource source) {
    return readDocument(core_, std::move(ref), source, {});
}

QCoro::Task<QuerySnapshot> FirestoreDocumentStore::get(Query query, ReadSource source) {
    return readQuery(core_, std::move(query), source);
}

// A coroutine, so a refused path or bad data reaches the caller when the task is awaited.
QCoro::Task<void> FirestoreDocumentStore::set(DocumentRef ref, FieldMap data, SetMode mode) {
    // Refused here, before any request, when the path or the data cannot be sent.
    Core core = core_;
    std::vector<PendingWrite> writes;
    writes.push_back(prepareSet(*core, ref, std::move(data), mode));
    auto commit =
        commitWrites(core, std::move(writes), {}, QStringLiteral("Writing ") + ref.path());
    co_await std::move(commit);
}

QCoro::Task<void> FirestoreDocumentStore::remove(DocumentRef ref) {
    // A copy in the coroutine's own frame, so nothing after the await depends on the store object.
    Core core = core_;
    check(ref.problem(), QStringLiteral("Deleting ") + ref.path());
    std::vector<PendingWrite> writes(1);
    writes[0].ref = ref;
    writes[0].remove = true;
    auto commit =
        commitWrites(core, std::move(writes), {}, QStringLiteral("Deleting ") + ref.path());
    co_await std::move(commit);
}

QCoro::Task<void> FirestoreDocumentStore::commit(WriteBatch batch) {
    Core core = core_;
    std::vector<PendingWrite> writes;
    // The whole batch is prepared before the first request, so one bad path means that none of its
    // writes is sent.
    for (const WriteBatch::Write& w : batch.writes()) {
        if (w.remove) {
            check(w.ref.problem(), QStringLiteral("Deleting ") + w.ref.path());
            PendingWrite pending;
            pending.ref = w.ref;
            pending.remove = true;
            writes.push_back(std::move(pending));
        } else {
            writes.push_back(prepareSet(*core, w.ref, w.data, w.mode));
        }
    }
    if (writes.empty())
        co_return;
    auto send = commitWrites(core, std::move(writes), {}, QStringLiteral("Committing a batch"));
    co_await std::move(send);
}

QCoro::Task<void> FirestoreDocumentStore::runTransaction(TransactionBody body) {
    return transact(core_, std::move(body));
}

// A null owner throws std::invalid_argument directly from this call and does not go through
// onError. Dropping the returned handle does not stop the listener; that takes cancel() or the
// owner's destruction.
ListenerHandle FirestoreDocumentStore::listen(QObject* owner, Query query,
                                              QuerySnapshotHandler onNext,
                                              ListenErrorHandler onError) {
    if (!owner)
        throw std::invalid_argument("A listener needs an owner");
    Core core = core_;
    // Reads from the server only, so that being offline reaches the listener as a failure instead
    // of an old result posing as a new one. Successful reads still refresh the cache.
    auto fetch = [core, query]() { return readQuery(core, query, ReadSource::Server); };
    auto* listener =
        new FirestoreListener(owner, std::move(fetch), std::move(onNext), std::move(onError),
                              core_->options.pollInterval, core_->options.maxPollInterval);
    return ListenerHandle(listener);
}

ListenerHandle FirestoreDocumentStore::listenDocument(QObject* owner, DocumentRef ref,
                                                      DocumentSnapshotHandler onNext,
                                                      ListenErrorHandler onError) {
    if (!owner)
        throw std::invalid_argument("A listener needs an owner");
    Core core = core_;
    // A plain lambda, not a coroutine: core and ref are passed on by value, so the running task
    // does not depend on the captures.
    auto fetch = [core, ref]() -> QCoro::Task<QuerySnapshot> {
        return wrapDocument(readDocument(core, ref, ReadSource::Server, {}));
    };
    // Unwraps the single snapshot put in by wrapDocument. An empty handler is tolerated.
    QuerySnapshotHandler forward = [onNext = std::move(onNext)](const QuerySnapshot& s) {
        if (onNext && !s.docs.empty())
            onNext(s.docs.front());
    };
    auto* listener =
        new FirestoreListener(owner, std::move(fetch), std::move(forward), std::move(onError),
                              core_->options.pollInterval, core_->options.maxPollInterval);
    return ListenerHandle(listener);
}

// Answers still in flight are kept out by the user comparisons in readDocument, readQuery and
// remember, which take effect once the identity reports a different user.
void FirestoreDocumentStore::clearCache() {
    core_->cache.clear();
}

} // namespace tessaly::app::cloud
