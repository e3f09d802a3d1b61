#pragma once

#include "app/db_helper/learner_row.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::screens {

// The local learner data the creation and profile screens write.
class LearnerScreenStore {
public:
    virtual ~LearnerScreenStore() = default;
    // Answers the new row's id (an existing learner's when the slug or number is taken).
    virtual QCoro::Task<qint64> createStudent(db::LearnerRow row) = 0;
    virtual QCoro::Task<void> upsertSelectedFile(QString feature, QString fileName,
                                                 QString language, QString slug,
                                                 std::optional<int> speedMs) = 0;
    virtual QCoro::Task<void> linkParentToFranchise(qint64 parentId, QString franchiseId) = 0;
    virtual QCoro::Task<void> addCatchupRequest(QString franchiseId, QString day, QString slot,
                                                QString slug, bool assignedToParent,
                                                bool isDoAtHome, QString target) = 0;
    // The profile fields the gateway took; `guard` throws when the answer came too late.
    virtual QCoro::Task<void> cacheStudentProfilePatch(QString slug, QVariantMap patch,
                                                       std::function<void()> guard) = 0;
};

// The store over the local database, reached only when an operation runs.
class StandardLearnerScreenStore : public LearnerScreenStore {
public:
    explicit StandardLearnerScreenStore(std::function<db::DBHelper&()> database);

    QCoro::Task<qint64> createStudent(db::LearnerRow row) override;
    QCoro::Task<void> upsertSelectedFile(QString feature, QString fileName, QString language,
                                         QString slug, std::optional<int> speedMs) override;
    QCoro::Task<void> linkParentToFranchise(qint64 parentId, QString franchiseId) override;
    QCoro::Task<void> addCatchupRequest(QString franchiseId, QString day, QString slot,
                                        QString slug, bool assignedToParent, bool isDoAtHome,
                                        QString target) override;
    QCoro::Task<void> cacheStudentProfilePatch(QString slug, QVariantMap patch,
                                               std::function<void()> guard) override;

private:
    std::function<db::DBHelper&()> database_;
};

} // namespace tessaly::screens
