/*
 * Reads one child's centre lessons from the family calendar service page by page, keeps those that
 * belong to the player and the learner, and stores them in the preferences for later reading. Both
 * reading paths depend on kidKey, which names the stored entry and also fails once the session is
 * no longer the one the repository was made under. The key is worked out again after waits, and a
 * different result stops the work before lessons of one account can reach another. Attendance
 * answers are refused.
 */
#include "app/features/centre_schedule/kid_centre_schedule_repository.h"

#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_dates.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_core/family_repository.h"
#include "app/services/scope_changes.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace tessaly::centre_schedule {

// Held through a shared_ptr by the repository and by each running read, so a load that is still
// waiting can finish after the repository is gone.
struct KidCentreScheduleRepository::KidState {
    std::shared_ptr<family::FamilyRepository> family;
    QString playerId;
    // The session revision at construction. It is not updated, so once the revision moves on
    // kidKey keeps failing.
    int revision = 0;
    KidOptions o;
    // When each key was last stored by this repository; held in memory only, so a new repository
    // starts with a full load.
    QHash<QString, QDateTime> lastLoads;
};

namespace {

using KidPtr = std::shared_ptr<KidCentreScheduleRepository::KidState>;
using Kid = KidCentreScheduleRepository;

QCoro::Task<QString> kidKey(KidPtr s, QString slug, QDate from, QDate to) {
    const std::optional<QString> owner = co_await s->o.owner();
    // Tested after the owner lookup has resumed, so a sign-out or credential change during that
    // wait is noticed too.
    if (!owner || SessionScopeChanges::credentialChangeInProgress() ||
        SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending() ||
        SessionScopeChanges::revision() != s->revision)
        throw TessalyException(ParentCentreScheduleRepository::kSessionChanged);
    // A JSON array quotes each part, so a separator inside an id cannot make two different
    // requests share a key.
    const Json key =
        Json::array({json::str(*owner), json::str(s->playerId), json::str(slug),
                     json::str(family::calendarDate(from)), json::str(family::calendarDate(to))});
    co_return Kid::kCachePrefix + QString::fromUtf8(json::dump(key));
}

// Day, then the slot as plain text (so "10:00" comes before "9:30").
ParentCentreSchedule kidSchedule(const Json& objects, bool fresh) {
    ParentCentreSchedule out;
    out.fresh = fresh;
    for (const Json& object : objects)
        out.items << ParentCentreLesson::fromJson(object);
    // A stable sort leaves lessons with the same day and slot in the order they were received.
    std::stable_sort(out.items.begin(), out.items.end(),
                     [](const ParentCentreLesson& a, const ParentCentreLesson& b) {
                         return a.day != b.day ? a.day < b.day : a.slot < b.slot;
                     });
    return out;
}

// Decides whether a calendar entry is a lesson of this player and this learner. Absent or null
// playerIds count as an empty list and leave the entry out, while any other value that is not a
// list throws and ends the whole load.
bool kidEntryCounts(const Json& entry, const QString& playerId, const QString& slug) {
    if (json::member(entry, "kind") != Json("lesson") ||
        json::member(entry, "source") != Json("learning"))
        return false;
    const Json& players = json::member(entry, "playerIds");
    if (!players.is_null() && !players.is_array())
        throw std::invalid_argument("calendar entry playerIds is not a list");
    const QStringList ids = players.is_array() ? json::stringsOf(players) : QStringList();
    if (!ids.contains(playerId))
        return false;
    const Json& lesson = json::member(entry, "lesson");
    return lesson.is_object() && json::member(lesson, "studentSlug") == json::str(slug);
}

QString kidCalendarPath(const QDate& from, const QDate& to, const std::optional<QString>& after) {
    QString path = QStringLiteral("/calendar?fromDay=") + family::calendarDate(from) +
                   QStringLiteral("&toDay=") + family::calendarDate(to) +
                   QStringLiteral("&section=learning");
    // A cursor is the service's own text and may hold characters with a meaning in a query, so it
    // is escaped.
    if (after)
        path += QStringLiteral("&after=") + ParentCentreScheduleRepository::uriComponent(*after);
    return path;
}

// Every failure, a changed session included, reads as nothing stored, so callers need no error
// handling here.
QCoro::Task<std::optional<ParentCentreSchedule>> kidCached(KidPtr s, QString slug, QDate from,
                                                           QDate to) {
    try {
        const QString key = co_await kidKey(s, slug, from, to);
        const std::optional<QString> text = s->o.preferences->getString(key);
        // The key is asked for a second time after the read, so text is not handed out if the
        // owner changed in between.
        const QString again = co_await kidKey(s, slug, from, to);
        if (!text || again != key)
            co_return std::nullopt;
        const std::optional<Json> stored = json::parse(text->toUtf8());
        if (!stored || !stored->is_array())
            co_return std::nullopt;
        co_return kidSchedule(*stored, false);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<ParentCentreSchedule> kidLoad(KidPtr s, QString slug, QDate from, QDate to,
                                          bool reuseRecent) {
    // Comes before everything else, so even a request for an empty slug fails when the session has
    // changed.
    const QString key = co_await kidKey(s, slug, from, to);
    if (reuseRecent) {
        const auto last = s->lastLoads.constFind(key);
        // Reuse ends at exactly 30 seconds: a load stored at 12:00:00 is reused at 12:00:29 but
        // fetched again at 12:00:30. A reused schedule is marked as not fresh, and an unreadable
        // one falls through to the service.
        if (last != s->lastLoads.constEnd() && last->msecsTo(s->o.now()) < 30000) {
            std::optional<ParentCentreSchedule> cached = co_await kidCached(s, slug, from, to);
            if (cached) {
                ParentCentreSchedule stored = std::move(*cached);
                co_return stored;
            }
        }
    }
    if (slug.isEmpty())
        co_return ParentCentreSchedule{};

    // One deadline covers all pages. If it is 20 seconds and the first page takes 15, the second
    // gets the remaining 5.
    const QDeadlineTimer deadline(s->o.deadline);
    Json kept = Json::array();
    QSet<QString> cursors;
    std::optional<QString> after;
    while (true) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            throw StepTimeoutException(QStringLiteral("centre schedule"));
        const Json page = co_await async::withTimeout(
            s->family->request(kidCalendarPath(from, to, after)), std::chrono::milliseconds(left),
            QStringLiteral("centre schedule"));
        auto pageKeyTask = kidKey(s, slug, from, to);
        const QString pageKey = co_await std::move(pageKeyTask);
        // Keeps pages fetched for different owners from being mixed in one result.
        if (pageKey != key)
            throw TessalyException(Kid::kAccountChanged);
        if (json::member(page, "scheduleUnavailable") == Json(true))
            throw TessalyException(Kid::kUnavailable);
        const Json& entries = json::member(page, "entries");
        if (!entries.is_null() && !entries.is_array())
            throw std::invalid_argument("calendar entries are not a list");
        if (entries.is_array()) {
            for (const Json& entry : entries) {
                if (!entry.is_object() || !kidEntryCounts(entry, s->playerId, slug))
                    continue;
                // Both ends of the range count as inside. The raw JSON is kept, not the parsed
                // lesson, because the same array is written to the preferences and parsed again by
                // kidSchedule.
                const ParentCentreLesson lesson = ParentCentreLesson::fromJson(entry["lesson"]);
                if (lesson.day >= from && lesson.day <= to)
                    kept.push_back(entry["lesson"]);
            }
        }
        const Json& next = json::member(page, "nextCursor");
        if (next.is_null())
            break;
        if (!next.is_string())
            throw std::invalid_argument("calendar nextCursor is not a text");
        const QString cursor = json::toQString(next);
        // A repeated cursor would loop for ever. With 50 cursors already followed, 51 pages have
        // been read, and a further cursor fails the load instead of returning part of a schedule.
        if (cursors.contains(cursor) || cursors.size() >= Kid::kMaxCursors)
            throw TessalyException(Kid::kUnfinished);
        cursors.insert(cursor);
        after = cursor;
    }
    ParentCentreSchedule schedule = kidSchedule(kept, true);
    auto storeKeyTask = kidKey(s, slug, from, to);
    const QString storeKey = co_await std::move(storeKeyTask);
    // Last check before writing. A load that fails here or earlier leaves the previously stored
    // text untouched.
    if (storeKey != key)
        throw TessalyException(Kid::kAccountChanged);
    co_await s->o.preferences->setString(key, QString::fromUtf8(json::dump(kept)));
    // Recorded after the write has succeeded, so a failed write does not count as a recent load.
    s->lastLoads.insert(key, s->o.now());
    co_return schedule;
}

QCoro::Task<void> kidRefuse() {
    throw TessalyException(Kid::kParentOnly);
    // Makes this function a coroutine, so the exception is kept in the task and surfaces when it
    // is awaited, not at the call.
    co_return;
}

} // namespace

KidCentreScheduleRepository::KidCentreScheduleRepository(
    std::shared_ptr<family::FamilyRepository> family, QString playerId, KidOptions options)
    : ParentCentreScheduleRepository(options.base), kid_(std::make_shared<KidState>()) {
    if (!family)
        throw std::invalid_argument("KidCentreScheduleRepository needs the family client");
    if (!options.owner)
        options.owner = [] { return family::currentCalendarOwnerKey(); };
    // The application-wide instance is not owned here, hence the deleter that does nothing.
    if (!options.preferences)
        options.preferences = std::shared_ptr<Preferences>(&Preferences::instance(), [](auto*) {});
    if (!options.now)
        options.now = [] { return QDateTime::currentDateTimeUtc(); };
    kid_->family = std::move(family);
    kid_->playerId = std::move(playerId);
    kid_->revision = SessionScopeChanges::revision();
    kid_->o = std::move(options);
}

KidCentreScheduleRepository::~KidCentreScheduleRepository() = default;

QCoro::Task<ParentCentreSchedule> KidCentreScheduleRepository::load(QString studentSlug, QDate from,
                                                                    QDate to, bool reuseRecent) {
    return kidLoad(kid_, std::move(studentSlug), from, to, reuseRecent);
}

QCoro::Task<std::optional<ParentCentreSchedule>>
KidCentreScheduleRepository::loadCached(QString studentSlug, QDate from, QDate to) {
    return kidCached(kid_, std::move(studentSlug), from, to);
}

QCoro::Task<void> KidCentreScheduleRepository::respond(ParentCentreLesson, QString) {
    return kidRefuse();
}

} // namespace tessaly::centre_schedule
