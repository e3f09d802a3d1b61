#pragma once

#include "app/features/centre_schedule/centre_lesson.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/features/family_core/family_records.h"
#include "app/features/parent_dashboard/family_child.h"
#include "app/features/parent_dashboard/parent_dashboard_store.h"
#include "app/features/parent_dashboard/parent_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeCloudService;
}

namespace tessaly::parent {

// The family's players (from the family service) as the dashboard uses them. The screen hands in
// an adapter over the family home's players controller; `controller()` is that object, for the
// view's portraits and wallets.
class DashboardFamilyPlayers : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // One load at a time; force drops what the controller kept.
    virtual QCoro::Task<void> load(bool force) = 0;
    // A forced load when the last one is 30 seconds old or more.
    virtual void refreshIfStale() = 0;
    virtual void setLinkedStudents(const QString& centreId, const QList<FamilyChild>& students) = 0;
    virtual bool loaded() const = 0;
    virtual bool loading() const = 0;
    virtual bool failed() const = 0;
    virtual QList<family::FamilyPlayer> players() const = 0;
    virtual QObject* controller() = 0;
    // The family whose players these are; by default the family home controller's selection.
    virtual std::optional<family::FamilySummary> selectedFamily();

Q_SIGNALS:
    void changed();
};

// The parent's current and coming centre lessons.
class DashboardHomeSchedule : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Joins a running load; reuses a load of the same week and learners for 60 s unless forced.
    virtual QCoro::Task<void> refresh(bool force,
                                      QList<centre_schedule::ParentScheduleStudent> students) = 0;
    // The lessons still to come within seven days of `now`, earliest first.
    virtual QList<UpcomingCentreLesson> upcoming(const QDateTime& now) const = 0;
    virtual bool loaded() const = 0;
    virtual bool failed() const = 0;
    virtual QObject* controller() = 0;
    // The lesson source of its linked roster, which the timetable page shares; none: the page
    // makes its own.
    virtual std::shared_ptr<centre_schedule::ParentCentreScheduleRepository>
    scheduleRepository() const {
        return {};
    }

Q_SIGNALS:
    void changed();
};

// The arcade player sync the dashboard asks for after a load, and the cloud binding of a personal
// player.
class ParentArcadePlayerSync {
public:
    virtual ~ParentArcadePlayerSync() = default;
    virtual QCoro::Task<void> syncParentPlayers(qint64 parentId) = 0;
    virtual QCoro::Task<void> syncPlayer(QString studentSlug, bool requiredOnline) = 0;
    // The cloud binding of a player slug ("arcade_player:" and the local id).
    virtual QCoro::Task<std::optional<ArcadeCloudBinding>>
    arcadeCloudBinding(QString playerSlug) = 0;
};

// The arcade cloud service's player sync.
class ArcadeServicePlayerSync : public ParentArcadePlayerSync {
public:
    explicit ArcadeServicePlayerSync(arcade::ArcadeCloudService& cloud) : cloud_(cloud) {}
    QCoro::Task<void> syncParentPlayers(qint64 parentId) override;
    QCoro::Task<void> syncPlayer(QString studentSlug, bool requiredOnline) override;
    QCoro::Task<std::optional<ArcadeCloudBinding>> arcadeCloudBinding(QString playerSlug) override;

private:
    arcade::ArcadeCloudService& cloud_;
};

} // namespace tessaly::parent
