#pragma once

#include "app/api/students_api.h"
#include "app/core/json.h"
#include "app/features/parent_dashboard/family_child.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::parent {

// A personal player's cloud binding: the id the cloud knows it by, when bound.
struct ArcadeCloudBinding {
    std::optional<QString> remoteId;
};

// What the parent dashboard reads and writes of the device's database: the local parent, its
// learners and personal players, the learners the server sent, and the home lessons kept for
// when the service cannot be reached.
class ParentDashboardStore {
public:
    virtual ~ParentDashboardStore() = default;

    // The `parents` row as read; none when there is none.
    virtual QCoro::Task<std::optional<Json>> parent(qint64 id) = 0;
    virtual QCoro::Task<QList<FamilyChild>> learnersOfParent(qint64 parentId) = 0;
    // The learners kept under these slugs (or student numbers).
    virtual QCoro::Task<QList<FamilyChild>> learnersBySlugs(QStringList slugs) = 0;
    virtual QCoro::Task<QList<FamilyChild>> arcadePlayersOfParent(qint64 parentId) = 0;
    // Keeps a learner the server sent; `centreId` for one that names no centre of its own.
    // False when nothing was stored.
    virtual QCoro::Task<bool> storeServerLearner(api::StudentDto learner, QString centreId) = 0;
    // A new local parent that leads (centre "-1" when none is given); its id.
    virtual QCoro::Task<qint64> addGuardianParent(QString name, QString centreId) = 0;
    // The new name's `updated_at`.
    virtual QCoro::Task<QString> renameParent(qint64 id, QString name) = 0;
    virtual QCoro::Task<void> linkParentToCentre(qint64 id, QString centreId) = 0;
    // The kept home lessons of the parent's learners as home tasks: the open ones and the
    // completed ones.
    virtual QCoro::Task<QList<Json>> openHomeLessons(qint64 parentId) = 0;
    virtual QCoro::Task<QList<Json>> completedHomeLessons(qint64 parentId) = 0;
    // The `arcade_cloud_bindings` row of a player slug; none without the table or the row.
    virtual QCoro::Task<std::optional<ArcadeCloudBinding>>
    arcadeCloudBinding(QString playerSlug) = 0;
};

// The store over the device's database.
class DbParentDashboardStore : public ParentDashboardStore {
public:
    explicit DbParentDashboardStore(db::DBHelper& db) : db_(db) {}

    QCoro::Task<std::optional<Json>> parent(qint64 id) override;
    QCoro::Task<QList<FamilyChild>> learnersOfParent(qint64 parentId) override;
    QCoro::Task<QList<FamilyChild>> learnersBySlugs(QStringList slugs) override;
    QCoro::Task<QList<FamilyChild>> arcadePlayersOfParent(qint64 parentId) override;
    QCoro::Task<bool> storeServerLearner(api::StudentDto learner, QString centreId) override;
    QCoro::Task<qint64> addGuardianParent(QString name, QString centreId) override;
    QCoro::Task<QString> renameParent(qint64 id, QString name) override;
    QCoro::Task<void> linkParentToCentre(qint64 id, QString centreId) override;
    QCoro::Task<QList<Json>> openHomeLessons(qint64 parentId) override;
    QCoro::Task<QList<Json>> completedHomeLessons(qint64 parentId) override;
    QCoro::Task<std::optional<ArcadeCloudBinding>> arcadeCloudBinding(QString playerSlug) override;

private:
    db::DBHelper& db_;
};

} // namespace tessaly::parent
