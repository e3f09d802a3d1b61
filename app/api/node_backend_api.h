#pragma once

#include "app/api/node_api_client.h"
#include "app/core/json.h"

#include <memory>
#include <optional>

namespace tessaly::api {

// The typed calls of the gateway's application API below "/v1/app". Failures arrive as
// ApiException from the client; ids in paths are sent as one encoded segment each.
class NodeBackendApi {
public:
    explicit NodeBackendApi(std::shared_ptr<NodeApiClient> client);

    NodeApiClient& client() { return *client_; }

    // Catch-up assignments.
    QCoro::Task<Json> getCatchupAssignments(QString studentSlug = {}, QString status = {});
    struct RosterCatchup {
        QString studentSlug, day, slot, target;
        QString taskType;   // "catchup_lesson" when empty
        QString guardianId; // the four below only when non-empty
        QString title;
        Json payload;
        QString franchiseId;
    };
    QCoro::Task<Json> postRosterCatchup(RosterCatchup catchup);
    QCoro::Task<void> removeCatchupAssignment(QString id);
    QCoro::Task<void> completeCatchupAssignment(QString id, Json result);
    QCoro::Task<void> markCatchupAssignmentViewed(QString id);

    // Roster and schedule.
    QCoro::Task<Json> postRosterMove(QString studentSlug, QString fromSlot, QString toSlot,
                                     std::optional<Json> studentId = std::nullopt,
                                     std::optional<Json> fromScheduleId = std::nullopt,
                                     std::optional<Json> toScheduleId = std::nullopt);
    QCoro::Task<Json> postRosterRemove(QString studentSlug, QString fromSlot,
                                       std::optional<Json> studentId = std::nullopt,
                                       std::optional<Json> fromScheduleId = std::nullopt);
    QCoro::Task<Json> postScheduleSyncDay(QString day, Json weekDay, QString franchiseId, Json rows,
                                          std::optional<QString> teachingSpaceSlug = std::nullopt);
    QCoro::Task<Json> getScheduleRequests(QString day = {});

    // Learner settings, lessons and XP.
    QCoro::Task<Json> postSelectedFileSync(QString studentSlug, QString feature, QString fileName,
                                           QString language = {},
                                           std::optional<qint64> speedMs = std::nullopt);
    QCoro::Task<Json>
    postStudentSettingsSync(QString studentSlug, Json settings,
                            std::optional<qint64> clientUpdatedAtMs = std::nullopt);
    QCoro::Task<Json> postLessonCompletion(Json completion, QString studentSlug);
    QCoro::Task<Json> postXpAdd(QString studentSlug, qint64 xp, QString reason = {},
                                QString eventId = {});
    QCoro::Task<Json> getXp(QString studentSlug);
    QCoro::Task<Json> postNotificationSend(QString title, QString body, QString studentSlug = {},
                                           QString franchiseId = {});

    // Timetable.
    QCoro::Task<Json> getTimetableProfilesBundle(QString franchiseId);
    QCoro::Task<Json> putTimetableProfile(QString franchiseId, Json profile, QString profileId);
    // A centre's class sessions and teaching spaces, below "/class-session" and "/teaching-space"
    // with the centre in the query.
    enum class CentreItem { classSession, teachingSpace };
    QCoro::Task<Json> getClassSessions(QString franchiseId);
    QCoro::Task<Json> getTeachingSpaces(QString franchiseId);
    // Creates the item without an id ("POST /<kind>/create") and changes it with one ("PATCH
    // /<kind>/<id>"). The body is the item's record as the contract writes it, less its slug: the
    // records sit above this layer.
    QCoro::Task<Json> saveCentreItem(CentreItem item, QString franchiseId,
                                     std::optional<QString> id, Json body);
    QCoro::Task<Json> deleteCentreItem(CentreItem item, QString id, QString franchiseId);
    QCoro::Task<Json> deleteClassSession(QString id, QString franchiseId);
    QCoro::Task<Json> getTherapists(QString franchiseId);
    QCoro::Task<Json> getCentreHomeLessonResults();

    // A list answer, or the object elements of its "items" or "class_sessions" list.
    static Json extractItems(const Json& data);

private:
    using Query = QList<QPair<QString, QString>>;
    QCoro::Task<Json> post(QString path, Json body);
    QCoro::Task<Json> getMap(QString path, Query query = {});
    QCoro::Task<Json> getList(QString path, Query query = {});
    // Any method with a JSON body; the answer as a map.
    QCoro::Task<Json> send(QString method, QString path, Query query, std::optional<Json> body);
    std::shared_ptr<NodeApiClient> client_;
};

} // namespace tessaly::api
