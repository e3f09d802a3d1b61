#pragma once

#include "app/api/backend_config.h"
#include "app/api/identity_api.h"
#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/db_helper/sql.h"
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"
#include "app/roster/centre_roster_repository.h"
#include "app/session/tenant/franchise_scope.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::api {
class NodeBackendApi;
}
namespace tessaly::db {
class DBHelper;
class WriteTx;
} // namespace tessaly::db
namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::contract {
class TessalyApiClient;
struct RosterDayDto;
} // namespace tessaly::contract
namespace tessaly::repositories {
class GatewayParentRepository;
}
namespace tessaly::storage {
class StudentStore;
class RosterStore;
class SyncQueueStore;
} // namespace tessaly::storage
namespace tessaly::app::cloud {
class DocumentStore;
}

namespace tessaly::institution {

// One placed learner of a roster day, keys in snake_case (franchise_id, day, week_day, slot,
// corvanta_booking, student_slug, student_number, display_name, teaching_space_slug,
// class_session_slug).
using RosterRows = QList<Json>;

// A local change of a roster day that is sent as the day's SCHEDULE_SYNC_DAY row.
struct ScheduleDayWrite {
    QString day;         // yyyy-MM-dd
    QString franchiseId; // made canonical for the row
    QString teachingSpaceSlug;
    QString weekDay;
    // Every id the day's rows may be stored under (read back over all of them).
    QStringList franchiseIds;
    // The change itself, inside the write; a failure rolls back the change and the row.
    std::function<void(const db::WriteTx&)> change;
};

// ---- A roster week staged in one write ----
// Several days of one teaching space changed together: the change, then one SCHEDULE_SYNC_DAY
// row per day with the rows given, all in one write; the days are sent after the commit, one
// after another in the order given.
struct ScheduleWeekWrite {
    struct Day {
        QString day; // yyyy-MM-dd
        QString weekDay;
        QList<Json> rows; // payload rows, sent as given
    };
    QString franchiseId; // made canonical for the rows
    QString teachingSpaceSlug;
    QStringList franchiseIds;
    QList<Day> days;
    std::function<void(const db::WriteTx&)> change;
};
// ---- end of the roster week ----

// The facade's roster-day operations as functions that keep what they use alive, for work that
// may end after the facade itself (a day still sent after its screen closed).
struct RosterDayAccess {
    std::shared_ptr<ScheduleStore> schedule;
    std::function<QCoro::Task<std::optional<RosterRows>>(QString day, QString franchiseId)>
        loadScheduleDayFromCloud;
    std::function<QCoro::Task<bool>(ScheduleDayWrite)> syncScheduleDay;
    // The staged week (InstitutionDashboardFacade::syncScheduleWeek).
    std::function<QCoro::Task<QList<bool>>(ScheduleWeekWrite)> syncScheduleWeek;
    // The outbox's unsent days, its SCHEDULE_SYNC_DAY count and a drain (limit 50).
    std::function<QCoro::Task<bool>(QString day, QString centreId)> hasPendingSchedule;
    std::function<int()> scheduleRevision;
    std::function<QCoro::Task<void>()> drainOutbox;
    std::function<session::FranchiseSessionIds()> sessionIds;
};

// How the roster-day watch paces itself.
struct RosterWatchTiming {
    std::chrono::milliseconds debounce{250};
    std::chrono::milliseconds poll{15000}; // only after a listener failed
};

// A live roster day: cancelled by cancel() or when its owner goes. The list handler hears each
// day read after the tenant's schedule documents changed; the end handler hears, on a later turn
// of the event loop, that the watch ended at once (mirror off, no cloud, no tenant or centre).
class RosterDayWatch {
public:
    RosterDayWatch() = default;
    explicit RosterDayWatch(QObject* anchor) : anchor_(anchor) {}
    void cancel();
    bool isActive() const { return !anchor_.isNull(); }

private:
    QPointer<QObject> anchor_;
};

// The centre dashboard's one front to the learners, catch-ups and outbox of the device, the
// gateway's calls it needs, the roster day in the cloud and home lessons. It holds no data: each
// operation forwards to the process-wide services it was built over, so two facades see the same.
class InstitutionDashboardFacade {
public:
    struct Deps {
        // The application-API client is built once over these.
        api::BackendConfig backend;
        api::SessionLinks links;
        std::shared_ptr<http::HttpTransport> transport; // null: connections of its own
        db::DBHelper* database = nullptr;
        std::shared_ptr<roster::CentreRosterRepository> roster;
        sync::NodeSyncService* outbox = nullptr;
        // Milliseconds since the epoch (drain throttle, payload times).
        std::function<qint64()> clockMs;
        // The roster-day contract client on the gateway host's root.
        std::shared_ptr<contract::TessalyApiClient> contract;
        // Null: no cloud; the mirror goes off at its first use.
        std::shared_ptr<app::cloud::DocumentStore> documents;
        std::function<bool()> cloudInitialised;
        // The session's centre and active tenant now.
        std::function<session::FranchiseSessionIds()> sessionIds;
        std::shared_ptr<repositories::GatewayParentRepository> guardians;
        // The full local sign-out.
        std::function<QCoro::Task<void>()> clearLocalSession;
        RosterWatchTiming watchTiming;
        std::chrono::milliseconds rosterReadLimit{20000};
    };

    // Every dependency but the document store is required.
    explicit InstitutionDashboardFacade(Deps deps);
    ~InstitutionDashboardFacade();
    InstitutionDashboardFacade(const InstitutionDashboardFacade&) = delete;
    InstitutionDashboardFacade& operator=(const InstitutionDashboardFacade&) = delete;

    // Learners of a centre.
    QCoro::Task<db::SqlRows> getStudentsForFranchise(QString franchiseId);
    QCoro::Task<db::SqlRows> getStudentsBySlugs(QStringList slugs);
    QCoro::Task<std::optional<QVariantMap>> getStudentByNumber(QString slugOrNumber);
    QCoro::Task<void> syncStudentsForFranchise(QString franchiseId);
    roster::RosterWatch watchStudentsForFranchise(QObject* owner, QString franchiseId,
                                                  roster::RosterHandler onNext,
                                                  roster::RosterErrorHandler onError = {},
                                                  std::function<void()> onEnd = {});
    QCoro::Task<void> deleteStudentBySlug(QString slug);
    QCoro::Task<std::optional<db::SqlRow>> getFranchiseById(QString franchiseId);
    // The learner store the facade works through.
    storage::StudentStore& studentStore() const;
    // The centre's roster rows.
    ScheduleStore& schedule() const;

    // Catch-ups on the device.
    QCoro::Task<db::SqlRows> getCatchupsForDay(QString franchiseId, QString day);
    QCoro::Task<db::SqlRows> getDoAtHomeAssignmentsForFranchise(QString franchiseId);
    QCoro::Task<void> addCatchupRequest(QString franchiseId, QString day, QString slot,
                                        QString studentSlug, bool assignedToParent, bool isDoAtHome,
                                        QString target);
    QCoro::Task<void> bindInstitutionCatchup(QString day, QString franchiseId,
                                             QString remoteAssignmentId, QString slot,
                                             QString studentSlug, QString target);
    QCoro::Task<void> setInstitutionCatchupStatus(QString franchiseId, qint64 id, QString status);
    // A local catch-up change and its outbox row in one write: the row is staged when the change
    // answers yes (none otherwise, and the change still commits).
    QCoro::Task<std::optional<sync::StagedRow>>
    stageCatchupChange(std::function<bool(const db::WriteTx&)> change, sync::OutboxRow row);

    // Outbox.
    QCoro::Task<bool> sendOrQueue(QString entityId, QString entityType, QString op, Json payload);
    QCoro::Task<void> drainPending();

    // Gateway calls; their failures reach the caller.
    QCoro::Task<QList<Json>> getScheduleRequests(QString day);
    // GET "/institution/student-presence": the learners online in the application ("items")
    // and the server's time ("serverTime").
    QCoro::Task<Json> getStudentPresence();
    QCoro::Task<void> removeCatchupAssignment(QString assignmentId);

    // Session.
    QCoro::Task<void> clearLocalAuthSession();

    // Roster day. None when the read failed or the session's scope moved meanwhile.
    QCoro::Task<std::optional<RosterRows>> loadScheduleDayFromCloud(QString day,
                                                                    QString franchiseId);
    // Whether the outbox sent the day now; a failed mirror is only logged.
    QCoro::Task<bool> syncScheduleDay(QString day, QString franchiseId, QList<Json> rows,
                                      QString teachingSpaceSlug, QString weekDay);
    // The staged form: the change, the day's rows read back and its SCHEDULE_SYNC_DAY row (older
    // pending or failed rows of the same key superseded) in one write; the send and the mirror
    // follow the commit and run to their end even when the caller goes. Fails, with nothing
    // stored, when the write fails; answers whether the outbox sent the day.
    QCoro::Task<bool> syncScheduleDay(ScheduleDayWrite write);
    RosterDayAccess rosterDayAccess() const;
    // The staged week: fails, with nothing stored or queued, when the write fails; answers per
    // day whether the outbox sent it.
    QCoro::Task<QList<bool>> syncScheduleWeek(ScheduleWeekWrite write);
    RosterDayWatch watchScheduleDayFromCloud(QObject* owner, QString day, QString franchiseId,
                                             std::function<void(const RosterRows&)> onNext,
                                             std::function<void()> onEnd = {});

    // Home lessons. Fails with kSaveLessonFirst when no saved learner matches the slug.
    QCoro::Task<Json> lessonPayloadFromSavedStudent(QString day, QString franchiseId, QString slot,
                                                    QString source, QString studentSlug);
    // None when no guardian is linked or the gateway step failed.
    QCoro::Task<std::optional<QString>> resolveGuardianSlugForStudent(QString studentSlug);
    // Never fails: the failure comes back in the result, with the server's own refusal text.
    QCoro::Task<api::InstitutionApiResult<QString>>
    createInstitutionHomeTask(QString franchiseId, std::optional<QString> guardianId, Json payload,
                              QString studentSlug, QString title);

    static inline const QString kSaveLessonFirst =
        QStringLiteral("Save the student lesson before sending it home.");

    // The cloud mirror of roster days, for the rest of the run once off.
    static bool rosterMirrorOn();
    static void resetForTests();

    struct State;

private:
    std::shared_ptr<State> s_;
};

// The pure rules of the roster day.
namespace roster_day {
// A gateway day as roster row maps under the canonical centre id; rows without a learner go.
RosterRows rowsFromGateway(const contract::RosterDayDto& day, const QString& canonicalId);
// The payload row of an input row, or none without a slot or learner slug.
std::optional<Json> payloadRow(const Json& row);
// "Mon__07_30_ab12": week day, space, slot and slug joined by "_", unsafe characters as "_".
QString mirrorDocumentId(const QString& weekDay, const QString& space, const QString& slot,
                         const QString& slug);
// "centre|day|space".
QString entityId(const QString& canonicalId, const QString& day, const QString& space);
// Whether a mirror failure means the cloud is not there at all.
bool switchesMirrorOff(const QString& failureText);
} // namespace roster_day

namespace home_lessons {
// A learner row's own guardian: guardian_slug, parent_slug, the first non-blank of guardianIds,
// then of linkedParentIds, guardianSlug, parentSlug; "" when none.
QString guardianOfRow(const QVariantMap& row);
} // namespace home_lessons

} // namespace tessaly::institution
