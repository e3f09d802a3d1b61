#pragma once

#include "app/features/parent_dashboard/parent_dashboard_ports.h"
#include "app/features/parent_dashboard/parent_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>

namespace tessaly::api {
class NodeBackendApi;
}
namespace tessaly::family {
class FamilyStarsController;
class ParentHomeSchedule;
} // namespace tessaly::family

namespace tessaly::parent {

class ParentDashboardFacade;

// The family's players of the dashboard, over the family home's players controller.
class FamilyStarsPlayers : public DashboardFamilyPlayers {
    Q_OBJECT
public:
    explicit FamilyStarsPlayers(QObject* parent = nullptr);
    ~FamilyStarsPlayers() override;

    QCoro::Task<void> load(bool force) override;
    void refreshIfStale() override;
    void setLinkedStudents(const QString& centreId, const QList<FamilyChild>& students) override;
    bool loaded() const override;
    bool loading() const override;
    bool failed() const override;
    QList<family::FamilyPlayer> players() const override;
    QObject* controller() override;

private:
    family::FamilyStarsController* stars_;
};

// The linked learners' centre lessons of this week and next, over the family home schedule.
class FamilyHomeScheduleSource : public DashboardHomeSchedule {
    Q_OBJECT
public:
    explicit FamilyHomeScheduleSource(QObject* parent = nullptr);
    ~FamilyHomeScheduleSource() override;

    QCoro::Task<void> refresh(bool force,
                              QList<centre_schedule::ParentScheduleStudent> students) override;
    QList<UpcomingCentreLesson> upcoming(const QDateTime& now) const override;
    bool loaded() const override;
    bool failed() const override;
    QObject* controller() override;
    std::shared_ptr<centre_schedule::ParentCentreScheduleRepository>
    scheduleRepository() const override;

private:
    family::ParentHomeSchedule* schedule_;
};

// The family's home tasks through the dashboard's facade.
QCoro::Task<QList<HomeTask>> facadeHomeTasks(std::shared_ptr<ParentDashboardFacade> facade,
                                             bool force);
// A learner's catch-up assignments from the back-end: the answer's list, or its
// "assignments", "items" or "data" list; entries that are no maps are left out.
QCoro::Task<QList<HomeTask>> catchupAssignments(std::shared_ptr<api::NodeBackendApi> node,
                                                QString studentSlug);

} // namespace tessaly::parent
