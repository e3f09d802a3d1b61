#pragma once

// What the learner operations of DBHelper share: the text rules of story and file codes, the
// lesson settings patch, the settings snapshot's identity form and the mapping of a server
// learner to local columns. Pure functions over maps; nothing here touches the file.

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/json_variant.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {

// A call with input the operation refuses (an unknown column, a field that may not be edited).
class InvalidArgumentException : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// What a learner change asks of the centre roster.
enum class RosterChange { Push, Deactivate };
// Told of every learner change the roster follows; the franchise id is given on creation.
using LearnerRosterHook = std::function<void(RosterChange change, const QString& slug,
                                             const std::optional<QString>& franchiseId)>;
class WriteTx;
// Runs inside the write that changes (Push) or deletes (Deactivate) a learner, so what it
// records commits or rolls back with the change; its failure fails the write. The centre roster
// keeps with it the learners whose change the cloud has not taken yet.
using LearnerChangeMark =
    std::function<void(const WriteTx& tx, RosterChange change, const QString& slug)>;
// The sync scope the learner outbox rows are stamped with, or none.
using OutboxScopeSource = std::function<QCoro::Task<std::optional<QString>>()>;

// The columns of table `students`; nothing outside it names a column in SQL.
const QStringList& studentColumns();
// Throws InvalidArgumentException naming the first key that is no column of `students`.
void checkStudentColumns(const QVariantMap& values);

// Story code of a file name or label ("Story 3 (Level 2).txt" gives STORY3), or "".
QString normalizeStorySlug(const QString& text);
// File code of a lesson file ("ml 52 (sight words).SPL" gives ML52), or "".
QString normalizeLessonFileCode(const QString& text, bool rejectGenericStoryNames = false);

// The cleaned lesson settings of any map holding column keys (a server learner, a row).
QVariantMap extractOnlinePatch(const QVariantMap& source);
// The same from a stored snapshot in either key form.
QVariantMap extractOnlinePatchFromSettingsSnapshot(const QVariantMap& snapshot);

// The identity form of a snapshot with the changes laid over it.
Json mapSnapshotToIdentity(const Json& snapshot, const QVariantMap& changes);

// A server learner's identity mapped to column values; none when it names no slug.
std::optional<QVariantMap> mapApiStudentToLocal(const QVariantMap& source);
// "assets/png/student_avatar.png" becomes "", a bare name goes under "assets/avatar/".
QString normalizeAvatar(const QString& avatar);

// Between the file's values and JSON: integers stay integers, null stays null.
inline QVariant variantFromJson(const Json& value) {
    return json::toVariant(value, json::NullAs::NullText);
}
inline QVariantMap variantMapFromJson(const Json& object) {
    return json::toVariantMap(object, json::NullAs::NullText);
}
inline Json jsonFromVariant(const QVariant& value) {
    return json::fromVariant(value);
}

} // namespace tessaly::db
