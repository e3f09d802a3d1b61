#pragma once

#include "app/core/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::parent {

// A learner's key on the parent side: `slug`, else `student_slug`, else `studentNumber`, as
// trimmed text; empty when none is present.
QString dashboardStudentSlug(const Json& learner);

// The roles whose stored session is a guardian's (compared lower-cased).
bool isGuardianRole(const QString& role);

// The first value whose text, trimmed, is not blank, trimmed; none when all are absent or blank.
// Values that are neither text nor numbers are skipped.
std::optional<QString> firstNonEmptyString(const QList<Json>& values);

// The first complete guardian or parent name pair of a server learner, joined by one space.
std::optional<QString> combineGuardianName(const Json& raw);

// The guardian's name as the learners' records carry it: the linked learners first, then the
// centre's; pairs before single keys within one learner.
std::optional<QString> resolveGuardianDisplayName(const QList<Json>& centreStudents,
                                                  const QList<Json>& linkedStudents);

// The learners to show: the server maps indexed by lower-cased slug (a later one replaces an
// earlier one), each local row with its server map laid over it, then the server maps that
// matched no local row, in index order. Without local rows, the indexed server maps.
QList<Json> mergeGuardianLearners(const QList<Json>& serverLearners, const QList<Json>& localRows);
// The trimmed, non-empty slugs of the learners, in the index order above.
QStringList guardianLearnerSlugs(const QList<Json>& serverLearners);

// "guardian_avatar_" followed by the screen's parent id; without one, the guardian's trimmed,
// lower-cased name; without a name, "default".
QString guardianAvatarKey(std::optional<qint64> screenParentId, const std::optional<Json>& parent);
inline const QString kGuardianParentIdPrefix = QStringLiteral("guardian_local_parent_id_");
inline const QString kGuardianAvatarPrefix = QStringLiteral("guardian_avatar_");

// A home task's id: `id`, else `assignmentId`, as text; empty when neither.
QString homeTaskId(const Json& task);

// The two home-task lists of one service answer.
struct HomeTaskLists {
    QList<Json> active;
    QList<Json> completed;
    bool fromCache = false;
};

// The service's tasks sorted newest first (by the text of `assigned_at`, else `created_at`),
// corrected by the outbox's answers (id to "submitted" or "pending"): completed ones all kept,
// playable ones at most one per learner (the newest), the rest dropped.
HomeTaskLists splitHomeTasks(QList<Json> tasks, const QHash<QString, QString>& submissions);
// The ids splitHomeTasks asks the outbox about.
QStringList homeTaskIds(const QList<Json>& tasks);

// A task built from a local `catchup_requests` row, for when the service cannot be reached.
Json taskFromLocalCatchup(const QVariantMap& row);
// The same for a completed row: status "completed", never new.
Json completedTaskFromLocalCatchup(const QVariantMap& row);

} // namespace tessaly::parent
