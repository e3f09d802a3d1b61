/*
 * Holds the state of one centre dashboard and turns timers, timetable updates, route changes and
 * roster edits into changes of it. An edit goes one way: the slot lists and the learner-to-slot
 * index change in memory, the derived marks are recomputed, the views are told, and the roster
 * logic then saves the slot. The constructor builds the parts, start() subscribes and sets the
 * timers going, runAfterFirstFrame() releases the steps queued until then, and dispose() ends it
 * all once. Code that resumes after a wait or runs from a callback checks that the dashboard is
 * still mounted before it touches the state.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/affiliated/institution_dashboard/dashboard/catchup_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"

#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace tessaly::institution {

// The returned object owns the ticking: destroying it stops the timer and drops the connection,
// for which the timer itself is the context. The first tick comes one full period after the call,
// so work wanted at once has to be started separately.
DashboardTimers eventLoopTimers() {
    return [](std::chrono::milliseconds period, std::function<void()> onTick) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(period);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onTick));
        timer->start();
        return std::unique_ptr<QObject>(std::move(timer));
    };
}

namespace {

// Throws std::invalid_argument naming the missing part, so an incomplete set of dependencies fails
// at construction and not at the first use.
void require(bool present, const char* what) {
    if (!present)
        throw std::invalid_argument(std::string("InstitutionDashboardController needs ") + what);
}

QString trimmedKey(const QVariantMap& learner) {
    return roster_card::learnerKey(learner).trimmed();
}

} // namespace

// The order matters: each dependency is checked before it is called, and the roster logic, the day
// navigation and the startup chain get this object only after the facade and the shown day are
// set. If a check throws, the destructor does not run, so dispose() can count on startup_ and
// days_ being there.
InstitutionDashboardController::InstitutionDashboardController(Deps deps, Args args,
                                                               QObject* parent)
    : QObject(parent), deps_(std::move(deps)), args_(std::move(args)) {
    // The centre is tested first because the other two conditions read through it.
    require(deps_.centre && deps_.centre->makeFacade && deps_.centre->timetables,
            "the centre dashboard services");
    require(static_cast<bool>(deps_.makeLogic), "the roster logic");
    require(static_cast<bool>(deps_.now), "a clock");
    require(static_cast<bool>(deps_.timers), "timers");
    require(deps_.routeOnTop && deps_.applicationActive, "the visibility checks");
    require(static_cast<bool>(deps_.showSnackBar), "a snack bar");
    require(static_cast<bool>(deps_.confirmRemoveSelected), "the removal question");
    require(static_cast<bool>(deps_.text), "the dashboard's texts");
    facade_ = deps_.centre->makeFacade();
    require(facade_ != nullptr, "a facade");
    // Set before makeLogic(), which receives this object and may read the shown day.
    s_.selectedDay = deps_.now();
    logic_ = deps_.makeLogic(*this);
    require(logic_ != nullptr, "the roster logic");
    days_ = std::make_unique<DayNavigation>(*this);
    startup_ = std::make_unique<StartupChain>(*this, deps_.live);
    // The learners tab, lessons and catch-ups, each when its services are there.
    if (const std::shared_ptr<const CentreDayServices>& day = deps_.day) {
        // Each part asks only for the services it uses, so a dashboard with a sync scope but no
        // outbox still gets its learners tab while lessons_ and catchups_ stay null. Code using
        // these pointers has to test them.
        if (day->resolveSyncScope)
            learners_ = std::make_unique<LearnersTab>(*this, day, deps_.dayHooks);
        if (day->outbox && day->preferences && day->resolveSyncScope)
            lessons_ = std::make_unique<LessonStarter>(*this, day, deps_.dayHooks);
        if (day->catchups && day->catchupViews && day->outbox && day->preferences &&
            day->currentSyncScope && day->resolveSyncScope) {
            // The tab gets a facade of its own from the factory rather than a share of facade_.
            catchups_ = std::make_unique<CatchupTab>(*this, day, deps_.dayHooks,
                                                     deps_.centre->makeFacade());
            CatchupTab* catchups = catchups_.get();
            // The loader borrows the tab through a plain pointer, so it must not be handed to
            // anything that outlives this controller.
            setCatchupLoader([catchups](bool force) { return catchups->loadCatchups(force); });
        }
    }
}

InstitutionDashboardController::~InstitutionDashboardController() {
    dispose();
}

// Does nothing once disposed, so work that finishes late may call it without asking first.
void InstitutionDashboardController::notifyChanged() {
    if (mounted_)
        emit changed();
}

// Runs once; a second call returns before anything is queued or subscribed twice.
void InstitutionDashboardController::start() {
    if (started_)
        return;
    started_ = true;
    // The inbox's read events and the push taps, before anything else starts.
    if (deps_.notifications)
        notifications_ = std::make_unique<CentreNotifications>(*this, deps_.notifications,
                                                               deps_.notificationHooks);
    // After the first frame, in this order: the learners on the device, the initial chain, the
    // first timetable load and the first centre activity. Each runs to its first wait before the
    // next starts, so their requests overlap.
    afterFrame_.push_back([this] {
        async::detach(QStringLiteral("dashboard.seed"), startup_->seedStudentsFromLocalCache());
    });
    afterFrame_.push_back([this] {
        async::detach(QStringLiteral("dashboard.start"),
                      startup_->ensureInitialDashboardDataLoaded());
    });
    // Its place between the steps pushed above and the activity step pushed below gives the order
    // named above, since the queue runs first in, first out.
    startup_->queueInitialTimetableLoad();

    s_.franchiseName = args_.franchiseName;
    s_.franchiseAvatar = args_.franchiseAvatar;
    s_.franchiseId = args_.franchiseId;

    // Two checks for two moments: the QPointer turns null when the controller is destroyed, while
    // mounted_ is already false between dispose() and destruction.
    QPointer<InstitutionDashboardController> self(this);
    timetable_ = deps_.centre->timetables->watch(
        args_.franchiseId, [self](const std::shared_ptr<InstitutionTimetableController>& c) {
            // A new sign-in scope rebuilt the centre's timetable: listen to the new one. The
            // registry can answer inside watch(), before the lease is kept, so the controller it
            // hands over is the one read.
            if (self && self->mounted_ && c)
                self->onTimetableChanged(c->state());
        });
    // Does the first real attachment. An answer from inside watch() finds timetable_ still null,
    // so onTimetableChanged() sees no controller and returns; only now, with the lease kept, can
    // it start listening.
    if (const InstitutionTimetableState* state = timetableState())
        onTimetableChanged(*state);
    startup_->bindRosterStudentsStream();
    days_->bindScheduleDayStream();

    s_.slotStarts =
        dashboard::buildDaySlots(s_.selectedDay.toLocalTime().date(), std::nullopt,
                                 dashboard::RosterTiming{s_.dayStartTime, s_.slotLength});

    // The timers' callbacks hold a plain this. That works because dispose(), which the destructor
    // also calls, resets all three timers.
    rosterTickTimer_ = deps_.timers(kRosterTick, [this] { rosterTick(); });
    async::detach(QStringLiteral("dashboard.drain"), facade_->drainPending());
    outboxDrainTimer_ = deps_.timers(kOutboxDrain, [this] { outboxDrainTick(); });
    // Gives the first activity tick right after the first frame; the timer below would bring it
    // only after a whole period.
    afterFrame_.push_back([this] { centreActivityTick(); });
    centreActivityTimer_ = deps_.timers(kCentreActivity, [this] { centreActivityTick(); });
}

// Runs the queued steps once, in the order they were added. The flag is set first, so a step that
// calls afterNextFrame() is sent to the event loop and does not land in a queue that nobody
// empties again.
void InstitutionDashboardController::runAfterFirstFrame() {
    firstFrameDone_ = true;
    std::vector<std::function<void()>> steps;
    // The steps are moved out before running, because one of them may dispose the dashboard, which
    // clears afterFrame_. The loop then goes on over its own list and skips what is left.
    steps.swap(afterFrame_);
    for (auto& step : steps)
        if (mounted_)
            step();
}

// Before the first frame the step joins the queue of runAfterFirstFrame(); later it runs on the
// next turn of the event loop. An empty function, or a call after dispose(), is ignored.
void InstitutionDashboardController::afterNextFrame(std::function<void()> fn) {
    if (!mounted_ || !fn)
        return;
    if (!firstFrameDone_) {
        afterFrame_.push_back(std::move(fn));
        return;
    }
    QPointer<InstitutionDashboardController> self(this);
    QTimer::singleShot(0, this, [self, fn = std::move(fn)] {
        if (self && self->mounted_)
            fn();
    });
}

// Goes through the day access when there is one. The fallback to the roster logic has no notion of
// a background load, so the background flag has no effect there.
QCoro::Task<void> InstitutionDashboardController::loadShownRoster(bool refreshFromCloud,
                                                                  bool background) {
    if (DashboardDayAccess* access = dayAccess()) {
        auto load = access->loadRosterDay(refreshFromCloud, background);
        co_await std::move(load);
        co_return;
    }
    auto load = logic_->loadRoster(*this, refreshFromCloud);
    co_await std::move(load);
}

QCoro::Task<void> InstitutionDashboardController::loadStudentsByFranchise() {
    auto load = logic_->loadStudents(*this);
    co_await std::move(load);
}

// A no-op when the catch-up services were not supplied, as no tab was built then.
void InstitutionDashboardController::invalidateCatchupTabProviders(bool force) {
    if (catchups_ && mounted_)
        catchups_->invalidateCatchupTabProviders(force);
}

void InstitutionDashboardController::setCatchupLoader(
    std::function<QCoro::Task<void>(bool force)> load) {
    catchupLoader_ = std::move(load);
}

// Ends at once when no loader is set, which is the case without the catch-up services unless
// setCatchupLoader() was called from elsewhere.
QCoro::Task<void> InstitutionDashboardController::loadCatchups(bool force) {
    if (!catchupLoader_ || !mounted_)
        co_return;
    // A copy: the loader may be replaced while it runs.
    const std::function<QCoro::Task<void>(bool)> load = catchupLoader_;
    auto run = load(force);
    co_await std::move(run);
}

// Two ids are compared separately: the one shown and the one last fetched for a route. After
// start() the shown id may already equal the route's, so nothing is announced, yet the first call
// still fetches. With the ids A, A, B the record is fetched for the first A and for B. Arguments
// without the key change nothing, but a present, empty id counts as a value.
void InstitutionDashboardController::routeArgumentsChanged(const QVariantMap& arguments) {
    if (!arguments.contains(QStringLiteral("franchiseId")))
        return;
    const QString id = arguments.value(QStringLiteral("franchiseId")).toString();
    if (s_.franchiseId != id) {
        s_.franchiseId = id;
        notifyChanged();
    }
    if (s_.loadedRouteFranchiseId == id)
        return;
    // Marked before the fetch starts, so a repeated call with the same id during the wait does not
    // start a second one. It also means that a fetch that finds no record is not repeated for that
    // id.
    s_.loadedRouteFranchiseId = id;
    async::detach(QStringLiteral("dashboard.centre"), fetchCentreRecord(id));
    // Finds the initial chain running (or done) unless it failed.
    afterNextFrame([this] {
        async::detach(QStringLiteral("dashboard.start"),
                      startup_->ensureInitialDashboardDataLoaded(true));
    });
}

// The id is taken by value, since the coroutine still runs after the caller's string may be gone.
async::OwnedTask InstitutionDashboardController::fetchCentreRecord(QString id) {
    auto fetch = facade_->getFranchiseById(id);
    const std::optional<db::SqlRow> record = co_await std::move(fetch);
    if (!mounted_)
        co_return;
    if (!record) {
        // Centre rows come only from elsewhere: greet with the name the sign-in stored, as a
        // restart does, rather than with the route's (after a sign-in, the person's name).
        const QString name =
            deps_.signedInCentre && !id.isEmpty() ? deps_.signedInCentre().name : QString();
        if (!name.isEmpty() && name != s_.franchiseName) {
            s_.franchiseName = name;
            notifyChanged();
        }
        co_return;
    }
    // A column missing from the record leaves the shown value as it is; one that is present
    // overwrites it, even with an empty text.
    if (record->contains(QStringLiteral("name")))
        s_.franchiseName = record->value(QStringLiteral("name")).toString();
    if (record->contains(QStringLiteral("avatar")))
        s_.franchiseAvatar = record->value(QStringLiteral("avatar")).toString();
    notifyChanged();
}

// Can be called more than once: the destructor calls it again and finds mounted_ false. The flag
// drops before anything is cancelled, so a callback set off by the cancelling already finds the
// dashboard closed and notifyChanged() stays silent.
void InstitutionDashboardController::dispose() {
    if (!mounted_)
        return;
    mounted_ = false;
    if (notifications_)
        notifications_->dispose();
    startup_->cancelRosterStudentsStream();
    days_->cancelScheduleDayStream();
    centreActivityTimer_.reset();
    rosterTickTimer_.reset();
    outboxDrainTimer_.reset();
    // An id of -1 means no listener is registered. The listener is removed while listened_ still
    // holds the controller, and only then are the controller and the lease let go.
    if (listened_ && listenId_ >= 0)
        listened_->unlisten(listenId_);
    listened_.reset();
    timetable_.reset();
    afterFrame_.clear();
}

// mounted_ comes first, so the route and application checks are not called after dispose().
bool InstitutionDashboardController::dashboardVisible() const {
    return mounted_ && deps_.routeOnTop() && deps_.applicationActive();
}

bool InstitutionDashboardController::isViewingToday() const {
    return roster_card::isViewingToday(deps_.now(), s_.selectedDay);
}

int InstitutionDashboardController::currentSlotIndex() const {
    return roster_card::currentSlotIndex(deps_.now(), s_);
}

// A tab out of range or already shown is ignored without a signal.
void InstitutionDashboardController::setCurrentTab(int tab) {
    if (tab < 0 || tab >= kDashboardTabCount || tab == s_.currentTab)
        return;
    s_.currentTab = tab;
    notifyChanged();
}

// Null without a lease or a controller. The pointer reaches into the controller and does not keep
// it alive, so read it at once and copy what is needed before a wait, as timetableSettled() does.
const InstitutionTimetableState* InstitutionDashboardController::timetableState() const {
    if (!timetable_)
        return nullptr;
    const std::shared_ptr<InstitutionTimetableController> c = timetable_->controller();
    return c ? &c->state() : nullptr;
}

std::shared_ptr<InstitutionTimetableController>
InstitutionDashboardController::timetableController() const {
    return timetable_ ? timetable_->controller() : nullptr;
}

roster_card::RosterTimetable InstitutionDashboardController::rosterTimetable() const {
    return roster_card::rosterTimetableOf(timetableState());
}

// Does two jobs on each update: it moves the listener when the lease's controller has been
// replaced, and it notices the end of a load. The state passed in is not used; the lease's current
// controller is read, so an update from a replaced one cannot bring in old data.
void InstitutionDashboardController::onTimetableChanged(const InstitutionTimetableState&) {
    const std::shared_ptr<InstitutionTimetableController> c =
        timetable_ ? timetable_->controller() : nullptr;
    if (c != listened_) {
        if (listened_ && listenId_ >= 0)
            listened_->unlisten(listenId_);
        listened_ = c;
        listenId_ = -1;
        // Starts from the new controller's present state. If it is idle when attached, no load
        // counts as ended; if it is loading, the next update that reports idle does.
        timetableWasLoading_ = c && c->state().loading;
        if (c) {
            QPointer<InstitutionDashboardController> self(this);
            listenId_ = c->listen([self](const InstitutionTimetableState& state) {
                if (self && self->mounted_)
                    self->onTimetableChanged(state);
            });
        }
    }
    if (!c)
        return;
    const bool loading = c->state().loading;
    // A load that has just ended brings the roster's timing: take it and reload the day.
    if (timetableWasLoading_ && !loading)
        async::detach(QStringLiteral("dashboard.timing"), timetableSettled());
    // Stored after the comparison. For updates loading, idle, idle, only the second finds the flag
    // set, so the timing is applied once per load.
    timetableWasLoading_ = loading;
    notifyChanged();
}

async::OwnedTask InstitutionDashboardController::timetableSettled() {
    const InstitutionTimetableState* state = timetableState();
    // The first timetable load applies its own timing.
    if (!state || startup_->firstTimetableLoadPending())
        co_return;
    // Copied out of the state before the wait, during which the timetable may change or be
    // replaced.
    std::optional<affiliated::TimetableProfile> profile = dashboard::rosterTimingProfile(*state);
    auto apply = logic_->applyRosterTimingFromProfile(*this, std::move(profile), true);
    co_await std::move(apply);
}

// One timer serves three refreshes. The clock signal is separate from changed() and goes out only
// while today's roster is on screen, where the current slot can move.
void InstitutionDashboardController::rosterTick() {
    if (!mounted_)
        return;
    // The current slot's marking follows the clock.
    if (dashboardVisible() && s_.currentTab == kRosterTab && isViewingToday())
        emit clockTicked();
    // Each checks what it needs (visibility, tab, pending writes, its interval) itself.
    async::detach(QStringLiteral("dashboard.authoritative"),
                  startup_->refreshAuthoritativeRosterIfDue());
    async::detach(QStringLiteral("dashboard.timetable"), days_->refreshTimetableProfilesIfDue());
    if (s_.currentTab == kCatchupTab)
        async::detach(QStringLiteral("dashboard.signals"), startup_->refreshLiveRosterSignals());
}

void InstitutionDashboardController::outboxDrainTick() {
    if (!mounted_)
        return;
    async::detach(QStringLiteral("dashboard.drain"), facade_->drainPending());
}

// Centre activity is requested on each tick, visible or not. The notifications are skipped while a
// load is still running, so a slow one does not pile up.
void InstitutionDashboardController::centreActivityTick() {
    if (!mounted_)
        return;
    async::detach(QStringLiteral("dashboard.activity"), startup_->refreshCentreActivity());
    // The centre's notifications beside the presence, on a visible screen.
    if (notifications_ && dashboardVisible() && !notifications_->loading())
        async::detach(QStringLiteral("dashboard.notifications"),
                      notifications_->loadInstitutionNotifications(false));
}

std::optional<contract::ClassSession>
InstitutionDashboardController::rosterSessionForSlot(int index) const {
    return roster_card::rosterSessionForSlot(rosterTimetable(), s_, index);
}

QList<int> InstitutionDashboardController::availableRosterSessionSlots() const {
    return roster_card::availableRosterSessionSlots(rosterTimetable(), s_);
}

int InstitutionDashboardController::resolvedRosterSessionFocus() const {
    return roster_card::resolvedRosterSessionFocus(rosterTimetable(), s_, deps_.now());
}

void InstitutionDashboardController::focusCurrentRosterSession() {
    const QList<int> available = availableRosterSessionSlots();
    if (available.isEmpty())
        return;
    // -1 stands for no current slot and serves for a day other than today. With sessions in slots
    // 2, 4 and 5, a current slot 4 is focused, while slot 3 or another day gives the first, 2.
    const int current = isViewingToday() ? currentSlotIndex() : -1;
    s_.focusedSessionIndex = available.contains(current) ? current : available.first();
    notifyChanged();
}

// Steps through the list of slots with a session, not through slot numbers. With slots 1, 3 and 4
// and the focus on 3, +1 goes to 4, and a further +1 stays there.
void InstitutionDashboardController::moveRosterSessionFocus(int step) {
    const QList<int> available = availableRosterSessionSlots();
    if (available.isEmpty())
        return;
    // A focus that is not in the list gives -1, raised to 0, so the step then counts from the
    // first session. The early return above keeps the upper bound of the clamp from falling below
    // zero.
    const int at = std::max<int>(0, available.indexOf(resolvedRosterSessionFocus()));
    const int next = std::clamp<int>(at + step, 0, available.size() - 1);
    s_.focusedSessionIndex = available[next];
    notifyChanged();
}

void InstitutionDashboardController::setRosterViewMode(DashboardRosterView mode) {
    if (mode == DashboardRosterView::session) {
        // Entering the session view pins the resolved focus, so the view starts on a definite
        // session; a negative result keeps the earlier choice.
        const int focus = resolvedRosterSessionFocus();
        if (focus >= 0)
            s_.focusedSessionIndex = focus;
    }
    s_.rosterViewMode = mode;
    notifyChanged();
}

// Changes the state although it reads like a query: the anchor's slot and slug are stored for
// later, without a change signal.
roster_card::RosterAnchor InstitutionDashboardController::takeRosterAnchor() {
    const roster_card::RosterAnchor anchor =
        roster_card::rosterAnchor(s_, resolvedRosterSessionFocus());
    s_.firstRosterSlotIndex = anchor.slotIndex;
    s_.firstRosterSlug = anchor.slug;
    return anchor;
}

// Offers the learners already in this slot, marked as such, and those placed nowhere; learners in
// another slot are left out. The order is that of the learner list.
PickList InstitutionDashboardController::pickListFor(int slotIndex) const {
    PickList list;
    list.slotIndex = slotIndex;
    list.slotLabel = roster_card::slotTimeString(s_, slotIndex);
    list.session = rosterSessionForSlot(slotIndex);
    const QList<roster::RosterEntry> inSlot = s_.slotAssignments.value(slotIndex);
    QStringList keys;
    for (const roster::RosterEntry& entry : inSlot)
        keys.append(entry.key());
    // Held at zero for a slot that already contains more than the capacity, which a loaded day
    // could bring.
    list.room = std::max<int>(0, kSlotCapacity - inSlot.size());
    for (const QVariantMap& learner : s_.students) {
        const QString key = roster_card::learnerKey(learner);
        if (key.isEmpty())
            continue;
        // Tested before the index, because the index lists the learners of this slot too and would
        // otherwise hide them.
        const bool here = keys.contains(key);
        if (!here && s_.studentSlotIndex.contains(key))
            continue;
        const QString name = learner.value(QStringLiteral("name")).toString();
        list.candidates.append({key, name.isEmpty() ? key : name, here});
    }
    return list;
}

bool InstitutionDashboardController::placedElsewhere(const QString& key, int slotIndex) const {
    const auto it = s_.studentSlotIndex.constFind(key);
    return it != s_.studentSlotIndex.cend() && it.value() != slotIndex;
}

// The first learner whose slug or number equals the key wins. Blank columns are excluded, so an
// empty key does not match a learner lacking one of them. An unknown key still gives a
// placeholder, so the placement is not lost.
roster::RosterEntry InstitutionDashboardController::entryFor(const QString& key) const {
    for (const QVariantMap& learner : s_.students) {
        const QString slug = learner.value(QStringLiteral("slug")).toString().trimmed();
        const QString number = learner.value(QStringLiteral("studentNumber")).toString().trimmed();
        if ((!slug.isEmpty() && slug == key) || (!number.isEmpty() && number == key))
            return roster::RosterEntry::ofLearner(learner);
    }
    return roster::RosterEntry::placeholder(key);
}

// Rebuilds what is derived from the index and the slot lists: each learner's slot label and the
// first placed slug. Run it after an edit of either and before notifyChanged(), or the views show
// the old marks.
void InstitutionDashboardController::recomputeMarks() {
    for (QVariantMap& learner : s_.students) {
        const auto it = s_.studentSlotIndex.constFind(trimmedKey(learner));
        // An index beyond the day's slots gets no label: index 9 with 8 slot starts removes the
        // label, while the placement itself stays.
        if (it != s_.studentSlotIndex.cend() && it.value() >= 0 &&
            it.value() < s_.slotStarts.size())
            learner.insert(QStringLiteral("scheduledSlot"),
                           roster::rosterClockLabel(s_.slotStarts[it.value()]));
        else
            learner.remove(QStringLiteral("scheduledSlot"));
    }
    s_.firstRosterSlug.reset();
    for (auto it = s_.slotAssignments.cbegin(); it != s_.slotAssignments.cend(); ++it) {
        if (!it.value().isEmpty()) {
            s_.firstRosterSlug = it.value().first().key();
            break;
        }
    }
}

// Places the learners in memory and shows them before the save begins. Blank slugs and those
// already in the slot are skipped, and a full slot ends the loop: with two places free and three
// new slugs, the third is left out without a message.
QCoro::Task<void> InstitutionDashboardController::assignStudentsToSlot(int slotIndex,
                                                                       QStringList slugs) {
    if (slugs.isEmpty())
        co_return;
    QList<roster::RosterEntry> list = s_.slotAssignments.value(slotIndex);
    for (const QString& slug : slugs) {
        if (slug.isEmpty())
            continue;
        if (list.size() >= kSlotCapacity)
            break;
        bool already = false;
        for (const roster::RosterEntry& entry : list)
            already = already || entry.key() == slug;
        if (already)
            continue;
        const auto at = s_.studentSlotIndex.constFind(slug);
        // A learner sits in one slot at a time, so the entry leaves its old slot before the index
        // is pointed at the new one.
        if (at != s_.studentSlotIndex.cend() && at.value() != slotIndex) {
            QList<roster::RosterEntry>& other = s_.slotAssignments[at.value()];
            other.removeIf([&](const roster::RosterEntry& entry) { return entry.key() == slug; });
        }
        list.append(entryFor(slug));
        s_.studentSlotIndex.insert(slug, slotIndex);
    }
    s_.slotAssignments.insert(slotIndex, list);
    recomputeMarks();
    notifyChanged();

    QPointer<InstitutionDashboardController> self(this);
    auto save = logic_->saveSlotAssignments(*this, slotIndex, true, true);
    co_await std::move(save);
    if (self)
        self->notifyChanged();
}

// A full target refuses the move before anything has changed, so the learner stays in the source
// slot.
void InstitutionDashboardController::moveStudentToSlot(const QString& slug, int from, int to) {
    if (slug.isEmpty() || from == to)
        return;
    QList<roster::RosterEntry> target = s_.slotAssignments.value(to);
    if (target.size() >= kSlotCapacity)
        return;
    QList<roster::RosterEntry> source = s_.slotAssignments.value(from);
    roster::RosterEntry moved = entryFor(slug);
    // The source slot's own entry is preferred over one rebuilt from the learner list, which keeps
    // whatever that entry carries.
    for (const roster::RosterEntry& entry : source)
        if (entry.key() == slug)
            moved = entry;
    source.removeIf([&](const roster::RosterEntry& entry) { return entry.key() == slug; });
    bool there = false;
    for (const roster::RosterEntry& entry : target)
        there = there || entry.key() == slug;
    // A learner already listed in the target is not added twice but still leaves the source.
    if (!there)
        target.append(moved);
    s_.slotAssignments.insert(from, source);
    s_.slotAssignments.insert(to, target);
    s_.studentSlotIndex.insert(slug, to);
    recomputeMarks();
    notifyChanged();
    async::detach(QStringLiteral("dashboard.move"), persistMovedStudent(from, to));
}

async::OwnedTask InstitutionDashboardController::persistMovedStudent(int from, int to) {
    // Both writes join the queue now, the source first, so the day sent after the target's
    // write no longer has the learner in the source slot.
    auto source = logic_->saveSlotAssignments(*this, from, false, false);
    // A QCoro task runs from its call to its first wait, so both saves are started before either
    // is awaited. Awaiting the source above this line would let other writes queue between the
    // two.
    auto target = logic_->saveSlotAssignments(*this, to, true, true);
    co_await std::move(source);
    co_await std::move(target);
}

async::OwnedTask InstitutionDashboardController::saveQuietly(int slotIndex, bool syncCloud) {
    auto save = logic_->saveSlotAssignments(*this, slotIndex, false, syncCloud);
    co_await std::move(save);
}

// Changes memory only; the callers announce and save. The slug also leaves the selection, and
// removing the last selected one ends the selection mode.
void InstitutionDashboardController::removeFromSlot(int slotIndex, const QString& slug) {
    QList<roster::RosterEntry> list = s_.slotAssignments.value(slotIndex);
    list.removeIf([&](const roster::RosterEntry& entry) { return entry.key() == slug; });
    s_.slotAssignments.insert(slotIndex, list);
    s_.studentSlotIndex.remove(slug);
    s_.selectedRosterSlugs.removeAll(slug);
    if (s_.selectedRosterSlugs.isEmpty())
        s_.rosterSelectionMode = false;
    recomputeMarks();
}

void InstitutionDashboardController::removeStudentFromSlot(int slotIndex, const QString& slug) {
    removeFromSlot(slotIndex, slug);
    notifyChanged();
    async::detach(QStringLiteral("dashboard.remove"), saveQuietly(slotIndex, true));
}

void InstitutionDashboardController::removeStudentByDrag(const QString& slug, int from) {
    removeStudentFromSlot(from, slug);
}

// The mode can be entered with nothing selected; leaving it drops the selection.
void InstitutionDashboardController::toggleRosterSelectionMode() {
    s_.rosterSelectionMode = !s_.rosterSelectionMode;
    if (!s_.rosterSelectionMode)
        s_.selectedRosterSlugs.clear();
    notifyChanged();
}

void InstitutionDashboardController::toggleRosterStudentSelection(const QString& slug) {
    if (slug.isEmpty())
        return;
    if (s_.selectedRosterSlugs.contains(slug))
        s_.selectedRosterSlugs.removeAll(slug);
    else
        s_.selectedRosterSlugs.append(slug);
    // Here the mode follows the selection: the first slug picked turns it on, and dropping the
    // last turns it off.
    s_.rosterSelectionMode = !s_.selectedRosterSlugs.isEmpty();
    notifyChanged();
}

void InstitutionDashboardController::clearRosterSelection() {
    s_.selectedRosterSlugs.clear();
    s_.rosterSelectionMode = false;
    notifyChanged();
}

// Pairs each selected slug with the slot it is in now. A slug that is no longer placed drops out,
// so the result can be shorter than the selection.
QList<InstitutionDashboardController::SelectedStudent>
InstitutionDashboardController::selectedRosterStudents() const {
    QList<SelectedStudent> out;
    for (const QString& slug : s_.selectedRosterSlugs) {
        const auto it = s_.studentSlotIndex.constFind(slug);
        if (it != s_.studentSlotIndex.cend())
            out.append({it.value(), slug});
    }
    return out;
}

QCoro::Task<void> InstitutionDashboardController::removeSelectedRosterStudents() {
    // A copy taken before the question: the count asked about, the learners removed and the count
    // reported stay the same, and the loop below does not walk the list that removeFromSlot()
    // shortens.
    const QList<SelectedStudent> selected = selectedRosterStudents();
    if (selected.isEmpty())
        co_return;
    QPointer<InstitutionDashboardController> self(this);
    auto ask = deps_.confirmRemoveSelected(selected.size());
    const bool remove = co_await std::move(ask);
    // The dashboard may be closed or destroyed while the question is open, so nothing is removed
    // unless it is still there.
    if (!remove || !self || !self->mounted_)
        co_return;
    for (const SelectedStudent& one : selected) {
        removeFromSlot(one.slotIndex, one.slug);
        // One save per learner: two learners taken from the same slot save it twice, the second
        // time without both.
        async::detach(QStringLiteral("dashboard.remove"), saveQuietly(one.slotIndex, true));
    }
    // Also drops selected slugs that had no slot and so were not part of the loop.
    s_.selectedRosterSlugs.clear();
    s_.rosterSelectionMode = false;
    notifyChanged();
    showSnackBar(
        text(selected.size() == 1 ? QStringLiteral("removedOne") : QStringLiteral("removedMany"))
            .arg(selected.size()));
}

void InstitutionDashboardController::showSnackBar(const QString& text) const {
    if (mounted_)
        deps_.showSnackBar(text);
}

} // namespace tessaly::institution
