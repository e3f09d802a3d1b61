/*
 * Answers a paired player's calendar requests by turning seeded repeating entries into one row per
 * day and laying centre lessons and missions beside them. Requests enter through handle, which
 * checks the claims and picks the route. A read gathers the rows, filters them by section and cuts
 * out a page. Commands leave the seeded entries alone: they write the states and reminders under
 * an "id|day" key, and the next read merges these into the rows it builds. That key must therefore
 * be put together the same way wherever it is written or looked up.
 */
#include "tools/dev_backend/dev_family_calendar.h"

#include "app/core/json.h"
#include "tools/dev_backend/dev_player_home.h"
#include "tools/dev_backend/dev_schedule.h"

#include <QStringList>
#include <algorithm>

namespace tessaly::devbackend {

namespace {

using Json = DevFamilyCalendar::Json;

std::string calText(const QString& s) {
    return s.toStdString();
}

// Reads a field as text whatever its JSON form: a string as it is, a whole number as its digits. A
// missing key, null or any other type gives an empty string, so callers test for empty instead of
// catching exceptions.
QString calString(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // An id sent as 7 and one sent as "7" compare equal after this.
    if (const std::optional<qint64> n = json::asWhole<qint64>(*it))
        return QString::number(*n);
    return {};
}

// Year first and zero-padded, so comparing two of these strings gives the same order as comparing
// the dates. The "until" check and the row sort rely on it.
QString calDay(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Decides whether a series falls on a day. The start date and "until" both count as part of the
// series, and an unreadable start date means it never occurs.
bool calOccurs(const Json& timing, const QDate& day) {
    const QDate start = QDate::fromString(calString(timing, "date"), QStringLiteral("yyyy-MM-dd"));
    if (!start.isValid() || day < start)
        return false;
    // No "until" leaves the series open-ended.
    const QString until = calString(timing, "until");
    if (!until.isEmpty() && calDay(day) > until)
        return false;
    const QString recurrence = calString(timing, "recurrence");
    if (recurrence == QLatin1String("daily"))
        return true;
    // Qt numbers the days from Monday as 1 to Sunday as 7, so up to 5 is Monday to Friday.
    if (recurrence == QLatin1String("weekdays"))
        return day.dayOfWeek() <= 5;
    // The weekday comes from the start date; a series that starts on a Wednesday recurs on
    // Wednesdays.
    if (recurrence == QLatin1String("weekly"))
        return day.dayOfWeek() == start.dayOfWeek();
    // "none", a missing recurrence and an unknown word all end here: the entry occurs once, on its
    // start date.
    return day == start;
}

DevFamilyCalendar::Answer calFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"message", message}}};
}

} // namespace

// The seeded dates are worked out once, here, and stay put if the process runs past midnight.
// Later calls to today_ do move on.
DevFamilyCalendar::DevFamilyCalendar(std::function<QDate()> today) : today_(std::move(today)) {
    // Must come before the first call below, since calling an empty std::function throws.
    if (!today_)
        today_ = [] { return QDate::currentDate(); };
    const QDate now = today_();
    // Steps back to the Monday of the current week: on a Wednesday (3) it adds 1 - 3 = -2 days, on
    // a Sunday (7) it adds -6, on a Monday 0.
    seededMonday_ = now.addDays(1 - now.dayOfWeek());
    const QString monday = calDay(seededMonday_);
    const QString todayText = calDay(now);
    // Stamps the fields the team entries share. The source decides which section a row is listed
    // under, and playerIds decides who sees it.
    const auto team = [](Json item) {
        item["source"] = "team";
        item["playerIds"] = Json::array({"kiran-naidoo"});
        return item;
    };
    // Series that start on the week's Monday also show on the days of this week already past;
    // those that start today have no earlier rows. Every entry needs "playerIds" and "timing",
    // because rows reads both without checking that they exist.
    items_ = {
        {team(Json{{"id", "tidy-room"},
                   {"kind", "team_task"},
                   {"title", "Tidy room"},
                   {"description", "Books on the shelf, clothes in the basket."},
                   {"stars", 5},
                   {"visualId", "chore_room"},
                   {"version", 1},
                   {"timing", Json{{"date", calText(todayText)},
                                   {"recurrence", "weekly"},
                                   {"allDay", false},
                                   {"startTime", "16:00"},
                                   {"endTime", "16:30"},
                                   {"timeZone", "Africa/Johannesburg"}}}})},
        {team(Json{
            {"id", "brush-teeth"},
            {"kind", "team_task"},
            {"title", "Brush teeth"},
            {"stars", 1},
            {"visualId", "chore_teeth"},
            {"version", 1},
            {"timing",
             Json{{"date", calText(monday)}, {"recurrence", "daily"}, {"startTime", "19:30"}}}})},
        {team(Json{{"id", "pack-bag"},
                   {"kind", "team_task"},
                   {"title", "Pack bag"},
                   {"stars", 2},
                   {"visualId", "chore_bag"},
                   {"timing", Json{{"date", calText(monday)},
                                   {"recurrence", "weekdays"},
                                   {"startTime", "07:00"}}}})},
        {team(
            Json{{"id", "reading-mission"},
                 {"kind", "player_task"},
                 {"title", "Reading mission"},
                 {"description", "Read two stories in Lumarok this week."},
                 {"missionId", "mission-reading"},
                 {"stars", 10},
                 {"visualId", "reward_book"},
                 {"activity", Json{{"kind", "home"}}},
                 {"timing",
                  Json{{"date", calText(todayText)}, {"recurrence", "none"}, {"allDay", true}}}})},
        // The lesson the child's home offers, so "Open activity" starts it.
        {Json{{"id", "home-lesson-3"},
              {"kind", "home_lesson"},
              {"source", "learning"},
              {"assignmentId", DevPlayerHome::kKiranLesson},
              {"title", DevPlayerHome::kKiranLessonTitle},
              {"worldName", kCentreName},
              {"playerIds", Json::array({"kiran-naidoo"})},
              {"timing",
               Json{{"date", calText(todayText)}, {"recurrence", "none"}, {"allDay", true}}}}},
        {team(Json{
            {"id", "park-walk"},
            {"kind", "team_task"},
            {"title", "Walk in the park"},
            {"stars", 3},
            {"visualId", "chore_help"},
            {"timing",
             Json{{"date", calText(todayText)}, {"recurrence", "none"}, {"startTime", "10:00"}}}})},
        {Json{
            {"id", "vessa-story"},
            {"kind", "team_task"},
            {"source", "learning"},
            {"title", "Story time with Vessa"},
            {"characterId", "vessa"},
            {"playerIds", Json::array({"kiran-naidoo"})},
            {"timing",
             Json{{"date", calText(todayText)}, {"recurrence", "none"}, {"startTime", "18:00"}}}}},
    };
    // The walk was done and approved.
    states_.insert(QStringLiteral("park-walk|") + todayText, Json{{"kiran-naidoo", "APPROVED"}});
    // Default lesson source: asks the schedule around both ends of the range, then keeps the
    // learner's lessons whose day lies within it, both ends included.
    centreLessons_ = [](const QString& slug, QDate from, QDate to) {
        Json out = Json::array();
        for (const QDate& around : {from, to})
            for (const Json& l : DevSchedule::lessonsAround(around)) {
                const QDate day = QDate::fromString(calString(l, "day"), Qt::ISODate);
                // When the two ends lie close together, both lookups can return the same lesson.
                // Comparing whole objects keeps one copy of it.
                bool seen = false;
                for (const Json& kept : out)
                    seen = seen || kept == l;
                if (calString(l, "studentSlug") == slug && day >= from && day <= to && !seen)
                    out.push_back(l);
            }
        return out;
    };
}

// The trailing slash in the second test keeps out paths that merely begin with the same letters,
// such as /v1/player/calendars.
bool DevFamilyCalendar::handles(const QString& path) {
    return path == QLatin1String("/v1/player/calendar") ||
           path.startsWith(QLatin1String("/v1/player/calendar/"));
}

// Builds the player's rows for a range, both ends included. Seeded series are tested day by day,
// so the work grows with the length of the range; read limits that length before calling.
QList<Json> DevFamilyCalendar::rows(const QDate& from, const QDate& to,
                                    const QString& playerId) const {
    QList<Json> out;
    for (const Item& series : items_) {
        const Json& item = series.item;
        bool mine = false;
        for (const Json& p : item["playerIds"])
            mine =
                mine || (p.is_string() && QString::fromStdString(p.get<std::string>()) == playerId);
        if (!mine)
            continue;
        const QString id = calString(item, "id");
        qint64 occurrence = 0;
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            if (!calOccurs(item["timing"], day))
                continue;
            const QDate start =
                QDate::fromString(calString(item["timing"], "date"), QStringLiteral("yyyy-MM-dd"));
            const QString recurrence = calString(item["timing"], "recurrence");
            // Numbers the occurrence from the start date: weekly counts weeks, so 14 days on is 14
            // / 7 = 2. Daily and weekdays count calendar days, so a weekday series begun on a
            // Monday has 4 on Friday and 7 on the next Monday.
            occurrence = recurrence == QLatin1String("none")     ? 0
                         : recurrence == QLatin1String("weekly") ? start.daysTo(day) / 7
                                                                 : start.daysTo(day);
            // Each day gets its own copy of the series, so the fields added below never reach the
            // seeded entry.
            Json row = item;
            row["key"] = calText(id + u':' + calDay(day));
            row["day"] = calText(calDay(day));
            row["occurrence"] = occurrence;
            // The lookup key joins with '|' while the row's public "key" joins with ':', so one
            // can't be used in place of the other.
            const QString at = id + u'|' + calDay(day);
            // A day nobody has acted on still carries "states", as an empty object.
            row["states"] = states_.value(at, Json::object());
            // Left out altogether until a reminder has been set for that day.
            if (reminders_.contains(at))
                row["reminderMinutes"] = reminders_.value(at);
            out.append(row);
        }
    }
    // Added before the sort, so lessons and missions mix with the seeded rows by time. The sort is
    // stable: rows with equal day and start keep the order seeded, lessons, missions.
    out.append(lessonRows(from, to, playerId));
    out.append(missionRows(from, to, playerId));
    // By day, then by start time, as the calendar lists its entries.
    std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        const QString da = calString(a, "day");
        const QString db = calString(b, "day");
        if (da != db)
            return da < db;
        // Start times compare as text, which works for zero-padded hours: "07:00" comes before
        // "16:00". An all-day row has no start time, reads as empty and so leads its day.
        return calString(a["timing"], "startTime") < calString(b["timing"], "startTime");
    });
    return out;
}

// The learner's lessons as the centre's schedule has them: the class, its times and the family's
// booking answer, at the centre the lessons belong to.
QList<Json> DevFamilyCalendar::lessonRows(const QDate& from, const QDate& to,
                                          const QString& playerId) const {
    QList<Json> out;
    if (!centreLessons_)
        return out;
    // The player's arcade learner is the player itself in the demo.
    for (Json lesson : centreLessons_(playerId, from, to)) {
        const QString day = calString(lesson, "day");
        // Player, day and slot together tell one lesson from another. The "lesson-" prefix matters
        // too: command accepts these ids by it, as they are not among the seeded entries.
        const QString id =
            QStringLiteral("lesson-") + playerId + u'-' + day + u'-' + calString(lesson, "slot");
        // Set on the loop's own copy, which is then nested in the row under "lesson".
        lesson["requestsAvailable"] = true;
        Json timing{{"date", calText(day)},
                    {"recurrence", "none"},
                    {"startTime", lesson.value("slot", "")},
                    {"timeZone", "Africa/Johannesburg"}};
        // Copied only if the schedule gives one, so that a lesson without an end has no "endTime"
        // field.
        if (lesson.contains("endTime"))
            timing["endTime"] = lesson["endTime"];
        Json row{{"id", calText(id)},
                 {"key", calText(id + u':' + day)},
                 {"kind", "lesson"},
                 {"source", "learning"},
                 {"title", lesson.value("classSessionName", "Centre lesson")},
                 {"worldName", kCentreName},
                 {"playerIds", Json::array({calText(playerId)})},
                 {"lesson", lesson},
                 {"timing", timing},
                 {"day", calText(day)},
                 {"occurrence", 0}};
        const QString at = id + u'|' + day;
        row["states"] = states_.value(at, Json::object());
        if (reminders_.contains(at))
            row["reminderMinutes"] = reminders_.value(at);
        out.append(row);
    }
    return out;
}

// The player's open Zovu missions (and those waiting or approved), each on the day it is read
// while it runs, so that the child finds what the parent just sent under "Today". A mission
// the seeded calendar already names keeps its own entry.
QList<Json> DevFamilyCalendar::missionRows(const QDate& from, const QDate& to,
                                           const QString& playerId) const {
    QList<Json> out;
    const QDate today = today_();
    // A mission has a row on today alone, so a range that leaves out today, such as next week,
    // gets none.
    if (!zovuMissions_ || today < from || today > to)
        return out;
    // Entries without a mission add an empty string here, so a mission that arrives without an id
    // is skipped by the same test.
    QStringList seeded;
    for (const Item& series : items_)
        seeded << calString(series.item, "missionId");
    for (const Json& m : zovuMissions_(playerId)) {
        const QString status = calString(m, "status");
        const QString missionId = calString(m, "id");
        if (seeded.contains(missionId) ||
            (status != QLatin1String("ACTIVE") && status != QLatin1String("PENDING") &&
             status != QLatin1String("APPROVED")))
            continue;
        const QString day = calDay(today);
        // As with lessons, command recognises these ids by their prefix.
        const QString id = QStringLiteral("zovu-") + missionId;
        const Json activity = m.value("activity", Json::object());
        // The activity must be an object when present, since value() throws on other JSON types. A
        // "home" activity is shown as a task, anything else as a mission.
        const bool task = activity.value("kind", "") == "home";
        // The state shown is the mission's own status, not an entry of states_. The key holds
        // today's day, so the same mission has a new key tomorrow.
        Json row{{"id", calText(id)},
                 {"key", calText(id + u':' + day)},
                 {"kind", task ? "player_task" : "mission"},
                 {"source", "team"},
                 {"missionId", calText(missionId)},
                 {"title", m.value("title", "")},
                 {"description", m.value("description", "")},
                 {"stars", m.value("stars", 0)},
                 {"activity", activity},
                 {"playerIds", Json::array({calText(playerId)})},
                 {"timing", Json{{"date", calText(day)}, {"recurrence", "none"}, {"allDay", true}}},
                 {"day", calText(day)},
                 {"occurrence", m.value("occurrence", 0)},
                 {"states", Json{{calText(playerId), calText(status)}}}};
        if (m.contains("visualId"))
            row["visualId"] = m["visualId"];
        out.append(row);
    }
    return out;
}

// Checks the range, section and cursor, each with its own 400 code, and returns one page of up to
// 20 rows. A missing or malformed day parses to an invalid date and is refused with the range.
DevFamilyCalendar::Answer DevFamilyCalendar::read(const QUrlQuery& query, const QString& playerId) {
    const QDate from = QDate::fromString(query.queryItemValue(QStringLiteral("fromDay")),
                                         QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(query.queryItemValue(QStringLiteral("toDay")),
                                       QStringLiteral("yyyy-MM-dd"));
    if (!from.isValid() || !to.isValid() || to < from || from.daysTo(to) > 62)
        return calFailure(400, "CALENDAR_RANGE_INVALID",
                          "fromDay and toDay must be a range of at most 62 days.");
    // Without a section, both kinds are listed.
    const QString section = query.queryItemValue(QStringLiteral("section"));
    if (!section.isEmpty() && section != QLatin1String("team") &&
        section != QLatin1String("learning"))
        return calFailure(400, "CALENDAR_SECTION_INVALID", "section is team or learning.");
    QList<Json> all;
    // Filtering comes before paging, so a cursor counts positions in the filtered list. It fits
    // only a request with the same range and section.
    for (const Json& row : rows(from, to, playerId)) {
        const bool learning = calString(row, "source") == QLatin1String("learning");
        // Any source other than "learning" counts as team.
        if (section.isEmpty() || (section == QLatin1String("learning")) == learning)
            all.append(row);
    }
    bool ok = true;
    // toInt clears ok on text that isn't a number, the empty string included, so "after" must hold
    // a number if it is sent at all.
    const int offset = query.hasQueryItem(QStringLiteral("after"))
                           ? query.queryItemValue(QStringLiteral("after")).toInt(&ok)
                           : 0;
    if (!ok || offset < 0)
        return calFailure(400, "CALENDAR_CURSOR_INVALID", "Unknown cursor.");
    Json entries = Json::array();
    // An offset beyond the last row gives an empty page, not an error.
    for (int i = offset; i < all.size() && i < offset + 20; ++i)
        entries.push_back(all.at(i));
    Json page{
        {"entries", entries},
        {"players", Json::array({Json{{"playerId", "kiran-naidoo"}, {"displayName", "Kiran"}},
                                 Json{{"playerId", "maya-naidoo"}, {"displayName", "Maya"}}})},
        {"scheduleUnavailable", false}};
    // The cursor is the next offset as text, or null on the last page. With 45 rows the pages
    // carry "20", "40" and then null.
    page["nextCursor"] = offset + 20 < all.size() ? Json(std::to_string(offset + 20)) : Json();
    return {200, page};
}

// Marks the seeded entry of a mission as awaiting approval, replacing any state it had. The state
// goes on the start date, which is the sole occurrence of a non-repeating entry. The id must not
// be empty: entries without a mission read as empty and would match.
void DevFamilyCalendar::missionDone(const QString& missionId) {
    for (const Item& series : items_)
        if (calString(series.item, "missionId") == missionId)
            states_.insert(calString(series.item, "id") + u'|' +
                               calString(series.item["timing"], "date"),
                           Json{{"kiran-naidoo", "PENDING"}});
}

// Carries out a "done" or "remind" command at most once per requestId, so a client can repeat a
// request whose answer it lost.
DevFamilyCalendar::Answer DevFamilyCalendar::command(const Json& body) {
    const QString requestId = calString(body, "requestId");
    if (requestId.isEmpty())
        return calFailure(400, "CALENDAR_REQUEST_ID", "requestId is required.");
    // Comes before anything is changed. A refusal is replayed as well, so a corrected command
    // needs a new requestId.
    if (answers_.contains(requestId))
        return answers_.value(requestId);
    const QString kind = calString(body, "kind");
    Answer answer;
    const QString id = calString(body, "id");
    const QString day = calString(body, "day");
    bool known = false;
    for (const Item& series : items_)
        known = known || calString(series.item, "id") == id;
    // The lessons and missions the calendar lays beside its own entries.
    known =
        known || id.startsWith(QLatin1String("lesson-")) || id.startsWith(QLatin1String("zovu-"));
    // Checked ahead of the kind, so an unknown item gets 409 even when the command is unknown too.
    if (!known || day.isEmpty()) {
        answer = calFailure(409, "CALENDAR_ITEM_CHANGED", "This item changed.");
    } else if (kind == QLatin1String("done")) {
        // The demo parent approves at once.
        states_.insert(id + u'|' + day, Json{{"kiran-naidoo", "APPROVED"}});
        answer = {200, Json{{"ok", true}}};
    } else if (kind == QLatin1String("remind")) {
        // A later reminder replaces the earlier one. Without "minutes" a null is stored, and the
        // row then carries reminderMinutes as null instead of leaving it out.
        reminders_.insert(id + u'|' + day, body.contains("minutes") ? body["minutes"] : Json());
        answer = {200, Json{{"ok", true}}};
    } else {
        answer = calFailure(422, "CALENDAR_COMMAND_INVALID", "Unknown calendar command.");
    }
    // Reached by every outcome above except a missing requestId, which has no key to be stored
    // under.
    answers_.insert(requestId, answer);
    return answer;
}

// Checks the caller before the route: no claims give 401 and the wrong kind of login 403, even for
// a path that doesn't exist.
DevFamilyCalendar::Answer DevFamilyCalendar::handle(const QString& method, const QString& path,
                                                    const QUrlQuery& query, const Json& body,
                                                    const std::optional<Json>& claims) {
    if (!claims)
        return calFailure(401, "BAD_TOKEN", "invalid token");
    // Both claims must match; a player's token from another login mode is refused.
    if (calString(*claims, "role") != QLatin1String("player") ||
        calString(*claims, "loginMode") != QLatin1String("player-pairing"))
        return calFailure(403, "PLAYER_ONLY", "A paired Player's credential is needed.");
    // Taken from the verified claims and not from the query, so a read lists the rows of the
    // player the token names.
    const QString playerId = calString(*claims, "playerId");
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (get && path == QLatin1String("/v1/player/calendar"))
        return read(query, playerId);
    if (post && path == QLatin1String("/v1/player/calendar/commands"))
        return command(body);
    const QString prefix = QStringLiteral("/v1/player/calendar/notifications/");
    if (get && path.startsWith(prefix)) {
        const QString id = path.mid(prefix.size());
        if (id != QLatin1String("reminder-brush-teeth"))
            return calFailure(404, "NOTIFICATION_NOT_FOUND", "No such notification.");
        // Points at the seeded daily entry by its id, and at the day of the request, so the link
        // opens on an occurrence that exists.
        return {200, Json{{"id", calText(id)},
                          {"destination", "calendar"},
                          {"day", calText(calDay(today_()))},
                          {"calendarId", "brush-teeth"},
                          {"type", "calendar_reminder"}}};
    }
    // A known path with the wrong method ends here as well, as 404.
    return calFailure(404, "API_ROUTE_UNAVAILABLE", "No such calendar route.");
}

} // namespace tessaly::devbackend
