/*
 * Loads two weeks of centre lessons through a roster and turns the roster's rows into upcoming
 * lessons placed in time. One load runs at a time in a detached task: callers that arrive
 * meanwhile wait on the same outcome, and a differing or forced request marks one follow-up load.
 * The coroutines and signal handlers work on a shared State rather than on the object, so a load
 * may end after the object is gone. Once the session scope changes or the object is disposed,
 * loads change nothing more and rows() is empty. The placing and sorting of lessons is independent
 * of that state and works on whatever rows it is given.
 */
#include "app/features/centre_schedule/parent_home_schedule.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/features/centre_schedule/centre_schedule_copy.h"
#include "app/features/centre_schedule/linked_roster.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/services/scope_changes.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <algorithm>

namespace tessaly::family {

using centre_schedule::ParentLinkedRoster;
using centre_schedule::ParentScheduleStudent;

// Held jointly by the object, its signal handlers and each running load. It owns the roster, so a
// suspended load still finds the roster alive after the object has been destroyed.
struct ParentHomeSchedule::State {
    std::unique_ptr<ParentLinkedRoster> roster;
    std::function<QDateTime()> clock;
    QPointer<ParentHomeSchedule> owner;
    // The session scope revision at construction; it is not moved on later, which ties the object
    // to that one scope.
    int scopeRevision = 0;
    bool disposed = false;
    bool invalidated = false;
    bool loaded = false;
    bool reloadRequested = false;
    // The outcome that joining callers wait on; null while no load is running.
    std::shared_ptr<async::detail::Outcome<void>> running;
    std::optional<QDateTime> loadedAt;
    // Key of the load started last, set at its start so that a joining caller can tell whether the
    // running load covers its learners.
    QString loadKey;
    QList<ParentScheduleStudent> students;

    // Compares the scope itself besides the flag, so the answer does not depend on the
    // revisionChanged handler having run already.
    bool available() const {
        return !disposed && !invalidated &&
               sessionScopeStillHolds(scopeRevision, currentSessionScopeState());
    }
    void notify() {
        if (owner && !disposed)
            Q_EMIT owner->changed();
    }
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

namespace {

using ScheduleState = std::shared_ptr<ParentHomeSchedule::State>;

// Declared ahead because the two coroutines call each other: a refresh starts a load, and a load
// with a waiting request starts a refresh.
QCoro::Task<void> refreshSchedule(ScheduleState s, bool force,
                                  QList<ParentScheduleStudent> students);

// Its outcome settles only when this coroutine returns, so callers also wait for the follow-up. An
// exception is kept until the bookkeeping is done; otherwise running would stay set and later
// calls would join a finished load.
QCoro::Task<void> loadScheduleRange(ScheduleState s, QDate monday, QDate end) {
    std::exception_ptr failure;
    try {
        auto refresh = s->roster->refresh(monday, s->students, end);
        co_await std::move(refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    // The scope or the object went away during the load: no time is recorded, nobody is notified,
    // and a failure is dropped.
    if (!s->available()) {
        s->running.reset();
        co_return;
    }
    if (!failure) {
        s->loaded = true;
        s->loadedAt = s->now();
    }
    // Must come before the follow-up. With running still set, the follow-up would join this very
    // load and wait for an outcome that cannot settle until the follow-up ends.
    s->running.reset();
    s->notify();
    if (s->reloadRequested) {
        // Lowered first, so that a request arriving during the follow-up can raise it again.
        s->reloadRequested = false;
        // Forced, because loadedAt was just set and an unforced call with the same key would
        // return at once. The students are those of the latest caller.
        auto again = refreshSchedule(s, true, s->students);
        co_await std::move(again);
    }
    // Reported last, so a failed first load still lets the follow-up run.
    if (failure)
        std::rethrow_exception(failure);
}

// Ends in one of three ways: returns at once when unavailable or still fresh, joins the running
// load, or starts a new one.
QCoro::Task<void> refreshSchedule(ScheduleState s, bool force,
                                  QList<ParentScheduleStudent> students) {
    if (!s->available())
        co_return;
    const auto [monday, end] = ParentHomeSchedule::rangeAt(s->now());
    const QString key = ParentHomeSchedule::loadKey(monday, students);
    // Stored before joining, since the follow-up reads its learners from here.
    s->students = students;
    if (s->running) {
        if (force || key != s->loadKey)
            s->reloadRequested = true;
        // A copy of the pointer, because the load clears running before its outcome is done.
        const auto out = s->running;
        co_await out->done.wait();
        async::detail::copyOf<void>(*out);
        co_return;
    }
    // With a load finished at 10:00:00, the same key at 10:00:59 is answered from it; at 10:01:00
    // the age is 60000 ms, no longer below the limit, and a new load starts. A new week changes
    // the Monday in the key and so ends the reuse too.
    if (!force && key == s->loadKey && s->loadedAt &&
        s->loadedAt->msecsTo(s->now()) < ParentHomeSchedule::kReuseMs)
        co_return;
    s->loadKey = key;
    const auto out = std::make_shared<async::detail::Outcome<void>>();
    // Set before the load is created: a QCoro task runs at once up to its first suspension, and a
    // load that ends there has already cleared running.
    s->running = out;
    async::detach(QStringLiteral("family.home-schedule"),
                  async::detail::settle<void>(out, loadScheduleRange(s, monday, end)));
    co_await out->done.wait();
    async::detail::copyOf<void>(*out);
}

// Hour, minute and second of "H:M" or "H:M:S".
QTime parentHomeClock(const QString& text) {
    // Empty text means midnight. "15:30" gives 15, 30 and 0 seconds; "15" alone or four parts
    // throw.
    const QStringList parts = (text.isEmpty() ? QStringLiteral("00:00") : text).split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        throw TessalyException(QStringLiteral("Invalid calendar clock"));
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            throw TessalyException(QStringLiteral("Invalid calendar clock"));
    }
    if (values[0] < 0 || values[0] > 23 || values[1] < 0 || values[1] > 59 || values[2] < 0 ||
        values[2] > 59)
        throw TessalyException(QStringLiteral("Invalid calendar clock"));
    return QTime(values[0], values[1], values[2]);
}

// A status that is missing or not text does not skip the lesson.
bool parentHomeSkippedStatus(const Json& lesson) {
    const Json& status = json::member(lesson, "status");
    if (!status.is_string())
        return false;
    const QString lower = json::toQString(status).toLower();
    return lower == u"cancelled" || lower == u"canceled" || lower == u"removed" ||
           lower == u"completed" || lower == u"done";
}

// One open state is enough to keep the row: COMPLETED beside OPEN gives false. No states at all
// also gives false, so such a row stays.
bool parentHomeAllStatesClosed(const Json& row) {
    const Json& states = json::member(row, "states");
    if (!states.is_object() || states.empty())
        return false;
    for (const auto& [key, value] : states.items()) {
        const QString upper =
            (value.is_string() ? json::toQString(value) : QString::fromStdString(value.dump()))
                .toUpper();
        if (upper != u"COMPLETED" && upper != u"DONE" && upper != u"CANCELLED" &&
            upper != u"CANCELED")
            return false;
    }
    return true;
}

// Numbers are accepted as their JSON text; other kinds give "".
QString parentHomeText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return QString();
}

} // namespace

ParentHomeSchedule::ParentHomeSchedule(ParentHomeScheduleOptions options, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->roster = std::make_unique<ParentLinkedRoster>(std::move(options.repository));
    state_->clock = std::move(options.clock);
    state_->owner = this;
    state_->scopeRevision = SessionScopeChanges::revision();
    connect(state_->roster.get(), &ParentLinkedRoster::changed, this, [s = state_] {
        if (s->available())
            s->notify();
    });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [s = state_] {
                // Set before the roster is cleared, so a change the roster reports meanwhile is
                // not passed on; listeners hear the one notify() below and then find no rows.
                s->invalidated = true;
                s->reloadRequested = false;
                s->roster->clear();
                s->notify();
            });
}

ParentHomeSchedule::~ParentHomeSchedule() {
    dispose();
}

QCoro::Task<void> ParentHomeSchedule::refresh(bool force, QList<ParentScheduleStudent> students) {
    return refreshSchedule(state_, force, std::move(students));
}

QList<Json> ParentHomeSchedule::rows() const {
    return state_->available() ? state_->roster->rows() : QList<Json>();
}

bool ParentHomeSchedule::available() const {
    return state_->available();
}

bool ParentHomeSchedule::failed() const {
    return !state_->disposed && !state_->roster->failedIds().isEmpty();
}

bool ParentHomeSchedule::loaded() const {
    return state_->loaded;
}

std::shared_ptr<centre_schedule::ParentCentreScheduleRepository>
ParentHomeSchedule::repository() const {
    return state_->roster->repository();
}

// Safe to repeat. The flag goes up first so that a resumed load stops, and the signals are cut
// before the roster is disposed so that its last changes reach nobody. The roster itself lives
// until the last holder of State lets go.
void ParentHomeSchedule::dispose() {
    const ScheduleState& s = state_;
    if (s->disposed)
        return;
    s->disposed = true;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    disconnect(s->roster.get(), nullptr, this, nullptr);
    s->roster->dispose();
    s->owner = nullptr;
}

QPair<QDate, QDate> ParentHomeSchedule::rangeAt(const QDateTime& now) {
    // On Wednesday 5 March 2025 dayOfWeek() is 3, so Monday is two days back, 3 March, and the end
    // is Sunday 16 March.
    const QDate today = centre_schedule::centreScheduleNow(now).date();
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    return {monday, monday.addDays(13)};
}

// Gives for example "2025-03-03|s1:c1:a,b". The order of learners and aliases counts: the same
// learners in another order make another key and load again.
QString ParentHomeSchedule::loadKey(const QDate& monday,
                                    const QList<ParentScheduleStudent>& students) {
    QStringList parts{monday.toString(QStringLiteral("yyyy-MM-dd"))};
    for (const ParentScheduleStudent& student : students)
        parts << student.linkedStudentId + u':' + student.centreId + u':' +
                     student.aliases.join(u',');
    return parts.join(u'|');
}

QDateTime parentHomeInstant(const QDate& day, const QString& clock, const QTimeZone& zone) {
    const QTime time = parentHomeClock(clock);
    // The wall time read as UTC, less each offset the zone has near it: the instants whose wall
    // time in the zone is the one asked for. None: the zone skips it; two: it repeats it.
    const QDateTime wall(day, time, QTimeZone::utc());
    // Looking two days to either side finds the offsets before and after a clock change near that
    // day; equal ones are tried once.
    QList<int> offsets;
    for (int hours : {-48, -24, 0, 24, 48}) {
        const int offset = zone.offsetFromUtc(wall.addSecs(qint64(hours) * 3600));
        if (!offsets.contains(offset))
            offsets.append(offset);
    }
    std::optional<QDateTime> earliest;
    for (int offset : offsets) {
        const QDateTime candidate = wall.addSecs(-offset);
        // Keeps a candidate only if the zone really has that offset then. In Europe/Paris 02:30 on
        // 26 October 2025 passes as 00:30 and as 01:30 UTC, and the earlier wins; on 30 March 2025
        // both fail, as that half hour is skipped.
        if (zone.offsetFromUtc(candidate) != offset)
            continue;
        if (!earliest || candidate < *earliest)
            earliest = candidate;
    }
    if (!earliest)
        throw TessalyException(QStringLiteral("Invalid local time"));
    const QDateTime placed = earliest->toTimeZone(zone);
    if (placed.time().hour() != time.hour() || placed.time().minute() != time.minute())
        throw TessalyException(QStringLiteral("Invalid local time"));
    return placed;
}

QString parentHomeZoneLabel(const QString& zone, bool afrikaans) {
    if (zone == u"Africa/Johannesburg")
        return centre_schedule::centreScheduleText(QStringLiteral("South Africa"), afrikaans);
    // A copy, since replace() changes the string in place: "America/New_York" becomes "America/New
    // York".
    QString label = zone;
    return label.replace(u'_', u' ');
}

QList<ParentHomeOccurrence> ParentHomeOccurrence::upcoming(const QList<Json>& rows,
                                                           const QDateTime& now) {
    QList<ParentHomeOccurrence> out;
    QSet<QString> keys;
    // Building a zone reads its rules from the system; most rows share a handful.
    QHash<QString, QTimeZone> zones;
    const QDateTime horizon = now.addSecs(7 * 24 * 3600);
    for (const Json& row : rows) {
        // Caught row by row, so a bad clock or a skipped local time costs that row alone.
        try {
            if (!row.is_object() || json::member(row, "deleted") == Json(true))
                continue;
            if (json::member(row, "kind") != Json("lesson") ||
                json::member(row, "source") != Json("learning"))
                continue;
            const Json& lesson = json::member(row, "lesson");
            const Json& timing = json::member(row, "timing");
            if (!lesson.is_object() || !timing.is_object() || !json::present(row, "key"))
                continue;
            if (parentHomeSkippedStatus(lesson) || parentHomeAllStatesClosed(row))
                continue;
            const QString dayText = parentHomeText(json::member(row, "day"));
            const QDate day = QDate::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
            // Written back and compared, so only the exact yyyy-MM-dd form passes.
            if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != dayText)
                continue;
            const Json& zoneValue = json::member(timing, "timeZone");
            const QString zoneName = zoneValue.is_null() ? QStringLiteral("Africa/Johannesburg")
                                                         : parentHomeText(zoneValue);
            // Unknown zones are kept in the hash as well and rejected below on each use. The
            // reference taken from it holds until the next insert, which comes no earlier than the
            // next row.
            auto found = zones.constFind(zoneName);
            if (found == zones.cend())
                found = zones.insert(zoneName, QTimeZone(zoneName.toUtf8()));
            const QTimeZone& zone = *found;
            if (zoneName.isEmpty() || !zone.isValid())
                continue;
            if (json::member(timing, "allDay") == Json(true) || !json::present(timing, "startTime"))
                continue;
            const QString startText = parentHomeText(json::member(timing, "startTime"));
            const QDateTime start = parentHomeInstant(day, startText, zone);
            const Json& endValue = json::member(timing, "endTime");
            // Without an end the lesson ends as it starts, so it leaves the list once its start
            // has passed.
            const QDateTime end =
                endValue.is_null() ? start : parentHomeInstant(day, parentHomeText(endValue), zone);
            // At 10:00 a lesson from 09:30 to 10:30 stays and one that ended at 09:59 goes; a
            // start exactly seven days ahead is already outside. Both times are placed on the same
            // day, so 22:00 to 01:00 counts as ending before it starts and is left out.
            if (end < start || end < now || !(start < horizon))
                continue;
            const QString key = parentHomeText(json::member(row, "key"));
            if (keys.contains(key))
                continue;
            // Recorded only for rows that are kept, so a dropped row does not block a later one
            // with the same key.
            keys.insert(key);
            out.append(ParentHomeOccurrence{row, start, end, zoneName,
                                            json::toQString(json::member(row, "key")),
                                            json::toQString(json::member(row, "title")),
                                            json::toQString(json::member(row, "linkedStudentName")),
                                            json::toQString(json::member(row, "worldName"))});
        } catch (...) {
            continue;
        }
    }
    // Compares instants, so lessons of different zones sort correctly; equal starts keep the order
    // of the rows.
    std::stable_sort(out.begin(), out.end(),
                     [](const ParentHomeOccurrence& a, const ParentHomeOccurrence& b) {
                         return a.start < b.start;
                     });
    return out;
}

QString ParentHomeOccurrence::timeLabel(bool afrikaans) const {
    // start carries the lesson's own zone, so the hours printed are the wall time there, not the
    // device's.
    const QLocale locale =
        afrikaans ? QLocale(QLocale::Afrikaans, QLocale::SouthAfrica) : QLocale();
    return locale.toString(start, QStringLiteral("ddd, d MMM")) + QStringLiteral(" · ") +
           locale.toString(start, QStringLiteral("HH:mm")) + QStringLiteral(" · ") +
           parentHomeZoneLabel(timeZone, afrikaans);
}

} // namespace tessaly::family
