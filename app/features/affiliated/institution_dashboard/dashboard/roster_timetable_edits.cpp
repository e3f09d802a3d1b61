/*
 * Changes the roster's timetable profiles and the class sessions of its slots, and keeps the
 * stored schedule in step. Plain helpers work out a changed profile, a usage list or a message;
 * the coroutines save profiles through the timetable controller and change rows through the
 * schedule store and its day or week sync. Those row changes run on the roster's write chain while
 * the dashboard is there. The dashboard can go away during a co_await, so the operations collect
 * what they need beforehand and test the handle again afterwards.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/roster_timetable_edits.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/transaction.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_placement_writer.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/session/tenant/franchise_scope.h"

#include <algorithm>

namespace tessaly::institution::timetable_edits {

namespace {

// Coroutines take this by value, so each frame holds its own share of the store and its own copies
// of the callables. A reference could dangle once the caller's frame has ended.
struct ScheduleScope {
    std::shared_ptr<ScheduleStore> schedule;
    QString franchiseId;
    std::function<session::FranchiseSessionIds()> sessionIds;
    std::function<QCoro::Task<bool>(ScheduleDayWrite)> syncScheduleDay;
    std::function<QCoro::Task<QList<bool>>(ScheduleWeekWrite)> syncScheduleWeek;
};

// What the roster's schedule writes need, taken while the dashboard is there; the writes may
// end after it.
ScheduleScope scopeOf(InstitutionDashboardController& c) {
    const RosterDayAccess access = c.facade().rosterDayAccess();
    return {access.schedule, c.args().franchiseId, access.sessionIds, access.syncScheduleDay,
            access.syncScheduleWeek};
}

// Ensures the write schema before it looks up the ids, so callers need not do so themselves. The
// ids derived from the scope's own franchise id and the session's ids are handed over as
// fallbacks.
QCoro::Task<QStringList> franchiseIdsFor(ScheduleScope scope) {
    co_await dashboard::ensureScheduleWriteSchema(*scope.schedule);
    auto resolve = dashboard::resolveScheduleFranchiseIds(
        *scope.schedule,
        dashboard::scheduleFranchiseIdFallbacks(scope.franchiseId, scope.sessionIds()));
    QStringList ids = co_await std::move(resolve);
    co_return ids;
}

QString textOf(const Dashboard& d, const char* key) {
    return d ? d->text(QString::fromLatin1(key)) : QString();
}

// Does nothing once the dashboard is gone or no longer mounted, so it can be called after a
// co_await without a test of its own.
void snack(const Dashboard& d, const QString& message) {
    if (d && d->mounted())
        d->showSnackBar(message);
}

// The callback keeps the handle and tests it when it is called, not when it is made, since a
// notice may come long after the save began.
std::function<void(const QString&)> noticeFor(const Dashboard& d) {
    return [d](const QString& message) { snack(d, message); };
}

// The selection that stood before clean-ups saved other profiles: saving a profile also makes it
// the active one, which would move the roster to whichever profile was cleaned last.
struct Selection {
    std::optional<QString> profileId;
    QString teachingSpaceSlug;
};

// A missing space becomes an empty slug and spaces around it are dropped, so two selections can be
// compared as plain values.
Selection selectionOf(const InstitutionTimetableState& state) {
    return {state.activeProfileId, state.activeTeachingSpaceSlug.value_or(QString()).trimmed()};
}

// Does nothing when the clean-ups left the selection alone. Otherwise the earlier profile is
// activated again, but only if it still belongs to the earlier space. A profile that has just lost
// its space fails that test, and the space alone is selected. Example: p1 in room-a was active and
// cleaning p2 made p2 active; p1 is found, still in room-a, and activated.
void restoreSelection(const std::shared_ptr<InstitutionTimetableController>& controller,
                      const Selection& before) {
    const InstitutionTimetableState& now = controller->state();
    const Selection after = selectionOf(now);
    if (after.profileId == before.profileId && after.teachingSpaceSlug == before.teachingSpaceSlug)
        return;
    std::optional<TimetableProfile> profile;
    if (before.profileId) {
        for (const TimetableProfile& p : now.profiles)
            if (p.profileId == *before.profileId)
                profile = p;
    }
    if (profile && profile->teachingSpaceSlug.trimmed() == before.teachingSpaceSlug) {
        // The activation runs detached, so this function returns before it has finished.
        async::detach(QStringLiteral("timetable.reselect"),
                      controller->activateTimetableProfile(*profile));
        return;
    }
    controller->selectTeachingSpace(before.teachingSpaceSlug);
}

} // namespace

// ---- Slot sessions ----

SlotAssignments assignSlotSession(const SlotAssignments& current, const QDate& day,
                                  const QString& slotLabel, const QString& sessionSlug) {
    const QString label = slotLabel.trimmed();
    // A list can hold two kinds of key for a slot: the bare label, and the key made here for one
    // day and label. Only the second is written.
    const QString key = dashboard::rosterSlotSessionAssignmentKey(day, label);
    const QString slug = sessionSlug.trimmed();
    SlotAssignments next = current;
    // Setting a session drops the entry under the bare label, leaving the day's own entry to speak
    // for the slot. Clearing, with an empty slug, keeps the bare entry and stores the empty slug
    // under the day's key instead of removing that key.
    if (!slug.isEmpty())
        next.removeIf([&](const auto& entry) { return entry.first == label; });
    bool replaced = false;
    // The loop runs to the end, so if the key occurs twice both entries get the new slug and
    // cannot disagree.
    for (auto& entry : next) {
        if (entry.first == key) {
            entry.second = slug;
            replaced = true;
        }
    }
    if (!replaced)
        next.append({key, slug});
    return next;
}

// The profile id is derived from the space's slug, so building a profile twice for one space gives
// the same id. It starts with 45-minute slots from 08:00, no default session and no slot
// assignments.
TimetableProfile newRosterProfileForSpace(const TeachingSpace& space,
                                          const InstitutionTimetableState& state,
                                          const QString& currentUserSlug) {
    dashboard::ProfileForSaving in;
    in.profileId = dashboard::rosterProfileIdForTeachingSpace(space.slug);
    in.profileName = QStringLiteral("Roster ") + space.name;
    in.teachingSpaceSlug = space.slug;
    in.teachingSpaceName = space.name;
    in.teachingSpaceCapacity = space.capacity;
    in.teachingSpaceColour = space.colour;
    in.therapistSlug = space.therapistSlug;
    in.startTime = QStringLiteral("08:00");
    in.durationMinutes = 45;
    in.classSessionColour = kSessionFallbackColour;
    in.classSessionSlug = QString();
    in.classSessionName = QString();
    in.classSessionCode = QString();
    in.languageKey = QStringLiteral("english");
    in.levelCode = QStringLiteral("grade 2");
    in.specialSessions = {};
    in.slotSessionAssignments = SlotAssignments();
    return dashboard::profileForSaving(in, state, currentUserSlug);
}

// ---- Where a session is used ----

SessionUsageList::SessionUsageList(const QList<TeachingSpace>& spaces) {
    for (const TeachingSpace& s : spaces) {
        const QString slug = s.slug.trimmed();
        // When two spaces share a trimmed slug, the name of the first one is kept.
        if (!spaceNames_.contains(slug))
            spaceNames_.insert(slug, s.name);
    }
}

// Keeps one entry for each space, day and slot. A repeat adds nothing, and overwrites the count
// only when it brings one: a profile's entry for room-a, Monday, 09:00 starts at 0, and a later
// booked group of 4 for the same place sets it to 4. A call without a count would leave that 4
// alone. A blank slot is ignored.
void SessionUsageList::addUsage(const QString& spaceSlug, const QString& day, const QString& slot,
                                std::optional<int> studentCount) {
    const QString space = spaceSlug.trimmed();
    const QString d = day.trimmed();
    const QString s = slot.trimmed();
    if (s.isEmpty())
        return;
    const QString key = space + u'|' + d + u'|' + s;
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
        if (studentCount)
            entries_[*it].studentCount = *studentCount;
        return;
    }
    SessionUsageEntry e;
    e.spaceSlug = space;
    e.spaceName = spaceNames_.contains(space) ? spaceNames_.value(space)
                  : !space.isEmpty()          ? space
                                              : QStringLiteral("Unlinked Space");
    e.day = d;
    e.slot = s;
    e.studentCount = studentCount.value_or(0);
    // The index stores a position in entries_. That holds because entries are only appended, and
    // sorted() orders a copy.
    index_.insert(key, int(entries_.size()));
    entries_.append(e);
}

QList<SessionUsageEntry> SessionUsageList::sorted() const {
    QList<SessionUsageEntry> out = entries_;
    // Days and slots are compared as text, so "Friday" comes before "Monday". Entries with the
    // same day and slot, as in two spaces, keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const SessionUsageEntry& a, const SessionUsageEntry& b) {
                         if (a.day != b.day)
                             return a.day < b.day;
                         return a.slot < b.slot;
                     });
    return out;
}

// Joins two sources: the slot assignments of all profiles and the groups already booked. The
// profiles go first and carry no counts; a booked group for the same space, day and slot then
// fills in its number, and other groups become entries of their own.
QList<SessionUsageEntry> sessionUsage(const InstitutionTimetableState& state,
                                      const ClassSession& session,
                                      const db::SqlRows& bookedGroups) {
    SessionUsageList list(state.dedupedTeachingSpaces());
    const QString slug = session.slug.trimmed();
    for (const TimetableProfile& profile : state.profiles) {
        QString space = profile.teachingSpaceSlug.trimmed();
        // A profile without a space is counted under the session's own space.
        if (space.isEmpty())
            space = session.teachingSpaceSlug;
        for (const auto& [rawKey, value] : profile.assignments()) {
            const QString key = rawKey.trimmed();
            if (value.trimmed() != slug || key.isEmpty())
                continue;
            // "Monday|09:00" gives the day "Monday" and the slot "09:00"; any further bars stay
            // part of the slot. A key without a bar, such as "09:00", is listed under "Recurring".
            const QStringList parts = key.split(u'|');
            if (parts.size() >= 2)
                list.addUsage(space, parts.first(), parts.mid(1).join(u'|'));
            else
                list.addUsage(space, QStringLiteral("Recurring"), key);
        }
    }
    for (const db::SqlRow& row : bookedGroups) {
        const QString day = row.value(QStringLiteral("day")).toString();
        bool ok = false;
        int count = row.value(QStringLiteral("student_count")).toInt(&ok);
        if (!ok)
            count = 0;
        // A row without a day is listed under its weekday.
        list.addUsage(row.value(QStringLiteral("teaching_space_slug")).toString(),
                      day.trimmed().isEmpty() ? row.value(QStringLiteral("week_day")).toString()
                                              : day,
                      row.value(QStringLiteral("slot")).toString(), count);
    }
    return list.sorted();
}

QString bookedSessionGroupsSql(int idCount, bool blankSlug) {
    return ScheduleStore::sessionGroupsSql(idCount, blankSlug);
}

QCoro::Task<db::SqlRows> bookedSessionGroups(ScheduleStore& schedule, QStringList franchiseIds,
                                             QString sessionSlug) {
    return schedule.sessionGroups(std::move(franchiseIds), std::move(sessionSlug));
}

// ---- Deleting ----

bool profileRefersToSession(const TimetableProfile& profile, const QString& sessionSlug) {
    // A profile can name a session in two places, as its default and in its slot assignments. Both
    // must be tested here, because profileWithoutSession changes both.
    const QString slug = sessionSlug.trimmed();
    if (profile.classSessionSlug.trimmed() == slug)
        return true;
    for (const auto& entry : profile.assignments())
        if (entry.second.trimmed() == slug)
            return true;
    return false;
}

bool profileRefersToSpace(const TimetableProfile& profile, const QString& spaceSlug) {
    return profile.teachingSpaceSlug.trimmed() == spaceSlug.trimmed();
}

// Picks the first other session in the profile's space as its new default. The deleted slug is
// skipped explicitly, so the result does not depend on whether the state has already dropped it.
// With no other session, the result is a nameless one that carries the profile's own duration,
// language and level, so taking it over clears the default but leaves those settings as they were.
ClassSession replacementSession(const InstitutionTimetableState& state, const QString& deletedSlug,
                                const TimetableProfile& profile) {
    const QString deleted = deletedSlug.trimmed();
    const QString space = profile.teachingSpaceSlug.trimmed();
    for (const ClassSession& s : state.classSessions) {
        if (s.slug.trimmed() != deleted && s.teachingSpaceSlug.trimmed() == space)
            return s;
    }
    ClassSession empty;
    empty.slug.clear();
    empty.name.clear();
    empty.code.clear();
    empty.colour = kSessionFallbackColour;
    empty.duration = profile.durationMinutes;
    empty.language = profile.languageKey;
    empty.levelCode = profile.levelCode;
    empty.teachingSpaceSlug = profile.teachingSpaceSlug;
    return empty;
}

// Only the default session is replaced; slot assignments that named the deleted one are removed,
// not handed to the replacement. With default s1, slots "Monday|09:00" on s1 and "Monday|10:00" on
// s2, and replacement s3, the result has default s3 and keeps just the 10:00 slot. If the default
// is another session, it is left alone.
TimetableProfile profileWithoutSession(const TimetableProfile& profile, const QString& deletedSlug,
                                       const ClassSession& replacement) {
    const QString deleted = deletedSlug.trimmed();
    SlotAssignments kept = profile.assignments();
    kept.removeIf([&](const auto& entry) { return entry.second.trimmed() == deleted; });
    TimetableProfile::Changes c;
    c.slotSessionAssignments = kept;
    if (profile.classSessionSlug.trimmed() == deleted) {
        c.classSessionSlug = replacement.slug;
        c.classSessionName = replacement.name;
        c.classSessionCode = replacement.code;
        c.classSessionColour = replacement.colour;
        c.languageKey = replacement.language;
        c.levelCode = replacement.levelCode;
    }
    return profile.copyWith(c);
}

// The default session and the slot assignments go along with the space, and the capacity returns
// to 10. Start time and duration are not among the changes.
TimetableProfile profileWithoutSpace(const TimetableProfile& profile) {
    TimetableProfile::Changes c;
    c.teachingSpaceSlug = QString();
    c.teachingSpaceName = QString();
    c.classSessionSlug = QString();
    c.classSessionName = QString();
    c.classSessionCode = QString();
    c.teachingSpaceCapacity = 10;
    c.teachingSpaceColour = kSpaceFallbackColour;
    c.classSessionColour = kSessionFallbackColour;
    c.slotSessionAssignments = SlotAssignments();
    return profile.copyWith(c);
}

QCoro::Task<int> countScheduleRows(ScheduleStore& schedule, QStringList franchiseIds,
                                   ScheduleColumn column, QString slug) {
    return schedule.countRows(std::move(franchiseIds), column, std::move(slug));
}

void clearSessionFromSchedule(const db::WriteTx& tx, const QStringList& franchiseIds,
                              const QString& sessionSlug) {
    ScheduleStore::clearSession(tx, franchiseIds, sessionSlug);
}

void clearSpaceFromSchedule(const db::WriteTx& tx, const QStringList& franchiseIds,
                            const QString& spaceSlug) {
    ScheduleStore::clearSpace(tx, franchiseIds, spaceSlug);
}

QString deleteSessionMessage(const TextLookup& text, int profileCount, int rowCount) {
    const QString message = text(QStringLiteral("tt.deleteSession.lead")) + u' ';
    if (profileCount == 0 && rowCount == 0)
        return message + text(QStringLiteral("tt.delete.undone"));
    // Reached when at least one count is above zero, so either one may still be 0 here. No
    // profiles has its own text, while no rows uses the plural with 0.
    const QString profiles = profileCount == 0 ? text(QStringLiteral("tt.delete.profilesNone"))
                             : profileCount == 1
                                 ? text(QStringLiteral("tt.delete.profilesOne"))
                                 : text(QStringLiteral("tt.delete.profilesMany")).arg(profileCount);
    const QString rows = rowCount == 1 ? text(QStringLiteral("tt.delete.rowsOne"))
                                       : text(QStringLiteral("tt.delete.rowsMany")).arg(rowCount);
    // Passing both texts to one arg() call fills both places in a single pass, so a percent mark
    // inside the first text is not taken for a place to fill.
    return message + text(QStringLiteral("tt.delete.alsoClear")).arg(profiles, rows);
}

QString deleteSpaceMessage(const TextLookup& text, int rowCount) {
    QString message = text(QStringLiteral("tt.deleteSpace.lead"));
    // Without placements the message is the lead alone, with no trailing space.
    if (rowCount >= 1)
        message +=
            u' ' + (rowCount == 1
                        ? text(QStringLiteral("tt.deleteSpace.placementsOne"))
                        : text(QStringLiteral("tt.deleteSpace.placementsMany")).arg(rowCount));
    return message;
}

// ---- The dashboard's operations ----

void showProfileSaveFailure(Dashboard dashboard, std::exception_ptr failure) {
    // The failure is logged even when the dashboard is gone; only the notice depends on it.
    debugLog(QStringLiteral("⚠️ timetable profile save failed: ") + logErrorText(failure));
    if (dashboard && dashboard->mounted())
        dashboard->showSnackBar(textOf(dashboard, "tt.profileSaveFailed") + userErrorText(failure));
}

// Moves the roster to another space: selects it, empties what is shown, then applies the timing of
// the space's profile, or of a new one if the given state has none. Does nothing without a
// dashboard or a timetable controller.
QCoro::Task<void> saveRosterTeachingSpaceLink(Dashboard d, InstitutionTimetableState state,
                                              TeachingSpace space) {
    if (!d)
        co_return;
    const std::shared_ptr<InstitutionTimetableController> controller = d->timetableController();
    if (!controller)
        co_return;
    controller->selectTeachingSpace(space.slug);
    {
        InstitutionDashboardState& s = d->mutableState();
        // The old space's learners, exact slots and focus are cleared before the first co_await,
        // so they do not stand under the new space while its timing is applied. Raising the
        // generation lets a load begun before the switch be told from a later one. The slots'
        // lists are emptied in place and their keys remain.
        ++s.rosterLoadGeneration;
        for (auto& list : s.slotAssignments)
            list.clear();
        s.exactSlots.clear();
        s.invalidBookingCount = 0;
        s.focusedSessionIndex = -1;
        d->notifyChanged();
    }
    if (const std::optional<TimetableProfile> existing = state.rosterProfileForSpace(space.slug)) {
        async::detach(QStringLiteral("timetable.activate"),
                      controller->activateTimetableProfile(*existing));
        auto apply = d->rosterLogic().applyRosterTimingFromProfile(*d, *existing, true);
        co_await std::move(apply);
    } else {
        const TimetableProfile made =
            newRosterProfileForSpace(space, state, d->rosterLogic().currentUserSlug());
        // A QCoro task starts running when it is called, so the save is under way before the
        // timing is applied. Awaiting it afterwards lets its failure reach the caller.
        auto save = dashboard::saveTimetableProfile(controller, made, noticeFor(d));
        // The new timing shows while the save runs.
        auto apply = d->rosterLogic().applyRosterTimingFromProfile(*d, made, true);
        co_await std::move(apply);
        co_await std::move(save);
    }
    if (d && d->mounted()) {
        // The focus is reset a second time because it may have been set while the steps above were
        // waiting.
        d->mutableState().focusedSessionIndex = -1;
        d->notifyChanged();
    }
}

namespace {

// The schedule part of a slot-session save, on the roster's write chain: the weekly pattern
// made the day's own, the slot's session set, the day marked, and the day's outbox row, in one
// write; the send follows the commit.
QCoro::Task<bool> writeSlotSession(ScheduleScope scope, QDate day, QString space, QString label,
                                   QString sessionSlug) {
    co_await scope.schedule->open();
    auto resolve = franchiseIdsFor(scope);
    const QStringList ids = co_await std::move(resolve);
    const QString canonical =
        session::resolveCanonicalFranchiseId(scope.franchiseId, scope.sessionIds());
    const QString iso = dashboard::isoDate(day);
    ScheduleDayWrite write;
    write.day = iso;
    write.franchiseId = scope.franchiseId;
    write.teachingSpaceSlug = space;
    write.weekDay = dashboard::actualWeekDayLabelForDay(day);
    write.franchiseIds = ids;
    const ScheduleDayScope scheduled{ids, canonical, iso, space};
    // The change runs later, inside the transaction it is handed, so it captures copies and opens
    // no write of its own.
    write.change = [scheduled, label, sessionSlug](const db::WriteTx& tx) {
        ScheduleStore::storeSlotSession(tx, scheduled, label, sessionSlug);
    };
    auto sync = scope.syncScheduleDay(std::move(write));
    co_return co_await std::move(sync);
}

} // namespace

// Saves a slot's session in two stages: first the profile with the new assignment, then the day's
// rows and their sync. No session, or a blank one, clears the slot. A slot index outside the day's
// slots does nothing. The two stages are separate writes, so a failure in the second leaves the
// profile saved.
QCoro::Task<void> saveRosterSlotSessionAssignment(Dashboard d, InstitutionTimetableState state,
                                                  int slotIndex,
                                                  std::optional<QString> sessionSlug) {
    if (!d || slotIndex < 0 || slotIndex >= d->state().slotStarts.size())
        co_return;
    const std::shared_ptr<InstitutionTimetableController> controller = d->timetableController();
    if (!controller)
        co_return;
    // Day, space and label are fixed before the first co_await, because the user may move to
    // another day or space while the saves run.
    const QDate day = d->state().selectedDay.toLocalTime().date();
    const QString space = dashboard::activeRosterTeachingSpaceSlug(state);
    const std::optional<TimetableProfile> profile = dashboard::rosterTimingProfile(state);
    const QString label = roster_card::slotTimeString(d->state(), slotIndex).trimmed();
    const QString slug = sessionSlug.value_or(QString()).trimmed();
    const SlotAssignments assignments =
        assignSlotSession(profile ? profile->assignments() : SlotAssignments(), day, label, slug);

    // This starts from an empty description, not from a copy of the profile, so each setting to
    // keep must be carried over by hand; one left out would reach profileForSaving with only its
    // default. Without a profile, the start time and slot length come from the dashboard's state.
    dashboard::ProfileForSaving in;
    in.profileId = dashboard::activeRosterProfileId(state);
    in.startTime = profile ? profile->startTime : d->state().dayStartTime;
    in.durationMinutes = profile ? profile->durationMinutes : int(d->state().slotLength.count());
    in.specialSessions =
        profile ? profile->specialSessions : QList<affiliated::TimetableSpecialSession>();
    in.classSessionColour = profile ? profile->classSessionColour : kSessionFallbackColour;
    if (profile) {
        in.teachingSpaceSlug = profile->teachingSpaceSlug;
        in.teachingSpaceName = profile->teachingSpaceName;
        in.teachingSpaceCapacity = profile->teachingSpaceCapacity;
        in.teachingSpaceColour = profile->teachingSpaceColour;
        in.therapistSlug = profile->therapistSlug;
        in.classSessionSlug = profile->classSessionSlug;
        in.classSessionName = profile->classSessionName;
        in.classSessionCode = profile->classSessionCode;
        in.languageKey = profile->languageKey;
        in.levelCode = profile->levelCode;
    }
    in.slotSessionAssignments = assignments;
    const TimetableProfile next =
        dashboard::profileForSaving(in, state, d->rosterLogic().currentUserSlug());
    // Taken while the dashboard is known to be there; the rest of the save works from this copy.
    const ScheduleScope scope = scopeOf(*d);

    TimetableProfile saved;
    try {
        auto save = dashboard::saveTimetableProfile(controller, next, noticeFor(d));
        saved = co_await std::move(save);
    } catch (...) {
        // The rows and the shared roster stay as they were.
        showProfileSaveFailure(d, std::current_exception());
        co_return;
    }
    if (!d)
        co_return;
    // The chain is given a callable and not a started task. Calling writeSlotSession here directly
    // would begin the write at once, without waiting for its turn.
    auto write = d->rosterLogic().saveRoster([scope, day, space, label, slug] {
        return writeSlotSession(scope, day, space, label, slug);
    });
    try {
        co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("❌ slot session save failed: ") +
                 logErrorText(std::current_exception()));
        snack(d, dashboard::failedToSaveScheduleText(
                     [d](const QString& key) { return d ? d->text(key) : key; }));
        co_return;
    }
    if (!d || !d->mounted())
        co_return;
    // The timetable is read afresh, as the given state is from before the saves. If another day or
    // space is shown by now, applying this profile would put its timing over the wrong roster, so
    // the function stops; the data is stored already.
    const InstitutionTimetableState* now = d->timetableState();
    if (d->state().selectedDay.toLocalTime().date() != day || !now ||
        dashboard::activeRosterTeachingSpaceSlug(*now) != space)
        co_return;
    // Uses the profile the save returned, not the one that was handed to it.
    auto apply = d->rosterLogic().applyRosterTimingFromProfile(*d, saved, true);
    co_await std::move(apply);
    if (d && d->mounted())
        d->notifyChanged();
}

namespace {

// The delete of a session and of a space, one flow: what differs is here.
struct DeleteKind {
    const char* what; // in the log
    const char* copy; // the prefix of its texts' keys
    ScheduleColumn column;
    // A space may not go while sessions are held in it. Its rows are cleared before its profiles
    // let go of it, and the roster is loaded again after; a session's profiles go first.
    bool space;
};

constexpr DeleteKind kSessionDelete{"class session", "tt.deleteSession",
                                    ScheduleColumn::classSession, false};
constexpr DeleteKind kSpaceDelete{"teaching space", "tt.deleteSpace", ScheduleColumn::teachingSpace,
                                  true};

// A failed lookup is logged and counts as 0, so it does not block a delete; the confirmation then
// mentions no rows. A missing dashboard or a blank slug also gives 0.
QCoro::Task<int> countLocalScheduleRows(Dashboard d, DeleteKind kind, QString slug) {
    if (!d || slug.trimmed().isEmpty())
        co_return 0;
    const ScheduleScope scope = scopeOf(*d);
    try {
        auto resolve = franchiseIdsFor(scope);
        const QStringList ids = co_await std::move(resolve);
        auto count = countScheduleRows(*scope.schedule, ids, kind.column, slug);
        co_return co_await std::move(count);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ ") + QString::fromLatin1(kind.what) +
                 QStringLiteral(" usage lookup failed: ") + logErrorText(std::current_exception()));
        co_return 0;
    }
}

} // namespace

QCoro::Task<int> countLocalScheduleRowsForSession(Dashboard d, QString sessionSlug) {
    return countLocalScheduleRows(std::move(d), kSessionDelete, std::move(sessionSlug));
}

QCoro::Task<int> countLocalScheduleRowsForTeachingSpace(Dashboard d, QString spaceSlug) {
    return countLocalScheduleRows(std::move(d), kSpaceDelete, std::move(spaceSlug));
}

namespace {

// A stored day, as the day syncs name it; none for a day no sync can carry.
std::optional<QDate> sendableDay(const QString& value) {
    // Parsing alone is not enough. Qt also reads a date that is followed by a time, but the text
    // would then differ from the day a sync sends. Writing the date back and comparing lets
    // through only values that match exactly: "2024-03-05" passes, "Monday" does not.
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid() || dashboard::isoDate(date) != value)
        return std::nullopt;
    return date;
}

// The session's rows let go of it one day and space at a time, each change staged with that
// day's sync so the gateway, and every device that pulls the day, loses the session too (a
// pull would otherwise write it back). Rows with no day to send are cleared last.
QCoro::Task<bool> clearSessionRows(ScheduleScope scope, QString slug) {
    co_await scope.schedule->open();
    auto resolve = franchiseIdsFor(scope);
    const QStringList ids = co_await std::move(resolve);
    // Without ids there are no rows to look for, which counts as success.
    if (ids.isEmpty())
        co_return true;
    auto read = scope.schedule->sessionDays(ids, slug);
    const QList<ScheduleDaySpace> touched = co_await std::move(read);
    // Each day and space is a sync of its own, awaited before the next one starts. A failure ends
    // the loop and skips the final clearing, while the days already done stay changed.
    for (const ScheduleDaySpace& found : touched) {
        const std::optional<QDate> date = sendableDay(found.day);
        if (!date)
            continue;
        const QString day = dashboard::isoDate(*date);
        ScheduleDayWrite write;
        write.day = day;
        write.franchiseId = scope.franchiseId;
        write.teachingSpaceSlug = found.space;
        write.weekDay = dashboard::actualWeekDayLabelForDay(*date);
        write.franchiseIds = ids;
        const ScheduleDayScope cleared{ids, QString(), day, found.space};
        write.change = [cleared, slug](const db::WriteTx& tx) {
            ScheduleStore::clearSessionOnDay(tx, cleared, slug);
        };
        auto sync = scope.syncScheduleDay(std::move(write));
        co_await std::move(sync);
    }
    // This clears the session under all the ids without naming a day, which covers the rows
    // skipped above. It is a plain store write with no sync.
    auto rest = scope.schedule->write(
        [ids, slug](const db::WriteTx& tx) { ScheduleStore::clearSession(tx, ids, slug); });
    co_await std::move(rest);
    co_return true;
}

// The space's rows and weekly marks go in one write with a sync of every day they held, each
// now empty for the space, so the gateway and the other devices drop those placements too.
QCoro::Task<bool> clearSpaceRows(ScheduleScope scope, QString slug) {
    co_await scope.schedule->open();
    auto resolve = franchiseIdsFor(scope);
    const QStringList ids = co_await std::move(resolve);
    if (ids.isEmpty())
        co_return true;
    auto read = scope.schedule->spaceDays(ids, slug);
    const QStringList touched = co_await std::move(read);
    ScheduleWeekWrite week;
    week.franchiseId = scope.franchiseId;
    week.teachingSpaceSlug = slug;
    week.franchiseIds = ids;
    for (const QString& day : touched) {
        // A day that cannot be sent is left out of the sync, but its rows still go, because the
        // change below clears the space without regard to the day.
        if (const std::optional<QDate> date = sendableDay(day))
            week.days << ScheduleWeekWrite::Day{
                dashboard::isoDate(*date), dashboard::actualWeekDayLabelForDay(*date), {}};
    }
    week.change = [ids, slug](const db::WriteTx& tx) { ScheduleStore::clearSpace(tx, ids, slug); };
    auto sync = scope.syncScheduleWeek(std::move(week));
    co_await std::move(sync);
    co_return true;
}

// A clean-up on the roster's write chain while the dashboard is there, so no placement of the
// shown day and no pull lands between its read of the days and its writes.
QCoro::Task<void> cleanUpSchedule(Dashboard d, ScheduleScope scope, QString slug, bool space) {
    if (slug.trimmed().isEmpty())
        co_return;
    // The two clearing coroutines take their arguments by value, so once started they no longer
    // need this callable or its captures.
    std::function<QCoro::Task<bool>()> work = [scope, slug, space] {
        return space ? clearSpaceRows(scope, slug) : clearSessionRows(scope, slug);
    };
    // Without a dashboard there is no chain to wait in, and the work starts directly so that the
    // rows are still cleared.
    auto run = d ? d->rosterLogic().saveRoster(std::move(work)) : work();
    co_await std::move(run);
}

// Saves one profile at a time and works out each change just before its save, so
// replacementSession sees the state the previous save left behind. The list is a copy and is not
// disturbed when a save alters the controller's profiles. A failed save ends the loop, leaving the
// rest as they were.
QCoro::Task<void>
saveProfilesInTurn(std::shared_ptr<InstitutionTimetableController> controller,
                   QList<TimetableProfile> profiles, Dashboard d,
                   std::function<TimetableProfile(const TimetableProfile&)> change) {
    for (const TimetableProfile& profile : profiles) {
        auto save = dashboard::saveTimetableProfile(controller, change(profile), noticeFor(d));
        co_await std::move(save);
    }
}

QCoro::Task<void> cleanUpScheduleOf(Dashboard d, ScheduleScope scope, DeleteKind kind,
                                    QString slug) {
    try {
        auto clear = cleanUpSchedule(d, scope, slug, kind.space);
        co_await std::move(clear);
    } catch (...) {
        // Only logs; the error is passed on so that deleteItem can show the notice and skip its
        // closing message.
        debugLog(QStringLiteral("⚠️ ") + QString::fromLatin1(kind.what) +
                 QStringLiteral(" schedule cleanup failed: ") +
                 logErrorText(std::current_exception()));
        throw;
    }
}

// The profiles that name the item saved without it, one after another, and the selection put
// back.
QCoro::Task<void> releaseProfiles(std::shared_ptr<InstitutionTimetableController> controller,
                                  Dashboard d, DeleteKind kind, QString slug, Selection before) {
    // The profiles are gathered before the first save, because the saves change the list being
    // searched.
    QList<TimetableProfile> referring;
    for (const TimetableProfile& p : controller->state().profiles)
        if (kind.space ? profileRefersToSpace(p, slug) : profileRefersToSession(p, slug))
            referring << p;
    std::function<TimetableProfile(const TimetableProfile&)> change =
        [controller, kind, slug](const TimetableProfile& p) {
            if (kind.space)
                return profileWithoutSpace(p);
            return profileWithoutSession(p, slug, replacementSession(controller->state(), slug, p));
        };
    auto profiles = saveProfilesInTurn(controller, referring, d, std::move(change));
    co_await std::move(profiles);
    // Has to follow the last save, since each one can move the selection again.
    restoreSelection(controller, before);
}

// Runs both deletes: checks that the item may go, counts what depends on it, asks, deletes it
// through the controller, then cleans up the profiles and schedule rows that still name it. A
// blank slug or a missing controller ends it silently. The delete comes before the clean-up, so a
// refused or failed delete leaves profiles and rows untouched.
QCoro::Task<void> deleteItem(Dashboard d, DeleteKind kind, QString slugGiven, QString name,
                             ConfirmDelete confirm) {
    const QString slug = slugGiven.trimmed();
    if (!d || slug.isEmpty())
        co_return;
    const std::shared_ptr<InstitutionTimetableController> controller = d->timetableController();
    if (!controller)
        co_return;
    const TextLookup text = [d](const QString& key) { return d ? d->text(key) : key; };
    // Joins the kind's prefix and a suffix: "tt.deleteSession" and ".title" look up
    // "tt.deleteSession.title". The suffixes ".title", ".cleanupFailed" and ".done" are therefore
    // needed under both prefixes, ".hasSessions" only for spaces.
    const auto own = [&text, kind](const char* key) {
        return text(QString::fromLatin1(kind.copy) + QString::fromLatin1(key));
    };
    int profileCount = 0;
    if (kind.space) {
        // A single session held in the space stops the delete before anything is counted or asked.
        // That is why the message for a space speaks of placements only.
        for (const ClassSession& s : controller->state().classSessions) {
            if (s.teachingSpaceSlug.trimmed() == slug) {
                snack(d, own(".hasSessions").arg(name));
                co_return;
            }
        }
    } else {
        for (const TimetableProfile& p : controller->state().profiles)
            profileCount += profileRefersToSession(p, slug) ? 1 : 0;
    }
    auto counting = countLocalScheduleRows(d, kind, slug);
    const int rowCount = co_await std::move(counting);
    // The confirmation needs a mounted dashboard. After a yes it is enough that the dashboard
    // still exists, and only the notices depend on its being mounted.
    if (!d || !d->mounted())
        co_return;
    auto asked = confirm(own(".title").arg(name),
                         kind.space ? deleteSpaceMessage(text, rowCount)
                                    : deleteSessionMessage(text, profileCount, rowCount));
    const bool yes = co_await std::move(asked);
    if (!yes || !d)
        co_return;
    // The scope and the text are fetched before the delete is awaited; if the dashboard went away
    // meanwhile, the lookup would return the bare key.
    const ScheduleScope scope = scopeOf(*d);
    const QString failedPrefix = text(QStringLiteral("tt.delete.failed")).arg(name);
    try {
        auto remove = kind.space ? controller->deleteTeachingSpace(slug)
                                 : controller->deleteClassSession(slug);
        co_await std::move(remove);
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("⚠️ ") + QString::fromLatin1(kind.what) +
                 QStringLiteral(" delete failed: ") + logErrorText(e));
        snack(d, failedPrefix + userErrorText(e));
        co_return;
    }
    const QString cleanupPrefix = own(".cleanupFailed").arg(name);
    const QString done = own(".done").arg(name);
    // For a space, the one the controller made active in place of the deleted one.
    const Selection before = selectionOf(controller->state());
    // The item itself is already deleted at this point and is not brought back, so a failure here
    // gets its own text, different from that of a failed delete.
    try {
        if (kind.space) {
            auto clear = cleanUpScheduleOf(d, scope, kind, slug);
            co_await std::move(clear);
        }
        auto release = releaseProfiles(controller, d, kind, slug, before);
        co_await std::move(release);
        if (!kind.space) {
            auto clear = cleanUpScheduleOf(d, scope, kind, slug);
            co_await std::move(clear);
        } else if (d) {
            // The rows of the space are gone from the store, so the shown roster is read again;
            // without a dashboard there is nothing to refresh.
            auto reload = d->loadShownRoster(false, false);
            co_await std::move(reload);
        }
    } catch (...) {
        snack(d, cleanupPrefix + userErrorText(std::current_exception()));
        co_return;
    }
    snack(d, done);
}

} // namespace

QCoro::Task<void> deleteSession(Dashboard d, ClassSession session, ConfirmDelete confirm) {
    return deleteItem(std::move(d), kSessionDelete, session.slug, session.name, std::move(confirm));
}

QCoro::Task<void> deleteTeachingSpace(Dashboard d, TeachingSpace space, ConfirmDelete confirm) {
    return deleteItem(std::move(d), kSpaceDelete, space.slug, space.name, std::move(confirm));
}

// Gathers the places a session is used from the profiles and the booked rows. A failed lookup is
// logged and leaves the booked groups empty, so the list still shows the profiles' assignments.
QCoro::Task<QList<SessionUsageEntry>> loadSessionUsage(Dashboard d, ClassSession session) {
    if (!d)
        co_return QList<SessionUsageEntry>{};
    const InstitutionTimetableState* current = d->timetableState();
    // The state is copied before the first co_await, since the pointer belongs to a dashboard that
    // may be gone afterwards.
    const InstitutionTimetableState state = current ? *current : InstitutionTimetableState{};
    db::SqlRows groups;
    try {
        const ScheduleScope scope = scopeOf(*d);
        auto resolve = franchiseIdsFor(scope);
        const QStringList ids = co_await std::move(resolve);
        auto read = bookedSessionGroups(*scope.schedule, ids, session.slug);
        groups = co_await std::move(read);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ session usage lookup failed: ") +
                 logErrorText(std::current_exception()));
    }
    co_return sessionUsage(state, session, groups);
}

// Rebuilds the roster's active profile with the given session as its default. Timing, special
// sessions, therapist and slot assignments carry over from the current profile when there is one;
// colour, language and level come from the session. The save is not caught here, so its failure
// goes to the caller and neither the timing nor the closing notice follows.
QCoro::Task<void> setRosterDefaultSession(Dashboard d, ClassSession session) {
    if (!d)
        co_return;
    const std::shared_ptr<InstitutionTimetableController> controller = d->timetableController();
    if (!controller)
        co_return;
    const InstitutionTimetableState state = controller->state();
    const std::optional<TimetableProfile> profile = dashboard::rosterTimingProfile(state);
    const std::optional<TeachingSpace> linked = dashboard::rosterLinkedTeachingSpace(state);
    dashboard::ProfileForSaving in;
    in.profileId = dashboard::activeRosterProfileId(state);
    // Without a profile the dashboard's own day start and slot length are used, so the roster
    // keeps the timing it shows.
    in.startTime = profile ? profile->startTime : d->state().dayStartTime;
    in.durationMinutes = profile ? profile->durationMinutes : int(d->state().slotLength.count());
    in.specialSessions =
        profile ? profile->specialSessions : QList<affiliated::TimetableSpecialSession>();
    in.classSessionColour = session.colour;
    in.teachingSpaceSlug = session.teachingSpaceSlug;
    if (linked) {
        in.teachingSpaceName = linked->name;
        in.teachingSpaceCapacity = linked->capacity;
        in.teachingSpaceColour = linked->colour;
    }
    if (profile) {
        in.therapistSlug = profile->therapistSlug;
        in.slotSessionAssignments = profile->assignments();
    }
    in.classSessionSlug = session.slug;
    in.classSessionName = session.name;
    in.classSessionCode = session.code;
    in.languageKey = session.language;
    in.levelCode = session.levelCode;
    const TimetableProfile next =
        dashboard::profileForSaving(in, state, d->rosterLogic().currentUserSlug());
    auto save = dashboard::saveTimetableProfile(controller, next, noticeFor(d));
    const TimetableProfile saved = co_await std::move(save);
    if (!d)
        co_return;
    auto apply = d->rosterLogic().applyRosterTimingFromProfile(*d, saved, false);
    co_await std::move(apply);
    snack(d, textOf(d, "tt.defaultSet").arg(session.name));
}

} // namespace tessaly::institution::timetable_edits
