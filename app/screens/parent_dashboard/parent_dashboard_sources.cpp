/*
 * Adapts the family stars and home schedule controllers to the two source interfaces the parent
 * dashboard works with. Each adapter creates its controller as a child object, passes the
 * controller's changed signal on as its own and forwards calls without keeping a copy of the
 * state. The destructors dispose the controller while it still exists, before QObject deletes the
 * children.
 */
#include "app/screens/parent_dashboard/parent_dashboard_sources.h"

#include "app/core/detach.h"
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/features/family/home/family_stars_controller.h"

namespace tessaly::parent {

FamilyStarsPlayers::FamilyStarsPlayers(QObject* parent)
    : DashboardFamilyPlayers(parent), stars_(new family::FamilyStarsController({}, this)) {
    connect(stars_, &family::FamilyStarsController::changed, this,
            &DashboardFamilyPlayers::changed);
}

FamilyStarsPlayers::~FamilyStarsPlayers() {
    stars_->dispose();
}

QCoro::Task<void> FamilyStarsPlayers::load(bool force) {
    return stars_->load(force);
}

// The controller's version is a task but this one returns at once, so it is detached. Callers
// learn of new players through the changed signal, not from this call.
void FamilyStarsPlayers::refreshIfStale() {
    async::detach(QStringLiteral("parent.family-players.stale"), stars_->refreshIfStale());
}

void FamilyStarsPlayers::setLinkedStudents(const QString& centreId, const QList<Json>& students) {
    stars_->setLinkedStudents(centreId, students);
}

bool FamilyStarsPlayers::loaded() const {
    return stars_->loaded();
}
bool FamilyStarsPlayers::loading() const {
    return stars_->loading();
}
bool FamilyStarsPlayers::failed() const {
    return stars_->failed();
}
QList<family::FamilyPlayer> FamilyStarsPlayers::players() const {
    return stars_->players();
}
// Typed as a plain QObject, so a caller that needs the stars controller itself has to cast.
QObject* FamilyStarsPlayers::controller() {
    return stars_;
}

FamilyHomeScheduleSource::FamilyHomeScheduleSource(QObject* parent)
    : DashboardHomeSchedule(parent), schedule_(new family::ParentHomeSchedule({}, this)) {
    connect(schedule_, &family::ParentHomeSchedule::changed, this, &DashboardHomeSchedule::changed);
}

FamilyHomeScheduleSource::~FamilyHomeScheduleSource() {
    schedule_->dispose();
}

QCoro::Task<void>
FamilyHomeScheduleSource::refresh(bool force,
                                  QList<centre_schedule::ParentScheduleStudent> students) {
    return schedule_->refresh(force, std::move(students));
}
QList<Json> FamilyHomeScheduleSource::rows() const {
    return schedule_->rows();
}
bool FamilyHomeScheduleSource::loaded() const {
    return schedule_->loaded();
}
bool FamilyHomeScheduleSource::failed() const {
    return schedule_->failed();
}
QObject* FamilyHomeScheduleSource::controller() {
    return schedule_;
}

// Hands out the repository the schedule itself uses instead of making a second one.
std::shared_ptr<centre_schedule::ParentCentreScheduleRepository>
FamilyHomeScheduleSource::scheduleRepository() const {
    return schedule_->repository();
}

} // namespace tessaly::parent
