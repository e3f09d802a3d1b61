/*
 * Loads, stores and answers a learner's centre lessons, with each coroutine working on one shared
 * state object. A load joins a running request with the same key, then may reuse a recent result,
 * and only then goes to the network. The network answer is checked, ordered and written to the
 * preferences, from which the cached read later serves ranges it covers. Sending an answer raises
 * a generation number, which invalidates loads already running, and then patches the stored
 * copies. Since the account can change at any suspension, the session revision and scope are
 * compared again after awaits, before results are used.
 */
#include "app/features/centre_schedule/centre_schedule_repository.h"

#include "app/api/node_api_client.h"
#include "app/api/path_segment.h"
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/services/scope_changes.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

#include <QHash>
#include <QUrl>
#include <algorithm>

namespace tessaly::centre_schedule {

using Outcome = async::detail::Outcome<ParentCentreSchedule>;

// Held by shared pointer and passed by value into the coroutines, so it outlives the repository
// while one of them still runs.
struct ParentCentreScheduleRepository::State {
    Options o;
    // Goes up by one for each accepted answer. It is part of the request key, so a load started
    // after an answer never joins one started before it.
    int attendanceGeneration = 0;
    // Loads still running, by request key; later callers with the same key wait on the same
    // outcome.
    QHash<QString, std::shared_ptr<Outcome>> inFlight;
    QStringList recentOrder; // insertion order of recent
    // The time a result was kept, and the result. It must hold the same keys as recentOrder, or
    // eviction would miss entries.
    QHash<QString, QPair<QDateTime, ParentCentreSchedule>> recent;

    void forgetRecent(const QString& key) {
        recent.remove(key);
        recentOrder.removeAll(key);
    }
};

namespace {

using StatePtr = std::shared_ptr<ParentCentreScheduleRepository::State>;
using Repo = ParentCentreScheduleRepository;

// Gates recent results and the stored copy, but not the network load, which relies on its revision
// and scope checks.
bool scheduleScopeSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// An unknown scope becomes JSON null, so its key differs from that of a scope with empty text.
Json optionalText(const std::optional<QString>& text) {
    return text ? json::str(*text) : Json();
}

// Builds the key as a JSON array, whose quoting keeps neighbouring parts from running together.
// Scope "a", revision 3, generation 0 and learner "b" give ["a",3,0,"b",...]; after one accepted
// answer the third part is 1, and the old key is no longer asked for.
QString requestKey(const std::optional<QString>& scope, int revision, int generation,
                   const QString& id, const QDate& from, const QDate& to) {
    const Json key = Json::array({optionalText(scope), revision, generation, json::str(id),
                                  json::str(ParentCentreLesson::dayIso(from)),
                                  json::str(ParentCentreLesson::dayIso(to))});
    return QString::fromUtf8(json::dump(key));
}

// Whether a known scope is still the current one (an unknown one stays unknown).
QCoro::Task<bool> scopeStillCurrent(StatePtr s, std::optional<QString> scope) {
    // With no scope to compare, callers depend on the revision check alone.
    if (!scope)
        co_return true;
    const std::optional<QString> now = co_await s->o.scope();
    co_return now == scope;
}

// Pads to five characters so that text order follows time order: "9:30" becomes "09:30" and sorts
// before "10:00", which plain text comparison would put first.
QString slotOrder(const QString& slot) {
    return slot.rightJustified(5, QLatin1Char('0'));
}

std::optional<Json> storedEntry(const Preferences& prefs, const QString& key) {
    const std::optional<QString> text = prefs.getString(key);
    if (!text)
        return std::nullopt;
    return json::parse(text->toUtf8());
}

// Nothing is skipped: an exception from a single item gives up the whole list.
QList<ParentCentreLesson> lessonsOf(const Json& items) {
    if (!items.is_array())
        throw CentreScheduleFormatError(ParentCentreLesson::kInvalid);
    QList<ParentCentreLesson> out;
    for (const Json& item : items)
        out << ParentCentreLesson::fromJson(item);
    return out;
}

// Records the range that was asked for, not the days that have lessons. A week with one lesson on
// Wednesday is still stored as the full week, so cachedIn can answer for its empty Tuesday.
Json entryJson(const QDate& from, const QDate& to, const QList<ParentCentreLesson>& lessons) {
    Json items = Json::array();
    for (const ParentCentreLesson& l : lessons)
        items.push_back(l.toJson());
    Json entry = Json::object();
    entry["fromDay"] = json::str(ParentCentreLesson::dayIso(from));
    entry["toDay"] = json::str(ParentCentreLesson::dayIso(to));
    entry["items"] = std::move(items);
    return entry;
}

// Takes over the family's answers the cache knows when the server did not report them.
QList<ParentCentreLesson> withCachedAnswers(QList<ParentCentreLesson> lessons, const Json& entry) {
    // Keyed by lesson; if the entry holds a key twice, the later item's answer wins.
    QHash<QString, QPair<QString, QString>> answers;
    for (const ParentCentreLesson& cached : lessonsOf(json::member(entry, "items")))
        answers.insert(cached.key(), {cached.requestType, cached.requestStatus});
    for (ParentCentreLesson& l : lessons) {
        const auto it = answers.constFind(l.key());
        // A lesson the cache does not know keeps what the server sent. Cached lessons missing from
        // the new list are not brought back.
        if (it == answers.constEnd())
            continue;
        l.requestType = it->first;
        l.requestStatus = it->second;
    }
    return lessons;
}

// Takes the revision, generation and scope at the start and compares them after the response and
// again after the store. A change before parsing or during the write ends in an exception, never
// in a result.
QCoro::Task<ParentCentreSchedule> networkLoad(StatePtr s, QString id, QDate from, QDate to) {
    const int revision = SessionScopeChanges::revision();
    const int generation = s->attendanceGeneration;
    const std::optional<QString> scope = co_await s->o.scope();
    if (SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kSessionChanged);

    const QString path =
        QStringLiteral("/students/") + api::pathSegment(id) + u'/' +
        (s->o.centreAccess ? QStringLiteral("schedule-mirror") : QStringLiteral("centre-schedule"));
    auto request = s->o.client->client().get(
        path, {{QStringLiteral("fromDay"), ParentCentreLesson::dayIso(from)},
               {QStringLiteral("toDay"), ParentCentreLesson::dayIso(to)}});
    // The deadline covers this request only, not the scope lookups or the preferences write.
    const http::HttpResponse response = co_await async::withTimeout(
        std::move(request), s->o.loadDeadline, QStringLiteral("centre schedule"));

    if (SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kSessionChanged);
    auto answeredCheck = scopeStillCurrent(s, scope);
    const bool answeredInScope = co_await std::move(answeredCheck);
    // The scope lookup can itself suspend, so the revision is compared once more after it.
    if (!answeredInScope || SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kSessionChanged);
    // The response may have been made before an answer sent meanwhile. With generation 0 at the
    // start and 1 now, using it could show the lesson as unanswered.
    if (s->attendanceGeneration != generation)
        throw TessalyException(Repo::kAttendanceChanged);

    const Json& answer = response.data;
    // Checked before anything is stored, so a malformed response leaves the earlier copy in place.
    if (!answer.is_object() || json::member(answer, "source") != Json("centre_roster") ||
        !json::member(answer, "items").is_array())
        throw CentreScheduleFormatError(Repo::kInvalidResponse);
    QList<ParentCentreLesson> lessons;
    QHash<QString, qsizetype> at;
    for (const Json& item : answer["items"]) {
        if (!item.is_object())
            throw CentreScheduleFormatError(ParentCentreLesson::kInvalid);
        ParentCentreLesson lesson = ParentCentreLesson::fromJson(item);
        // The range test follows parsing, so a malformed lesson fails the load even if its day
        // would have been dropped here.
        if (lesson.day < from || lesson.day > to)
            continue;
        const auto seen = at.constFind(lesson.key());
        if (seen != at.constEnd()) {
            // The last duplicate wins but takes the first one's place: A, B, A' becomes A', B.
            lessons[*seen] = std::move(lesson);
            continue;
        }
        // The size before appending is the index the lesson is about to get. The key must be read
        // before the lesson is moved in the next step.
        at.insert(lesson.key(), lessons.size());
        lessons << std::move(lesson);
    }
    // Stable, so lessons with the same day and slot stay in the order the list had. The indexes in
    // the lookup table no longer hold after this.
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const ParentCentreLesson& a, const ParentCentreLesson& b) {
                         if (a.day != b.day)
                             return a.day < b.day;
                         return slotOrder(a.slot) < slotOrder(b.slot);
                     });
    const Json& flag = json::member(answer, "requestsAvailable");
    // A missing or non-boolean flag counts as false, which makes the cached answers carry over
    // below.
    const bool requestsAvailable = flag.is_boolean() && flag.get<bool>();

    bool storeCopy = false;
    // Without a scope there is no cache key, so nothing is stored.
    if (scope) {
        auto storeCheck = scopeStillCurrent(s, scope);
        storeCopy = co_await std::move(storeCheck);
    }
    if (storeCopy) {
        try {
            const QString key = Repo::cacheKey(*scope, id);
            // The merge must come before the write: there is one entry per scope and learner, and
            // the write replaces the only record of the earlier answers and range.
            if (!requestsAvailable)
                if (const std::optional<Json> entry = storedEntry(*s->o.preferences, key))
                    lessons = withCachedAnswers(lessons, *entry);
            co_await s->o.preferences->setString(
                key, QString::fromUtf8(json::dump(entryJson(from, to, lessons))));
        } catch (...) {
            // The stored copy is a convenience; the answer itself stands.
        }
    }
    // The write may have suspended, so everything is compared again. The caller then gets an
    // exception even though the copy was written.
    if (SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kScheduleChanged);
    auto finalCheck = scopeStillCurrent(s, scope);
    const bool finalInScope = co_await std::move(finalCheck);
    if (!finalInScope || SessionScopeChanges::revision() != revision ||
        s->attendanceGeneration != generation)
        throw TessalyException(Repo::kScheduleChanged);
    co_return ParentCentreSchedule{lessons, requestsAvailable};
}

// The network load under its key: removed from the in-flight map however it ends, kept as a
// recent result only while the account it was loaded for is still the current one.
QCoro::Task<ParentCentreSchedule> loadAndKeep(StatePtr s, QString key, QString id, QDate from,
                                              QDate to, std::optional<QString> scope,
                                              int revision) {
    ParentCentreSchedule schedule;
    try {
        schedule = co_await networkLoad(s, id, from, to);
    } catch (...) {
        // Removed before rethrowing, so the next call starts a new load instead of joining the
        // failed one.
        s->inFlight.remove(key);
        throw;
    }
    s->inFlight.remove(key);
    bool keepRecent = false;
    if (scope) {
        auto keepCheck = scopeStillCurrent(s, scope);
        keepRecent = co_await std::move(keepCheck);
    }
    // The generation needs no check here: a result overtaken by an answer is kept under the old
    // generation's key, which later loads do not look up.
    if (keepRecent && SessionScopeChanges::revision() == revision && scheduleScopeSettled()) {
        // Drops an earlier entry first, so the key stands once in the order list and moves to its
        // end.
        s->forgetRecent(key);
        s->recent.insert(key, {s->o.now(), schedule});
        s->recentOrder << key;
        // Evicts the oldest first: with a limit of 32, keeping a 33rd result drops the first.
        while (s->recentOrder.size() > Repo::kMaxRecent)
            s->recent.remove(s->recentOrder.takeFirst());
    }
    co_return schedule;
}

// Owns a share of the outcome, which therefore stays alive after loadAndKeep has taken it out of
// the map.
QCoro::Task<ParentCentreSchedule> waitFor(std::shared_ptr<Outcome> out) {
    co_await out->done.wait();
    co_return async::detail::copyOf(*out);
}

QCoro::Task<ParentCentreSchedule> loadShared(StatePtr s, QString id, QDate from, QDate to,
                                             bool reuseRecent) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = co_await s->o.scope();
    if (SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kSessionChanged);
    // From here to the insertion below, the path that starts a load has no suspension, so two
    // callers on one thread cannot both start a load for the same key.
    const QString key = requestKey(scope, revision, s->attendanceGeneration, id, from, to);
    // A running load is joined even when reuseRecent is false, since its result is not an old one.
    if (const auto running = s->inFlight.value(key))
        co_return co_await waitFor(running);

    const QDateTime now = s->o.now();
    // Loops over a copy because forgetRecent changes the list. A result 29,999 ms old stays; at
    // 30,000 ms it goes.
    for (const QString& k : QStringList(s->recentOrder))
        if (s->recent.value(k).first.msecsTo(now) >= Repo::kRecentMs)
            s->forgetRecent(k);
    if (reuseRecent && scope && scheduleScopeSettled() && s->recent.contains(key)) {
        ParentCentreSchedule kept = s->recent.value(key).second;
        co_return kept;
    }

    // A forced load gives up the earlier result at once, so if it fails, the old one is not served
    // afterwards.
    s->forgetRecent(key);
    auto out = std::make_shared<Outcome>();
    // Inserted before the load starts, because loadAndKeep removes the key when it ends; the other
    // order could leave a finished load in the map.
    s->inFlight.insert(key, out);
    async::detail::settle<ParentCentreSchedule>(out,
                                                loadAndKeep(s, key, id, from, to, scope, revision));
    co_return co_await waitFor(out);
}

// Every failure, from an unknown scope to an unreadable entry, ends as an empty result. The entry
// does not hold requestsAvailable, so that field keeps its default.
QCoro::Task<std::optional<ParentCentreSchedule>> cachedIn(StatePtr s, QString id, QDate from,
                                                          QDate to) {
    try {
        const int revision = SessionScopeChanges::revision();
        const std::optional<QString> scope = co_await s->o.scope();
        if (!scope)
            co_return std::nullopt;
        const std::optional<Json> entry =
            storedEntry(*s->o.preferences, Repo::cacheKey(*scope, id));
        if (!entry)
            co_return std::nullopt;
        auto cachedCheck = scopeStillCurrent(s, scope);
        const bool cachedInScope = co_await std::move(cachedCheck);
        if (!cachedInScope || SessionScopeChanges::revision() != revision ||
            !scheduleScopeSettled())
            co_return std::nullopt;
        const QString first = json::toQString(json::member(*entry, "fromDay"));
        const QString last = json::toQString(json::member(*entry, "toDay"));
        const QDate storedFrom = QDate::fromString(first, Qt::ISODate);
        const QDate storedTo = QDate::fromString(last, Qt::ISODate);
        // Each day must turn back into exactly the stored text, and the stored range must cover
        // the whole request: days 1 to 14 serve 3 to 9, but not 10 to 16.
        if (!storedFrom.isValid() || !storedTo.isValid() ||
            ParentCentreLesson::dayIso(storedFrom) != first ||
            ParentCentreLesson::dayIso(storedTo) != last || storedFrom > from || storedTo < to)
            co_return std::nullopt;
        ParentCentreSchedule out;
        for (const ParentCentreLesson& l : lessonsOf(json::member(*entry, "items")))
            if (l.day >= from && l.day <= to)
                out.items << l;
        co_return out;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> respondIn(StatePtr s, ParentCentreLesson lesson, QString requestType) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = co_await s->o.scope();
    if (SessionScopeChanges::revision() != revision)
        throw TessalyException(Repo::kSessionChanged);
    s->o.invalidateCalendar();
    Json body = Json::object();
    body["studentSlug"] = json::str(lesson.studentSlug);
    body["franchiseId"] = json::str(lesson.centreId);
    body["day"] = json::str(ParentCentreLesson::dayIso(lesson.day));
    body["slot"] = json::str(lesson.slot);
    body["requestType"] = json::str(requestType);
    body["teachingSpaceSlug"] = json::str(lesson.teachingSpaceSlug);
    body["classSessionSlug"] = json::str(lesson.classSessionSlug);
    // An exception here reaches the caller and skips all that follows, so the generation, recent
    // results and stored copies stay as they were.
    co_await s->o.client->postJson(QStringLiteral("/schedule-requests"), std::move(body));

    // Done before the scope is looked at again, so running loads are invalidated even if the
    // account has changed.
    ++s->attendanceGeneration;
    s->recent.clear();
    s->recentOrder.clear();
    if (!scope)
        co_return;
    // The server has the answer by now, so a failure in patching must not look like a failed
    // answer.
    try {
        auto answerCheck = scopeStillCurrent(s, scope);
        const bool answerInScope = co_await std::move(answerCheck);
        if (!answerInScope || SessionScopeChanges::revision() != revision)
            co_return;
        const QString prefix = Repo::kCachePrefix + Repo::uriComponent(*scope) + u'_';
        const QString answered = lesson.key();
        for (const QString& key : s->o.preferences->keys()) {
            if (!key.startsWith(prefix))
                continue;
            std::optional<Json> entry = storedEntry(*s->o.preferences, key);
            if (!entry || !entry->is_object())
                co_return;
            Json items = Json::array();
            // Rewrites the items only; the entry's stored range stays as it was.
            for (const ParentCentreLesson& l : lessonsOf(json::member(*entry, "items")))
                items.push_back(l.key() == answered ? l.withResponse(requestType).toJson()
                                                    : l.toJson());
            (*entry)["items"] = std::move(items);
            // Checked anew for each entry, since the previous write may have suspended and the
            // account may have changed.
            auto entryCheck = scopeStillCurrent(s, scope);
            const bool entryInScope = co_await std::move(entryCheck);
            if (!entryInScope || SessionScopeChanges::revision() != revision)
                co_return;
            co_await s->o.preferences->setString(key, QString::fromUtf8(json::dump(*entry)));
        }
    } catch (...) {
        // The answer was accepted; a stale stored copy is refreshed by the next load.
    }
}

} // namespace

// Fills each missing option before the state takes them over, so the coroutines call these
// functions without testing for null.
ParentCentreScheduleRepository::ParentCentreScheduleRepository(Options options)
    : state_(std::make_shared<State>()) {
    if (!options.client) {
        api::NodeApiClient::Options o;
        o.config = api::BackendConfig::current();
        o.links = api::SessionLinks::application(std::make_shared<ValidityGateLink>());
        options.client = std::make_shared<api::NodeApiClient>(std::move(o));
    }
    // The deleter does nothing because the shared instance is not owned here.
    if (!options.preferences)
        options.preferences = std::shared_ptr<Preferences>(&Preferences::instance(), [](auto*) {});
    if (!options.scope)
        options.scope = [] { return resolveCurrentSyncScope(); };
    if (!options.now)
        options.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!options.invalidateCalendar)
        options.invalidateCalendar = [] { family::SharedCalendarStore::invalidateRecent(); };
    state_->o = std::move(options);
}

// Gives up this object's share of the state only; running coroutines hold their own.
ParentCentreScheduleRepository::~ParentCentreScheduleRepository() = default;

QCoro::Task<ParentCentreSchedule>
ParentCentreScheduleRepository::load(QString studentId, QDate from, QDate to, bool reuseRecent) {
    // Hands over the state rather than this object, so the coroutine never touches the repository
    // itself.
    return loadShared(state_, std::move(studentId), from, to, reuseRecent);
}

QCoro::Task<std::optional<ParentCentreSchedule>>
ParentCentreScheduleRepository::loadCached(QString studentId, QDate from, QDate to) {
    return cachedIn(state_, std::move(studentId), from, to);
}

QCoro::Task<void> ParentCentreScheduleRepository::respond(ParentCentreLesson lesson,
                                                          QString requestType) {
    return respondIn(state_, std::move(lesson), std::move(requestType));
}

// The range is not part of the key, so a new range for the same learner replaces the stored one.
QString ParentCentreScheduleRepository::cacheKey(const QString& scope, const QString& studentId) {
    return kCachePrefix + uriComponent(scope) + u'_' + uriComponent(studentId);
}

QString ParentCentreScheduleRepository::uriComponent(const QString& text) {
    // The encoded text is plain ASCII, so Latin-1 loses nothing: "a/b c" becomes "a%2Fb%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace tessaly::centre_schedule
