/*
 * Fills the dashboard when it opens and keeps it current afterwards. The initial chain seeds from
 * the contract snapshot, then loads learners, the shown day and the catch-ups, while the local
 * cache and the live watch can supply learners on their own. Pure functions turn contract,
 * presence and live data into records, and the coroutines write those into the controller's state
 * and, where present, the shared learner lists. The object can go away during a wait, so the
 * static coroutines carry a QPointer and test it before touching the dashboard again. Flags and
 * timestamps in the dashboard state keep loads of one kind from overlapping.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"

#include "app/cloud/cloud_error.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/session/tenant/franchise_scope.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QTimer>
#include <algorithm>

namespace tessaly::institution {

namespace {

// Upper bound in milliseconds for how long a presence entry may still count after an answer
// arrives, whatever expiry the server names.
constexpr qint64 kPresenceMaxLeftMs = 90'000;

// A missing value comes back as a null QString, so callers need only isEmpty() to treat missing
// and blank text alike.
QString startupTrimmed(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

// '' rather than NULL, as the schedule's other writers store a missing space or session.
QString startupNonNull(const std::optional<QString>& text) {
    // Text that is present is passed on trimmed, and only a null string is swapped for the empty
    // literal, so the stored column never receives NULL from here.
    const QString t = startupTrimmed(text);
    return t.isNull() ? QStringLiteral("") : t;
}

// Blank or unreadable text gives nullopt instead of an invalid QDateTime, so callers can test the
// optional alone before doing arithmetic with it.
std::optional<QDateTime> startupIsoTime(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Sort key for the learner list: the lower-cased name, or the slug when the name is blank, so an
// unnamed learner is still placed by something stable.
QString startupNameKey(const QVariantMap& learner) {
    const QString name = tessaly::trimmedText(learner.value(QStringLiteral("name")));
    return (name.isEmpty() ? dashboard::studentSlug(learner) : name).toLower();
}

} // namespace

// ---- The pure rules ----

QList<QVariantMap> placeholderStudentsFromRosterDay(const contract::RosterDay& day) {
    QList<QVariantMap> out;
    // Slugs are compared here after trimming but with their case kept, so "Ann" and "ann" give two
    // records, unlike in mergeLiveLearnerEvent.
    QSet<QString> seen;
    for (const contract::RosterRow& row : day.rows()) {
        // A learner with several slots has several rows. The first one decides the name, space and
        // session, and later rows of that slug are skipped even if they carry more detail.
        const QString slug = row.studentSlug().trimmed();
        if (slug.isEmpty() || seen.contains(slug))
            continue;
        seen.insert(slug);
        QString name = startupTrimmed(row.displayName());
        if (name.isEmpty())
            name = slug;
        QVariantMap record{{QStringLiteral("slug"), slug},
                           {QStringLiteral("studentNumber"), slug},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("displayName"), name}};
        // The key is left out when the space is blank, so a reader can tell "not named" from a
        // value by the key's absence. The session below is handled the same way.
        const QString space = startupTrimmed(row.teachingSpaceSlug());
        if (!space.isEmpty())
            record.insert(QStringLiteral("teaching_space_slug"), space);
        const QString session = startupTrimmed(row.classSessionSlug());
        if (!session.isEmpty())
            record.insert(QStringLiteral("class_session_slug"), session);
        out << record;
    }
    return out;
}

QList<QVariantMap> studentsFromSnapshot(const contract::DashboardSnapshot& snapshot) {
    // Real summaries win as a whole: as soon as the snapshot has one, the roster day is not
    // consulted, and the two sources are never mixed.
    if (!snapshot.students().empty()) {
        QList<QVariantMap> out;
        for (const contract::StudentSummary& learner : snapshot.students())
            out << QVariantMap{{QStringLiteral("slug"), learner.slug()},
                               {QStringLiteral("studentNumber"), learner.slug()},
                               {QStringLiteral("name"), learner.displayName()},
                               {QStringLiteral("displayName"), learner.displayName()}};
        return out;
    }
    if (snapshot.rosterDay() && !snapshot.rosterDay()->rows().empty())
        return placeholderStudentsFromRosterDay(*snapshot.rosterDay());
    return {};
}

QMap<QString, QString> catchupTargetsFromSnapshot(const contract::DashboardSnapshot& snapshot) {
    QMap<QString, QString> out;
    for (const contract::Catchup& c : snapshot.catchups()) {
        // Blank targets are skipped before the insert, so they cannot erase an earlier one: "ann"
        // with "p. 12" followed by "ann" with "" leaves "p. 12".
        const QString slug = c.studentSlug().trimmed();
        const QString target = c.target().trimmed();
        if (!slug.isEmpty() && !target.isEmpty())
            out.insert(slug, target);
    }
    return out;
}

QList<QVariantMap> presenceInLocalTime(const Json& response, const QDateTime& localNow) {
    QList<QVariantMap> items;
    // An answer that is not an object gives an empty list, and entries of "items" that are not
    // objects are dropped one by one without losing the rest.
    if (!response.is_object())
        return items;
    const auto list = response.find("items");
    if (list != response.end() && list->is_array())
        for (const Json& item : *list)
            if (item.is_object())
                items << json::toVariantMap(item);
    const auto server = response.find("serverTime");
    const std::optional<QDateTime> serverTime = server != response.end() && server->is_string()
                                                    ? startupIsoTime(json::toQString(*server))
                                                    : std::nullopt;
    // Without the server's time the gap between the two clocks is unknown, so no expiry can be
    // moved.
    if (!serverTime)
        return items;
    const QString key = QStringLiteral("expiresAt");
    for (QVariantMap& item : items) {
        const std::optional<QDateTime> expires =
            startupIsoTime(tessaly::variantText(item.value(key)));
        // An item without a readable expiry keeps its value as received while the others are still
        // converted.
        if (!expires)
            continue;
        // Only the time left is carried over, so a wrong device clock does no harm. With server
        // time 10:00:00 and expiry 10:00:40, left is 40,000 ms, and a local clock at 10:05:00
        // yields 10:05:40. An expiry already past gives 0 and so localNow itself; one five minutes
        // ahead is cut to 90 seconds.
        const qint64 left =
            std::clamp<qint64>(serverTime->msecsTo(*expires), 0, kPresenceMaxLeftMs);
        item.insert(key, localNow.addMSecs(left).toString(Qt::ISODateWithMs));
    }
    return items;
}

// Example: with known slugs a and b, an event holding b and c, and a current list of a, b and d,
// the result has the event's b and c plus the current a. The learner d is dropped, being neither
// in the event nor known to the last full load.
QList<QVariantMap> mergeLiveLearnerEvent(const QList<QVariantMap>& event,
                                         const QList<QVariantMap>& current,
                                         const QSet<QString>& knownStudentSlugs) {
    QHash<QString, QVariantMap> bySlug;
    QStringList order;
    // A repeated key replaces the record but keeps its first position, so order holds each key
    // once and the final list has no duplicates.
    const auto put = [&](const QString& key, const QVariantMap& record) {
        if (!bySlug.contains(key))
            order << key;
        bySlug.insert(key, record);
    };
    for (const QVariantMap& record : event) {
        const QString key = dashboard::studentSlug(record).toLower();
        if (!key.isEmpty())
            put(key, record);
    }
    // Learners the last full load knew stay when an event lacks them.
    QSet<QString> missing;
    for (const QString& slug : knownStudentSlugs)
        if (!bySlug.contains(slug.toLower()))
            missing.insert(slug.toLower());
    // Only known learners absent from the event are taken over, with their current record. The
    // second test matters when the current list repeats a slug: the first record is then kept.
    for (const QVariantMap& record : current) {
        const QString key = dashboard::studentSlug(record).toLower();
        if (missing.contains(key) && !bySlug.contains(key))
            put(key, record);
    }
    // An empty event cannot wipe a list no full load has confirmed.
    if (bySlug.isEmpty() && knownStudentSlugs.isEmpty() && !current.isEmpty())
        for (const QVariantMap& record : current) {
            const QString key = dashboard::studentSlug(record).toLower();
            if (!key.isEmpty())
                put(key, record);
        }
    QList<QVariantMap> out;
    for (const QString& key : order)
        out << bySlug.value(key);
    // The stable sort leaves learners with equal names in the order they were collected, event
    // records before kept ones, so such rows do not swap places for the same input. The comparison
    // is by character code, not by locale.
    std::stable_sort(out.begin(), out.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return startupNameKey(a) < startupNameKey(b);
    });
    return out;
}

// The ids and the day are taken by value so that the coroutine owns them across its waits. The
// schedule is a reference and must outlive the task.
QCoro::Task<ContractScheduleSeed> seedScheduleFromContractRosterDay(ScheduleStore& schedule,
                                                                    QStringList franchiseIds,
                                                                    QString canonicalId,
                                                                    contract::RosterDay day) {
    ContractScheduleSeed result;
    const QString dayText = day.day().trimmed();
    // Leaves with the default outcome, nothing, before the schema step, so an empty day causes no
    // database work.
    if (day.rows().empty() || dayText.isEmpty() || franchiseIds.isEmpty())
        co_return result;
    auto ensure = dashboard::ensureScheduleWriteSchema(schedule);
    co_await std::move(ensure);

    QList<RosterPlacement> placements;
    for (const contract::RosterRow& row : day.rows()) {
        const QString slug = row.studentSlug().trimmed();
        const QString slot = row.slot().trimmed();
        if (slug.isEmpty() || slot.isEmpty())
            continue;
        // The seed fills the shown day only: rows of other days would sit beside that day's own
        // rows later (no key keeps them apart).
        const QString rowDay = startupTrimmed(row.day());
        // A row that names no day counts as the shown day. The comparison is plain text, so both
        // sides must use the same date format to match.
        if (!rowDay.isEmpty() && rowDay != dayText) {
            ++result.otherDays;
            continue;
        }
        // The row's own weekday wins, and the day's weekday fills in when the row has none.
        QString weekDay = startupTrimmed(row.weekDay());
        if (weekDay.isEmpty())
            weekDay = day.weekDay().trimmed();
        placements << RosterPlacement{canonicalId,
                                      dayText,
                                      weekDay,
                                      slot,
                                      slug,
                                      startupNonNull(row.teachingSpaceSlug()),
                                      startupNonNull(row.classSessionSlug()),
                                      {}};
    }
    if (result.otherDays > 0)
        debugLog(QStringLiteral("⚠️ contract seed for ") + dayText +
                 QStringLiteral(" skipped ") + QString::number(result.otherDays) +
                 QStringLiteral(" rows of other days"));

    // The checks run inside the write, so a day stored meanwhile by a pull or a placement is
    // never seeded twice.
    auto seed = schedule.seedDay(franchiseIds, dayText, placements);
    switch (co_await std::move(seed)) {
    case ScheduleSeedOutcome::weeklyPattern:
        result.outcome = ContractScheduleSeed::Outcome::weeklyPattern;
        break;
    case ScheduleSeedOutcome::dayHasRows:
        result.outcome = ContractScheduleSeed::Outcome::dayHasRows;
        break;
    case ScheduleSeedOutcome::written:
        result.outcome = ContractScheduleSeed::Outcome::written;
        // rows is set only when the seed was written and stays 0 for the other outcomes, whereas
        // otherDays is reported whatever the outcome.
        result.rows = int(placements.size());
        break;
    case ScheduleSeedOutcome::nothing:
        result.outcome = ContractScheduleSeed::Outcome::nothing;
        break;
    }
    co_return result;
}

// ---- The chain ----

StartupChain::StartupChain(InstitutionDashboardController& dashboard,
                           std::shared_ptr<const DashboardLiveServices> live)
    : dashboard_(dashboard), live_(std::move(live)) {}

StartupChain::~StartupChain() {
    // The callback's QPointer turns null only in the QObject destructor, which runs after this
    // body and after the members are destroyed. Cancelling here ends the watch while the object is
    // still whole.
    learnersWatch_.cancel();
}

// Tells whether the dashboard is still mounted, not whether this object exists. After a wait the
// QPointer must therefore be tested first and this second.
bool StartupChain::alive() const {
    return dashboard_.mounted();
}

std::optional<QString> StartupChain::syncScope() const {
    // When the live service is set its answer is final, even if it is none. The day access is
    // asked only when there is no such service.
    if (live_ && live_->currentSyncScope)
        return live_->currentSyncScope();
    const DashboardDayAccess* access = dashboard_.dayAccess();
    return access ? access->currentSyncScope() : std::nullopt;
}

// Mirrors the learner list into the shared lists and ends their loading mark. Without live
// services or shared lists it does nothing, and the dashboard's own state is unaffected.
void StartupChain::publishStudents(const QList<QVariantMap>& students) {
    if (!live_ || !live_->students)
        return;
    live_->students->studentsSource().set(db::SqlRows(students));
    live_->students->studentsLoading().set(false);
}

QCoro::Task<void> StartupChain::seedStudentsFromLocalCache() {
    QPointer<StartupChain> self(this);
    try {
        auto read = dashboard_.facade().getStudentsForFranchise(dashboard_.args().franchiseId);
        const db::SqlRows rows = co_await std::move(read);
        // An empty cache changes nothing, so the shared lists keep their loading mark until
        // another source delivers. From here on only self is used, because the chain may have gone
        // during the read.
        if (rows.isEmpty() || !self || !self->alive())
            co_return;
        InstitutionDashboardController& c = self->dashboard_;
        // A list a faster source has set already is kept.
        if (c.state().students.isEmpty())
            c.mutableState().students = rows;
        c.notifyChanged();
        self->publishStudents(rows);
        self->queueRosterRefreshAfterStudents();
    } catch (...) {
        debugLog(QStringLiteral("❌ Failed seeding local students: ") +
                 logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> StartupChain::ensureInitialDashboardDataLoaded(bool force) {
    const InstitutionDashboardState& s = dashboard_.state();
    // A call made while a chain is running returns at once even when forced, so two chains never
    // interleave. Force only lifts the block left by a chain that completed.
    if (s.initialDataLoading || (s.initialDataLoadStarted && !force) || !alive())
        co_return;
    auto run = runChain(QPointer<StartupChain>(this));
    co_await std::move(run);
}

QCoro::Task<void> StartupChain::runChain(QPointer<StartupChain> self) {
    self->dashboard_.mutableState().initialDataLoading = true;
    // Despite its name this is true when the chain has to stop: the object is gone or the
    // dashboard is no longer mounted.
    const auto going = [&self] { return !self || !self->alive(); };
    try {
        // The contract seed comes first so that its learners and schedule rows are in place before
        // the slower loads. It handles its own errors, so a failed seed does not end the chain.
        auto seed = runContractSeed(self);
        co_await std::move(seed);
        if (going())
            co_return;
        auto students = self->dashboard_.loadStudentsByFranchise();
        co_await std::move(students);
        if (going())
            co_return;
        // Detached so that the day does not wait for it. The call itself logs its failure, which
        // therefore cannot stop the chain either.
        async::detach(QStringLiteral("dashboard.loginSync"), self->syncStudentsAfterLogin());
        auto day = self->dashboard_.loadShownRoster(true, false);
        co_await std::move(day);
        if (going())
            co_return;
        auto catchups = self->dashboard_.loadCatchups(false);
        co_await std::move(catchups);
        if (going())
            co_return;
        // Set only after the last step has succeeded. An exception in an earlier load leaves it
        // false, which is what lets the next unforced call start over.
        self->dashboard_.mutableState().initialDataLoadStarted = true;
    } catch (...) {
        // Silent: the next call runs the whole chain again.
    }
    if (self) {
        self->dashboard_.mutableState().initialDataLoading = false;
        self->dashboard_.notifyChanged();
    }
}

QCoro::Task<void> StartupChain::seedFromTessalyContract() {
    auto run = runContractSeed(QPointer<StartupChain>(this));
    co_await std::move(run);
}

QCoro::Task<void> StartupChain::runContractSeed(QPointer<StartupChain> self) {
    if (!self || !self->alive())
        co_return;
    // The snapshot loader is optional. Without it the seed ends here and the caller goes on with
    // its ordinary loads.
    if (!self->live_ || !self->live_->loadInstitutionDashboard) {
        debugLog(QStringLiteral("⚠️ Tessaly bootstrap seed left out: no dashboard contract"));
        co_return;
    }
    try {
        InstitutionDashboardController& c = self->dashboard_;
        const QString day = dashboard::isoDate(c.state().selectedDay.toLocalTime().date());
        auto load = self->live_->loadInstitutionDashboard(day, c.args().franchiseId);
        const contract::DashboardSnapshot snapshot = co_await std::move(load);
        if (!self || !self->alive())
            co_return;
        if (snapshot.rosterDay() && !snapshot.rosterDay()->rows().empty()) {
            DashboardDayAccess* access = self->dashboard_.dayAccess();
            // Starts with the dashboard's own franchise id and its canonical form. With a day
            // access these are replaced by the resolved list of schedule ids and that access's
            // canonical id.
            QStringList ids{self->dashboard_.args().franchiseId};
            QString canonical = session::resolveCanonicalFranchiseId(ids.first());
            if (access) {
                auto resolve = access->resolveScheduleFranchiseIds();
                ids = co_await std::move(resolve);
                if (!self || !self->alive())
                    co_return;
                // The day access is fetched from the dashboard again instead of reusing the
                // pointer taken before the wait.
                canonical = self->dashboard_.dayAccess()->canonicalFranchiseId();
            }
            auto seed = seedScheduleFromContractRosterDay(self->dashboard_.facade().schedule(), ids,
                                                          canonical, *snapshot.rosterDay());
            co_await std::move(seed);
            if (!self || !self->alive())
                co_return;
        }
        InstitutionDashboardState& s = self->dashboard_.mutableState();
        const QList<QVariantMap> learners = studentsFromSnapshot(snapshot);
        if (!learners.isEmpty()) {
            // A list that is already there was set by another source and is kept; the snapshot
            // only fills an empty one.
            if (s.students.isEmpty())
                s.students = learners;
            // Set directly and not through publishStudents, so the loading mark stays as it is.
            if (self->live_->students)
                self->live_->students->studentsSource().set(db::SqlRows(learners));
        }
        const QMap<QString, QString> targets = catchupTargetsFromSnapshot(snapshot);
        // A snapshot without targets is taken as having nothing to add, and the targets already
        // held remain.
        if (!targets.isEmpty()) {
            s.catchupTargetBySlug = targets;
            if (self->live_->students)
                self->live_->students->catchupTargets().set(targets);
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ Tessaly bootstrap seed failed: ") +
                 logErrorText(std::current_exception()));
    }
}

// Reads its members only before the wait, so the detached run can resume and log even when the
// chain has been destroyed meanwhile.
QCoro::Task<void> StartupChain::syncStudentsAfterLogin() {
    try {
        auto sync = dashboard_.facade().syncStudentsForFranchise(dashboard_.args().franchiseId);
        co_await std::move(sync);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ login roster sync failed: ") +
                 logErrorText(std::current_exception()));
    }
}

void StartupChain::queueInitialTimetableLoad() {
    InstitutionDashboardState& s = dashboard_.mutableState();
    if (s.initialTimetableLoadQueued)
        return;
    s.initialTimetableLoadQueued = true;
    // Raised at queueing time, not when the load starts, so firstTimetableLoadPending() already
    // covers the frame in between.
    firstTimetablePending_ = true;
    QPointer<StartupChain> self(this);
    dashboard_.afterNextFrame([self] {
        if (self && self->alive())
            async::detach(QStringLiteral("dashboard.timetable"), runFirstTimetableLoad(self));
    });
}

QCoro::Task<void> StartupChain::runFirstTimetableLoad(QPointer<StartupChain> self) {
    // The periodic refresh counts this scope as fresh for its next five minutes.
    self->dashboard_.days().markTimetableRefreshed();
    std::exception_ptr failure;
    try {
        // The shared pointer is held for the whole block, which keeps the timetable controller
        // alive through its load even if the dashboard lets go of it.
        if (const std::shared_ptr<InstitutionTimetableController> timetable =
                self->dashboard_.timetableController()) {
            auto load = timetable->loadInitial();
            co_await std::move(load);
            if (self && self->alive()) {
                InstitutionDashboardController& c = self->dashboard_;
                // Without a timetable state the profile is none, and the timing step below still
                // runs with that.
                std::optional<affiliated::TimetableProfile> profile =
                    c.timetableState() ? dashboard::rosterTimingProfile(*c.timetableState())
                                       : std::nullopt;
                auto apply =
                    c.rosterLogic().applyRosterTimingFromProfile(c, std::move(profile), true);
                co_await std::move(apply);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The error is held back until the pending mark is cleared, then thrown on to the detached
    // task. Without this a failed load would leave the timetable marked as pending.
    if (self)
        self->firstTimetablePending_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

void StartupChain::cancelRosterStudentsStream() {
    learnersWatch_.cancel();
}

void StartupChain::bindRosterStudentsStream() {
    // The old watch ends before anything else, so a rebind never leaves two delivering, and an
    // unmounted dashboard ends up with none.
    learnersWatch_.cancel();
    if (!alive())
        return;
    QPointer<StartupChain> self(this);
    learnersWatch_ = dashboard_.facade().watchStudentsForFranchise(
        this, dashboard_.args().franchiseId,
        [self](const roster::RosterRows& rows) {
            if (self)
                self->onLiveLearners(rows);
        },
        [](const app::cloud::CloudException& error) {
            debugLog(QStringLiteral("⚠️ live centre roster watch failed: ") +
                     error.logDetail());
        });
}

void StartupChain::onLiveLearners(const roster::RosterRows& rows) {
    InstitutionDashboardState& s = dashboard_.mutableState();
    // A guardian's list comes from the full load only.
    if (!alive() || s.guardianMode)
        return;
    // Merging against the last full load's slugs keeps a partial event from removing learners that
    // load had confirmed.
    s.students = mergeLiveLearnerEvent(rows, s.students, s.knownStudentSlugs);
    dashboard_.notifyChanged();
    publishStudents(s.students);
    if (!s.students.isEmpty())
        queueRosterRefreshAfterStudents();
    // When filling in the slot assignments reports a change, the values derived from them, the
    // scheduled tags and the first slug, are computed again and a second notification goes out.
    if (dashboard::hydrateSlotAssignmentsWithStudents(s.slotAssignments, s.students)) {
        dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
        s.firstRosterSlug = dashboard::computeFirstRosterSlug(s.slotAssignments);
        dashboard_.notifyChanged();
    }
}

void StartupChain::queueRosterRefreshAfterStudents() {
    InstitutionDashboardState& s = dashboard_.mutableState();
    if (s.rosterRefreshAfterStudentsQueued || !alive())
        return;
    // Stays set until the reload has ended, so a burst of learner events leads to one reload. For
    // example, three events within the 120 ms pause queue a single run.
    s.rosterRefreshAfterStudentsQueued = true;
    QPointer<StartupChain> self(this);
    dashboard_.afterNextFrame([self] {
        if (self)
            async::detach(QStringLiteral("dashboard.rosterAfterStudents"),
                          runRosterAfterStudents(self));
    });
}

QCoro::Task<void> StartupChain::runRosterAfterStudents(QPointer<StartupChain> self) {
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(kRosterAfterStudentsDelay);
    co_await qCoro(pause).waitForTimeout();
    if (!self)
        co_return;
    if (!self->alive()) {
        // Clears the mark although nothing was loaded; otherwise a dashboard mounted again could
        // not queue this reload.
        self->dashboard_.mutableState().rosterRefreshAfterStudentsQueued = false;
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto load = self->dashboard_.loadShownRoster(false, false);
        co_await std::move(load);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared after success and failure alike, before the error is passed on to the detached task.
    if (self)
        self->dashboard_.mutableState().rosterRefreshAfterStudentsQueued = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> StartupChain::refreshCentreActivity() {
    InstitutionDashboardController& c = dashboard_;
    if (c.state().centreActivityRefreshing || !c.dashboardVisible())
        co_return;
    c.mutableState().centreActivityRefreshing = true;
    QPointer<StartupChain> self(this);
    // The centre's notifications join this refresh once they are built; for now it brings the
    // learners' presence only.
    auto presence = fetchPresence(self);
    // fetchPresence catches a failed request itself, so the refreshing mark below is cleared then
    // too.
    co_await std::move(presence);
    if (!self)
        co_return;
    self->dashboard_.mutableState().centreActivityRefreshing = false;
    self->dashboard_.notifyChanged();
}

QCoro::Task<void> StartupChain::fetchPresence(QPointer<StartupChain> self) {
    // The scope is noted before the request and compared after it, so an answer that arrives after
    // a change of account is dropped. Two absent scopes count as equal.
    const std::optional<QString> scope = self->syncScope();
    try {
        auto get = self->dashboard_.facade().getStudentPresence();
        const Json response = co_await std::move(get);
        // An answer for another account or centre changes nothing.
        if (!self || !self->alive() || self->syncScope() != scope)
            co_return;
        InstitutionDashboardController& c = self->dashboard_;
        // The clock is read after the answer has arrived, so the time left counts from its arrival
        // and not from the start of the request.
        c.mutableState().centrePresence = presenceInLocalTime(response, c.now());
        c.notifyChanged();
    } catch (...) {
        // The last presence stays.
    }
}

QCoro::Task<void> StartupChain::refreshAuthoritativeRosterIfDue() {
    InstitutionDashboardController& c = dashboard_;
    const InstitutionDashboardState& s = c.state();
    const DashboardDayAccess* access = c.dayAccess();
    // A pending save blocks the refresh so that the back-end's day does not replace an edit still
    // on its way. Without a day access no write is counted as pending.
    if (!c.dashboardVisible() || s.currentTab != kRosterTab ||
        (access && access->rosterWrites().pending > 0) || s.initialDataLoading ||
        s.authoritativeRosterRefreshing)
        co_return;
    const QDateTime now = c.now();
    // At 11,999 ms since the last run this returns, at 12,000 ms it goes on; a first run has no
    // timestamp and passes.
    if (s.lastAuthoritativeRosterRefreshAt &&
        s.lastAuthoritativeRosterRefreshAt->msecsTo(now) <
            std::chrono::milliseconds(kAuthoritativeRosterEvery).count())
        co_return;
    c.mutableState().authoritativeRosterRefreshing = true;
    // Stamped before the load, so a failed refresh also waits the full interval instead of being
    // retried on the next timer call.
    c.mutableState().lastAuthoritativeRosterRefreshAt = now;
    QPointer<StartupChain> self(this);
    try {
        auto load = c.loadShownRoster(true, true);
        co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ authoritative roster refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    // The references c and s are not used after the wait; only self tells whether the dashboard
    // can still be reached.
    if (self)
        self->dashboard_.mutableState().authoritativeRosterRefreshing = false;
}

QCoro::Task<void> StartupChain::refreshLiveRosterSignals() {
    InstitutionDashboardController& c = dashboard_;
    const InstitutionDashboardState& s = c.state();
    // Unlike the authoritative refresh, this one does not depend on the tab, on pending writes or
    // on the initial chain; a visible dashboard is enough.
    if (!c.dashboardVisible() || s.liveRosterSignalsRefreshing)
        co_return;
    const QDateTime now = c.now();
    if (s.lastLiveRosterSignalsAt && s.lastLiveRosterSignalsAt->msecsTo(now) <
                                         std::chrono::milliseconds(kLiveRosterSignalsEvery).count())
        co_return;
    // The interval runs from the start of an attempt: one begun at 10:00:00 blocks further ones
    // until 10:01:00, whether it succeeds or not.
    c.mutableState().lastLiveRosterSignalsAt = now;
    c.mutableState().liveRosterSignalsRefreshing = true;
    QPointer<StartupChain> self(this);
    try {
        auto load = c.loadCatchups(false);
        co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ live roster refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (self)
        self->dashboard_.mutableState().liveRosterSignalsRefreshing = false;
}

} // namespace tessaly::institution
