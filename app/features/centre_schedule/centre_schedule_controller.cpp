/*
 * Takes the family timetable page from saved copies to live loads and attendance answers. start()
 * restores the saved copy of each learner and then loads each of them, in detached coroutines that
 * share a round object and count it down; the last to end moves the page on. After its wait a
 * coroutine checks available(), and loads and restores also compare their round's generation with
 * generation_. Raising generation_ is therefore how a forced load, a sent answer or a change of
 * account discards results still under way.
 */
#include "app/features/centre_schedule/centre_schedule_controller.h"

#include "app/api/api_errors.h"
#include "app/core/detach.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/services/scope_changes.h"

namespace tessaly::centre_schedule {

// One load of every learner: what arrived and who failed, kept until the last one has ended.
struct ParentCentreScheduleController::LoadRound {
    int generation = 0;
    // Falls by one for every learner, whether the fetch succeeded, failed or came too late, so it
    // reaches zero once.
    int remaining = 0;
    QList<QString> order; // arrival order of the results
    QHash<QString, ParentCentreSchedule> results;
    // Kept apart from failed_ until finishLoad, so the previous round's failures stay on show
    // while this one runs.
    QSet<QString> failed;
};

struct ParentCentreScheduleController::RestoreRound {
    int generation = 0;
    int remaining = 0;
};

namespace {

// Gives the server's own wording for a refused answer. A missing status compares unequal to 409
// and ends here too. A 409 with the body {"error": "Lesson is full"} yields that text; {"error":
// 5} yields nothing, and the caller uses its general text.
std::optional<QString> conflictText(const std::optional<int>& status, const Json* body) {
    if (status != 409 || !body || !body->is_object())
        return std::nullopt;
    const Json& error = json::member(*body, "error");
    if (!error.is_string())
        return std::nullopt;
    return json::toQString(error);
}

} // namespace

// args_ is declared before selectedDay_ and so is filled first; the initial day must come from the
// member, because the parameter has been moved from by then.
ParentCentreScheduleController::ParentCentreScheduleController(ParentCentreScheduleArgs args,
                                                               Clock clock,
                                                               RepositoryFactory makeRepository,
                                                               QObject* parent)
    : QObject(parent), args_(std::move(args)), clock_(std::move(clock)),
      makeRepository_(std::move(makeRepository)), revision_(SessionScopeChanges::revision()),
      selectedDay_(args_.initialDay) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this] { sessionChanged(); });
}

ParentCentreScheduleController::~ParentCentreScheduleController() {
    dispose();
}

void ParentCentreScheduleController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    ++generation_;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
}

// A repository from the arguments wins; otherwise one is made at first use and kept, so restores,
// loads and answers share it.
std::shared_ptr<ParentCentreScheduleRepository> ParentCentreScheduleController::repository() {
    if (args_.repository)
        return args_.repository;
    if (!ownRepository_)
        ownRepository_ = makeRepository_ ? makeRepository_()
                                         : std::make_shared<ParentCentreScheduleRepository>();
    return ownRepository_;
}

// Comparing the revision here does not depend on sessionChanged having run yet. accountChanged_ is
// never set back, so that refusal is permanent.
bool ParentCentreScheduleController::available() const {
    return !disposed_ && !accountChanged_ && !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == revision_;
}

QDateTime ParentCentreScheduleController::now() const {
    return centreScheduleNow(clock_());
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 2 days, a Sunday 6, a
// Monday none. Without an initial day the centre's date counts, so Sunday 22:30 UTC is already
// Monday 00:30 there and gives the new week.
QDate ParentCentreScheduleController::firstMonday() const {
    const QDate reference = args_.initialDay ? *args_.initialDay : now().date();
    return reference.addDays(1 - reference.dayOfWeek());
}

QDate ParentCentreScheduleController::weekStart() const {
    return firstMonday().addDays(7 * weekOffset_);
}

// Comparing sizes relies on each learner having a distinct linked id, as loaded_ is a set of those
// ids.
bool ParentCentreScheduleController::allLoaded() const {
    return !args_.students.isEmpty() && loaded_.size() == args_.students.size();
}

QList<ParentCentreLesson> ParentCentreScheduleController::weekLessons(const QString& id) const {
    QList<ParentCentreLesson> out;
    const auto it = schedules_.constFind(id);
    if (it == schedules_.constEnd())
        return out;
    const QDate start = weekStart();
    // The end is exclusive: a week starting on the 6th takes lessons up to the 12th, and the 13th
    // belongs to the next.
    const QDate end = start.addDays(7);
    for (const ParentCentreLesson& l : it->items)
        if (l.day >= start && l.day < end)
            out << l;
    return out;
}

QList<ParentCentreLesson> ParentCentreScheduleController::shownLessons(const QString& id) const {
    QList<ParentCentreLesson> week = weekLessons(id);
    if (!selectedDay_)
        return week;
    QList<ParentCentreLesson> out;
    for (const ParentCentreLesson& l : week)
        if (l.day == *selectedDay_)
            out << l;
    return out;
}

// fresh rules out a saved copy; failed_ rules out a learner whose earlier fresh schedule is still
// shown after the latest load failed.
bool ParentCentreScheduleController::responsesAllowed(const QString& id) const {
    const auto it = schedules_.constFind(id);
    return !args_.readOnly && it != schedules_.constEnd() && it->fresh && !failed_.contains(id);
}

bool ParentCentreScheduleController::savedAnswersWarning(const QString& id) const {
    const auto it = schedules_.constFind(id);
    return !args_.readOnly && it != schedules_.constEnd() && !it->fresh &&
           !weekLessons(id).isEmpty();
}

std::optional<ParentCalendarEvent>
ParentCentreScheduleController::calendarLink(const ParentCentreLesson& lesson,
                                             const ParentScheduleStudent& student) const {
    // A restored copy is not enough: restoreOne fills schedules_ but leaves loaded_ alone.
    if (loading_ || !loaded_.contains(student.linkedStudentId))
        return std::nullopt;
    return ParentCalendarEvent::fromLesson(lesson, student, args_.centreName);
}

QMap<QString, int> ParentCentreScheduleController::dayCounts() const {
    return dayCounts(schedules_);
}

// Counts over all learners and all days held, not just the week shown: two learners with one
// lesson each on a day give 2.
QMap<QString, int>
ParentCentreScheduleController::dayCounts(const QHash<QString, ParentCentreSchedule>& schedules) {
    QMap<QString, int> counts;
    for (const ParentCentreSchedule& schedule : schedules)
        for (const ParentCentreLesson& l : schedule.items)
            if (!l.cancelled())
                ++counts[ParentCentreLesson::dayIso(l.day)];
    return counts;
}

// Ignores the day filter, so an export covers the whole week shown. A lesson for which fromLesson
// gives no event is left out.
QList<ParentCalendarEvent> ParentCentreScheduleController::calendarEvents() const {
    QList<ParentCalendarEvent> events;
    const QDate start = weekStart();
    const QDate end = start.addDays(7);
    for (const ParentScheduleStudent& student : args_.students) {
        if (!loaded_.contains(student.linkedStudentId))
            continue;
        const auto it = schedules_.constFind(student.linkedStudentId);
        if (it == schedules_.constEnd())
            continue;
        for (const ParentCentreLesson& l : it->items)
            if (l.day >= start && l.day < end)
                if (auto event = ParentCalendarEvent::fromLesson(l, student, args_.centreName))
                    events << *event;
    }
    return events;
}

bool ParentCentreScheduleController::canGenerateRoster() const {
    return !busy_ && !loading_ && allLoaded();
}

bool ParentCentreScheduleController::canExport() const {
    return !busy_ && !loading_ && allLoaded() && !calendarEvents().isEmpty();
}

// The set of lessons is that of the incoming schedule; only the answers may come from the shown
// one. If A is shown as approved and a copy that is not fresh brings A without an answer and a new
// B, the result is A approved and B as it came. It stays not fresh, so responsesAllowed still
// refuses answers.
ParentCentreSchedule
ParentCentreScheduleController::mergeSchedule(const ParentCentreSchedule* shown,
                                              const ParentCentreSchedule& incoming) {
    if (incoming.fresh || !shown || shown->items.isEmpty())
        return incoming;
    QHash<QString, const ParentCentreLesson*> byKey;
    byKey.reserve(shown->items.size());
    for (const ParentCentreLesson& l : shown->items)
        byKey.insert(l.key(), &l);
    ParentCentreSchedule out = incoming;
    for (ParentCentreLesson& l : out.items) {
        const auto it = byKey.constFind(l.key());
        if (it == byKey.constEnd())
            continue;
        l.requestType = (*it)->requestType;
        l.requestStatus = (*it)->requestStatus;
    }
    return out;
}

// Rethrows the stored exception so that the catch clauses can tell the two carriers of a 409 body
// apart; everything else runs on to the general text.
QString ParentCentreScheduleController::responseFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const api::ApiException& e) {
        const std::optional<Json>& body = e.body();
        if (auto text = conflictText(e.statusCode(), body ? &*body : nullptr))
            return *text;
    } catch (const http::HttpError& e) {
        const auto& response = e.response();
        if (auto text = conflictText(e.statusCode(), response ? &response->data : nullptr))
            return *text;
    } catch (...) {
    }
    return kResponseFailed;
}

void ParentCentreScheduleController::start() {
    if (!available())
        return;
    auto round = std::make_shared<RestoreRound>();
    round->generation = generation_;
    // Set to the full count before any restore starts, so one that ends early cannot reach zero
    // and begin the load too soon.
    round->remaining = int(args_.students.size());
    if (round->remaining == 0) {
        load(false);
        return;
    }
    for (const ParentScheduleStudent& s : args_.students)
        async::detach(QStringLiteral("centre_schedule.restore"),
                      restoreOne(round, s.linkedStudentId));
}

async::OwnedTask ParentCentreScheduleController::restoreOne(std::shared_ptr<RestoreRound> round,
                                                            QString studentId) {
    const QDate monday = firstMonday();
    std::optional<ParentCentreSchedule> saved;
    try {
        auto read = repository()->loadCached(studentId, monday, monday.addDays(kDaysLoaded - 1));
        saved = co_await std::move(read);
    } catch (...) {
        saved.reset(); // a saved copy is a convenience
    }
    // A load begun meanwhile has raised generation_, and its newer lessons must not be covered by
    // the saved copy.
    if (saved && available() && generation_ == round->generation) {
        schedules_.insert(studentId, *saved);
        Q_EMIT changed();
    }
    // Counts failed and dropped restores too, so one unreadable copy cannot hold back the load.
    if (--round->remaining == 0 && available())
        load(false);
}

void ParentCentreScheduleController::load(bool force) {
    if (!available() || (loading_ && !force))
        return;
    auto round = std::make_shared<LoadRound>();
    round->generation = ++generation_;
    round->remaining = int(args_.students.size());
    loading_ = true;
    Q_EMIT changed();
    // Without learners there is no loadOne to call finishLoad, and loading_ would stay set.
    if (round->remaining == 0) {
        finishLoad(round);
        return;
    }
    for (const ParentScheduleStudent& s : args_.students)
        async::detach(QStringLiteral("centre_schedule.load"),
                      loadOne(round, s.linkedStudentId, force));
}

async::OwnedTask ParentCentreScheduleController::loadOne(std::shared_ptr<LoadRound> round,
                                                         QString studentId, bool force) {
    const QDate monday = firstMonday();
    std::optional<ParentCentreSchedule> result;
    try {
        auto fetch = repository()->load(studentId, monday, monday.addDays(kDaysLoaded - 1), !force);
        result = co_await std::move(fetch);
    } catch (...) {
        debugLog(QStringLiteral("[centre_schedule] load of a learner failed: ") +
                 logErrorText(std::current_exception()));
        round->failed.insert(studentId);
    }
    if (result && available() && generation_ == round->generation) {
        if (!round->results.contains(studentId))
            round->order << studentId;
        round->results.insert(studentId, *result);
        const auto shown = schedules_.constFind(studentId);
        // Shown at once, so a slow learner does not hold back the others; loaded_ still waits for
        // the whole round.
        schedules_.insert(
            studentId, mergeSchedule(shown == schedules_.constEnd() ? nullptr : &*shown, *result));
        Q_EMIT changed();
    }
    if (--round->remaining == 0)
        finishLoad(round);
}

void ParentCentreScheduleController::finishLoad(const std::shared_ptr<LoadRound>& round) {
    // A superseded round must not clear loading_, which may now belong to a newer load.
    if (!available() || generation_ != round->generation)
        return;
    for (const QString& id : round->order) {
        const auto shown = schedules_.constFind(id);
        schedules_.insert(id, mergeSchedule(shown == schedules_.constEnd() ? nullptr : &*shown,
                                            round->results.value(id)));
    }
    failed_ = round->failed;
    // Built from this round alone: a learner who arrived last time but failed now drops out,
    // though the earlier lessons stay in schedules_.
    loaded_ = QSet<QString>(round->order.begin(), round->order.end());
    loading_ = false;
    Q_EMIT changed();
    if (args_.fridgeRoster && !rosterOpened_ && allLoaded()) {
        // Set before the signal, so a slot that starts another load cannot bring about a second
        // one.
        rosterOpened_ = true;
        Q_EMIT rosterWanted();
    }
}

void ParentCentreScheduleController::respond(const ParentCentreLesson& lesson,
                                             const QString& requestType) {
    if (!available() || pending_.contains(lesson.key()))
        return;
    // Entered before the coroutine starts, so a second tap on the same lesson is ignored while
    // other lessons can still be answered.
    pending_.insert(lesson.key());
    Q_EMIT changed();
    async::detach(QStringLiteral("centre_schedule.respond"), respondTo(lesson, requestType));
}

// Takes its arguments by value, because the coroutine may run on after the references given to
// respond() have ended.
async::OwnedTask ParentCentreScheduleController::respondTo(ParentCentreLesson lesson,
                                                           QString requestType) {
    const QString key = lesson.key();
    bool sent = false;
    QString failure;
    try {
        auto send = repository()->respond(lesson, requestType);
        co_await std::move(send);
        sent = true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        debugLog(QStringLiteral("[centre_schedule] answer failed: ") + logErrorText(error));
        failure = responseFailureText(error);
    }
    if (!available())
        co_return;
    if (sent) {
        Q_EMIT notice(requestType == QLatin1String("attending") ? kToldAttending
                                                                : kHomeRequestSent);
        ++generation_; // a running load knew nothing of this answer
        // The superseded round returns early from finishLoad and would never clear this.
        loading_ = false;
        // Done before the reload: if that brings a copy that is not fresh, mergeSchedule carries
        // this answer over.
        for (ParentCentreSchedule& schedule : schedules_)
            for (ParentCentreLesson& l : schedule.items)
                if (l.key() == key)
                    l = l.withResponse(requestType);
    } else {
        Q_EMIT notice(failure);
    }
    pending_.remove(key);
    Q_EMIT changed();
    // A failed answer leaves the lessons and any running load as they were.
    if (sent)
        load(true);
}

// Only two weeks are loaded, so 1 means the next week and any other value, such as 2 or -1, the
// first. The day filter is dropped because its day would lie outside the new week.
void ParentCentreScheduleController::setWeekOffset(int offset) {
    weekOffset_ = offset == 1 ? 1 : 0;
    selectedDay_.reset();
    Q_EMIT changed();
}

void ParentCentreScheduleController::selectDay(std::optional<QDate> day) {
    selectedDay_ = day;
    Q_EMIT changed();
}

bool ParentCentreScheduleController::beginBusy() {
    if (busy_ || !available())
        return false;
    busy_ = true;
    Q_EMIT changed();
    return true;
}

void ParentCentreScheduleController::endBusy() {
    if (!available())
        return;
    busy_ = false;
    Q_EMIT changed();
}

// Drops the former account's lessons and leaves the page unavailable for good; generation_ is
// raised so that late results cannot fill schedules_ again.
void ParentCentreScheduleController::sessionChanged() {
    if (disposed_)
        return;
    ++generation_;
    accountChanged_ = true;
    schedules_.clear();
    loaded_.clear();
    pending_.clear();
    loading_ = false;
    Q_EMIT ended();
    Q_EMIT changed();
}

} // namespace tessaly::centre_schedule
