/*
 * Moves the roster from one day to another, keeps the shown day in step with the back-end, and
 * runs the timetable and manual roster refreshes. A day change stores the old day in the cache,
 * shows the new one from the cache or as empty slots, then rebinds the live watch and starts the
 * loads. Live rows go through a chain of waits and are dropped as soon as the day, space, account,
 * binding or placements have moved on. The longer tasks are static and hold a guarded pointer, so
 * closing the dashboard midway ends them quietly. Flags in the shared dashboard state keep a
 * second refresh from starting while one runs.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/services/scope_changes.h"

namespace tessaly::institution {

namespace {

// The first non-blank value of two keys, trimmed.
QString dayNavFirstText(const QVariantMap& record, const char* first, const char* second) {
    const QString a = tessaly::trimmedText(record.value(QLatin1String(first)));
    return a.isEmpty() ? tessaly::trimmedText(record.value(QLatin1String(second))) : a;
}

// Refuses the empty string, "-1" and the two prefixes, so that another identifier of the learner
// is tried first.
bool dayNavUsableSlug(const QString& candidate) {
    return !candidate.isEmpty() && !candidate.startsWith(QStringLiteral("student-")) &&
           !candidate.startsWith(QStringLiteral("new_student_")) && candidate != u"-1";
}

// The session as the manual refresh began it: the same revision, no credential change, signed
// in, no protected return waiting.
struct DayNavScope {
    // Read when the object is created, so it has to be created before the first wait of the work
    // it guards.
    int revision = SessionScopeChanges::revision();
    bool stable() const {
        return SessionScopeChanges::revision() == revision &&
               !SessionScopeChanges::credentialChangeInProgress() &&
               !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
    }
};

} // namespace

// Takes the first usable one of slug, number and external id. With slug "new_student_4" and number
// "1207" the result is "1207". If none is usable, the slug comes back as it stands, else the
// number: "student-9" alone still gives "student-9". The result is empty when both are blank, and
// callers have to allow for that.
QString scheduleStudentSlug(const QVariantMap& record) {
    const QString slug = dayNavFirstText(record, "slug", "student_slug");
    const QString number = dayNavFirstText(record, "studentNumber", "student_number");
    const QString external = dayNavFirstText(record, "externalSlug", "externalId");
    for (const QString& candidate : {slug, number, external})
        if (dayNavUsableSlug(candidate))
            return candidate;
    return slug.isEmpty() ? number : slug;
}

// Follows the same order as the overload for maps, so a learner gets the same key from either
// form; change both together. A blank column falls back to the snake-case key among the row's
// extra values.
QString scheduleStudentSlug(const db::LearnerRow& learner) {
    const auto either = [&learner](const db::Given<QString>& column, const char* other) {
        const QString text = db::LearnerRow::text(column).trimmed();
        return text.isEmpty() ? tessaly::trimmedText(learner.extra.value(QLatin1String(other)))
                              : text;
    };
    const QString slug = either(learner.slug, "student_slug");
    const QString number = either(learner.studentNumber, "student_number");
    const QString external = dayNavFirstText(learner.extra, "externalSlug", "externalId");
    for (const QString& candidate : {slug, number, external})
        if (dayNavUsableSlug(candidate))
            return candidate;
    return slug.isEmpty() ? number : slug;
}

// Whole calendar years around the shown day: 14 May 2024 allows 1 January 2023 to 31 December
// 2025.
DayPickRange dayPickRange(const QDate& shownDay) {
    return {QDate(shownDay.year() - 1, 1, 1), QDate(shownDay.year() + 1, 12, 31)};
}

// The policy's clock refers to the dashboard itself, so the dashboard has to outlive this object.
DayNavigation::DayNavigation(InstitutionDashboardController& dashboard)
    : dashboard_(dashboard), timetablePolicy_([&dashboard] { return dashboard.now(); }) {}

DayNavigation::~DayNavigation() {
    watch_.cancel();
}

bool DayNavigation::alive() const {
    return dashboard_.mounted();
}

// Empty when there is no timetable state; the cache lookup and the live watch then both work with
// an empty space.
QString DayNavigation::shownSpace() const {
    const InstitutionTimetableState* t = dashboard_.timetableState();
    return t ? dashboard::activeRosterTeachingSpaceSlug(*t) : QString();
}

// Returns false without touching the state when nothing is cached, which leaves the old day's
// slots and placements in place. The caller has to clear them in that case.
bool DayNavigation::applyCachedRosterAssignments(const QDate& day) {
    DashboardDayAccess* access = dashboard_.dayAccess();
    if (!access)
        return false;
    std::optional<roster::RosterViewSnapshot> cached = access->cachedRosterDay(day, shownSpace());
    if (!cached)
        return false;
    InstitutionDashboardState& s = dashboard_.mutableState();
    s.exactSlots = cached->exactSlots;
    // Exact slots bring their own start times. Without them the starts are rebuilt from the day's
    // timing, as for a day that is not cached.
    if (!cached->exactSlots.isEmpty()) {
        s.slotStarts.clear();
        for (const roster::ExactRosterSlotPtr& slot : cached->exactSlots)
            s.slotStarts << slot->start();
    } else {
        const InstitutionTimetableState* t = dashboard_.timetableState();
        s.slotStarts = dashboard::buildDaySlots(
            day, std::nullopt, dashboard::RosterTiming{s.dayStartTime, s.slotLength},
            t ? dashboard::rosterTimingProfile(*t) : std::nullopt);
    }
    s.slotAssignments = cached->studentsBySlot;
    // The index is rebuilt from the placements and never merged, so no learner of the previous day
    // stays in it. A learner placed in two slots keeps the one visited last.
    s.studentSlotIndex.clear();
    for (auto it = s.slotAssignments.cbegin(); it != s.slotAssignments.cend(); ++it)
        for (const roster::RosterEntry& entry : it.value()) {
            const QString key = scheduleStudentSlug(entry.learner);
            // A learner without any key stays in the slot but cannot be found through the index.
            if (!key.isEmpty())
                s.studentSlotIndex.insert(key, it.key());
        }
    // Needs the new index and the new slot starts, so it runs after both are filled.
    dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
    return true;
}

void DayNavigation::changeRosterDay(const QDateTime& day) {
    if (!alive())
        return;
    // Has to come first: the steps below overwrite the placements that are being cached.
    if (DashboardDayAccess* access = dashboard_.dayAccess())
        access->cacheShownRosterDay();
    const QDate date = day.toLocalTime().date();
    const bool cached = applyCachedRosterAssignments(date);
    InstitutionDashboardState& s = dashboard_.mutableState();
    // The selected day is held as local midnight, whatever time of day was passed in.
    s.selectedDay = QDateTime(date, QTime(0, 0), Qt::LocalTime);
    if (!cached) {
        s.exactSlots.clear();
        s.invalidBookingCount = 0;
        const InstitutionTimetableState* t = dashboard_.timetableState();
        s.slotStarts = dashboard::buildDaySlots(
            date, std::nullopt, dashboard::RosterTiming{s.dayStartTime, s.slotLength},
            t ? dashboard::rosterTimingProfile(*t) : std::nullopt);
    }
    s.focusedSessionIndex = -1;
    if (cached) {
        s.firstRosterSlug = dashboard::computeFirstRosterSlug(s.slotAssignments);
    } else {
        // The old learners must not stand under the new day while its load runs. The tags are
        // recomputed after the index is emptied, which removes the old day's times from the
        // learners.
        s.slotAssignments.clear();
        s.studentSlotIndex.clear();
        dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
        s.firstRosterSlug.reset();
    }
    dashboard_.notifyChanged();

    // Reads the selected day from the state, so it must follow the assignment above. The loads are
    // detached: the day appears at once and their results come later.
    bindScheduleDayStream();
    async::detach(QStringLiteral("roster.day"), dashboard_.loadShownRoster(false, false));
    async::detach(QStringLiteral("roster.catchups"), dashboard_.loadCatchups(false));
}

// Steps by calendar date, not by 24 hours, so a change of clocks cannot skip or repeat a day; one
// step from 31 January gives 1 February.
void DayNavigation::stepRosterDay(int days) {
    const QDate shown = dashboard_.state().selectedDay.toLocalTime().date();
    changeRosterDay(QDateTime(shown.addDays(days), QTime(0, 0), Qt::LocalTime));
}

void DayNavigation::cancelScheduleDayStream() {
    watch_.cancel();
}

void DayNavigation::bindScheduleDayStream() {
    InstitutionDashboardState& s = dashboard_.mutableState();
    // Raised even if no new watch follows. An update of the old binding that is still waiting then
    // finds another generation and stops.
    const int generation = ++s.scheduleStreamGeneration;
    // Cancelling is immediate: the old watch hears nothing more.
    watch_.cancel();
    if (!alive() || s.scheduleStreamGeneration != generation)
        return;
    DashboardDayAccess* access = dashboard_.dayAccess();
    if (!access)
        return;
    const QDate shown = s.selectedDay.toLocalTime().date();
    const QString day = dashboard::isoDate(shown);
    const QString space = shownSpace();
    // Day, space and scope are fixed at binding time and travel with each update, which is later
    // compared with what is shown by then.
    const std::optional<QString> scope = access->currentSyncScope();
    const QString weekDay = dashboard::actualWeekDayLabelForDay(shown);
    QPointer<DayNavigation> self(this);
    watch_ = dashboard_.facade().watchScheduleDayFromCloud(
        this, day, dashboard_.args().franchiseId,
        [self, generation, day, space, scope, weekDay](const RosterRows& rows) {
            // The rows arrive by reference but the task takes them by value, so it owns its copy
            // across its waits.
            if (self)
                async::detach(QStringLiteral("roster.live"),
                              applyLiveRows(self, generation, day, space, scope, weekDay, rows));
        });
}

QCoro::Task<void> DayNavigation::applyLiveRows(QPointer<DayNavigation> self, int generation,
                                               QString day, QString space,
                                               std::optional<QString> scope, QString weekDay,
                                               RosterRows rows) {
    if (!self || !self->alive())
        co_return;
    DashboardDayAccess* access = self->dashboard_.dayAccess();
    if (!access)
        co_return;
    InstitutionDashboardState& s = self->dashboard_.mutableState();
    // Numbers the updates so that the newest wins: if update 5 arrives while update 4 waits,
    // update 4 reads 5 in the state, no longer matches, and stops.
    const int event = ++s.scheduleStreamEventCount;
    const int writeRevision = access->rosterWrites().revision;
    // A newer binding or update, a placement write, another account, day or space supersedes
    // this update.
    const std::function<bool()> current = [self, generation, event, writeRevision, scope, day,
                                           space] {
        if (!self || !self->alive())
            return false;
        const InstitutionDashboardState& st = self->dashboard_.state();
        DashboardDayAccess* a = self->dashboard_.dayAccess();
        if (!a)
            return false;
        const dashboard::RosterWriteCounters writes = a->rosterWrites();
        // A placement still being saved blocks the update, and one saved since the start shows in
        // the revision. Either way the rows may be older than what the user has just placed.
        return st.scheduleStreamGeneration == generation && st.scheduleStreamEventCount == event &&
               writes.pending == 0 && writes.revision == writeRevision &&
               a->currentSyncScope() == scope &&
               dashboard::isoDate(st.selectedDay.toLocalTime().date()) == day &&
               self->shownSpace() == space;
    };
    // Tested before the first wait too, since a write may already be pending, or the day may have
    // changed since the binding.
    if (!current())
        co_return;
    try {
        auto pending = access->hasPendingSchedule(day);
        const bool unsent = co_await std::move(pending);
        // Changes of this device not sent yet win over the back-end's day.
        if (unsent || !self || !current())
            co_return;
        auto open = self->dashboard_.facade().schedule().open();
        co_await std::move(open);
        if (!self || !current())
            co_return;
        DashboardDayAccess* a = self->dashboard_.dayAccess();
        auto resolve = a->resolveScheduleFranchiseIds();
        const QStringList ids = co_await std::move(resolve);
        if (!self || !current())
            co_return;
        // Fetched again after the wait instead of reusing the earlier pointer; the check just
        // above has confirmed that there is one.
        a = self->dashboard_.dayAccess();
        // The check is handed over as well, so the replacement can test it during its own work and
        // not just before and after.
        auto replace = a->replaceRosterRowsFromCloud(ids, day, rows, current, space, weekDay);
        co_await std::move(replace);
        if (self && current())
            async::detach(QStringLiteral("roster.live"),
                          self->dashboard_.loadShownRoster(false, true));
    } catch (...) {
        // The next update or load repairs the view.
        debugLog(QStringLiteral("⚠️ live schedule update dropped: ") +
                 logErrorText(std::current_exception()));
    }
}

// Joins scope, session revision and centre: "u1", 3 and "c9" give "u1:3:c9". A change in any of
// them makes a new key, so a refresh marked for one account or centre does not count for another.
QString DayNavigation::timetableRefreshScope() const {
    const DashboardDayAccess* access = dashboard_.dayAccess();
    const std::optional<QString> scope = access ? access->currentSyncScope() : std::nullopt;
    return scope.value_or(QString()) + u':' + QString::number(SessionScopeChanges::revision()) +
           u':' + dashboard_.args().franchiseId;
}

void DayNavigation::markTimetableRefreshed() {
    timetablePolicy_.mark(timetableRefreshScope());
}

QCoro::Task<void> DayNavigation::refreshTimetableProfilesIfDue(bool force) {
    auto run = runTimetableRefresh(QPointer<DayNavigation>(this), force);
    co_await std::move(run);
}

// A call made while placements are being saved, the first load runs or another refresh is under
// way returns at once without an error, even when forced.
QCoro::Task<void> DayNavigation::runTimetableRefresh(QPointer<DayNavigation> self, bool force) {
    if (!self || !self->dashboard_.dashboardVisible())
        co_return;
    InstitutionDashboardController& c = self->dashboard_;
    const DashboardDayAccess* access = c.dayAccess();
    if ((access && access->rosterWrites().pending > 0) || c.state().initialDataLoading ||
        c.state().timetableProfilesRefreshing)
        co_return;
    // Asked after the guards above, so a call they turn away never reaches the policy.
    if (!self->timetablePolicy_.take(self->timetableRefreshScope(), force))
        co_return;
    // The shared pointer keeps the timetable controller alive through the waits, even if the
    // dashboard lets go of it.
    const std::shared_ptr<InstitutionTimetableController> timetable = c.timetableController();
    if (!timetable)
        co_return;
    c.mutableState().timetableProfilesRefreshing = true;
    // The failure is held back until the running flag has been cleared, then thrown on to the
    // caller.
    std::exception_ptr failure;
    try {
        auto profiles = timetable->refreshProfilesFromCloud();
        const bool profilesChanged = co_await std::move(profiles);
        if (!self || !self->alive()) {
            // The dashboard may be closed while this object still exists, so the flag is cleared
            // on this early way out too.
            if (self)
                self->dashboard_.mutableState().timetableProfilesRefreshing = false;
            co_return;
        }
        auto spaces = timetable->refreshTeachingSpacesAndSessionsFromCloud();
        const bool spacesChanged = co_await std::move(spaces);
        // The timing is applied when either part changed, and after both have been fetched, so the
        // profile is read from the complete new state.
        if ((profilesChanged || spacesChanged) && self && self->alive()) {
            std::optional<affiliated::TimetableProfile> profile =
                dashboard::rosterTimingProfile(timetable->state());
            InstitutionDashboardController& d = self->dashboard_;
            auto apply = d.rosterLogic().applyRosterTimingFromProfile(d, std::move(profile), true);
            co_await std::move(apply);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A flag left set would make the guard at the top turn away each later refresh.
    if (self)
        self->dashboard_.mutableState().timetableProfilesRefreshing = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DayNavigation::refreshTessalyRoster() {
    auto run = runRefresh(QPointer<DayNavigation>(this));
    co_await std::move(run);
}

QCoro::Task<void> DayNavigation::runRefresh(QPointer<DayNavigation> self) {
    if (!self || !self->alive() || self->dashboard_.state().sharedRosterRefreshing)
        co_return;
    {
        InstitutionDashboardController& c = self->dashboard_;
        c.mutableState().sharedRosterRefreshing = true;
        c.mutableState().rosterImportStatus = c.text(kRefreshLoading);
        c.notifyChanged();
    }
    // Taken before the first wait, so a sign-out or account change during any step below is
    // noticed.
    const DayNavScope scope;
    // Despite its name this is true when the refresh has to stop: the object is gone, the
    // dashboard is closed or the session has changed. The steps below therefore run on !going().
    const auto going = [&self, &scope] { return !self || !self->alive() || !scope.stable(); };
    std::optional<QString> outcome;
    try {
        // Forced, so the user's request does not wait for the next due time. An exception here
        // skips the remaining steps and the refresh is reported as failed.
        auto timetable = self->refreshTimetableProfilesIfDue(true);
        co_await std::move(timetable);
        if (!going()) {
            // Only writes queued before now: later ones bring their own reload.
            DashboardDayAccess* access = self->dashboard_.dayAccess();
            if (access) {
                // The order matters: local writes settle, the outbox is drained, and then the day
                // is loaded, so the reload does not run ahead of this device's own changes.
                auto settle = access->settleRosterWrites();
                co_await std::move(settle);
            }
            if (!going() && (access = self->dashboard_.dayAccess())) {
                auto drain = access->drainOutbox();
                co_await std::move(drain);
            }
            if (!going()) {
                // The queued seeds are cleared in both places, behind the day access and in the
                // dashboard state, before the load begins.
                if ((access = self->dashboard_.dayAccess()))
                    access->clearQueuedRosterCloudSeeds();
                self->dashboard_.mutableState().queuedRosterCloudSeeds.clear();
                auto load = self->dashboard_.loadShownRoster(true, false);
                co_await std::move(load);
                if (!going())
                    outcome = kRefreshDone;
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ roster refresh failed: ") +
                 logErrorText(std::current_exception()));
        // A failure that comes after the dashboard closed or the session changed is logged but not
        // shown.
        if (!going())
            outcome = kRefreshFailed;
    }
    if (!self)
        co_return;
    InstitutionDashboardController& c = self->dashboard_;
    InstitutionDashboardState& s = c.mutableState();
    // Cleared whatever the outcome, since a set flag would block the next manual refresh.
    s.sharedRosterRefreshing = false;
    // The loading text belonged to the earlier session, so it is removed and no result replaces
    // it.
    if (!scope.stable())
        s.rosterImportStatus.reset();
    else if (outcome)
        s.rosterImportStatus = c.text(*outcome);
    c.notifyChanged();
    if (outcome && c.mounted())
        c.showSnackBar(c.text(*outcome));
}

} // namespace tessaly::institution
