/*
 * Plays a back-end over a local HTTP server: each request becomes a Call, is mapped to a route
 * constant, answered, and recorded. One answer source wins per call, in a fixed order: a scripted
 * timetable failure, a queued response, a handler, then the built-in behaviour over JSON lists
 * held in memory. Writes change those lists, so a later read shows them. Accepted POSTs also pass
 * through a duplicate check that separates first deliveries from repeats. Tests set up data and
 * scripts first, let the client run, then inspect the recorded calls.
 */
#include "tests/support/fake_gateway.h"

#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

namespace tessaly::test {

namespace {

const QString kBase = QStringLiteral("/v1/app");

// The route pattern of a path below the base, or empty for a path the gateway does not serve.
QString routeOf(const QString& method, const QString& path, QString* id) {
    // The patterns are static, so they are compiled once. Each id group is [^/]+, which keeps an
    // id to one non-empty segment: "/xp/s1" gives "s1", while "/xp/s1/add" does not match.
    static const QRegularExpression lesson(
        QStringLiteral("^/students/([^/]+)/lesson-completions$"));
    static const QRegularExpression assignment(
        QStringLiteral("^/catchup-assignments/([^/]+)/(completed|removed)$"));
    static const QRegularExpression xp(QStringLiteral("^/xp/([^/]+)$"));
    static const QRegularExpression profile(QStringLiteral("^/timetable/profiles/([^/]+)$"));
    static const QRegularExpression item(
        QStringLiteral("^/(teaching-space|class-session)/([^/]+)$"));
    static const QRegularExpression centreSessions(
        QStringLiteral("^/franchise/([^/]+)/class_sessions$"));
    static const QRegularExpression inboxRead(QStringLiteral("^/activity-inbox/([^/]+)/read$"));
    const QString route = method + u' ' + path;
    if (method == u"GET") {
        if (const auto m = xp.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kXp;
        }
        if (const auto m = centreSessions.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kCentreSessions;
        }
    }
    if (method == u"PUT") {
        if (const auto m = profile.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kPutProfile;
        }
    }
    // Without the two suffix tests, a PATCH to "/teaching-space/list" would match the item pattern
    // and be taken for an item whose id is "list".
    if ((method == u"PATCH" || method == u"DELETE") && !path.endsWith(QStringLiteral("/list")) &&
        !path.endsWith(QStringLiteral("/create"))) {
        if (const auto m = item.match(path); m.hasMatch()) {
            *id = m.captured(2);
            const bool space = m.captured(1) == u"teaching-space";
            if (method == u"PATCH")
                return space ? FakeGateway::kPatchSpace : FakeGateway::kPatchSession;
            return space ? FakeGateway::kDeleteSpace : FakeGateway::kDeleteSession;
        }
    }
    if (method == u"POST") {
        if (const auto m = inboxRead.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kActivityInboxRead;
        }
        if (const auto m = lesson.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return FakeGateway::kLessonCompletions;
        }
        if (const auto m = assignment.match(path); m.hasMatch()) {
            *id = m.captured(1);
            return m.captured(2) == u"completed" ? FakeGateway::kCompleted : FakeGateway::kRemoved;
        }
    }
    // These routes carry no id, so method and path must equal the constant as a whole, and *id
    // stays untouched. The same path with another method falls through to the empty result.
    for (const QString& fixed : {FakeGateway::kStudentSettings,   FakeGateway::kSelectedFile,
                                 FakeGateway::kScheduleDay,       FakeGateway::kRosterMove,
                                 FakeGateway::kRosterRemove,      FakeGateway::kCatchups,
                                 FakeGateway::kCatchupList,       FakeGateway::kXpAdd,
                                 FakeGateway::kNotifications,     FakeGateway::kScheduleRequests,
                                 FakeGateway::kHomeLessonResults, FakeGateway::kGuardians,
                                 FakeGateway::kProfiles,          FakeGateway::kSpaces,
                                 FakeGateway::kCreateSpace,       FakeGateway::kSessions,
                                 FakeGateway::kCreateSession,     FakeGateway::kTherapists,
                                 FakeGateway::kStudentPresence,   FakeGateway::kActivityInbox}) {
        if (route == fixed)
            return fixed;
    }
    return {};
}

// A missing name, a value that is not a string and a body that is not an object all read as empty,
// so callers need no checks of their own but cannot tell these cases from an empty string.
QString text(const Json& body, const char* name) {
    if (!body.is_object())
        return {};
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? json::toQString(*it) : QString();
}

// Names the delivery a POST stands for; empty means it has no identity and is never a repeat. The
// route is part of the key, so completing assignment "a1" and then removing it gives two different
// keys and both are applied, while completing it twice gives the same key.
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
    // The handler captures this, so the object has to stay at one address for as long as the
    // server can receive requests.
    server_->fallback([this](const RecordedRequest& request) { return answer(request); });
}

FakeGateway::~FakeGateway() = default;

QString FakeGateway::origin() const {
    return server_->baseUrl();
}

// All three back-ends share one origin and are told apart by path alone; the "/api" suffix on the
// legacy base fits the "/api/profile" path that answer() accepts at the host's root.
api::BackendConfig FakeGateway::config() const {
    api::BackendConfig config;
    config.gatewayBaseUrl = origin();
    config.identityBaseUrl = origin();
    config.legacyBaseUrl = origin() + QStringLiteral("/api");
    return config;
}

// Responses for a route are used up in the order they were added, one per call. With two queued,
// the third call goes on to the handler or the built-in answer.
void FakeGateway::queue(const QString& route, FakeResponse response) {
    queued_[route].append(std::move(response));
}

// Unlike a queued response, a handler stays in place for every later call to the route; setting
// another one replaces it.
void FakeGateway::on(const QString& route, Handler handler) {
    handlers_.insert(route, std::move(handler));
}

void FakeGateway::setAssignments(Json assignments) {
    assignments_ = std::move(assignments);
}

// The key is the status filter exactly as the request sends it, so an empty string scripts the
// unfiltered list. The script is not used up, and a queued response or a handler for the list
// route takes precedence over it.
void FakeGateway::scriptAssignmentList(const QString& status, FakeResponse response) {
    listScripts_.insert(status, std::move(response));
}

// Delays the scripted and the built-in list alike, but not a list that came from the queue or a
// handler, since answer() reads this only in its own list branch.
void FakeGateway::delayAssignmentList(const QString& status, int delayMs) {
    listDelays_.insert(status, delayMs);
}

Json FakeGateway::Assignment::toJson() const {
    Json a = Json::object();
    // Empty strings are left out rather than sent as "", so the client meets an absent key, as it
    // does for a null payload or result below.
    const auto put = [&a](const char* key, const QString& value) {
        if (!value.isEmpty())
            a[key] = json::toStd(value);
    };
    put("id", id);
    put("student_slug", studentSlug);
    put("status", status);
    put("franchise_id", centre);
    put("day", day);
    put("slot", slot);
    put("target", target);
    put("title", title);
    put("assigned_at", assignedAt);
    put("completed_at", completedAt);
    if (!payload.is_null())
        a["payload"] = payload;
    if (!result.is_null())
        a["result"] = result;
    return a;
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

// Forgets what was recorded, including the seen keys, so an event sent before counts as new
// afterwards. Queued responses, handlers, scripts and the stored lists stay, and so do statuses
// that earlier calls changed.
void FakeGateway::clear() {
    calls_.clear();
    applied_.clear();
    seen_.clear();
    inboxReads_.clear();
}

namespace {

bool isTimetableWrite(const QString& route) {
    for (const QString& write :
         {FakeGateway::kCreateSpace, FakeGateway::kPatchSpace, FakeGateway::kDeleteSpace,
          FakeGateway::kCreateSession, FakeGateway::kPatchSession, FakeGateway::kDeleteSession}) {
        if (route == write)
            return true;
    }
    return false;
}

} // namespace

// The next calls to the route fail, as many as times says, before any queue, handler or list is
// touched: with times 2 the third call is answered normally. Status 0 drops the connection instead
// of answering. A second call for the same route replaces the first setting, and a route outside
// the timetable writes throws.
void FakeGateway::failTimetableWrite(const QString& route, int status, int times) {
    if (!isTimetableWrite(route))
        throw std::invalid_argument("not a timetable write route");
    timetableFailures_.insert(route, {status, times});
}

// Holds for each call to the route until it is removed with zero or a negative value, and slows
// failures and queued responses too.
void FakeGateway::delayTimetableWrite(const QString& route, int delayMs) {
    if (!isTimetableWrite(route))
        throw std::invalid_argument("not a timetable write route");
    if (delayMs <= 0)
        timetableDelays_.remove(route);
    else
        timetableDelays_.insert(route, delayMs);
}

// The key joins centre and day with "|", and centreAnswer() must build it in the same way to find
// the body.
void FakeGateway::setRosterDay(const QString& franchiseId, const QString& day, Json body) {
    rosterDays_.insert(franchiseId + u'|' + day, std::move(body));
}

namespace {

Json listed(const Json& items) {
    return Json{{"items", items}};
}

// The item of a list whose slug key (any of the keys) is the id; null when none is.
Json* itemBySlug(Json& list, const QString& id, std::initializer_list<const char*> keys) {
    // The returned pointer leads into the list itself, so a caller can edit the item in place, but
    // it must not be kept once the list changes. An absent key reads as empty and would equal an
    // empty id; the route patterns rule that out by requiring at least one character.
    for (Json& item : list) {
        for (const char* key : keys) {
            if (text(item, key) == id)
                return &item;
        }
    }
    return nullptr;
}

void eraseBySlug(Json& list, const QString& id, std::initializer_list<const char*> keys) {
    // Builds a new array of the items to keep instead of erasing while iterating. Every item that
    // matches goes, and an unknown id leaves the content as it was.
    Json kept = Json::array();
    for (Json& item : list) {
        bool match = false;
        for (const char* key : keys)
            match = match || text(item, key) == id;
        if (!match)
            kept.push_back(item);
    }
    list = std::move(kept);
}

} // namespace

// The built-in answers for the centre, profile and timetable routes. No value means the route has
// no behaviour here, and answer() then keeps its default of 200 with an empty object.
std::optional<FakeResponse> FakeGateway::centreAnswer(const Call& call, const QString& id) {
    const QString day = call.query.queryItemValue(QStringLiteral("day"));
    const auto ok = [](const Json& body) { return FakeResponse::json(200, body); };
    if (call.route == kRosterDay) {
        const QString centre = call.query.queryItemValue(QStringLiteral("franchiseId"));
        // A day nobody set is answered with 200 and no rows, not with an error.
        return ok(rosterDays_.value(centre + u'|' + day,
                                    Json{{"day", json::toStd(day)}, {"rows", Json::array()}}));
    }
    if (call.route == kScheduleRequests) {
        Json items = Json::array();
        for (const Json& r : scheduleRequests_) {
            if (day.isEmpty() || text(r, "day") == day)
                items.push_back(r);
        }
        return ok(listed(items));
    }
    if (call.route == kHomeLessonResults)
        return ok(listed(homeLessonResults_));
    if (call.route == kGuardians)
        return ok(guardians_);
    if (call.route == kProfile)
        return ok(profile_);
    if (call.route == kProfiles) {
        Json items = Json::array();
        for (const Json& p : profiles_)
            items.push_back(p);
        Json body{{"items", items}};
        if (!activeProfileId_.isEmpty())
            body["activeProfileId"] = json::toStd(activeProfileId_);
        return ok(body);
    }
    if (call.route == kPutProfile) {
        // The body replaces the whole stored profile; nothing is merged. The two erased keys never
        // reach the stored item, and the active profile id is not changed by a PUT.
        Json stored = call.body.is_object() ? call.body : Json::object();
        stored.erase("active");
        stored.erase("franchiseId");
        profiles_[json::toStd(id)] = stored;
        return ok(Json{{"item", stored}});
    }
    // An item is found under either key, so lists set up with a plain "slug" work as well as those
    // created here, which get the longer key.
    const std::initializer_list<const char*> spaceKeys{"teaching_space_slug", "slug"};
    const std::initializer_list<const char*> sessionKeys{"class_session_slug", "slug"};
    if (call.route == kSpaces)
        return ok(listed(spaces_));
    if (call.route == kSessions) {
        if (classSessionListStatus_ != 200)
            return FakeResponse::json(classSessionListStatus_, Json{{"error", "not_here"}});
        return ok(listed(sessions_));
    }
    if (call.route == kCentreSessions)
        return ok(Json{{"class_sessions", sessions_}});
    if (call.route == kTherapists)
        return ok(listed(therapists_));
    if (call.route == kStudentPresence) {
        Json body{{"items", presence_}};
        if (!presenceServerTime_.isEmpty())
            body["serverTime"] = json::toStd(presenceServerTime_);
        return ok(body);
    }
    if (call.route == kInstitutionDashboard) {
        const QString centre = call.query.queryItemValue(QStringLiteral("franchiseId"));
        return ok(institutionDashboards_.value(centre, Json::object()));
    }
    if (call.route == kCreateSpace || call.route == kCreateSession) {
        const bool space = call.route == kCreateSpace;
        Json item = call.body.is_object() ? call.body : Json::object();
        // One counter serves both kinds and is raised before use: a first space becomes "space-1"
        // and a session created after it "session-2". The slug overwrites one sent in the body.
        const QString slug = QStringLiteral("%1-%2")
                                 .arg(space ? QStringLiteral("space") : QStringLiteral("session"))
                                 .arg(++created_);
        item[space ? "teaching_space_slug" : "class_session_slug"] = json::toStd(slug);
        (space ? spaces_ : sessions_).push_back(item);
        return ok(item);
    }
    if (call.route == kPatchSpace || call.route == kPatchSession) {
        const bool space = call.route == kPatchSpace;
        Json& list = space ? spaces_ : sessions_;
        Json* item = itemBySlug(list, id, space ? spaceKeys : sessionKeys);
        if (!item)
            return FakeResponse::json(404, Json{{"error", "not_found"}});
        // Merges at the top level only: sent keys replace the old values whole, a null is stored
        // as null, and keys not sent stay. A body that is not an object changes nothing and still
        // answers the item.
        for (auto it = call.body.begin(); call.body.is_object() && it != call.body.end(); ++it)
            (*item)[it.key()] = it.value();
        return ok(*item);
    }
    if (call.route == kDeleteSpace || call.route == kDeleteSession) {
        const bool space = call.route == kDeleteSpace;
        eraseBySlug(space ? spaces_ : sessions_, id, space ? spaceKeys : sessionKeys);
        // The answer is the same whether or not an item matched, so deleting twice succeeds twice.
        return ok(Json{{"deleted", true}});
    }
    return std::nullopt;
}

FakeResponse FakeGateway::answer(const RecordedRequest& request) {
    Call call;
    call.method = request.method;
    // The contract and the profile sit at the host's root, the rest below the base.
    if (request.path == u"/app/roster/day" || request.path == u"/api/profile" ||
        request.path == u"/app/institution/dashboard") {
        call.path = request.path;
        call.route = call.method + u' ' + call.path;
        // A root path called with the wrong method loses its route and ends in the 404 below,
        // which is recorded.
        if (call.route != kRosterDay && call.route != kProfile &&
            call.route != kInstitutionDashboard)
            call.route.clear();
    } else if (!request.path.startsWith(kBase + u'/')) {
        // This return comes before anything is recorded, so a request outside the base leaves no
        // trace in calls_.
        return FakeResponse::json(404, Json{{"error", "not_found"}});
    }
    if (call.path.isEmpty())
        call.path = request.path.mid(kBase.size());
    call.query = request.query;
    const QString authorization =
        request.header(QStringLiteral("Authorization")).value_or(QString());
    if (authorization.startsWith(QStringLiteral("Bearer ")))
        call.bearer = authorization.mid(7);
    call.body = request.json();
    QString id;
    // Root paths already have their route; routeOf() would overwrite it with an empty one.
    if (!call.path.startsWith(QStringLiteral("/app/")) &&
        !call.path.startsWith(QStringLiteral("/api/")))
        call.route = routeOf(call.method, call.path, &id);
    // An inbox id is one encoded segment: it is read from the target as sent.
    if (call.method == u"POST" && (call.route.isEmpty() || call.route == kActivityInboxRead)) {
        const QString target = request.rawTarget.section(u'?', 0, 0);
        const QString prefix = kBase + QStringLiteral("/activity-inbox/");
        const QString suffix = QStringLiteral("/read");
        const QString segment =
            target.size() > prefix.size() + suffix.size()
                ? target.mid(prefix.size(), target.size() - prefix.size() - suffix.size())
                : QString();
        if (target.startsWith(prefix) && target.endsWith(suffix) && !segment.isEmpty() &&
            !segment.contains(u'/')) {
            call.route = kActivityInboxRead;
            id = QUrl::fromPercentEncoding(segment.toUtf8());
        }
    }
    if (call.route.isEmpty()) {
        call.status = 404;
        calls_.append(call);
        return FakeResponse::json(404, Json{{"error", "not_found"}});
    }

    FakeResponse response = FakeResponse::json(200, Json::object());
    // An entry whose times has reached 0 stays in the map but no longer applies, so the chain
    // moves on to the queue.
    if (auto failure = timetableFailures_.find(call.route);
        failure != timetableFailures_.end() && failure->times > 0) {
        --failure->times;
        response = failure->status == 0
                       ? FakeResponse::drop()
                       : FakeResponse::json(failure->status, Json{{"error", "scripted"}});
    } else if (auto it = queued_.find(call.route); it != queued_.end() && !it->isEmpty())
        response = it->takeFirst();
    else if (auto handler = handlers_.constFind(call.route); handler != handlers_.constEnd())
        response = (*handler)(call);
    else if (call.route == kCatchupList) {
        const QString slug = call.query.queryItemValue(QStringLiteral("studentSlug"));
        const QString status = call.query.queryItemValue(QStringLiteral("status"));
        Json items = Json::array();
        for (const Json& a : assignments_) {
            // An empty filter matches everything, the slug may be stored under either spelling,
            // and an assignment without a status is listed under every status.
            if ((slug.isEmpty() || text(a, "student_slug") == slug ||
                 text(a, "studentSlug") == slug) &&
                (status.isEmpty() || text(a, "status").isEmpty() || text(a, "status") == status))
                items.push_back(a);
        }
        if (const auto scripted = listScripts_.constFind(status);
            scripted != listScripts_.constEnd())
            response = *scripted;
        else
            response = FakeResponse::json(200, Json{{"items", items}});
        if (const auto delay = listDelays_.constFind(status); delay != listDelays_.constEnd())
            response.delayMs = *delay;
    } else if (call.route == kActivityInbox) {
        const QString flag = call.query.queryItemValue(QStringLiteral("institution"));
        Json items = Json::array();
        for (const Json& item : inbox_) {
            const Json& institution = item.is_object() ? json::member(item, "institution") : Json();
            // An item whose institution is null is listed for both values of the flag. Any flag
            // other than "true", even a missing one, counts as false.
            if (institution.is_null() ||
                (institution.is_boolean() && institution.get<bool>() == (flag == u"true")))
                items.push_back(item);
        }
        response = FakeResponse::json(200, Json{{"items", items}});
    } else if (call.route == kActivityInboxRead) {
        // Starts as not found and turns into success on a match. The loop does not stop there, so
        // items sharing an id are all marked.
        response = FakeResponse::json(404, Json{{"error", "not_found"}});
        for (Json& item : inbox_)
            if (item.is_object() && text(item, "id") == id) {
                item["readAt"] = "2026-01-05T08:00:00.000Z";
                item["isNew"] = false;
                inboxReads_.append(id);
                response = FakeResponse::json(200, Json{{"ok", true}});
            }
    } else if (std::optional<FakeResponse> centre = centreAnswer(call, id)) {
        response = std::move(*centre);
    }

    // Applied after the answer is chosen, so it overrides a delay the response already had.
    if (const auto delay = timetableDelays_.constFind(call.route);
        delay != timetableDelays_.constEnd())
        response.delayMs = *delay;

    // A dropped connection counts as not accepted, and its call is recorded with status 0.
    const bool accepted = response.action == FakeResponse::Action::Respond &&
                          response.status >= 200 && response.status < 300;
    call.status = response.action == FakeResponse::Action::Respond ? response.status : 0;
    // Only accepted POSTs use up their key, so a retry after a failure is a first delivery. If
    // event "e1" gets a 500, then 200 twice, the second attempt is applied and the third is the
    // repeat.
    if (accepted && call.method == u"POST") {
        call.dedupeKey = dedupeKey(call.route, id, call.body);
        call.repeat = !call.dedupeKey.isEmpty() && seen_.contains(call.dedupeKey);
        if (!call.repeat) {
            if (!call.dedupeKey.isEmpty())
                seen_.insert(call.dedupeKey);
            // A POST without a key is listed under its bare route, once for each accepted call.
            applied_.append(call.dedupeKey.isEmpty() ? call.route : call.dedupeKey);
            if (call.route == kCompleted || call.route == kRemoved) {
                for (Json& a : assignments_) {
                    // Depends on the accepted status, not on who answered, so a queued 200 updates
                    // the assignment too and later list calls filter on the new status. The id
                    // must be a JSON string to be equal.
                    if (a.is_object() && a.value("id", Json()) == Json(json::toStd(id)))
                        a["status"] = call.route == kCompleted ? "completed" : "removed";
                }
            }
        }
    }
    // Appended last, so the record holds the final status and the repeat mark.
    calls_.append(call);
    return response;
}

} // namespace tessaly::test
