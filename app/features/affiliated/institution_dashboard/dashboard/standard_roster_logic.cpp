/*
 * Joins the roster's learner loader, day loader and placement writer to one dashboard controller.
 * The constructor hands them the services and the facade calls they need. A load then runs in its
 * unit and comes back as an outcome, which runStudents or runLoad copies into the controller's
 * state before calling notifyChanged. The controller may be destroyed during a wait, so both look
 * it up again through alive_ before touching its state. Loaded days also go into a view cache
 * keyed by day and teaching space. An instance has to be owned by a shared_ptr, since the loads
 * call shared_from_this.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/standard_roster_logic.h"

#include "app/core/detach.h"
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/student_sync/student_store.h"

#include <QTimer>
#include <stdexcept>

namespace tessaly::institution {

namespace {

using Alive = QPointer<InstitutionDashboardController>;

// A load still running when the dashboard has closed reads nothing: the facade went with it.
QCoro::Task<db::SqlRows> facadeStudentsBySlugs(Alive alive, QStringList slugs) {
    // One check before the call is enough: after the wait only the rows are touched, never the
    // dashboard. The closed case gives an empty row set, just as a lookup without matches would.
    if (!alive)
        co_return db::SqlRows{};
    auto read = alive->facade().getStudentsBySlugs(std::move(slugs));
    db::SqlRows rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<db::SqlRows> facadeStudentsForFranchise(Alive alive, QString id) {
    if (!alive)
        co_return db::SqlRows{};
    auto read = alive->facade().getStudentsForFranchise(std::move(id));
    db::SqlRows rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<db::SqlRows> storedStudentsForFranchise(Alive alive, QString id) {
    if (!alive)
        co_return db::SqlRows{};
    // Asks the student store directly, whereas facadeStudentsForFranchise goes through the
    // facade's call of the same name. The learner loader gets the two as separate sources, so they
    // must not be swapped.
    auto read = alive->facade().studentStore().getStudentsForFranchise(std::move(id));
    db::SqlRows rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<void> dumpStoredStudent(Alive alive, QString key) {
    if (!alive)
        co_return;
    auto dump = alive->facade().studentStore().debugDumpStudent(std::move(key));
    co_await std::move(dump);
}

QCoro::Task<std::optional<RosterRows>> cloudScheduleDay(Alive alive, QString day, QString id) {
    // A closed dashboard gives nullopt, which the caller can tell apart from a day that loaded
    // with no rows.
    if (!alive)
        co_return std::nullopt;
    auto load = alive->facade().loadScheduleDayFromCloud(std::move(day), std::move(id));
    std::optional<RosterRows> rows = co_await std::move(load);
    co_return rows;
}

} // namespace

StandardRosterLogic::StandardRosterLogic(StandardRosterServices services,
                                         InstitutionDashboardController& dashboard)
    : services_(std::move(services)), centre_(dashboard.args().franchiseId), alive_(&dashboard) {
    // The parameter was moved from in the initialiser list, so everything below has to read the
    // member.
    const StandardRosterServices& s = services_;
    // An empty std::function would otherwise throw only when first called, in the middle of a load
    // or a save. Checking here makes an incomplete set of services fail at construction.
    if (!s.storedSession || !s.appSession || !s.listStudents || !s.listFreshParents ||
        !s.hasPendingSchedule || !s.scheduleRevision || !s.drainOutbox || !s.currentSyncScope ||
        !s.sessionIds || !s.userSlug)
        throw std::invalid_argument("StandardRosterLogic needs every service");
    InstitutionDashboardFacade& facade = dashboard.facade();
    const QString centre = dashboard.args().franchiseId;
    QPointer<InstitutionDashboardController> alive(&dashboard);

    dashboard::RosterPlacementWriter::Deps w;
    w.schedule = facade.rosterDayAccess().schedule;
    w.syncScheduleDay = [&facade](ScheduleDayWrite write) {
        return facade.syncScheduleDay(std::move(write));
    };
    w.sessionIds = s.sessionIds;
    w.timetable = [alive]() -> std::shared_ptr<InstitutionTimetableController> {
        return alive ? alive->timetableController() : nullptr;
    };
    w.userSlug = s.userSlug;
    // Has to exist before the day loader below, which takes the writer's counters. Both also get
    // this object as their host, so what they ask of the screen comes back through the methods
    // further down.
    writer_ =
        std::make_unique<dashboard::RosterPlacementWriter>(std::move(w), centre, &dashboard, this);

    dashboard::RosterDataDeps data;
    data.schedule = facade.rosterDayAccess().schedule;
    data.loadScheduleDayFromCloud = [alive](QString day, QString id) {
        return cloudScheduleDay(alive, std::move(day), std::move(id));
    };
    data.hasPendingSchedule = s.hasPendingSchedule;
    data.scheduleRevision = s.scheduleRevision;
    data.drainOutbox = s.drainOutbox;
    data.currentSyncScope = s.currentSyncScope;
    data.sessionIds = s.sessionIds;
    days_ = std::make_unique<dashboard::RosterDayLoader>(std::move(data), centre, &dashboard, this,
                                                         writer_->counters());

    dashboard::CentreLearnerLoader::Deps l;
    l.storedSession = s.storedSession;
    l.appSession = s.appSession;
    l.listStudents = s.listStudents;
    l.studentsBySlugs = [alive](QStringList slugs) {
        return facadeStudentsBySlugs(alive, std::move(slugs));
    };
    l.studentsForFranchise = [alive](QString id) {
        return facadeStudentsForFranchise(alive, std::move(id));
    };
    l.storeStudentsForFranchise = [alive](QString id) {
        return storedStudentsForFranchise(alive, std::move(id));
    };
    l.debugDumpStudent = [alive](QString key) { return dumpStoredStudent(alive, std::move(key)); };
    l.listFreshParents = s.listFreshParents;
    // False both when the controller is gone and when it still exists but is no longer mounted.
    l.shown = [alive] { return alive && alive->mounted(); };
    learners_ = std::make_unique<dashboard::CentreLearnerLoader>(std::move(l), centre);
}

StandardRosterLogic::~StandardRosterLogic() = default;

std::shared_ptr<StandardRosterLogic>
StandardRosterLogic::create(StandardRosterServices services,
                            InstitutionDashboardController& dashboard) {
    // make_shared is what lets shared_from_this work later; on an object without a shared owner it
    // throws bad_weak_ptr. For the same reason the callback below cannot be set in the
    // constructor, where no owner exists yet.
    auto logic = std::make_shared<StandardRosterLogic>(std::move(services), dashboard);
    std::weak_ptr<StandardRosterLogic> weak = logic;
    // The logic owns days_, which holds this callback, so capturing a strong pointer would make a
    // cycle and the logic would never be freed. The reload runs in the background and asks for no
    // further pull, as the cloud's rows have just been stored.
    logic->days_->cloudPull().setOnSeeded([weak](QString, QString) {
        if (auto self = weak.lock())
            async::detach(QStringLiteral("roster.seeded"), runLoad(self, true, false));
    });
    return logic;
}

// ---- What the loads and writes read of the screen ----

bool StandardRosterLogic::rosterMounted() const {
    return alive_ && alive_->mounted();
}

QDate StandardRosterLogic::shownDay() const {
    // The day is taken in local time. A selectedDay of 22:30 UTC on 3 May is 4 May on a machine
    // two hours ahead of UTC, and that is the day the roster is cached under. Without a dashboard
    // the date is null.
    return alive_ ? alive_->state().selectedDay.toLocalTime().date() : QDate();
}

QString StandardRosterLogic::shownTeachingSpace() const {
    if (!alive_)
        return QString();
    const InstitutionTimetableState* t = alive_->timetableState();
    return t ? dashboard::activeRosterTeachingSpaceSlug(*t) : QString();
}

QList<QVariantMap> StandardRosterLogic::rosterStudents() const {
    return alive_ ? alive_->state().students : QList<QVariantMap>();
}

std::optional<contract::ClassSession>
StandardRosterLogic::rosterSessionForSlot(const InstitutionTimetableState& state,
                                          int slotIndex) const {
    if (!alive_)
        return std::nullopt;
    return roster_card::rosterSessionForSlot(roster_card::rosterTimetableOf(&state),
                                             alive_->state(), slotIndex);
}

int StandardRosterLogic::shownSlotCount() const {
    return alive_ ? int(alive_->state().slotStarts.size()) : 0;
}

QString StandardRosterLogic::slotTimeString(int slotIndex) const {
    return alive_ ? roster_card::slotTimeString(alive_->state(), slotIndex) : QString();
}

dashboard::RosterTiming StandardRosterLogic::rosterTiming() const {
    if (!alive_)
        return {};
    return {alive_->state().dayStartTime, alive_->state().slotLength};
}

QList<db::LearnerRow> StandardRosterLogic::slotLearners(int slotIndex) const {
    QList<db::LearnerRow> out;
    if (!alive_)
        return out;
    // value() gives an empty list for a slot without placements, so an unknown index yields no
    // learners rather than an error.
    for (const roster::RosterEntry& entry : alive_->state().slotAssignments.value(slotIndex))
        out << entry.learner;
    return out;
}

void StandardRosterLogic::showDashboardSnackBar(const QString& message) {
    if (alive_)
        alive_->showSnackBar(message);
}

QString StandardRosterLogic::dashboardText(const QString& key) const {
    // With the dashboard gone there is nothing to translate with, so the key itself comes back.
    return alive_ ? alive_->text(key) : key;
}

void StandardRosterLogic::cacheCurrentRosterAssignments() {
    if (!alive_)
        return;
    // The model is copied from what the screen holds now, without a load, and filed under the day
    // and space shown now. Call this before either of them changes, or the old day's placements
    // end up under the new day's key.
    const InstitutionDashboardState& s = alive_->state();
    dashboard::RosterDayModel model;
    model.slotStarts = s.slotStarts;
    model.exactSlots = s.exactSlots;
    model.slotAssignments = s.slotAssignments;
    model.studentSlotIndex = s.studentSlotIndex;
    model.invalidBookingCount = s.invalidBookingCount;
    dashboard::cacheRosterDay(
        viewCache_, dashboard::rosterCacheKeyFor(shownDay(), shownTeachingSpace()), model);
}

void StandardRosterLogic::reloadRosterAfterWrites() {
    // Detached, so the caller does not wait for the rows. The shared pointer passed along keeps
    // the logic alive until the load ends.
    async::detach(QStringLiteral("roster.reload"), runLoad(shared_from_this(), true, false));
}

void StandardRosterLogic::applyRosterTimingFromProfile(const affiliated::TimetableProfile& profile,
                                                       bool reload) {
    applyTiming(profile, reload);
}

void StandardRosterLogic::afterNextFrame(std::function<void()> fn) {
    // The zero timer runs fn from the event loop, after the current handler has returned. With the
    // controller as its context, the call is dropped if the controller is destroyed first; if it
    // is already gone, fn is never queued.
    if (alive_)
        QTimer::singleShot(0, alive_.data(), std::move(fn));
}

// ---- The dashboard's calls ----

void StandardRosterLogic::applyTiming(const affiliated::TimetableProfile& profile, bool reload) {
    if (!alive_)
        return;
    InstitutionDashboardState& s = alive_->mutableState();
    // Planned against the timing and slot starts still in the state, so this has to come before
    // the assignments below overwrite them.
    const dashboard::RosterTimingChange change = dashboard::planRosterTiming(
        profile, s.selectedDay.toLocalTime().date(), rosterTiming(), s.slotStarts);
    s.dayStartTime = change.timing.dayStartTime;
    s.slotLength = change.timing.slotLength;
    // Exact slots were set by the loaded day together with its slot starts, and placements refer
    // to slots by index. Putting the template's starts over them would move those placements to
    // other times.
    if (s.exactSlots.isEmpty())
        s.slotStarts = change.slotStarts;
    // Queued on both paths, before the early return for calls that want no reload.
    writer_->queueLegacyRosterSessionAssignmentMigration(profile);
    if (change.changed)
        alive_->notifyChanged();
    if (!reload)
        return;
    // The live schedule follows the shown space; while the first loads run, one reload after
    // the learner list stands for this one.
    alive_->days().bindScheduleDayStream();
    if (s.rosterLoading || s.initialDataLoading)
        alive_->startup().queueRosterRefreshAfterStudents();
    else
        async::detach(QStringLiteral("roster.timing"), runLoad(shared_from_this(), true, false));
}

QCoro::Task<void> StandardRosterLogic::applyRosterTimingFromProfile(
    InstitutionDashboardController&, std::optional<affiliated::TimetableProfile> profile,
    bool reload) {
    // Without a profile the current timing stays as it is and nothing is reloaded, even when
    // reload is true.
    if (profile)
        applyTiming(*profile, reload);
    co_return;
}

QCoro::Task<void> StandardRosterLogic::loadStudents(InstitutionDashboardController&) {
    auto run = runStudents(shared_from_this());
    co_await std::move(run);
}

QCoro::Task<void> StandardRosterLogic::runStudents(std::shared_ptr<StandardRosterLogic> self) {
    // This pointer lives only in the block before the wait, so it cannot be used by mistake
    // afterwards. With the dashboard already gone the load still runs, but its outcome is dropped
    // below.
    if (InstitutionDashboardController* c = self->alive_.data()) {
        // What the last load said of the guardian goes before the new one asks.
        InstitutionDashboardState& s = c->mutableState();
        s.guardianHasNoLinkedStudents = false;
        s.studentsNotice.reset();
        s.homeLessonEligibleSlugs.clear();
        s.studentsLoading = true;
        c->notifyChanged();
    }
    auto load = self->learners_->loadStudentsByFranchise();
    const dashboard::LearnerLoadOutcome outcome = co_await std::move(load);
    // Looked up again after the wait, because the controller may have been destroyed meanwhile. A
    // destroyed one gives null, and one that was closed but still exists fails mounted().
    InstitutionDashboardController* c = self->alive_.data();
    if (!c || !c->mounted())
        co_return;
    InstitutionDashboardState& s = c->mutableState();
    // An overtaken load leaves the mark to the newer one.
    if (outcome.stopLoading)
        s.studentsLoading = false;
    // Known slugs and the generation are taken over even when the outcome publishes no list.
    if (outcome.knownStudentSlugs)
        s.knownStudentSlugs = *outcome.knownStudentSlugs;
    s.studentsLoadGeneration = outcome.generation;
    // Nothing published means the list on screen stays. The screen is told only if the loading
    // mark was cleared just above.
    if (!outcome.published) {
        if (outcome.stopLoading)
            c->notifyChanged();
        co_return;
    }
    const dashboard::LearnerList& list = *outcome.published;
    s.students = list.students;
    s.guardianMode = list.guardianMode;
    s.guardianSelectedSlug = list.guardianSelectedSlug;
    s.guardianHasNoLinkedStudents = list.guardianHasNoLinkedStudents;
    s.showFranchiseAdminView = list.showFranchiseAdminView;
    s.studentsNotice = list.notice;
    if (list.source == dashboard::LearnerList::Source::Online)
        ++s.studentsSearchResets;
    // The student list was replaced above, so the placed learners are filled in from the new list
    // and its scheduled tags are worked out again from the slot index. Doing this before that
    // assignment would work on the old list.
    if (list.hydratePlacements) {
        dashboard::hydrateSlotAssignmentsWithStudents(s.slotAssignments, s.students);
        dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
    }
    c->notifyChanged();
    // The list is already on screen at this point; eligibility follows with its own notification.
    // The generation tells the loader which load is asking, and a nullopt answer leaves the set as
    // it stands.
    if (list.refreshEligibility) {
        auto eligible = self->learners_->refreshHomeLessonEligibility(outcome.generation);
        const std::optional<QSet<QString>> slugs = co_await std::move(eligible);
        // c and s date from before this second wait and may dangle, so the state is reached
        // through a fresh pointer.
        InstitutionDashboardController* again = self->alive_.data();
        if (slugs && again && again->mounted()) {
            again->mutableState().homeLessonEligibleSlugs = *slugs;
            again->notifyChanged();
        }
    }
}

QCoro::Task<void> StandardRosterLogic::loadRoster(InstitutionDashboardController&, bool pull) {
    auto run = runLoad(shared_from_this(), false, pull);
    co_await std::move(run);
}

// A background load never raises the loading mark, and pull asks the day loader to refresh from
// the cloud as well. Both kinds publish their rows in the same way.
QCoro::Task<void> StandardRosterLogic::runLoad(std::shared_ptr<StandardRosterLogic> self,
                                               bool background, bool pull) {
    if (!self->alive_)
        co_return;
    {
        InstitutionDashboardState& s = self->alive_->mutableState();
        // Slots with empty lists do not count as placed. With slot 0 empty and slot 3 holding one
        // learner, placed is true and the roster stays visible without a loading mark while the
        // new rows come in.
        bool placed = false;
        for (const auto& list : s.slotAssignments)
            placed = placed || !list.isEmpty();
        if (!background && !placed) {
            s.rosterLoading = true;
            self->alive_->notifyChanged();
        }
    }
    dashboard::RosterLoadRequest request;
    request.background = background;
    request.refreshCatchups = false;
    request.refreshFromCloud = pull;
    auto load = self->days_->loadRoster(request);
    const dashboard::RosterLoadOutcome outcome = co_await std::move(load);
    InstitutionDashboardController* c = self->alive_.data();
    if (!c || !c->mounted())
        co_return;
    InstitutionDashboardState& s = c->mutableState();
    // Without rows the placements on screen stay untouched, though the newest load still clears
    // the loading mark below.
    if (outcome.rows) {
        const InstitutionTimetableState* timetable = c->timetableState();
        const std::optional<affiliated::TimetableProfile> profile =
            timetable ? dashboard::rosterTimingProfile(*timetable) : std::nullopt;
        // Read after the wait, so a timing applied while the load was running already shapes the
        // template slots.
        const dashboard::RosterTiming timing{s.dayStartTime, s.slotLength};
        const QList<QDateTime> templateSlots =
            dashboard::buildDaySlots(outcome.day, profile, timing);
        dashboard::RosterDayModel model;
        dashboard::applyLoadedRoster(model, s.students, outcome.day, templateSlots, s.slotLength,
                                     *outcome.rows);
        s.slotStarts = model.slotStarts;
        s.exactSlots = model.exactSlots;
        s.slotAssignments = model.slotAssignments;
        s.studentSlotIndex = model.studentSlotIndex;
        s.invalidBookingCount = model.invalidBookingCount;
        // The key comes from the outcome, not from shownDay(), so the rows are filed under the day
        // and space they were loaded for even if the screen has moved on.
        dashboard::cacheRosterDay(
            self->viewCache_, dashboard::rosterCacheKeyFor(outcome.day, outcome.teachingSpaceSlug),
            model);
    }
    // An overtaken load must not clear the mark while a newer one is still running.
    if (outcome.newest) {
        s.rosterLoading = false;
        QStringList kept;
        // Drops selected learners who have no slot any more. With a, b and c selected and only a
        // and c in the index, a and c stay selected. If none is left, selection mode ends too.
        // This relies on the index having been replaced above.
        for (const QString& slug : s.selectedRosterSlugs)
            if (s.studentSlotIndex.contains(slug))
                kept.append(slug);
        s.selectedRosterSlugs = kept;
        if (kept.isEmpty())
            s.rosterSelectionMode = false;
        s.firstRosterSlug = dashboard::computeFirstRosterSlug(s.slotAssignments);
    }
    c->notifyChanged();
}

QCoro::Task<bool> StandardRosterLogic::saveSlotAssignments(InstitutionDashboardController&,
                                                           int slotIndex, bool showFeedback,
                                                           bool syncCloud) {
    // The writer captures the slot now and keeps itself going past the screen.
    std::shared_ptr<StandardRosterLogic> self = shared_from_this();
    auto save = self->writer_->saveSlotAssignments(slotIndex, showFeedback, syncCloud);
    const bool stored = co_await std::move(save);
    co_return stored;
}

// ---- Day changes, the live schedule and the refreshes ----

void StandardRosterLogic::cacheShownRosterDay() {
    cacheCurrentRosterAssignments();
}

std::optional<roster::RosterViewSnapshot>
StandardRosterLogic::cachedRosterDay(const QDate& day, const QString& teachingSpaceSlug) const {
    return viewCache_.read(dashboard::rosterCacheKeyFor(day, teachingSpaceSlug));
}

QCoro::Task<void> StandardRosterLogic::loadRosterDay(bool refreshFromCloud, bool background) {
    // The two flags change places here: this method takes the refresh first, runLoad takes
    // background first. Both are bool, so the compiler would not notice a mix-up.
    auto run = runLoad(shared_from_this(), background, refreshFromCloud);
    co_await std::move(run);
}

QCoro::Task<void> StandardRosterLogic::settleRosterWrites() {
    return writer_->settleQueuedWrites();
}

QCoro::Task<void> StandardRosterLogic::drainOutbox() {
    return services_.drainOutbox();
}

void StandardRosterLogic::clearQueuedRosterCloudSeeds() {
    days_->cloudPull().clearQueuedSeeds();
}

dashboard::RosterWriteCounters StandardRosterLogic::rosterWrites() const {
    // Returns a copy of the counters, so a caller can keep one across a wait and compare it with a
    // later one.
    return *writer_->counters();
}

QCoro::Task<bool> StandardRosterLogic::hasPendingSchedule(QString day) {
    // Asks with the canonical id, which may differ from the id the dashboard was opened on.
    return services_.hasPendingSchedule(std::move(day), canonicalFranchiseId());
}

QCoro::Task<QStringList> StandardRosterLogic::resolveScheduleFranchiseIds() {
    return days_->resolveScheduleFranchiseIds();
}

QString StandardRosterLogic::canonicalFranchiseId() const {
    // Worked out on each call from the current session ids, so a change in the session is picked
    // up without rebuilding the logic.
    return session::resolveCanonicalFranchiseId(centre_, services_.sessionIds());
}

QCoro::Task<void>
StandardRosterLogic::replaceRosterRowsFromCloud(QStringList franchiseIds, QString day,
                                                RosterRows rows, std::function<bool()> stillCurrent,
                                                QString teachingSpaceSlug, QString weekDay) {
    return days_->cloudPull().replaceRosterRowsFromCloud(
        std::move(franchiseIds), std::move(day), std::move(rows), std::move(stillCurrent),
        std::move(teachingSpaceSlug), std::move(weekDay));
}

std::optional<QString> StandardRosterLogic::currentSyncScope() const {
    return services_.currentSyncScope();
}

std::function<std::shared_ptr<DashboardRosterLogic>(InstitutionDashboardController&)>
standardRosterLogic(StandardRosterServices services) {
    // The lambda keeps its own copy of the services and copies them again for each dashboard, so
    // one factory can serve several dashboards in turn.
    return [services](InstitutionDashboardController& dashboard) {
        return std::shared_ptr<DashboardRosterLogic>(
            StandardRosterLogic::create(services, dashboard));
    };
}

// ---- Timetable edits from the roster ----

QCoro::Task<bool> StandardRosterLogic::saveRoster(std::function<QCoro::Task<bool>()> write) {
    return writer_->saveRoster(std::move(write));
}

QString StandardRosterLogic::currentUserSlug() const {
    return writer_->currentUserSlug();
}

} // namespace tessaly::institution
