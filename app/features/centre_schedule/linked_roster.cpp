/*
 * Gathers the centre schedules of several linked students and turns them into calendar rows. A
 * refresh starts one task per student, which first shows the cached lessons and then replaces them
 * with loaded ones, and listeners hear of each step through changed(). The tasks share a State
 * that can outlive the roster object. A generation number in it makes tasks of an earlier refresh
 * drop their results once a newer refresh, a clear or a dispose has happened.
 */
#include "app/features/centre_schedule/linked_roster.h"

#include "app/features/centre_schedule/calendar_export.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"

#include <QPointer>
#include <vector>

namespace tessaly::centre_schedule {

struct ParentLinkedRoster::State {
    std::shared_ptr<ParentCentreScheduleRepository> repository;
    QPointer<ParentLinkedRoster> owner;
    // Not emptied by a refresh, so a student whose load fails keeps the lessons already held.
    QHash<QString, ParentCentreSchedule> schedules;
    QList<ParentScheduleStudent> students;
    QSet<QString> loadedIds;
    QSet<QString> failedIds;
    bool loading = false;
    bool disposed = false;
    // Raised by refresh, clear and dispose. If a refresh runs as 1 and another one starts as 2,
    // the tasks of the first find 1 unequal to 2 and stop without touching the state.
    int generation = 0;
    std::optional<QString> signature;

    bool current(int g) const { return !disposed && generation == g; }
    void notify() {
        if (!disposed && owner)
            Q_EMIT owner->changed();
    }
};

namespace {

using RosterState = std::shared_ptr<ParentLinkedRoster::State>;

QString rosterClock(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QCoro::Task<void> loadLearner(RosterState s, int generation, ParentScheduleStudent student,
                              QDate from, QDate to) {
    const QString id = student.linkedStudentId;
    const std::shared_ptr<ParentCentreScheduleRepository> repo = s->repository;
    const std::optional<ParentCentreSchedule> cached = co_await repo->loadCached(id, from, to);
    // Has to follow each co_await, since the state may have moved on to another generation during
    // the wait.
    if (!s->current(generation))
        co_return;
    if (cached) {
        s->schedules.insert(id, *cached);
        s->notify();
    }
    try {
        ParentCentreSchedule fresh = co_await repo->load(id, from, to);
        if (!s->current(generation))
            co_return;
        s->schedules.insert(id, std::move(fresh));
        s->loadedIds.insert(id);
    } catch (...) {
        // A failure from an earlier generation must not mark the student as failed in the current
        // one.
        if (!s->current(generation))
            co_return;
        s->failedIds.insert(id);
    }
    s->notify();
}

QCoro::Task<void> refreshIn(RosterState s, QDate from, QList<ParentScheduleStudent> students,
                            QDate to) {
    // The signature joins both days and the student ids in order, so the same students in another
    // order count as a different request.
    QStringList parts{ParentCentreLesson::dayIso(from), ParentCentreLesson::dayIso(to)};
    for (const ParentScheduleStudent& student : students)
        parts << student.linkedStudentId;
    const QString signature = parts.join(u'|');
    // A repeat of the request already running returns at once without waiting for it. After that
    // request has finished, the same one loads again.
    if (s->disposed || (s->signature == signature && s->loading))
        co_return;
    s->signature = signature;
    const int generation = ++s->generation;
    s->students = students;
    s->loadedIds.clear();
    s->failedIds.clear();
    // With no students there is nothing to wait for, so loading stays false throughout.
    s->loading = !students.isEmpty();
    s->notify();
    // A QCoro task starts running when it is called, so the students load side by side; the second
    // loop only waits for them to end.
    std::vector<QCoro::Task<void>> running;
    for (const ParentScheduleStudent& student : students)
        running.push_back(loadLearner(s, generation, student, from, to));
    for (QCoro::Task<void>& task : running)
        co_await std::move(task);
    // Only the newest refresh may clear the flag; an older one finishing late would otherwise
    // report the end of a load that is still running.
    if (!s->current(generation))
        co_return;
    s->loading = false;
    s->notify();
}

} // namespace

ParentLinkedRoster::ParentLinkedRoster(std::shared_ptr<ParentCentreScheduleRepository> repository,
                                       QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->repository =
        repository ? std::move(repository) : std::make_shared<ParentCentreScheduleRepository>();
    // A guarded pointer, so a task that outlives the roster finds it null instead of dangling.
    state_->owner = this;
}

ParentLinkedRoster::~ParentLinkedRoster() {
    dispose();
}

std::shared_ptr<ParentCentreScheduleRepository> ParentLinkedRoster::repository() const {
    return state_->repository;
}

QCoro::Task<void> ParentLinkedRoster::refresh(QDate from, QList<ParentScheduleStudent> students,
                                              QDate to) {
    return refreshIn(state_, from, std::move(students), to);
}

// Rows follow the order of the students given to the last refresh; a student without any schedule
// yet adds none.
QList<Json> ParentLinkedRoster::rows() const {
    QList<Json> out;
    for (const ParentScheduleStudent& student : state_->students) {
        const QString id = student.linkedStudentId;
        const auto schedule = state_->schedules.constFind(id);
        if (schedule == state_->schedules.constEnd())
            continue;
        // Requests are offered only on lessons the current refresh has loaded and marked fresh, so
        // rows from the cache carry false until the load succeeds.
        const bool requests =
            state_->loadedIds.contains(id) && !state_->failedIds.contains(id) && schedule->fresh;
        for (const ParentCentreLesson& lesson : schedule->items)
            out << rowOf(lesson, student, requests);
    }
    return out;
}

Json ParentLinkedRoster::rowOf(const ParentCentreLesson& lesson,
                               const ParentScheduleStudent& student, bool requestsAvailable) {
    const QString day = ParentCentreLesson::dayIso(lesson.day);
    Json row = Json::object();
    row["id"] = json::str(lesson.key());
    row["key"] = json::str(lesson.key());
    row["kind"] = "lesson";
    row["source"] = "learning";
    row["linkedStudentId"] = json::str(student.linkedStudentId);
    row["linkedStudentName"] = json::str(student.name);
    row["playerIds"] = Json::array();
    row["title"] = json::str(lesson.classSessionName.isEmpty() ? ParentCalendarEvent::kReadingLesson
                                                               : lesson.classSessionName);
    row["description"] = json::str(lesson.teachingSpaceName);
    row["worldName"] = json::str(kYourCentre);
    row["day"] = json::str(day);
    // A lesson that yields no event still gets a row, but without timing; an event without an end
    // gets timing without endTime. Clock times carry seconds, so half past nine becomes 09:30:00.
    if (const auto event = ParentCalendarEvent::fromLesson(lesson, student, kYourCentre)) {
        Json timing = Json::object();
        timing["date"] = json::str(day);
        timing["allDay"] = false;
        timing["startTime"] = json::str(rosterClock(event->start.time()));
        if (event->end)
            timing["endTime"] = json::str(rosterClock(event->end->time()));
        timing["recurrence"] = "none";
        timing["timeZone"] = json::str(kCentreZone);
        row["timing"] = std::move(timing);
    }
    Json embedded = lesson.toJson();
    // The flag is placed inside the embedded lesson, not on the row itself.
    embedded["requestsAvailable"] = requestsAvailable;
    row["lesson"] = std::move(embedded);
    return row;
}

void ParentLinkedRoster::clear() {
    State& s = *state_;
    // Makes running loads stale first, so none of them can refill the emptied state.
    ++s.generation;
    s.signature.reset();
    s.students.clear();
    s.schedules.clear();
    s.loadedIds.clear();
    s.failedIds.clear();
    s.loading = false;
    s.notify();
}

// Ends notifications for good: running tasks stop at their next check, and a later refresh returns
// at once. Unlike clear, it keeps the data and emits nothing. Calling it again does no harm, which
// matters because the destructor calls it too.
void ParentLinkedRoster::dispose() {
    state_->disposed = true;
    ++state_->generation;
    state_->owner = nullptr;
}

// The reference shows the live state, which a later refresh or clear changes, so take a copy
// before any wait.
const QHash<QString, ParentCentreSchedule>& ParentLinkedRoster::schedules() const {
    return state_->schedules;
}
const QList<ParentScheduleStudent>& ParentLinkedRoster::students() const {
    return state_->students;
}
const QSet<QString>& ParentLinkedRoster::loadedIds() const {
    return state_->loadedIds;
}
const QSet<QString>& ParentLinkedRoster::failedIds() const {
    return state_->failedIds;
}
bool ParentLinkedRoster::loading() const {
    return state_->loading;
}

} // namespace tessaly::centre_schedule
