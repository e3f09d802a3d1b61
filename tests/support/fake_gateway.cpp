#include "tests/support/fake_gateway.h"

#include <QRegularExpression>

namespace tessaly::test {

namespace {

const QString kBase = QStringLiteral("/v1/app");

// The route pattern of a path below the base, or empty for a path the gateway does not serve.
QString routeOf(const QString& method, const QString& path, QString* id) {
    static const QRegularExpression lesson(
        QStringLiteral("^/students/([^/]+)/lesson-completions$"));
    static const QRegularExpression assignment(
        QStringLiteral("^/catchup-assignments/([^/]+)/(completed|removed)$"));
    static const QRegularExpression xp(QStringLiteral("^/xp/([^/]+)$"));
    const QString route = method + u' ' + path;
    if (method == u"GET") {
        if (const auto m = xp.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kXp;
        }
    }
    if (method == u"POST") {
        if (const auto m = lesson.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kLessonCompletions;
        }
        if (const auto m = assignment.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return m.captured(2) == u"completed" ? FakeGateway::kCompleted : FakeGateway::kRemoved;
        }
    }
    for (const QString& fixed :
         {FakeGateway::kStudentSettings, FakeGateway::kSelectedFile, FakeGateway::kScheduleDay,
          FakeGateway::kRosterMove, FakeGateway::kRosterRemove, FakeGateway::kCatchups,
          FakeGateway::kCatchupList, FakeGateway::kXpAdd, FakeGateway::kNotifications}) {
        if (route == fixed)
            return fixed;
    }
    return {};
}

QString text(const Json& body, const char* name) {
    if (!body.is_object())
        return {};
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? json::toQString(*it) : QString();
}

QString dedupeKey(const QString& route, const QString& id, const Json& body) {
    QString key;
    if (route == FakeGateway::kXpAdd)
        key = text(body, "eventId");
    else if (route == FakeGateway::kLessonCompletions)
        key = text(body, "sessionId");
    else if (route == FakeGateway::kCatchups)
        key = text(body, "lessonId");
    else if (route == FakeGateway::kCompleted || route == FakeGateway::kRemoved)
        key = id;
    return key.isEmpty() ? QString() : route + u' ' + key;
}

} // namespace

FakeGateway::FakeGateway() : server_(std::make_unique<FakeHttpServer>()) {
    server_->fallback([this](const RecordedRequest& request) { return answer(request); });
}

FakeGateway::~FakeGateway() = default;

QString FakeGateway::origin() const {
    return server_->baseUrl();
}

api::BackendConfig FakeGateway::config() const {
    api::BackendConfig config;
    config.gatewayBaseUrl = origin();
    config.identityBaseUrl = origin();
    config.legacyBaseUrl = origin() + QStringLiteral("/api");
    return config;
}

void FakeGateway::queue(const QString& route, FakeResponse response) {
    queued_[route].append(std::move(response));
}

void FakeGateway::on(const QString& route, Handler handler) {
    handlers_.insert(route, std::move(handler));
}

void FakeGateway::setAssignments(Json assignments) {
    assignments_ = std::move(assignments);
}

QList<FakeGateway::Call> FakeGateway::callsTo(const QString& route) const {
    QList<Call> out;
    for (const Call& call : calls_) {
        if (call.route == route)
            out.append(call);
    }
    return out;
}

int FakeGateway::repeats() const {
    int n = 0;
    for (const Call& call : calls_)
        n += call.repeat ? 1 : 0;
    return n;
}

void FakeGateway::clear() {
    calls_.clear();
    applied_.clear();
    seen_.clear();
}

FakeResponse FakeGateway::answer(const RecordedRequest& request) {
    if (!request.path.startsWith(kBase + u'/'))
        return FakeResponse::json(404, Json{{"error", "not_found"}});
    Call call;
    call.method = request.method;
    call.path = request.path.mid(kBase.size());
    call.query = request.query;
    const QString authorization =
        request.header(QStringLiteral("Authorization")).value_or(QString());
    if (authorization.startsWith(QStringLiteral("Bearer ")))
        call.bearer = authorization.mid(7);
    call.body = request.json();
    QString id;
    call.route = routeOf(call.method, call.path, &id);
    if (call.route.isEmpty()) {
        call.status = 404;
        calls_.append(call);
        return FakeResponse::json(404, Json{{"error", "not_found"}});
    }

    FakeResponse response = FakeResponse::json(200, Json::object());
    if (auto it = queued_.find(call.route); it != queued_.end() && !it->isEmpty())
        response = it->takeFirst();
    else if (auto handler = handlers_.constFind(call.route); handler != handlers_.constEnd())
        response = (*handler)(call);
    else if (call.route == kCatchupList) {
        const QString slug = call.query.queryItemValue(QStringLiteral("studentSlug"));
        Json items = Json::array();
        for (const Json& a : assignments_) {
            if (slug.isEmpty() || text(a, "student_slug") == slug || text(a, "studentSlug") == slug)
                items.push_back(a);
        }
        response = FakeResponse::json(200, Json{{"items", items}});
    }

    const bool accepted = response.action == FakeResponse::Action::Respond &&
                          response.status >= 200 && response.status < 300;
    call.status = response.action == FakeResponse::Action::Respond ? response.status : 0;
    if (accepted && call.method == u"POST") {
        call.dedupeKey = dedupeKey(call.route, id, call.body);
        call.repeat = !call.dedupeKey.isEmpty() && seen_.contains(call.dedupeKey);
        if (!call.repeat) {
            if (!call.dedupeKey.isEmpty())
                seen_.insert(call.dedupeKey);
            applied_.append(call.dedupeKey.isEmpty() ? call.route : call.dedupeKey);
            if (call.route == kCompleted || call.route == kRemoved) {
                for (Json& a : assignments_) {
                    if (a.is_object() && a.value("id", Json()) == Json(json::toStd(id)))
                        a["status"] = call.route == kCompleted ? "completed" : "removed";
                }
            }
        }
    }
    calls_.append(call);
    return response;
}

} // namespace tessaly::test
