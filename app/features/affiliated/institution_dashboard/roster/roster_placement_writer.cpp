/*
 * Saves the learners of roster slots on the device and syncs the affected day. A save takes a
 * snapshot of the slot from the host, then runOnChain queues it behind earlier writes and moves
 * the counters that loads and pulls check. writeSlot then settles a class session, resolves the
 * centre's ids and replaces the slot's rows, either through the day sync or straight in the store.
 * The shared State is held by the running coroutines, so a write outlives the writer object, and
 * code that resumes after a wait checks mounted() before it touches the host.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_placement_writer.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"

#include <stdexcept>

namespace tessaly::institution::dashboard {

namespace {

// A text bound as '' rather than NULL, which COALESCE(teaching_space_slug, '') = ? never equals.
QString bound(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

const QString kSavedSlotEnglish = QStringLiteral("Saved %1 (%2)");
const QString kSavedOfflineSlotEnglish =
    QStringLiteral("Saved on this device for %1. Waiting to sync online.");

// No lookup function, an empty answer and an answer equal to the key all count as missing copy, so
// the user never sees a raw key.
QString copyOr(const DashboardText& text, const QString& key, const QString& english) {
    const QString found = text ? text(key) : QString();
    return found.isEmpty() || found == key ? english : found;
}

} // namespace

QString savedSlotText(const QString& slotLabel, int learners) {
    return savedSlotText(DashboardText(), slotLabel, learners);
}

QString savedOfflineSlotText(const QString& slotLabel) {
    return savedOfflineSlotText(DashboardText(), slotLabel);
}

QString savedSlotText(const DashboardText& text, const QString& slotLabel, int learners) {
    // Both values go into one arg call, so a "%2" inside the slot label is not replaced in turn.
    // With the English copy, "08:15" and 3 learners give "Saved 08:15 (3)".
    return copyOr(text, kSavedSlotKey, kSavedSlotEnglish).arg(slotLabel, QString::number(learners));
}

QString savedOfflineSlotText(const DashboardText& text, const QString& slotLabel) {
    return copyOr(text, kSavedOfflineSlotKey, kSavedOfflineSlotEnglish).arg(slotLabel);
}

QString failedToSaveScheduleText(const DashboardText& text) {
    return copyOr(text, kFailedToSaveScheduleKey, kFailedToSaveSchedule);
}

// Shared by the writer and its coroutines, each of which takes a strong pointer by value.
// Callbacks handed to others hold a weak pointer instead, so they don't prolong its life.
struct RosterPlacementWriter::State {
    Deps deps;
    QString franchiseId;
    QPointer<QObject> owner;
    RosterWriteHost* host = nullptr;
    // Moved only by runOnChain. Work that bypasses the chain leaves both numbers alone.
    std::shared_ptr<RosterWriteCounters> counters = std::make_shared<RosterWriteCounters>();
    sync::SerialWork work;
    // Trimmed ids of the profiles already looked at, including those that had nothing to migrate.
    QSet<QString> migrationsQueued;

    // The order matters: owner turns null when the screen's object is destroyed, and host is a raw
    // pointer that may be followed only while the owner lives.
    bool mounted() const { return owner && host->rosterMounted(); }
    // Worked out on each call from the session ids of that moment, not cached.
    QString canonicalId() const {
        return session::resolveCanonicalFranchiseId(franchiseId, deps.sessionIds());
    }
};

using WriterState = std::shared_ptr<RosterPlacementWriter::State>;

RosterPlacementWriter::RosterPlacementWriter(Deps deps, QString franchiseId, QObject* owner,
                                             RosterWriteHost* host)
    : s_(std::make_shared<State>()) {
    // Checked before the moves below, which would leave the argument's functions empty. The call
    // limit for creating a session is not part of the check.
    if (!deps.schedule || !deps.syncScheduleDay || !deps.sessionIds || !deps.timetable ||
        !deps.userSlug || !owner || !host)
        throw std::invalid_argument("RosterPlacementWriter needs every dependency");
    s_->deps = std::move(deps);
    s_->franchiseId = std::move(franchiseId);
    s_->owner = owner;
    s_->host = host;
}

RosterPlacementWriter::~RosterPlacementWriter() = default;

// The same object as the writer's own, seen as const, so holders see later changes without asking
// again.
std::shared_ptr<const RosterWriteCounters> RosterPlacementWriter::counters() const {
    return s_->counters;
}

QString RosterPlacementWriter::currentUserSlug() const {
    return cleanSlug(s_->deps.userSlug());
}

QString RosterPlacementWriter::scheduleStorageFranchiseId() const {
    return s_->canonicalId();
}

namespace {

// The state is taken by value because the store is passed on by reference and has to stay alive
// across the wait.
QCoro::Task<QStringList> franchiseIdsOf(WriterState s) {
    auto resolve = dashboard::resolveScheduleFranchiseIds(
        *s->deps.schedule, scheduleFranchiseIdFallbacks(s->franchiseId, s->deps.sessionIds()));
    co_return co_await std::move(resolve);
}

// The host's copy, read at once while the screen is there.
DashboardText hostText(const WriterState& s) {
    // The returned function holds the bare host pointer and checks nothing, so use it before the
    // next wait and do not store it.
    RosterWriteHost* host = s->host;
    return [host](const QString& key) { return host->dashboardText(key); };
}

// Runs a task after the writes queued before it and counts it from the moment of the call, not
// from when its turn comes. The result is the task's own, and a failure reaches the caller only
// after the counters are settled.
QCoro::Task<bool> runOnChain(WriterState s, std::function<QCoro::Task<bool>()> task) {
    if (s->mounted())
        s->host->cacheCurrentRosterAssignments();
    // Raised before the task is queued, so a load already under way can tell that its rows may be
    // out of date. The revision never goes down; pending falls again when the task ends.
    ++s->counters->revision;
    ++s->counters->pending;
    auto run = s->work.run(std::move(task));
    // The failure is held back rather than left to escape, since a skipped decrement would keep
    // pending above zero and no later write would trigger the reload.
    std::exception_ptr failure;
    bool result = false;
    try {
        result = co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    --s->counters->pending;
    // Only the last outstanding write reloads. With two queued, the first to end leaves pending at
    // 1 and does nothing; the second brings it to 0 and the roster is reloaded once.
    if (s->counters->pending == 0 && s->mounted())
        s->host->reloadRosterAfterWrites();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<std::optional<ClassSession>>
ensureSession(WriterState s, InstitutionTimetableState state, int slotIndex);

// Syncs a day without changing its placements: write.change stays unset, unlike in writeSlot.
QCoro::Task<bool> syncStored(WriterState s, QDate day, QString space, QString weekDay) {
    auto resolve = franchiseIdsOf(s);
    const QStringList ids = co_await std::move(resolve);
    ScheduleDayWrite write;
    write.day = isoDate(day);
    write.franchiseId = s->franchiseId;
    write.teachingSpaceSlug = space;
    write.weekDay = weekDay;
    write.franchiseIds = ids;
    auto sync = s->deps.syncScheduleDay(std::move(write));
    co_return co_await std::move(sync);
}

// Writes one slot from the snapshot in `w`, so day, space and learners stay those of the call even
// if the user has moved on. True means the rows were saved and the screen is still there, also
// when the online send did not go through. False covers a failure, but also a screen closed
// meanwhile, in which case the rows may well be stored.
QCoro::Task<bool> writeSlot(WriterState s, SlotWrite w) {
    const QString iso = isoDate(w.day);
    const QString weekDay = actualWeekDayLabelForDay(w.day);
    const QString space = bound(w.teachingSpaceSlug.trimmed());
    // The slot's placements; the centre's id and the class session are set once resolved.
    QList<RosterPlacement> placements;
    for (const db::LearnerRow& learner : w.learners) {
        RosterPlacement where;
        where.day = iso;
        where.weekDay = weekDay;
        where.slot = w.slotLabel;
        where.teachingSpaceSlug = space;
        // Learners with neither slug nor number are dropped here, and the count in the saved
        // message leaves them out too. An empty list still goes on to replaceSlot.
        if (std::optional<RosterPlacement> p = RosterPlacement::forLearner(learner, where))
            placements << std::move(*p);
    }
    try {
        std::optional<ClassSession> session = w.session;
        // ensureSession reads day, space and slot label from the host by index, so it may run only
        // while the screen still shows what the snapshot was taken from. Otherwise the rows are
        // written with '' as their session. An empty slot does not cause a session to be created.
        if (!session && !placements.isEmpty() && s->mounted() && s->host->shownDay() == w.day &&
            s->host->shownTeachingSpace() == w.teachingSpaceSlug) {
            auto ensure = ensureSession(s, w.timetable, w.slotIndex);
            session = co_await std::move(ensure);
        }
        const QString sessionSlug = bound(session ? session->slug.trimmed() : QString());

        co_await s->deps.schedule->open();
        auto resolve = franchiseIdsOf(s);
        const QStringList ids = co_await std::move(resolve);
        const ScheduleDayScope scope{ids, s->canonicalId(), iso, space};
        // Rows are written under the canonical id alone, while the scope also carries the other
        // resolved ids of the centre.
        for (RosterPlacement& p : placements) {
            p.centreId = scope.canonicalId;
            p.classSessionSlug = sessionSlug;
        }
        const QString label = w.slotLabel;
        // Captured by copy, so the change owns its rows and scope wherever the transaction runs
        // it.
        const auto change = [scope, label, placements](const db::WriteTx& tx) {
            ScheduleStore::replaceSlot(tx, scope, label, placements);
        };
        bool sent = true;
        if (w.syncCloud) {
            // The rows and the day's outbox row land together; the send follows the commit
            // and goes on if the screen closes meanwhile.
            ScheduleDayWrite write;
            write.day = iso;
            write.franchiseId = s->franchiseId;
            write.teachingSpaceSlug = space;
            write.weekDay = weekDay;
            write.franchiseIds = ids;
            write.change = change;
            auto sync = s->deps.syncScheduleDay(std::move(write));
            sent = co_await std::move(sync);
        } else {
            auto store = s->deps.schedule->write(change);
            co_await std::move(store);
        }
        if (!s->mounted())
            co_return false;
        if (w.showFeedback) {
            const DashboardText text = hostText(s);
            s->host->showDashboardSnackBar(
                sent ? savedSlotText(text, w.slotLabel, int(placements.size()))
                     : savedOfflineSlotText(text, w.slotLabel));
        }
        co_return true;
    } catch (...) {
        // Handled here rather than rethrown, so a failed slot save reaches the caller of
        // runOnChain as false, not as an exception.
        debugLog(QStringLiteral("❌ roster slot save failed: ") +
                 logErrorText(std::current_exception()));
        if (s->mounted())
            s->host->showDashboardSnackBar(failedToSaveScheduleText(hostText(s)));
        co_return false;
    }
}

// Finds the class session for a slot, in this order: the one already resolved for it, the
// profile's own if the linked space has it, the space's first, and last a newly created default.
// Except in the first case, the choice is then saved into the timetable profile. Nothing comes
// back when the index is out of range, no space is linked or no session could be made.
QCoro::Task<std::optional<ClassSession>>
ensureSession(WriterState s, InstitutionTimetableState state, int slotIndex) {
    try {
        if (!s->mounted() || slotIndex < 0 || slotIndex >= s->host->shownSlotCount())
            co_return std::nullopt;
        // Taken before the waits below, so that the code can tell later whether the screen has
        // moved to another day or space.
        const QDate day = s->host->shownDay();
        const QString label = s->host->slotTimeString(slotIndex);
        const QString shownSpace = s->host->shownTeachingSpace();
        if (std::optional<ClassSession> resolved = s->host->rosterSessionForSlot(state, slotIndex))
            co_return resolved;

        const std::optional<TeachingSpace> space = rosterLinkedTeachingSpace(state);
        if (!space)
            co_return std::nullopt;
        const std::optional<TimetableProfile> profile = rosterTimingProfile(state);
        const RosterTiming timing = s->host->rosterTiming();
        const QList<ClassSession> sessions = sessionsForTeachingSpace(state, space->slug);

        std::optional<ClassSession> chosen;
        // The profile's session counts only if it is among the sessions of the linked space;
        // otherwise the search falls through to the first one.
        const QString wanted = profile ? profile->classSessionSlug.trimmed() : QString();
        if (!wanted.isEmpty()) {
            for (const ClassSession& c : sessions) {
                if (c.slug.trimmed() == wanted) {
                    chosen = c;
                    break;
                }
            }
        }
        if (!chosen && !sessions.isEmpty())
            chosen = sessions.first();
        const std::shared_ptr<InstitutionTimetableController> controller = s->deps.timetable();
        if (!chosen && controller) {
            // Each setting of the default session falls back on its own: a blank profile colour
            // takes the space's colour, while the language and level fall back to fixed values.
            const int minutes = int(timing.slotLength.count());
            QString colour = profile ? profile->classSessionColour.trimmed() : QString();
            if (colour.isEmpty())
                colour = space->colour;
            QString language = profile ? profile->languageKey.trimmed() : QString();
            if (language.isEmpty())
                language = QStringLiteral("english");
            QString level = profile ? profile->levelCode.trimmed() : QString();
            if (level.isEmpty())
                level = QStringLiteral("grade 2");
            ClassSession made;
            made.name = QStringLiteral("Default ") + space->name;
            made.code = defaultSessionCodeForSpace(space->name, timing.slotLength);
            made.colour = colour;
            made.duration = minutes;
            made.language = language;
            made.levelCode = level;
            made.teachingSpaceSlug = space->slug;
            try {
                auto create = async::withTimeout(controller->saveClassSession(std::move(made)),
                                                 s->deps.createSessionLimit,
                                                 QStringLiteral("default class session"));
                ClassSession created = co_await std::move(create);
                // Read again after the save, so the profile built further down starts from the
                // timetable as it is now, not from the copy passed in.
                state = controller->state();
                // An answer without a slug is treated as no session, since the slug is what
                // placements and assignments refer to.
                if (!created.slug.trimmed().isEmpty())
                    chosen = created;
            } catch (...) {
                debugLog(QStringLiteral("⚠️ ensureSessionForSlot: failed to create default "
                                        "session: ") +
                         logErrorText(std::current_exception()));
            }
        }
        if (!chosen)
            co_return std::nullopt;

        // If the user has moved on, the mapping is not saved, but the chosen session is still
        // returned for the rows being written.
        if (s->mounted() && s->host->shownDay() == day &&
            s->host->shownTeachingSpace() == shownSpace && controller) {
            try {
                affiliated::SlotAssignments assignments =
                    profile ? profile->assignments() : affiliated::SlotAssignments();
                const QString key = rosterSlotSessionAssignmentKey(day, label);
                // Entries under the bare label and under the day's key are both removed before the
                // new one is added. For "08:15" this leaves exactly one entry with the day's key
                // and none with plain "08:15".
                assignments.removeIf([&](const auto& entry) {
                    return entry.first == label.trimmed() || entry.first == key;
                });
                assignments.append({key, chosen->slug});
                // An existing profile keeps its own timing. Its blank space slug, name or colour
                // is filled from the linked space, but its capacity and therapist are taken as
                // they stand, even when blank.
                ProfileForSaving in;
                in.profileId = activeRosterProfileId(state);
                in.startTime = profile ? profile->startTime : timing.dayStartTime;
                in.durationMinutes =
                    profile ? profile->durationMinutes : int(timing.slotLength.count());
                in.teachingSpaceSlug = profile && !profile->teachingSpaceSlug.isEmpty()
                                           ? profile->teachingSpaceSlug
                                           : space->slug;
                in.teachingSpaceName = profile && !profile->teachingSpaceName.isEmpty()
                                           ? profile->teachingSpaceName
                                           : space->name;
                in.teachingSpaceCapacity =
                    profile ? profile->teachingSpaceCapacity : space->capacity;
                in.teachingSpaceColour = profile && !profile->teachingSpaceColour.isEmpty()
                                             ? profile->teachingSpaceColour
                                             : space->colour;
                in.therapistSlug = profile ? profile->therapistSlug : space->therapistSlug;
                // The session fields come from the chosen session, so the profile's own class
                // session changes along with the slot's mapping.
                in.classSessionSlug = chosen->slug;
                in.classSessionName = chosen->name;
                in.classSessionCode = chosen->code;
                in.classSessionColour = chosen->colour;
                in.languageKey = chosen->language;
                in.levelCode = chosen->levelCode;
                in.specialSessions =
                    profile ? profile->specialSessions : QList<TimetableSpecialSession>();
                in.slotSessionAssignments = assignments;
                const TimetableProfile next =
                    profileForSaving(in, state, cleanSlug(s->deps.userSlug()));
                // The message callback may be called after the screen has closed, so it holds the
                // state weakly and checks mounted() before it shows anything.
                const std::weak_ptr<RosterPlacementWriter::State> weak = s;
                auto save = saveTimetableProfile(controller, next, [weak](const QString& text) {
                    if (auto st = weak.lock(); st && st->mounted())
                        st->host->showDashboardSnackBar(text);
                });
                const TimetableProfile saved = co_await std::move(save);
                if (s->mounted())
                    s->host->applyRosterTimingFromProfile(saved, false);
            } catch (...) {
                // A mapping that could not be saved is only logged; the session itself exists and
                // is still used for the slot.
                debugLog(
                    QStringLiteral("⚠️ ensureSessionForSlot: failed to persist mapping: ") +
                    logErrorText(std::current_exception()));
            }
        }
        co_return chosen;
    } catch (...) {
        debugLog(QStringLiteral("⚠️ ensureSessionForSlot: ") +
                 logErrorText(std::current_exception()));
        co_return std::nullopt;
    }
}

// Rewrites a profile's old assignments for the day on screen when this runs, which is after the
// frame wait, not when it was queued. A failure is logged and goes no further.
QCoro::Task<void> migrateAssignments(WriterState s, TimetableProfile profile) {
    const std::shared_ptr<InstitutionTimetableController> controller = s->deps.timetable();
    if (!controller || !s->mounted())
        co_return;
    try {
        TimetableProfile::Changes c;
        c.slotSessionAssignments =
            migratedSlotAssignments(profile.assignments(), s->host->shownDay());
        const TimetableProfile next = profile.copyWith(c);
        const std::weak_ptr<RosterPlacementWriter::State> weak = s;
        auto save = saveTimetableProfile(controller, next, [weak](const QString& text) {
            if (auto st = weak.lock(); st && st->mounted())
                st->host->showDashboardSnackBar(text);
        });
        co_await std::move(save);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ legacy roster session assignment migration failed: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace

// For callers with their own write: the task shares the queue and the counters with slot saves, so
// the two do not overlap. An exception from the task is thrown on to whoever awaits the result.
QCoro::Task<bool> RosterPlacementWriter::saveRoster(std::function<QCoro::Task<bool>()> task) {
    return runOnChain(s_, std::move(task));
}

// Queues an empty job, which gets its turn once the writes queued before it are done. It goes
// round runOnChain, so it neither raises the revision nor causes a reload. The local copy of the
// state keeps the queue alive if the writer is destroyed during the wait.
QCoro::Task<void> RosterPlacementWriter::settleQueuedWrites() {
    const WriterState s = s_;
    auto run = s->work.run([]() -> QCoro::Task<void> { co_return; });
    co_await std::move(run);
}

// Reads the whole slot from the host before it returns, so a Monday slot queued just before the
// user opens Tuesday is still written to Monday. The screen has to be there at the call, as the
// host is used without a mounted() check.
QCoro::Task<bool> RosterPlacementWriter::saveSlotAssignments(int slotIndex, bool showFeedback,
                                                             bool syncCloud) {
    const WriterState s = s_;
    SlotWrite w;
    w.slotIndex = slotIndex;
    w.day = s->host->shownDay();
    w.teachingSpaceSlug = s->host->shownTeachingSpace();
    w.slotLabel = s->host->slotTimeString(slotIndex);
    w.learners = s->host->slotLearners(slotIndex);
    if (const auto controller = s->deps.timetable())
        w.timetable = controller->state();
    w.session = s->host->rosterSessionForSlot(w.timetable, slotIndex);
    w.showFeedback = showFeedback;
    w.syncCloud = syncCloud;
    // writeSlot takes its arguments by value, so its coroutine does not depend on how long this
    // lambda lives.
    return runOnChain(s, [s, w] { return writeSlot(s, w); });
}

// Runs at once, outside the queue and the counters. To keep its order among other writes, call it
// from within a task given to saveRoster.
QCoro::Task<bool> RosterPlacementWriter::saveSlotAssignmentsCaptured(SlotWrite write) {
    return writeSlot(s_, std::move(write));
}

// Also outside the queue, so it does not wait by itself for slot saves still pending.
QCoro::Task<bool> RosterPlacementWriter::syncStoredScheduleScope(QDate day,
                                                                 QString teachingSpaceSlug,
                                                                 QString weekDay) {
    return syncStored(s_, day, std::move(teachingSpaceSlug), std::move(weekDay));
}

QCoro::Task<std::optional<ClassSession>>
RosterPlacementWriter::ensureSessionForSlot(InstitutionTimetableState state, int slotIndex) {
    return ensureSession(s_, std::move(state), slotIndex);
}

QCoro::Task<QStringList> RosterPlacementWriter::resolveScheduleFranchiseIds() {
    return franchiseIdsOf(s_);
}

// Looks at each profile id once in the writer's life. The id is recorded before the check for old
// assignments, so later calls with it return early, even if the migration failed.
void RosterPlacementWriter::queueLegacyRosterSessionAssignmentMigration(
    const TimetableProfile& profile) {
    const QString id = profile.profileId.trimmed();
    if (id.isEmpty() || s_->migrationsQueued.contains(id))
        return;
    s_->migrationsQueued.insert(id);
    if (!hasLegacySlotAssignments(profile.assignments()))
        return;
    // The screen may close before the next frame, so the callback holds the state weakly and
    // checks it again. The migration is then detached, since nobody waits for its result.
    const std::weak_ptr<State> weak = s_;
    s_->host->afterNextFrame([weak, profile] {
        if (const WriterState s = weak.lock(); s && s->mounted())
            async::detach(QStringLiteral("roster.assignments"), migrateAssignments(s, profile));
    });
}

} // namespace tessaly::institution::dashboard
