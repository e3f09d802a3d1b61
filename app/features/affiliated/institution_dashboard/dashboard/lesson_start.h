#pragma once

#include "app/core/json.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tessaly::db {
class WriteTx;
}

namespace tessaly::institution {

class InstitutionDashboardController;

namespace lessons {

// The 26 lesson settings a learner's saved row decides, in their order.
const QStringList& savedLessonSettingKeys();

// A whole number as it is, a real rounded, text parsed as a whole number, else as a real and
// rounded; none for anything else or blank text.
std::optional<qint64> asInt(const QVariant& value);

// The learner to play: the saved row (when there is one) merged with the caller's map, the saved
// lesson settings winning over the caller's copy, with "slug" the slug the lesson started with.
QVariantMap playableStudent(const std::optional<QVariantMap>& saved, const QVariantMap& given,
                            const QString& slug);

// What the lesson hub is handed as its lesson settings.
QVariantMap lessonConfigForStudent(const QVariantMap& learner, const QString& franchiseId,
                                   bool onlineAccess);

// The "/play" arguments of a staff-started lesson.
QVariantMap lessonRouteArguments(const QString& slug, const QString& sessionId,
                                 const QString& franchiseId, const QVariantMap& config);

// Whether the learner counts as having online access: "online_access" must read as yes; in
// guardian mode the guardian's chosen learner, else the row's own selection flag, decides.
bool studentHasOnlineAccess(const QVariantMap& learner, bool guardianMode,
                            const std::optional<QString>& guardianSelectedSlug);

// The catch-up's server assignment id: catchup_assignment_id, else assignmentId, of the learner,
// then of the lesson map; "" when none.
QString catchupAssignmentIdForStudent(const QVariantMap& lesson, const QVariantMap& learner);

// A finished class catch-up lesson: which one, and what the outbox hears of it.
struct ClassCompletion {
    QString franchiseId;
    QString slug;
    QString day;
    QString slot; // may be empty
    QString assignmentId;
    std::optional<qint64> localId;
    QString workflowKey;
    QString completedAt; // ISO local time
};

// The local requests of the centre a completion matches (learner, target "center", day, slot
// when given, id when given).
bool completionMatches(const ClassCompletion& c, const QVariantMap& request);
// The payload of CATCHUP_COMPLETE / CATCHUP_COMPLETE_LOCAL.
Json completionPayload(const ClassCompletion& c);
// The assignment id, or "slug|day|slot" without one.
QString completionEntityId(const ClassCompletion& c);
// The workflow rows with the finished lesson's rows completed.
QList<Json> completedWorkflowRows(QList<Json> rows, const ClassCompletion& c);

} // namespace lessons

// Starts a learner's lesson from the dashboard and records a finished class catch-up: its local
// requests completed together with the outbox row that tells the gateway, then the workflow
// cache, the catch-up sources and the lists.
class LessonStarter : public QObject {
    Q_OBJECT
public:
    LessonStarter(InstitutionDashboardController& dashboard,
                  std::shared_ptr<const CentreDayServices> services, CentreDayHooks hooks);

    // The learner to play: the saved row by slug or number merged with the caller's map.
    QCoro::Task<QVariantMap> resolvePlayableStudent(QString slug, QVariantMap learner);
    bool studentHasOnlineAccess(const QVariantMap& learner) const;
    QCoro::Task<void> startLessonForStudent(QString slug, QVariantMap learner,
                                            bool fromCatchup = false);

    // The finished lesson's requests and its outbox row in one write; whether anything was
    // queued. A failing write stores neither.
    QCoro::Task<bool> completeClassCatchup(lessons::ClassCompletion completion);

private:
    InstitutionDashboardController& dashboard_;
    std::shared_ptr<const CentreDayServices> services_;
    CentreDayHooks hooks_;
};

} // namespace tessaly::institution
