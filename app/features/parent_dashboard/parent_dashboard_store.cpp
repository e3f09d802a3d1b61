/*
 * Reads and writes the dashboard's parents, learners, home lessons and arcade bindings through the
 * local database helper. The methods share one path: start the database task, await it, then
 * convert the rows into the dashboard's types or pass the result on. Home-lesson rows go through
 * the builders of the dashboard rules, so they have the task shape that the rest of the dashboard
 * reads. Nothing is cached between calls.
 */
#include "app/features/parent_dashboard/parent_dashboard_store.h"

#include "app/core/json_variant.h"
#include "app/db_helper/db_helper.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"

namespace tessaly::parent {

namespace {

// Gives one learner per row, in the order of the rows; duplicates are not removed here.
QList<FamilyChild> storeLearners(const QList<QVariantMap>& rows) {
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out.append(learnerFromJson(json::fromVariantMap(row)));
    return out;
}

} // namespace

QCoro::Task<std::optional<Json>> DbParentDashboardStore::parent(qint64 id) {
    auto read = db_.getParentById(id);
    const std::optional<QVariantMap> row = co_await std::move(read);
    if (!row)
        co_return std::nullopt;
    co_return json::fromVariantMap(*row);
}

QCoro::Task<QList<FamilyChild>> DbParentDashboardStore::learnersOfParent(qint64 parentId) {
    auto read = db_.getStudentsByParent(parentId);
    const QList<QVariantMap> rows = co_await std::move(read);
    co_return storeLearners(rows);
}

QCoro::Task<QList<FamilyChild>> DbParentDashboardStore::learnersBySlugs(QStringList slugs) {
    auto read = db_.getStudentsBySlugs(std::move(slugs));
    const QList<QVariantMap> rows = co_await std::move(read);
    co_return storeLearners(rows);
}

// Has its own loop because these rows become players through playerFromJson, where storeLearners
// would read them as learners.
QCoro::Task<QList<FamilyChild>> DbParentDashboardStore::arcadePlayersOfParent(qint64 parentId) {
    auto read = db_.getArcadePlayersByParent(parentId);
    const QList<QVariantMap> rows = co_await std::move(read);
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out.append(playerFromJson(json::fromVariantMap(row)));
    co_return out;
}

QCoro::Task<bool> DbParentDashboardStore::storeServerLearner(api::StudentDto learner,
                                                             QString centreId) {
    auto upsert =
        db_.upsertStudentFromApi(json::toVariantMap(learner.toJson()), std::move(centreId));
    co_return co_await std::move(upsert);
}

QCoro::Task<qint64> DbParentDashboardStore::addGuardianParent(QString name, QString centreId) {
    QVariantMap row;
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("is_lead"), 1);
    // A parent without a centre is stored with the number -1, not with an empty text, so code that
    // looks for unlinked parents has to compare with -1. A given centre id is stored as text.
    row.insert(QStringLiteral("franchise_id"),
               centreId.isEmpty() ? QVariant(-1) : QVariant(centreId));
    auto insert = db_.insertParent(std::move(row));
    co_return co_await std::move(insert);
}

QCoro::Task<QString> DbParentDashboardStore::renameParent(qint64 id, QString name) {
    auto rename = db_.renameParent(id, std::move(name));
    co_return co_await std::move(rename);
}

QCoro::Task<void> DbParentDashboardStore::linkParentToCentre(qint64 id, QString centreId) {
    auto link = db_.linkParentToFranchise(id, std::move(centreId));
    co_await std::move(link);
}

// The four statuses are all ones that isPlayableHomeStatus accepts. The rows do not pass through
// splitHomeTasks here, so one learner can have several open lessons in the result, in the order
// the database gave them.
QCoro::Task<QList<Json>> DbParentDashboardStore::openHomeLessons(qint64 parentId) {
    auto read = db_.getDoAtHomeAssignmentsForParent(
        parentId, {QStringLiteral("assigned"), QStringLiteral("in_progress"),
                   QStringLiteral("started"), QStringLiteral("viewed")});
    const QList<QVariantMap> rows = co_await std::move(read);
    QList<Json> out;
    for (const QVariantMap& row : rows)
        out.append(taskFromLocalCatchup(row));
    co_return out;
}

QCoro::Task<QList<Json>> DbParentDashboardStore::completedHomeLessons(qint64 parentId) {
    auto read = db_.getDoAtHomeAssignmentsForParent(parentId, {QStringLiteral("completed")}, true);
    const QList<QVariantMap> rows = co_await std::move(read);
    QList<Json> out;
    // Uses the completed builder, which forces the status and clears both new flags whatever the
    // row holds.
    for (const QVariantMap& row : rows)
        out.append(completedTaskFromLocalCatchup(row));
    co_return out;
}

QCoro::Task<std::optional<ArcadeCloudBinding>>
DbParentDashboardStore::arcadeCloudBinding(QString playerSlug) {
    // The lambda holds playerSlug by reference. That works because the parameter lives in this
    // coroutine's frame, which lasts until the read has been awaited below; the read must not be
    // detached or returned unawaited.
    auto read = db_.read([&playerSlug](db::ReadTx& tx) -> std::optional<ArcadeCloudBinding> {
        // SQLite rejects a SELECT on a table that does not exist, so the schema is asked first.
        // Without the table the result is none, the same as for a player without a row.
        const bool table =
            tx.selectValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                          "name = 'arcade_cloud_bindings'"))
                .isValid();
        if (!table)
            return std::nullopt;
        const auto rows = tx.select(
            QStringLiteral("SELECT * FROM arcade_cloud_bindings WHERE student_slug = ? LIMIT 1"),
            {playerSlug});
        if (rows.isEmpty())
            return std::nullopt;
        // From here on the result is a binding, even if its remote id is never set: callers can
        // tell "no row" from "a row without a usable id". The text "42" is taken over, the integer
        // 42 is not.
        ArcadeCloudBinding binding;
        // Only a text id binds: a number or NULL there is no remote player.
        const QVariant remote = rows.first().value(QStringLiteral("remote_id"));
        if (!remote.isNull() && remote.typeId() == QMetaType::QString)
            binding.remoteId = remote.toString();
        return binding;
    });
    co_return co_await std::move(read);
}

} // namespace tessaly::parent
