#pragma once

#include "app/api/backend_config.h"
#include "tests/support/fake_http_server.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::test {

// The gateway's application API ("/v1/app") as the outbox uses it, over FakeHttpServer on
// 127.0.0.1. Every request is recorded with its bearer; answers are programmable per route and
// per call; accepted operations are applied once each (see fake_gateway.md for the contract).
class FakeGateway {
public:
    // One request as the gateway saw it.
    struct Call {
        QString method;
        QString route; // the route's pattern, "POST /catchup-assignments/{id}/completed"
        QString path;  // below "/v1/app", decoded
        QString bearer;
        Json body;
        QUrlQuery query;
        // For the routes with a repeat key: the key, and whether it was applied before.
        QString dedupeKey;
        bool repeat = false;
        int status = 0; // what was answered
    };
    using Handler = std::function<FakeResponse(const Call&)>;

    FakeGateway();
    ~FakeGateway();

    // The gateway origin for the clients (no "/v1").
    QString origin() const;
    api::BackendConfig config() const;
    FakeHttpServer& server() { return *server_; }

    // Answers for the next calls of a route ("POST /xp/add", "POST
    // /students/{slug}/lesson-completions", ...), used once each before its handler.
    void queue(const QString& route, FakeResponse response);
    // The answer for every call of a route; 200 {} by default.
    void on(const QString& route, Handler handler);
    // What GET /catchup-assignments lists (also changed by /completed and /removed), filtered by
    // the query's "studentSlug" and "status" when given (a row without a status is listed for
    // every status).
    void setAssignments(Json assignments);
    const Json& assignments() const { return assignments_; }
    // One assignment as the back-end lists it; empty fields are left out.
    struct Assignment {
        QString id, studentSlug, status, centre, day, slot, target, title;
        QString assignedAt, completedAt;
        Json payload;
        Json result;
        Json toJson() const;
    };
    // The list call of one status ("" for the call without a status) answers this instead of
    // the list, every time (a refusal, a drop, a hang); or answers the list after the delay.
    void scriptAssignmentList(const QString& status, FakeResponse response);
    void delayAssignmentList(const QString& status, int delayMs);

    // The centre dashboard's reads. The roster day is served at the host's root
    // ("/app/roster/day"), by centre and day; a day not set answers no rows.
    void setRosterDay(const QString& franchiseId, const QString& day, Json body);
    // Listed by GET /schedule-requests, filtered by "day" when the query has one.
    void setScheduleRequests(Json items) { scheduleRequests_ = std::move(items); }
    void setHomeLessonResults(Json items) { homeLessonResults_ = std::move(items); }
    // The guardians of GET /guardians, and the profile of GET "/api/profile" (the tenant and
    // centre the guardian list is asked for).
    void setGuardians(Json items) { guardians_ = std::move(items); }
    void setProfile(Json profile) { profile_ = std::move(profile); }

    // The timetable: profiles by id (PUT stores the body without "active" and "franchiseId",
    // answers it as "item"), teaching spaces and class sessions (create gives the next slug,
    // "space-1", "session-1", ...; patch and delete by slug), therapists.
    Json& profiles() { return profiles_; }
    void setActiveProfileId(QString id) { activeProfileId_ = std::move(id); }
    Json& teachingSpaces() { return spaces_; }
    Json& classSessions() { return sessions_; }
    void setTherapists(Json items) { therapists_ = std::move(items); }
    // A status other than 200 makes GET /class-session/list fail with it; the centre's older
    // list (GET /franchise/{id}/class_sessions) always answers.
    void setClassSessionListStatus(int status) { classSessionListStatus_ = status; }

    // The centre dashboard's live reads. GET /institution/student-presence answers the items
    // with "serverTime" (left out when empty); the app-contract snapshot is served at the host's
    // root ("/app/institution/dashboard") by centre, {} for a centre not set.
    void setStudentPresence(Json items, QString serverTime) {
        presence_ = std::move(items);
        presenceServerTime_ = std::move(serverTime);
    }
    void setInstitutionDashboard(const QString& franchiseId, Json body) {
        institutionDashboards_.insert(franchiseId, std::move(body));
    }

    // The timetable's writes on demand (kCreateSpace, kPatchSpace, kDeleteSpace, kCreateSession,
    // kPatchSession, kDeleteSession): the next `times` calls of the route answer `status` (0
    // drops the connection) and change nothing; a delay holds every answer of the route by that
    // many milliseconds (0 ends it), the change itself made on arrival.
    void failTimetableWrite(const QString& route, int status = 500, int times = 1);
    void delayTimetableWrite(const QString& route, int delayMs);

    // The activity inbox: GET /activity-inbox lists the items of its "institution" flag ("true"
    // or "false"; an item without "institution" is listed for both) as {"items": [...]};
    // POST /activity-inbox/{id}/read records the id and stamps the item's "readAt" and "isNew"
    // false, 404 for an id not listed.
    void setActivityInbox(Json items) { inbox_ = std::move(items); }
    const Json& activityInbox() const { return inbox_; }
    const QStringList& inboxReads() const { return inboxReads_; }

    const QList<Call>& calls() const { return calls_; }
    QList<Call> callsTo(const QString& route) const;
    // Operations applied (accepted and not repeats), in arrival order.
    const QStringList& applied() const { return applied_; }
    int repeats() const;
    void clear();

    static inline const QString kLessonCompletions =
        QStringLiteral("POST /students/{slug}/lesson-completions");
    static inline const QString kStudentSettings = QStringLiteral("POST /sync/student-settings");
    static inline const QString kSelectedFile = QStringLiteral("POST /sync/selected-file");
    static inline const QString kScheduleDay = QStringLiteral("POST /schedule/sync-day");
    static inline const QString kRosterMove = QStringLiteral("POST /roster/move");
    static inline const QString kRosterRemove = QStringLiteral("POST /roster/remove");
    static inline const QString kCatchups = QStringLiteral("POST /catchup-assignments");
    static inline const QString kCatchupList = QStringLiteral("GET /catchup-assignments");
    static inline const QString kCompleted =
        QStringLiteral("POST /catchup-assignments/{id}/completed");
    static inline const QString kRemoved = QStringLiteral("POST /catchup-assignments/{id}/removed");
    static inline const QString kXpAdd = QStringLiteral("POST /xp/add");
    static inline const QString kXp = QStringLiteral("GET /xp/{slug}");
    static inline const QString kNotifications = QStringLiteral("POST /notifications/send");
    static inline const QString kRosterDay = QStringLiteral("GET /app/roster/day");
    static inline const QString kScheduleRequests = QStringLiteral("GET /schedule-requests");
    static inline const QString kHomeLessonResults =
        QStringLiteral("GET /institution/home-lesson-results");
    static inline const QString kGuardians = QStringLiteral("GET /guardians");
    static inline const QString kProfile = QStringLiteral("GET /api/profile");
    static inline const QString kProfiles = QStringLiteral("GET /timetable/profiles");
    static inline const QString kPutProfile = QStringLiteral("PUT /timetable/profiles/{id}");
    static inline const QString kSpaces = QStringLiteral("GET /teaching-space/list");
    static inline const QString kCreateSpace = QStringLiteral("POST /teaching-space/create");
    static inline const QString kPatchSpace = QStringLiteral("PATCH /teaching-space/{id}");
    static inline const QString kDeleteSpace = QStringLiteral("DELETE /teaching-space/{id}");
    static inline const QString kSessions = QStringLiteral("GET /class-session/list");
    static inline const QString kCentreSessions =
        QStringLiteral("GET /franchise/{id}/class_sessions");
    static inline const QString kCreateSession = QStringLiteral("POST /class-session/create");
    static inline const QString kPatchSession = QStringLiteral("PATCH /class-session/{id}");
    static inline const QString kDeleteSession = QStringLiteral("DELETE /class-session/{id}");
    static inline const QString kTherapists = QStringLiteral("GET /therapists");
    static inline const QString kStudentPresence =
        QStringLiteral("GET /institution/student-presence");
    static inline const QString kInstitutionDashboard =
        QStringLiteral("GET /app/institution/dashboard");
    static inline const QString kActivityInbox = QStringLiteral("GET /activity-inbox");
    static inline const QString kActivityInboxRead =
        QStringLiteral("POST /activity-inbox/{id}/read");

private:
    FakeResponse answer(const RecordedRequest& request);
    // The default answer of the centre dashboard's routes; none for the others.
    std::optional<FakeResponse> centreAnswer(const Call& call, const QString& id);

    std::unique_ptr<FakeHttpServer> server_;
    QHash<QString, QList<FakeResponse>> queued_;
    QHash<QString, Handler> handlers_;
    Json assignments_ = Json::array();
    QHash<QString, FakeResponse> listScripts_;
    QHash<QString, int> listDelays_;
    QHash<QString, Json> rosterDays_;
    Json scheduleRequests_ = Json::array();
    Json homeLessonResults_ = Json::array();
    Json guardians_ = Json::array();
    Json profile_ = Json::object();
    Json profiles_ = Json::object();
    QString activeProfileId_;
    Json spaces_ = Json::array();
    Json sessions_ = Json::array();
    Json therapists_ = Json::array();
    int classSessionListStatus_ = 200;
    Json presence_ = Json::array();
    QString presenceServerTime_;
    QHash<QString, Json> institutionDashboards_;
    int created_ = 0;
    struct ScriptedFailure {
        int status = 500;
        int times = 0;
    };
    QHash<QString, ScriptedFailure> timetableFailures_;
    QHash<QString, int> timetableDelays_;
    Json inbox_ = Json::array();
    QStringList inboxReads_;
    QList<Call> calls_;
    QStringList applied_;
    QSet<QString> seen_;
};

} // namespace tessaly::test
