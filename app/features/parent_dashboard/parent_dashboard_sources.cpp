/*
 * Connects the dashboard's ports to the family home's controllers and turns back-end answers into
 * HomeTask lists. The two adapters hold one controller each, forward calls to it and pass its
 * changed signal on as their own, so a view can listen to the port alone. Loaded data stays in the
 * controllers; the adapters keep no copy. The two free coroutines at the end fetch an answer, then
 * convert it.
 */
#include "app/features/parent_dashboard/parent_dashboard_sources.h"

#include "app/api/node_backend_api.h"
#include "app/core/detach.h"
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/features/family_home/family_stars_controller.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/features/public/parent_dashboard_facade.h"

namespace tessaly::parent {

FamilyStarsPlayers::FamilyStarsPlayers(QObject* parent)
    : DashboardFamilyPlayers(parent), stars_(new family::FamilyStarsController({}, this)) {
    connect(stars_, &family::FamilyStarsController::changed, this,
            &DashboardFamilyPlayers::changed);
}

FamilyStarsPlayers::~FamilyStarsPlayers() {
    // Must run here, while the controller still exists: as a child of this object it is deleted
    // later, in the QObject base destructor. Pointers handed out by controller() end with it.
    stars_->dispose();
}

QCoro::Task<void> FamilyStarsPlayers::load(bool force) {
    return stars_->load(force);
}

void FamilyStarsPlayers::refreshIfStale() {
    // The port's method returns nothing, so no caller can await the controller's task; it is
    // detached under this name instead.
    async::detach(QStringLiteral("parent.family-players.stale"), stars_->refreshIfStale());
}

void FamilyStarsPlayers::setLinkedStudents(const QString& centreId,
                                           const QList<FamilyChild>& students) {
    stars_->setLinkedStudents(centreId, familyChildMaps(students));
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
QList<UpcomingCentreLesson> FamilyHomeScheduleSource::upcoming(const QDateTime& now) const {
    // Worked out from the controller's rows at each call, so a later `now` can give a different
    // list without a refresh.
    return upcomingCentreLessons(schedule_->rows(), now);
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

std::shared_ptr<centre_schedule::ParentCentreScheduleRepository>
FamilyHomeScheduleSource::scheduleRepository() const {
    return schedule_->repository();
}

// The facade is taken by value: the coroutine frame then shares ownership, and the facade outlives
// the wait even if the caller lets go of it.
QCoro::Task<QList<HomeTask>> facadeHomeTasks(std::shared_ptr<ParentDashboardFacade> facade,
                                             bool force) {
    auto fetch = facade->fetchIdentityHomeTasks(force);
    const api::HomeTasksResponse answer = co_await std::move(fetch);
    co_return homeTasksFromJson(answer.tasks);
}

QCoro::Task<QList<HomeTask>> catchupAssignments(std::shared_ptr<api::NodeBackendApi> node,
                                                QString studentSlug) {
    auto read = node->getCatchupAssignments(std::move(studentSlug));
    const Json answer = co_await std::move(read);
    QList<HomeTask> out;
    // Points at the answer or into it, so `answer` must stay alive until the loop ends. An object
    // without a usable list leaves the pointer on the object itself, which the array test below
    // turns into an empty result. From {"items": [{...}, 3]} one task comes out, as 3 is no
    // object.
    const Json* list = &answer;
    if (answer.is_object())
        if (const Json* inner = json::find(answer, {"assignments", "items", "data"});
            inner && inner->is_array())
            list = inner;
    if (list->is_array())
        for (const Json& item : *list)
            if (item.is_object())
                out.append(homeTaskFromJson(item));
    co_return out;
}

} // namespace tessaly::parent
