/*
 * Turns stored schedule rows into a five-day preview, and such a preview back into stored and sent
 * rows. To open, the dashboard overload resolves the franchise ids, pullWeek refreshes the
 * device's store and reports the unread days, then the store overload lays the days out from that
 * store. To save, saveGeneratedWeek turns away a week without a teaching space or with an unread
 * day, then gives saveWeekJob to the roster logic. The dashboard is a QPointer, which turns null
 * when the controller is destroyed, so the coroutines test it again after awaiting.
 */
#include "app/features/affiliated/institution_dashboard/week/weekly_roster.h"

#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/transaction.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/session/tenant/franchise_scope.h"

#include <algorithm>

namespace tessaly::institution::week {

namespace {

// An invalid or null value gives an empty string; text that is only spaces is trimmed to empty
// too, so callers need just isEmpty().
QString weekText(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value.toString().trimmed() : QString();
}

// The learner's name in the sync rows: its name, else the name a back-end sent beside it.
QString weekNameOf(const db::LearnerRow& learner) {
    // Trimmed before the test, so a name of blanks counts as missing and the extra field is used
    // instead.
    const QString name = db::LearnerRow::text(learner.name).trimmed();
    return name.isEmpty() ? weekText(learner.extra.value(QStringLiteral("displayName"))) : name;
}

// Gives an empty string once the dashboard has gone, so a message can still be put together after
// an await.
QString weekCopy(const Dashboard& d, const char* key) {
    return d ? d->text(QString::fromLatin1(key)) : QString();
}

} // namespace

// Qt numbers Monday 1 to Sunday 7. Wednesday moves by 1 - 3 = -2 days and Sunday by 1 - 7 = -6, so
// a Sunday belongs to the week that began six days earlier, not to the one starting next day.
QDate startOfWorkWeek(const QDate& day) {
    return day.addDays(1 - day.dayOfWeek());
}

// For a Saturday or Sunday the result is the five days just before it, so the given day is not
// always in the list.
QList<QDate> workWeekDays(const QDate& day) {
    const QDate monday = startOfWorkWeek(day);
    QList<QDate> days;
    for (int i = 0; i < 5; ++i)
        days << monday.addDays(i);
    return days;
}

std::optional<ClassSession> rosterSessionForSlotOnDay(const InstitutionTimetableState& state,
                                                      const QDate& day, const QString& slotLabel) {
    const std::optional<affiliated::TimetableProfile> profile =
        dashboard::rosterTimingProfile(state);
    const affiliated::SlotAssignments assignments =
        profile ? profile->assignments() : affiliated::SlotAssignments();
    // The assignments are asked for the day at midnight plus the label; the slot's time is carried
    // by the label alone. Without a timing profile the assignments are empty.
    const QString slug =
        affiliated::recurringSlotSession(assignments, QDateTime(day, QTime(0, 0)), slotLabel);
    if (slug.isEmpty())
        return std::nullopt;
    for (const ClassSession& s : state.classSessions)
        if (s.slug.trimmed() == slug)
            return s;
    // The assignment may name a session that the state's list does not hold; the slot then counts
    // as having none.
    return std::nullopt;
}

WeeklyRosterSlotPreview slotPreview(const roster::ExactRosterSlot& slot, const QDate& day,
                                    const InstitutionTimetableState& state,
                                    const QList<QVariantMap>& students) {
    WeeklyRosterSlotPreview out;
    out.label = slot.slot();
    // The booking is turned into JSON text once per slot and copied to every learner in it. It
    // stays unset, rather than becoming empty text, when the slot has no booking.
    const std::optional<QString> booking =
        slot.booking()
            ? std::optional(QString::fromUtf8(json::dump(json::fromVariantMap(*slot.booking()))))
            : std::nullopt;
    for (const roster::RosterDayRow& row : slot.students) {
        const QString& number = row.learner;
        const auto known = std::find_if(students.cbegin(), students.cend(), [&](const auto& s) {
            return scheduleStudentSlug(s) == number;
        });
        // A learner missing from the list still gets an entry, so the slot has exactly as many
        // entries as it has rows.
        roster::RosterEntry entry = known != students.cend()
                                        ? roster::RosterEntry::ofLearner(*known)
                                        : roster::RosterEntry::placeholder(number);
        entry.sessionSlug = slot.sessionSlug();
        entry.booking = booking;
        out.students << std::move(entry);
    }
    for (const ClassSession& s : state.classSessions) {
        if (s.slug == slot.sessionSlug()) {
            out.session = s;
            break;
        }
    }
    // A legacy booking keeps to its own session, never the recurring assignments.
    if (!out.session && !slot.fromCorvanta())
        out.session = rosterSessionForSlotOnDay(state, day, out.label);
    return out;
}

QCoro::Task<WeeklyRosterPreview> buildWeeklyRosterPreview(ScheduleStore& schedule, WeekInputs in) {
    const std::optional<affiliated::TimetableProfile> profile =
        dashboard::rosterTimingProfile(in.timetable);
    const QString space = dashboard::activeRosterTeachingSpaceSlug(in.timetable);
    // A profile's duration is forced into the permitted slot range before the layout uses it; the
    // dashboard's own slot length is taken as it is, and only when there is no profile.
    const std::chrono::minutes length =
        profile
            ? std::chrono::minutes(std::clamp(profile->durationMinutes, dashboard::kMinSlotMinutes,
                                              dashboard::kMaxSlotMinutes))
            : in.timing.slotLength;
    WeeklyRosterPreview preview;
    for (const QDate& day : workWeekDays(in.selectedDay)) {
        // The store is not read for such a day, so an unknown roster cannot pass for an empty one.
        // The special sessions are still filled in because they come from the profile and timing,
        // not from learner rows. The day keeps its place, so the preview still has five entries.
        if (in.unreadDays.contains(day)) {
            WeeklyRosterDayPreview d;
            d.date = day;
            d.unread = true;
            d.specials = dashboard::specialSessionsForDay(day, profile, in.timing);
            preview << d;
            continue;
        }
        auto read = dashboard::fetchScheduleFromAws(schedule, day, in.franchiseIds, space,
                                                    dashboard::scheduleKeyForDay(day),
                                                    dashboard::actualWeekDayLabelForDay(day));
        const QList<roster::RosterDayRow> rows = co_await std::move(read);
        const QList<QDateTime> starts = dashboard::buildDaySlots(day, profile, in.timing, profile);
        // The layout gets both the day's planned starts and the stored rows, and its slots are
        // copied into the preview in the layout's order.
        const roster::ExactRosterLayout layout =
            roster::ExactRosterLayout::build(starts, day, length, rows);
        WeeklyRosterDayPreview d;
        d.date = day;
        for (const roster::ExactRosterSlotPtr& slot : layout.exactSlots)
            d.daySlots << slotPreview(*slot, day, in.timetable, in.students);
        d.specials = dashboard::specialSessionsForDay(day, profile, in.timing);
        preview << d;
    }
    co_return preview;
}

// A slot without learners adds no row. Two slots with two and one learners give three rows, each
// repeating its slot's label and session.
QList<Json> dayRowsForSync(const WeeklyRosterDayPreview& day, const QString& teachingSpaceSlug) {
    QList<Json> rows;
    for (const WeeklyRosterSlotPreview& slot : day.daySlots) {
        for (const roster::RosterEntry& entry : slot.students) {
            const QString slug = scheduleStudentSlug(entry.learner);
            if (slug.isEmpty())
                continue;
            Json row{{"slot", json::str(slot.label)}, {"studentSlug", json::str(slug)}};
            const QString name = weekNameOf(entry.learner);
            if (!name.isEmpty())
                row["displayName"] = json::str(name);
            row["teachingSpaceSlug"] = json::str(teachingSpaceSlug);
            // The key is always present, with null for a slot without a session, whereas
            // displayName is left out when no name is known.
            row["classSessionSlug"] = slot.session ? json::str(slot.session->slug) : Json(nullptr);
            rows << row;
        }
    }
    return rows;
}

// Works in two passes: slots are first merged by label, then one placement is made per learner. If
// two slots are labelled 09:00, the first with learner A and no session and the second with
// learner B and session s1, both A and B are placed at 09:00 with s1.
void savePatternForDay(const db::WriteTx& tx, const WeeklyRosterDayPreview& day,
                       const QStringList& franchiseIds, const QString& canonicalId,
                       const QString& teachingSpaceSlug) {
    const QString iso = dashboard::isoDate(day.date);
    const QString weekDay = dashboard::actualWeekDayLabelForDay(day.date);
    // Qt tells a null string from an empty one; a null space is made empty here so that the
    // placements and the replaced scope carry the same value.
    const QString space = teachingSpaceSlug.isNull() ? QStringLiteral("") : teachingSpaceSlug;
    // By label in first-seen order; two slots of one label share it (the first session wins).
    QStringList labels;
    QHash<QString, QList<roster::RosterEntry>> learners;
    QHash<QString, QString> sessions;
    for (const WeeklyRosterSlotPreview& slot : day.daySlots) {
        // This test must come before the operator[] below, which inserts the label and would make
        // it look already seen.
        if (!learners.contains(slot.label))
            labels << slot.label;
        learners[slot.label] << slot.students;
        const QString session = slot.session ? slot.session->slug.trimmed() : QString();
        if (!session.isEmpty() && !sessions.contains(slot.label))
            sessions.insert(slot.label, session);
    }
    QList<RosterPlacement> placements;
    for (const QString& label : labels) {
        const QString trimmed = label.trimmed();
        if (trimmed.isEmpty())
            continue;
        for (const roster::RosterEntry& entry : learners.value(label)) {
            const QString slug = scheduleStudentSlug(entry.learner);
            if (slug.isEmpty())
                continue;
            placements << RosterPlacement{canonicalId,
                                          iso,
                                          weekDay,
                                          trimmed,
                                          slug,
                                          space,
                                          sessions.value(label, QStringLiteral("")),
                                          entry.booking};
        }
    }
    // Runs even with no placements, which leaves the space's day empty. That is right for a day
    // known to be empty, but would wipe an unread one, so unread days have to be turned away
    // before the write.
    ScheduleStore::replaceDay(tx, ScheduleDayScope{franchiseIds, canonicalId, iso, space},
                              placements);
}

// ---- The dashboard's operations ----

namespace {

// What the save job needs, copied out of the dashboard beforehand, so the job does not touch the
// controller while it runs.
struct WeekScope {
    RosterDayAccess access;
    QString franchiseId;
    std::function<QCoro::Task<QList<bool>>(ScheduleWeekWrite)> syncWeek;
};

QCoro::Task<QStringList> weekFranchiseIds(ScheduleStore& schedule, QString franchiseId,
                                          session::FranchiseSessionIds ids) {
    // The schema step is awaited first, so the store is ready before the ids are looked up in it.
    co_await dashboard::ensureScheduleWriteSchema(schedule);
    auto resolve = dashboard::resolveScheduleFranchiseIds(
        schedule, dashboard::scheduleFranchiseIdFallbacks(franchiseId, ids));
    QStringList out = co_await std::move(resolve);
    co_return out;
}

// Pulls every day of the week from the back-end into the device, as the day view does for the
// day it opens, and gives the days that could be neither pulled nor read from the device.
QCoro::Task<QSet<QDate>> pullWeek(Dashboard d, QList<QDate> days, QStringList ids, QString space) {
    QSet<QDate> unread;
    if (!d)
        co_return unread;
    const RosterDayAccess access = d->facade().rosterDayAccess();
    DashboardDayAccess* dayAccess = d->dayAccess();
    const QString franchiseId = d->args().franchiseId;
    // Taken before the first await, as the baseline for the whole pull. If the revision is 7 here
    // and a placement write makes it 8, the days not yet applied are no longer replaced.
    const int writeRevision = dayAccess ? dayAccess->rosterWrites().revision : 0;
    const std::optional<QString> scope =
        dayAccess ? dayAccess->currentSyncScope() : std::optional<QString>();
    // A placement write, another account or the dashboard going supersedes the pull: the
    // device's rows are then the newest there are.
    const std::function<bool()> current = [d, writeRevision, scope] {
        DashboardDayAccess* a = d ? d->dayAccess() : nullptr;
        if (!a || !d->mounted())
            return false;
        const dashboard::RosterWriteCounters writes = a->rosterWrites();
        return writes.pending == 0 && writes.revision == writeRevision &&
               a->currentSyncScope() == scope;
    };
    // The five reads run at once; each is applied in turn.
    std::vector<QCoro::Task<std::optional<RosterRows>>> loads;
    // Without day access or a cloud loader the list stays empty, and every day is then judged by
    // what the device holds. Otherwise it has one task per day, at the same index as in days.
    if (dayAccess && access.loadScheduleDayFromCloud)
        for (const QDate& day : days)
            loads.push_back(access.loadScheduleDayFromCloud(dashboard::isoDate(day), franchiseId));
    bool shownReplaced = false;
    for (int i = 0; i < days.size(); ++i) {
        const QString iso = dashboard::isoDate(days[i]);
        std::optional<RosterRows> rows;
        if (i < int(loads.size())) {
            rows = co_await std::move(loads[size_t(i)]);
        }
        // The dashboard can be destroyed during any await, so it is tested after each one before
        // it is used again.
        if (!d)
            co_return unread;
        bool read = false;
        try {
            if (DashboardDayAccess* a = d->dayAccess()) {
                auto pending = a->hasPendingSchedule(iso);
                const bool unsent = co_await std::move(pending);
                if (!d)
                    co_return unread;
                // This device's unsent change of the day is newer than the back-end's copy.
                read = unsent;
                // Tests that an answer came, not what it contains. The same condition is also
                // handed to the replacement, since a write can start while that is under way.
                if (!unsent && rows && current()) {
                    auto replace = d->dayAccess()->replaceRosterRowsFromCloud(
                        ids, iso, *rows, current, space,
                        dashboard::actualWeekDayLabelForDay(days[i]));
                    co_await std::move(replace);
                    if (!d)
                        co_return unread;
                    // Asked again after the await: if the pull was superseded meanwhile, the day
                    // does not count as read and the check of the device's own copy below decides.
                    read = current();
                    // The selected day is read afresh because the user may have moved on during
                    // the awaits. With a weekend day selected this never matches, as the pull
                    // covers Monday to Friday.
                    shownReplaced |= read && d->state().selectedDay.toLocalTime().date() == days[i];
                }
            }
        } catch (...) {
            // The device's copy of the day, if it has one, still stands.
            debugLog(QStringLiteral("⚠️ weekly roster pull failed for ") + iso +
                     QStringLiteral(": ") + logErrorText(std::current_exception()));
        }
        if (!d)
            co_return unread;
        // Reached when no answer came, the pull was superseded or the attempt threw. The check
        // stands outside the try, so a failing local read goes to the caller instead of marking
        // the day unread.
        if (!read) {
            auto held = access.schedule->holdsOwnDay(ids, iso, space);
            const bool own = co_await std::move(held);
            if (!own)
                unread << days[i];
        }
        if (!d)
            co_return unread;
    }
    // The shown day may have changed under the roster card.
    if (shownReplaced && d->mounted())
        async::detach(QStringLiteral("week.pull"), d->loadShownRoster(false, true));
    co_return unread;
}

// The job itself: true when every day went out now.
QCoro::Task<bool> saveWeekJob(WeekScope scope, QString space, WeeklyRosterPreview preview) {
    // The ids are resolved when the job runs, not taken from the time the preview was built.
    const session::FranchiseSessionIds sessionIds = scope.access.sessionIds();
    auto resolve = weekFranchiseIds(*scope.access.schedule, scope.franchiseId, sessionIds);
    const QStringList ids = co_await std::move(resolve);
    const QString canonical = session::resolveCanonicalFranchiseId(scope.franchiseId, sessionIds);

    ScheduleWeekWrite write;
    write.franchiseId = scope.franchiseId;
    write.teachingSpaceSlug = space;
    write.franchiseIds = ids;
    for (const WeeklyRosterDayPreview& day : preview)
        write.days << ScheduleWeekWrite::Day{dashboard::isoDate(day.date),
                                             dashboard::actualWeekDayLabelForDay(day.date),
                                             dayRowsForSync(day, space)};
    // The local change and the rows to send come from the same preview, so the device and the
    // back-end get the same week. Everything is captured by value because the write is moved away
    // and may be run after these locals are out of reach.
    write.change = [preview, ids, canonical, space](const db::WriteTx& tx) {
        for (const WeeklyRosterDayPreview& day : preview)
            savePatternForDay(tx, day, ids, canonical, space);
    };
    auto sync = scope.syncWeek(std::move(write));
    const QList<bool> sent = co_await std::move(sync);
    // The sizes are compared first because all_of is true for an empty list: no answers for five
    // days would otherwise count as everything sent.
    const bool online = sent.size() == preview.size() &&
                        std::all_of(sent.begin(), sent.end(), [](bool b) { return b; });
    co_return online;
}

} // namespace

bool hasUnreadDay(const WeeklyRosterPreview& preview) {
    return std::any_of(preview.begin(), preview.end(),
                       [](const WeeklyRosterDayPreview& day) { return day.unread; });
}

QCoro::Task<std::optional<WeeklyRosterPreview>>
buildWeeklyRosterPreview(Dashboard d, InstitutionTimetableState state) {
    if (!d)
        co_return std::nullopt;
    const RosterDayAccess access = d->facade().rosterDayAccess();
    WeekInputs in;
    in.timetable = std::move(state);
    // Day, learners and timing are copied together before the first await, so a change on the
    // dashboard during the pull cannot mix two states in one preview.
    in.selectedDay = d->state().selectedDay.toLocalTime().date();
    in.students = d->state().students;
    in.timing.dayStartTime = d->state().dayStartTime;
    in.timing.slotLength = d->state().slotLength;
    auto resolve = weekFranchiseIds(*access.schedule, d->args().franchiseId, access.sessionIds());
    in.franchiseIds = co_await std::move(resolve);
    if (!d)
        co_return std::nullopt;
    // Has to finish before the build below, which reads the device's store and learns of failed
    // days only through unreadDays. The space is taken from in.timetable because state has been
    // moved from.
    auto pull = pullWeek(d, workWeekDays(in.selectedDay), in.franchiseIds,
                         dashboard::activeRosterTeachingSpaceSlug(in.timetable));
    in.unreadDays = co_await std::move(pull);
    if (!d)
        co_return std::nullopt;
    auto build = buildWeeklyRosterPreview(*access.schedule, std::move(in));
    WeeklyRosterPreview preview = co_await std::move(build);
    if (!d || !d->mounted())
        co_return std::nullopt;
    co_return preview;
}

QCoro::Task<bool> saveGeneratedWeek(Dashboard d, InstitutionTimetableState state,
                                    WeeklyRosterPreview preview,
                                    std::function<void(const QString&)> notice) {
    if (!d)
        co_return false;
    // A given notice is called even when the dashboard has gone; the snack bar needs it mounted.
    // Capturing notice by reference works because the parameter lives in this coroutine's frame
    // and the lambda is used only here.
    const auto weekSnack = [&notice](const Dashboard& to, const QString& message) {
        if (notice)
            notice(message);
        else if (to && to->mounted())
            to->showSnackBar(message);
    };
    const QString space = dashboard::activeRosterTeachingSpaceSlug(state);
    // Without a linked space there is nothing to save the week under: the user is told, nothing is
    // written, and true lets the sheet close.
    if (space.isEmpty()) {
        weekSnack(d, weekCopy(d, "week.linkSpace"));
        co_return true;
    }
    if (hasUnreadDay(preview)) {
        weekSnack(d, weekCopy(d, "week.unreadSave"));
        co_return false;
    }
    WeekScope scope;
    scope.access = d->facade().rosterDayAccess();
    scope.franchiseId = d->args().franchiseId;
    scope.syncWeek = scope.access.syncScheduleWeek;
    bool online = false;
    try {
        // The lambda is not a coroutine itself. It passes copies to saveWeekJob, whose by-value
        // parameters live in its own frame, so the job does not depend on the lambda outliving its
        // call.
        auto job = d->rosterLogic().saveRoster([scope, space, preview]() -> QCoro::Task<bool> {
            return saveWeekJob(scope, space, preview);
        });
        online = co_await std::move(job);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        debugLog(QStringLiteral("❌ weekly roster save failed: ") + logErrorText(failure));
        weekSnack(d, weekCopy(d, "week.saveFailed") + userErrorText(failure));
        co_return false;
    }
    // The week is already stored at this point, so the answer is true although nobody is left to
    // show the message to.
    if (!d || !d->mounted())
        co_return true;
    // Reloaded before the message, so the roster card already shows the saved rows when the user
    // reads it.
    auto reload = d->loadShownRoster(false, true);
    co_await std::move(reload);
    // The offline text means that the week is stored on the device but at least one day did not go
    // out now.
    weekSnack(d, online ? weekCopy(d, "week.savedOnline") : weekCopy(d, "week.savedOffline"));
    co_return true;
}

} // namespace tessaly::institution::week
