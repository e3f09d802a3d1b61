#include "app/api/node_backend_api.h"

#include "app/api/api_errors.h"
#include "app/api/json_shapes.h"
#include "app/api/path_segment.h"
#include "app/core/log.h"

namespace tessaly::api {
namespace {

std::string s(const QString& text) {
    return text.toStdString();
}

QList<QPair<QString, QString>> franchiseQuery(const QString& franchiseId) {
    if (franchiseId.isEmpty())
        return {};
    return {{QStringLiteral("franchiseId"), franchiseId}};
}

QString centreItemPath(NodeBackendApi::CentreItem item) {
    return item == NodeBackendApi::CentreItem::classSession ? QStringLiteral("/class-session")
                                                            : QStringLiteral("/teaching-space");
}

// An optional id goes into the body only when it is there and not null.
void putId(Json& body, const char* key, const std::optional<Json>& id) {
    if (id && !id->is_null())
        body[key] = *id;
}

QString catchupAssignmentPath(const QString& id, const char* step) {
    return QStringLiteral("/catchup-assignments/") + pathSegment(id) + u'/' +
           QString::fromLatin1(step);
}

} // namespace

NodeBackendApi::NodeBackendApi(std::shared_ptr<NodeApiClient> client)
    : client_(std::move(client)) {}

Json NodeBackendApi::extractItems(const Json& data) {
    if (data.is_array())
        return mapElements(data);
    if (data.is_object()) {
        for (const char* key : {"items", "class_sessions"}) {
            const auto it = data.find(key);
            if (it != data.end() && it->is_array())
                return mapElements(*it);
        }
    }
    return Json::array();
}

QCoro::Task<Json> NodeBackendApi::post(QString path, Json body) {
    const http::HttpResponse response =
        co_await client_->postJson(std::move(path), std::move(body));
    co_return asMap(response.data);
}

QCoro::Task<Json> NodeBackendApi::send(QString method, QString path, Query query,
                                       std::optional<Json> body) {
    http::HttpRequest r = client_->client().newRequest(method, path);
    r.query = std::move(query);
    r.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    r.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (body)
        r.body = json::dump(*body);
    const http::HttpResponse response = co_await client_->client().fetch(std::move(r));
    co_return asMap(response.data);
}

QCoro::Task<Json> NodeBackendApi::getMap(QString path, Query query) {
    const http::HttpResponse response =
        co_await client_->client().get(std::move(path), std::move(query));
    co_return asMap(response.data);
}

QCoro::Task<Json> NodeBackendApi::getList(QString path, Query query) {
    const http::HttpResponse response =
        co_await client_->client().get(std::move(path), std::move(query));
    co_return extractItems(response.data);
}

QCoro::Task<Json> NodeBackendApi::getCatchupAssignments(QString studentSlug, QString status) {
    Query query;
    if (!studentSlug.isEmpty())
        query.append({QStringLiteral("studentSlug"), studentSlug});
    if (!status.isEmpty())
        query.append({QStringLiteral("status"), status});
    co_return co_await getList(QStringLiteral("/catchup-assignments"), std::move(query));
}

QCoro::Task<Json> NodeBackendApi::postRosterCatchup(RosterCatchup c) {
    Json body{{"studentSlug", s(c.studentSlug)},
              {"day", s(c.day)},
              {"slot", s(c.slot)},
              {"target", s(c.target)},
              {"taskType", s(c.taskType.isEmpty() ? QStringLiteral("catchup_lesson") : c.taskType)},
              {"lessonId", s(c.day + u':' + c.slot + u':' + c.studentSlug)}};
    if (!c.guardianId.isEmpty())
        body["guardianId"] = s(c.guardianId);
    if (!c.title.isEmpty())
        body["title"] = s(c.title);
    if (c.payload.is_object() && !c.payload.empty())
        body["payload"] = c.payload;
    if (!c.franchiseId.isEmpty())
        body["franchiseId"] = s(c.franchiseId);
    co_return co_await post(QStringLiteral("/catchup-assignments"), std::move(body));
}

QCoro::Task<void> NodeBackendApi::removeCatchupAssignment(QString id) {
    const QString path = catchupAssignmentPath(id, "removed");
    co_await post(path, Json::object());
}

QCoro::Task<void> NodeBackendApi::completeCatchupAssignment(QString id, Json result) {
    const QString path = catchupAssignmentPath(id, "completed");
    Json body{{"result", std::move(result)}};
    co_await post(path, std::move(body));
}

QCoro::Task<void> NodeBackendApi::markCatchupAssignmentViewed(QString id) {
    const QString path = catchupAssignmentPath(id, "viewed");
    co_await post(path, Json::object());
}

QCoro::Task<Json> NodeBackendApi::postRosterMove(QString studentSlug, QString fromSlot,
                                                 QString toSlot, std::optional<Json> studentId,
                                                 std::optional<Json> fromScheduleId,
                                                 std::optional<Json> toScheduleId) {
    Json body{{"studentSlug", s(studentSlug)}, {"fromSlot", s(fromSlot)}, {"toSlot", s(toSlot)}};
    putId(body, "studentId", studentId);
    putId(body, "fromScheduleId", fromScheduleId);
    putId(body, "toScheduleId", toScheduleId);
    co_return co_await post(QStringLiteral("/roster/move"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::postRosterRemove(QString studentSlug, QString fromSlot,
                                                   std::optional<Json> studentId,
                                                   std::optional<Json> fromScheduleId) {
    Json body{{"studentSlug", s(studentSlug)}, {"fromSlot", s(fromSlot)}};
    putId(body, "studentId", studentId);
    putId(body, "fromScheduleId", fromScheduleId);
    co_return co_await post(QStringLiteral("/roster/remove"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::postScheduleSyncDay(QString day, Json weekDay,
                                                      QString franchiseId, Json rows,
                                                      std::optional<QString> teachingSpaceSlug) {
    Json body{{"day", s(day)}, {"weekDay", std::move(weekDay)}, {"franchiseId", s(franchiseId)}};
    if (teachingSpaceSlug)
        body["teachingSpaceSlug"] = s(*teachingSpaceSlug);
    body["rows"] = rows.is_array() ? std::move(rows) : Json::array();
    co_return co_await post(QStringLiteral("/schedule/sync-day"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::getScheduleRequests(QString day) {
    Query query;
    if (!day.isEmpty())
        query.append({QStringLiteral("day"), day});
    co_return co_await getList(QStringLiteral("/schedule-requests"), std::move(query));
}

QCoro::Task<Json> NodeBackendApi::postSelectedFileSync(QString studentSlug, QString feature,
                                                       QString fileName, QString language,
                                                       std::optional<qint64> speedMs) {
    Json body{{"studentSlug", s(studentSlug)}, {"feature", s(feature)}, {"fileName", s(fileName)}};
    if (!language.isEmpty())
        body["language"] = s(language);
    if (speedMs)
        body["speedMs"] = *speedMs;
    debugLog(QStringLiteral("[cloud-sync] POST /sync/selected-file student=") + studentSlug +
             QStringLiteral(" feature=") + feature + QStringLiteral(" file=") + fileName);
    co_return co_await post(QStringLiteral("/sync/selected-file"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::postStudentSettingsSync(QString studentSlug, Json settings,
                                                          std::optional<qint64> clientUpdatedAtMs) {
    QStringList keys;
    if (settings.is_object()) {
        for (auto it = settings.begin(); it != settings.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    Json body{{"studentSlug", s(studentSlug)},
              {"settings", settings.is_object() ? settings : Json::object()}};
    if (clientUpdatedAtMs)
        body["clientUpdatedAtMs"] = *clientUpdatedAtMs;
    debugLog(QStringLiteral("[cloud-sync] POST /sync/student-settings student=") + studentSlug +
             QStringLiteral(" keys=[") + keys.join(QStringLiteral(", ")) + u']');
    co_return co_await post(QStringLiteral("/sync/student-settings"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::postLessonCompletion(Json completion, QString studentSlug) {
    const QString path = QStringLiteral("/students/") + pathSegment(studentSlug) +
                         QStringLiteral("/lesson-completions");
    co_return co_await post(path, std::move(completion));
}

QCoro::Task<Json> NodeBackendApi::postXpAdd(QString studentSlug, qint64 xp, QString reason,
                                            QString eventId) {
    Json body{{"studentSlug", s(studentSlug)}, {"xp", xp}};
    if (!reason.isEmpty())
        body["reason"] = s(reason);
    if (!eventId.isEmpty())
        body["eventId"] = s(eventId);
    co_return co_await post(QStringLiteral("/xp/add"), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::getXp(QString studentSlug) {
    co_return co_await getMap(QStringLiteral("/xp/") + pathSegment(studentSlug));
}

QCoro::Task<Json> NodeBackendApi::postNotificationSend(QString title, QString body,
                                                       QString studentSlug, QString franchiseId) {
    Json payload{{"title", s(title)}, {"body", s(body)}};
    if (!studentSlug.isEmpty())
        payload["studentSlug"] = s(studentSlug);
    if (!franchiseId.isEmpty())
        payload["franchiseId"] = s(franchiseId);
    co_return co_await post(QStringLiteral("/notifications/send"), std::move(payload));
}

QCoro::Task<Json> NodeBackendApi::getTimetableProfilesBundle(QString franchiseId) {
    Query query{{QStringLiteral("franchiseId"), franchiseId}};
    co_return co_await getMap(QStringLiteral("/timetable/profiles"), std::move(query));
}

QCoro::Task<Json> NodeBackendApi::putTimetableProfile(QString franchiseId, Json profile,
                                                      QString profileId) {
    Json body = profile.is_object() ? std::move(profile) : Json::object();
    body["franchiseId"] = s(franchiseId);
    co_return co_await send(QStringLiteral("PUT"),
                            QStringLiteral("/timetable/profiles/") + pathSegment(profileId), {},
                            std::move(body));
}

QCoro::Task<Json> NodeBackendApi::getClassSessions(QString franchiseId) {
    const QString id = franchiseId.trimmed();
    std::optional<int> status;
    try {
        co_return co_await getList(QStringLiteral("/class-session/list"), franchiseQuery(id));
    } catch (const ApiException& e) {
        status = e.statusCode();
        if (id.isEmpty() || !(status == 404 || status == 400 || status == 405))
            throw;
    }
    // Older back-ends list a centre's class sessions below the franchise.
    co_return co_await getList(QStringLiteral("/franchise/") + pathSegment(id) +
                                   QStringLiteral("/class_sessions"),
                               franchiseQuery(id));
}

QCoro::Task<Json> NodeBackendApi::getTeachingSpaces(QString franchiseId) {
    co_return co_await getList(QStringLiteral("/teaching-space/list"), franchiseQuery(franchiseId));
}

QCoro::Task<Json> NodeBackendApi::saveCentreItem(CentreItem item, QString franchiseId,
                                                 std::optional<QString> id, Json body) {
    const QString kind = centreItemPath(item);
    if (!id)
        co_return co_await send(QStringLiteral("POST"), kind + QStringLiteral("/create"),
                                franchiseQuery(franchiseId), std::move(body));
    co_return co_await send(QStringLiteral("PATCH"), kind + u'/' + pathSegment(*id),
                            franchiseQuery(franchiseId), std::move(body));
}

QCoro::Task<Json> NodeBackendApi::deleteCentreItem(CentreItem item, QString id,
                                                   QString franchiseId) {
    co_return co_await send(QStringLiteral("DELETE"), centreItemPath(item) + u'/' + pathSegment(id),
                            franchiseQuery(franchiseId), std::nullopt);
}

QCoro::Task<Json> NodeBackendApi::deleteClassSession(QString id, QString franchiseId) {
    co_return co_await deleteCentreItem(CentreItem::classSession, std::move(id),
                                        std::move(franchiseId));
}

QCoro::Task<Json> NodeBackendApi::getTherapists(QString franchiseId) {
    co_return co_await getList(QStringLiteral("/therapists"), franchiseQuery(franchiseId));
}

QCoro::Task<Json> NodeBackendApi::getCentreHomeLessonResults() {
    co_return co_await getList(QStringLiteral("/institution/home-lesson-results"));
}

} // namespace tessaly::api
