/*
 * Loads the rows of one roster day from the device and refreshes them from the cloud. A load opens
 * the database, settles the centre's ids, on request sends waiting changes and pulls the day,
 * moves rows from older ids and then reads; an empty read queues a pull in the background. The
 * coroutines hold the shared state, so they can outlast the object that started them, and test the
 * screen before using the host after a wait. Results count only while the counters, the scope or
 * the shown day and space still match what was noted at the start.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"

#include <stdexcept>

namespace tessaly::institution::dashboard {

namespace {

// '' for a null text: the columns are compared through COALESCE(column, '').
QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Gives the first of two key spellings that has text, so when both are filled the first named
// wins. With a null second name only the first is tried.
QString firstText(const QVariantMap& row, const char* a, const char* b) {
    QString value = variantText(row.value(QString::fromLatin1(a)));
    if (value.isEmpty() && b)
        value = variantText(row.value(QString::fromLatin1(b)));
    return value;
}

// Checked once at construction, so the coroutines can call the functions without testing them each
// time.
void requireDeps(const RosterDataDeps& d) {
    if (!d.schedule || !d.loadScheduleDayFromCloud || !d.hasPendingSchedule ||
        !d.scheduleRevision || !d.drainOutbox || !d.currentSyncScope || !d.sessionIds)
        throw std::invalid_argument("The roster day needs every dependency");
}

} // namespace

RosterDataDeps rosterDataDeps(const RosterDayAccess& access,
                              std::function<std::optional<QString>()> currentSyncScope) {
    // The limits are not part of the access and keep the values RosterDataDeps starts with.
    RosterDataDeps d;
    d.schedule = access.schedule;
    d.loadScheduleDayFromCloud = access.loadScheduleDayFromCloud;
    d.hasPendingSchedule = access.hasPendingSchedule;
    d.scheduleRevision = access.scheduleRevision;
    d.drainOutbox = access.drainOutbox;
    d.currentSyncScope = std::move(currentSyncScope);
    d.sessionIds = access.sessionIds;
    return d;
}

// ---- the authoritative pull -------------------------------------------------------------

struct RosterCloudPull::State {
    RosterDataDeps deps;
    QString franchiseId;
    // Turns null when the owner is destroyed. The host is a plain pointer, so mounted() tests the
    // owner first and only then asks the host; the host must live as long as the owner.
    QPointer<QObject> owner;
    RosterDayHost* host = nullptr;
    // Read only here: the code that writes the roster raises the counters, and a pull compares
    // them to notice a local change.
    std::shared_ptr<const RosterWriteCounters> writes;
    // How many pulls were started per day, failed ones included; the newest number is the one that
    // may write.
    QHash<QString, int> seedRevisions;
    // Day and trimmed space joined by '|'; a key stays after its pull has ended.
    QSet<QString> queuedSeeds;
    std::function<void(QString, QString)> onSeeded;

    bool mounted() const { return owner && host->rosterMounted(); }
    QString canonicalId() const {
        // Worked out from the session at each call, so a change of session ids is seen by the next
        // pull.
        return session::resolveCanonicalFranchiseId(franchiseId, deps.sessionIds());
    }
};

RosterCloudPull::RosterCloudPull(RosterDataDeps deps, QString franchiseId, QObject* owner,
                                 RosterDayHost* host,
                                 std::shared_ptr<const RosterWriteCounters> writes)
    : s_(std::make_shared<State>()) {
    requireDeps(deps);
    if (!owner || !host || !writes)
        throw std::invalid_argument("The roster pull needs its screen");
    s_->deps = std::move(deps);
    s_->franchiseId = std::move(franchiseId);
    s_->owner = owner;
    s_->host = host;
    s_->writes = std::move(writes);
}

RosterCloudPull::~RosterCloudPull() = default;

void RosterCloudPull::setOnSeeded(std::function<void(QString, QString)> onSeeded) {
    // Replaces the former listener. Only pulls queued in the background call it; a caller awaiting
    // a pull gets the result directly.
    s_->onSeeded = std::move(onSeeded);
}

void RosterCloudPull::clearQueuedSeeds() {
    // Lets a day and space be queued again. Pulls already running go on, and the revisions are
    // kept so that older pulls still lose to newer ones.
    s_->queuedSeeds.clear();
}

int RosterCloudPull::seedRevision(const QString& day) const {
    return s_->seedRevisions.value(day, 0);
}

bool RosterCloudPull::seedQueued(const QString& day, const QString& space) const {
    // Must build the key exactly as queueRosterCloudSeed does, trimming included.
    return s_->queuedSeeds.contains(day + u'|' + space.trimmed());
}

namespace {

QCoro::Task<void> replaceDay(std::shared_ptr<RosterCloudPull::State> s, QStringList ids,
                             QString day, RosterRows rows, std::function<bool()> stillCurrent,
                             QString space, QString weekDay) {
    // The learner list comes from the host, which may only be asked while the screen is there.
    if (!s->mounted())
        co_return;
    const roster::RosterStudentIndex index(s->host->rosterStudents());
    const QString canonical = s->canonicalId();
    QList<QVariantMap> matched;
    int otherDays = 0;
    for (const Json& pulled : rows) {
        QVariantMap row = index.localScheduleRow(json::toVariantMap(pulled));
        const QString rowDay = variantText(row.value(QStringLiteral("day")));
        // The pull cleared only its own day; a row of another day would be added to that day
        // again at every pull, as the table has no unique key.
        if (!rowDay.isEmpty() && rowDay != day) {
            ++otherDays;
            continue;
        }
        matched << row;
    }
    if (otherDays > 0)
        debugLog(QStringLiteral("⚠️ roster pull for ") + day + QStringLiteral(" skipped ") +
                 QString::number(otherDays) + QStringLiteral(" rows of other days"));
    // The pull's rows as this device stores them: under the canonical id, the day's own week
    // day and date where the row leaves them out.
    QList<RosterPlacement> placements;
    for (const QVariantMap& row : matched) {
        RosterPlacement p;
        p.centreId = canonical;
        const QString rowWeekDay = variantText(row.value(QStringLiteral("week_day")));
        p.weekDay = rowWeekDay.isEmpty() ? weekDay : rowWeekDay;
        // Rows of other days were dropped above, so this is either empty or the pulled day, and
        // the placement ends up on the pulled day in both cases.
        const QString rowDay = variantText(row.value(QStringLiteral("day")));
        p.day = rowDay.isEmpty() ? day : rowDay;
        p.slot = firstText(row, "slot", "time").trimmed();
        p.learnerSlug = firstText(row, "student_slug", "studentSlug").trimmed();
        const QVariant booking = row.value(QStringLiteral("corvanta_booking"));
        // Only a booking that arrived as an object is stored, as JSON text; in another form, or
        // when missing, the placement has no booking.
        if (booking.typeId() == QMetaType::QVariantMap)
            p.booking = QString::fromUtf8(json::dump(json::fromVariant(booking)));
        // Stored as empty text rather than null, so a row without a space or class session
        // compares equal to an empty one.
        p.teachingSpaceSlug =
            nonNull(firstText(row, "teaching_space_slug", "teachingSpaceSlug").trimmed());
        p.classSessionSlug =
            nonNull(firstText(row, "class_session_slug", "classSessionSlug").trimmed());
        placements << p;
    }
    // Also called when the pull brought no rows, with an empty list. The test for being current is
    // not run in this function but handed to the store along with the write.
    auto replace = s->deps.schedule->replaceCentreDay(ScheduleDayScope{ids, canonical, day, space},
                                                      placements, stillCurrent);
    co_await std::move(replace);
}

QCoro::Task<bool> seedDay(std::shared_ptr<RosterCloudPull::State> s, QStringList ids, QString day,
                          QString space, QString weekDay) {
    // Counted per day and not per space, so a pull for a second space of the same day also makes
    // the first one stale.
    const int revision = ++s->seedRevisions[day];
    // The counters and the scope are noted before the first wait; what changes after this point
    // makes the pull outdated.
    const int writeRevision = s->writes->revision;
    const int scheduleCount = s->deps.scheduleRevision();
    const std::optional<QString> scope = s->deps.currentSyncScope();
    // The test is handed on to the store, so it holds the state weakly: it does not keep the state
    // alive, and once the state is gone it answers false.
    const std::weak_ptr<RosterCloudPull::State> weak = s;
    const std::function<bool()> stillCurrent = [weak, day, revision, writeRevision, scheduleCount,
                                                scope] {
        const auto st = weak.lock();
        // A pull must not overwrite a change made on this device. If the write revision was 4 at
        // the start and reads 5 after the download, or a write is still pending, the pulled rows
        // are older than the device's and are dropped. A changed sync scope means the rows were
        // asked for under another one.
        return st && st->mounted() && st->seedRevisions.value(day) == revision &&
               st->writes->pending == 0 && st->writes->revision == writeRevision &&
               st->deps.scheduleRevision() == scheduleCount && st->deps.currentSyncScope() == scope;
    };
    // Stops before the download when a local write is already under way.
    if (!stillCurrent())
        co_return false;
    try {
        const QString canonical = s->canonicalId();
        auto pendingBefore = s->deps.hasPendingSchedule(day, canonical);
        const bool pendingAtStart = co_await std::move(pendingBefore);
        // Waiting changes have not reached the cloud yet, so its copy of the day would lack them;
        // this also spares the download.
        if (pendingAtStart)
            co_return false;
        auto load = s->deps.loadScheduleDayFromCloud(day, s->franchiseId);
        const std::optional<RosterRows> rows = co_await std::move(load);
        // None means there was no usable answer and leaves the day untouched. An empty list is an
        // answer and goes on to replace the day.
        if (!rows)
            co_return false;
        if (!stillCurrent())
            co_return false;
        // Asked again because a change may have been queued during the download.
        auto pendingAfter = s->deps.hasPendingSchedule(day, canonical);
        const bool pending = co_await std::move(pendingAfter);
        if (pending)
            co_return false;
        auto replace = replaceDay(s, ids, day, *rows, stillCurrent, space, weekDay);
        co_await std::move(replace);
        // Tested once more after the write, so false does not prove that the rows were left alone,
        // only that the caller should not rely on this pull.
        co_return stillCurrent();
    } catch (...) {
        debugLog(QStringLiteral("⚠️ roster pull failed for ") + day + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
        // A failed pull counts as not replaced: the caller gets false, and the cause is only in
        // the log.
        co_return false;
    }
}

QCoro::Task<void> backgroundSeed(std::shared_ptr<RosterCloudPull::State> s, QStringList ids,
                                 QString day, QString space, QString weekDay) {
    auto seed = seedDay(s, ids, day, space, weekDay);
    const bool replaced = co_await std::move(seed);
    // The user may have moved to another day or space during the pull. The rows are stored by
    // then, but the listener hears only of what is on screen.
    if (replaced && s->mounted() && isoDate(s->host->shownDay()) == day &&
        s->host->shownTeachingSpace() == space && s->onSeeded)
        s->onSeeded(day, space);
}

} // namespace

void RosterCloudPull::queueRosterCloudSeed(QString day, QStringList franchiseIds,
                                           QString teachingSpaceSlug, QString weekDay) {
    const QString key = day + u'|' + teachingSpaceSlug.trimmed();
    if (s_->queuedSeeds.contains(key))
        return;
    // Set before the pull starts and not removed when it ends, even after a failure. A day that is
    // empty in the cloud too would otherwise be pulled again after each empty read, without end if
    // the listener reloads the day.
    s_->queuedSeeds.insert(key);
    // Nobody awaits this task; it holds the shared state itself, so it may finish after this
    // object is gone.
    async::detach(QStringLiteral("roster.seed"),
                  backgroundSeed(s_, std::move(franchiseIds), std::move(day),
                                 std::move(teachingSpaceSlug), std::move(weekDay)));
}

QCoro::Task<bool> RosterCloudPull::seedRosterFromFirestore(QStringList franchiseIds, QString day,
                                                           QString teachingSpaceSlug,
                                                           QString weekDay) {
    // Ignores the queued keys, so a refresh asked for by the user pulls even when the day was
    // pulled in the background before.
    return seedDay(s_, std::move(franchiseIds), std::move(day), std::move(teachingSpaceSlug),
                   std::move(weekDay));
}

QCoro::Task<void> RosterCloudPull::replaceRosterRowsFromCloud(QStringList franchiseIds, QString day,
                                                              RosterRows rows,
                                                              std::function<bool()> stillCurrent,
                                                              QString teachingSpaceSlug,
                                                              QString weekDay) {
    // Unlike a pull through seedDay, nothing is caught here: an error of the store reaches the
    // caller.
    return replaceDay(s_, std::move(franchiseIds), std::move(day), std::move(rows),
                      std::move(stillCurrent), std::move(teachingSpaceSlug), std::move(weekDay));
}

// ---- the day load -------------------------------------------------------------------------

struct RosterDayLoader::State {
    RosterDataDeps deps;
    QString franchiseId;
    QPointer<QObject> owner;
    RosterDayHost* host = nullptr;
    std::shared_ptr<const RosterWriteCounters> writes;
    // Has a state of its own, with copies of the same dependencies and the same write counters.
    std::unique_ptr<RosterCloudPull> pull;
    // Raised by each loadRoster; the load holding the highest number is the newest.
    int generation = 0;
    bool legacyIdsMigrated = false;

    bool mounted() const { return owner && host->rosterMounted(); }
    QString canonicalId() const {
        return session::resolveCanonicalFranchiseId(franchiseId, deps.sessionIds());
    }
};

RosterDayLoader::RosterDayLoader(RosterDataDeps deps, QString franchiseId, QObject* owner,
                                 RosterDayHost* host,
                                 std::shared_ptr<const RosterWriteCounters> writes)
    : s_(std::make_shared<State>()) {
    requireDeps(deps);
    if (!owner || !host || !writes)
        throw std::invalid_argument("The roster day loader needs its screen");
    // Built from copies before the moves below; after them the dependencies, the id and the
    // counters would be empty.
    s_->pull = std::make_unique<RosterCloudPull>(deps, franchiseId, owner, host, writes);
    s_->deps = std::move(deps);
    s_->franchiseId = std::move(franchiseId);
    s_->owner = owner;
    s_->host = host;
    s_->writes = std::move(writes);
}

RosterDayLoader::~RosterDayLoader() = default;

int RosterDayLoader::generation() const {
    return s_->generation;
}

RosterCloudPull& RosterDayLoader::cloudPull() {
    return *s_->pull;
}

bool RosterDayLoader::legacyScheduleIdsMigrated() const {
    return s_->legacyIdsMigrated;
}

QStringList RosterDayLoader::scheduleFranchiseIdFallbacks() const {
    return dashboard::scheduleFranchiseIdFallbacks(s_->franchiseId, s_->deps.sessionIds());
}

QString RosterDayLoader::scheduleStorageFranchiseId() const {
    // The one id pulled rows are written under, while reads go over the whole list of resolved
    // ids.
    return s_->canonicalId();
}

QCoro::Task<QStringList> RosterDayLoader::resolveScheduleFranchiseIds() {
    return dashboard::resolveScheduleFranchiseIds(*s_->deps.schedule,
                                                  scheduleFranchiseIdFallbacks());
}

namespace {

// The legacy id move, tried once per screen whatever its outcome.
QCoro::Task<void> migrateOnce(std::shared_ptr<RosterDayLoader::State> s, QStringList ids) {
    if (s->legacyIdsMigrated)
        co_return;
    // Set before the wait, so a second load starting while the first still moves rows does not
    // start another move.
    s->legacyIdsMigrated = true;
    auto move =
        dashboard::migrateLegacyScheduleFranchiseIds(*s->deps.schedule, s->canonicalId(), ids);
    co_await std::move(move);
}

} // namespace

QCoro::Task<void> RosterDayLoader::migrateLegacyScheduleFranchiseIds(QStringList franchiseIds) {
    return migrateOnce(s_, std::move(franchiseIds));
}

QCoro::Task<RosterLoadOutcome> RosterDayLoader::loadRoster(RosterLoadRequest request) {
    // Keeps the state alive across the waits when the loader is destroyed meanwhile; from here on
    // the coroutine uses this copy and not the object.
    const std::shared_ptr<State> s = s_;
    RosterLoadOutcome outcome;
    // Raised before the first wait, so an older load that is still running sees at once that it is
    // no longer the newest.
    outcome.generation = ++s->generation;
    outcome.refreshCatchups = request.refreshCatchups;
    const int writeRevision = s->writes->revision;
    // Day and space are fixed here for the whole load and compared with the screen again at the
    // end.
    const QDate day = s->host->shownDay();
    const QString iso = isoDate(day);
    outcome.day = day;
    outcome.weekDay = actualWeekDayLabelForDay(day);
    outcome.teachingSpaceSlug = s->host->shownTeachingSpace();
    const QString scheduleKey = scheduleKeyForDay(day);
    const RosterLoadLimits limits = s->deps.limits;
    ScheduleStore& schedule = *s->deps.schedule;

    try {
        // A timeout here has no handler of its own: it reaches the outer one, and the load ends
        // without rows.
        auto open = async::withTimeout(schedule.open(), limits.openDatabase,
                                       QStringLiteral("roster database"));
        co_await std::move(open);
        if (!s->mounted()) {
            outcome.newest = s->generation == outcome.generation;
            co_return outcome;
        }

        const QStringList fallbacks =
            dashboard::scheduleFranchiseIdFallbacks(s->franchiseId, s->deps.sessionIds());
        // The known ids serve when the lookup fails or takes too long, so a slow lookup costs some
        // ids at worst and not the load.
        QStringList ids = fallbacks;
        try {
            auto resolve =
                async::withTimeout(dashboard::resolveScheduleFranchiseIds(schedule, fallbacks),
                                   limits.resolveIds, QStringLiteral("roster centre ids"));
            ids = co_await std::move(resolve);
        } catch (...) {
            ids = fallbacks;
        }

        // Without an id there is nothing to ask the store for, and the outcome goes back without
        // rows.
        if (!ids.isEmpty() && s->mounted()) {
            if (request.refreshFromCloud) {
                try {
                    // Before the pull, because seedDay gives up while a change of the day is still
                    // waiting to be sent. A failed drain is only logged; the pull then decides by
                    // itself.
                    auto drain = s->deps.drainOutbox();
                    co_await std::move(drain);
                } catch (...) {
                    debugLog(QStringLiteral("⚠️ roster refresh: outbox drain failed: ") +
                             logErrorText(std::current_exception()));
                }
                try {
                    auto seed = s->pull->seedRosterFromFirestore(
                        ids, iso, outcome.teachingSpaceSlug, outcome.weekDay);
                    // The result is not needed: whether the pull replaced the day or not, the
                    // device's rows are read below.
                    co_await std::move(seed);
                } catch (...) {
                    debugLog(QStringLiteral("⚠️ roster refresh: pull failed: ") +
                             logErrorText(std::current_exception()));
                }
            }

            if (!s->mounted()) {
                outcome.newest = s->generation == outcome.generation;
                co_return outcome;
            }
            try {
                auto migrate = async::withTimeout(migrateOnce(s, ids), limits.migrateIds,
                                                  QStringLiteral("roster id move"));
                // Only a timeout is passed over; another error ends the load in the outer handler.
                co_await std::move(migrate);
            } catch (const StepTimeoutException&) {
                // The move goes on under the write lock; the read below waits for nothing.
            }

            QList<roster::RosterDayRow> rows;
            try {
                auto read = async::withTimeout(fetchScheduleFromAws(schedule, day, ids,
                                                                    outcome.teachingSpaceSlug,
                                                                    scheduleKey, outcome.weekDay),
                                               limits.readDay, QStringLiteral("roster day read"));
                rows = co_await std::move(read);
            } catch (const StepTimeoutException&) {
                // A read that took too long goes on as an empty day, which queues the background
                // pull below.
                rows.clear();
            }
            if (rows.isEmpty() && s->mounted())
                s->pull->queueRosterCloudSeed(iso, ids, outcome.teachingSpaceSlug, outcome.weekDay);

            // Rows are given out only when nothing changed since the start. If load 3 is waiting
            // when the user turns to the next day and load 4 begins, load 3 returns without rows
            // and with newest false. A local write made during the read has the same effect on the
            // rows, as they may lack it.
            if (s->mounted() && s->writes->pending <= 0 && s->writes->revision == writeRevision &&
                s->generation == outcome.generation && isoDate(s->host->shownDay()) == iso &&
                s->host->shownTeachingSpace() == outcome.teachingSpaceSlug)
                outcome.rows = std::move(rows);
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ roster load failed for ") + iso + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
    // Told apart from the rows: a load can be the newest and still bring none, after a failure or
    // a local write, and the caller needs both to decide what to show.
    outcome.newest = s->generation == outcome.generation;
    co_return outcome;
}

} // namespace tessaly::institution::dashboard
