/*
 * Answers the centre desk's calls from state held in memory for each centre. A call first fetches
 * its centre, which is seeded from the learners on first use, and then runs down a chain of method
 * and path checks where the first match answers. Changes are made on the stored centre, so later
 * calls see them. Bookings come from two sources, a weekday pattern and the days synced for one
 * space, and the day's roster merges them. A synced day is also announced through the document
 * callback when one is set.
 */
#include "tools/dev_backend/dev_centre_desk.h"

#include "tools/dev_backend/dev_catchups.h"
#include "tools/dev_backend/dev_student_dashboard.h"
#include "tools/dev_backend/dev_text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace tessaly::devbackend {

namespace {

using Json = CentreDesk::Json;

// Numbers come back as their JSON text, so a slug or id sent as 7 equals one sent as "7". A
// missing key, null, a boolean, an array or an object gives an empty string, as does a value that
// isn't an object at all; callers treat empty as "not given".
QString textOrNumber(const Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key))
        return {};
    const Json& v = j[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).trimmed();
    if (v.is_number())
        return QString::fromStdString(v.dump());
    return {};
}

// The item's own key wins; the plain "slug" is read only when that key is missing or blank.
QString slugOf(const Json& item, const char* own) {
    const QString s = textOrNumber(item, own);
    return s.isEmpty() ? textOrNumber(item, "slug") : s;
}

CentreDesk::Answer notFound(const QString& method, const QString& path) {
    return {404, Json{{"message", u8(QStringLiteral("Cannot ") + method + u' ' + path)}}};
}

// Whether the learner is one of the centre's roster-only learners.
bool rosterOnly(const QString& centre, const QString& slug) {
    // The list is empty for a centre other than hillcrest, so there each learner counts as a demo
    // learner.
    for (const Json& l : CentreDesk::rosterOnlyLearners(centre))
        if (textOrNumber(l, "student_slug") == slug)
            return true;
    return false;
}

// A deleted space takes its bookings with it: the weekday pattern's, every synced day's and the
// parents' answers to them, so no later day lists them again.
void dropSpaceBookings(Json& placements, QHash<QString, Json>& days, Json& requests,
                       const QString& space) {
    // Builds a new array instead of erasing while iterating. An item without the key reads as
    // empty text and so stays, because the slug taken from the path has at least one character.
    const auto keep = [&](const Json& list, const char* key) {
        Json kept = Json::array();
        for (const Json& item : list)
            if (textOrNumber(item, key) != space)
                kept.push_back(item);
        return kept;
    };
    placements = keep(placements, "teaching_space_slug");
    requests = keep(requests, "teachingSpaceSlug");
    // Days filed under the space go whole. The remaining days are filtered row by row too, since a
    // synced row may name a different space from the one its day is filed under.
    for (auto it = days.begin(); it != days.end();) {
        // Keys have the form "2024-03-05|hillcrest-room-a", so the part after the first bar is the
        // space.
        if (it.key().section(u'|', 1) == space) {
            // erase() returns the next entry, which is why the iterator is not advanced again on
            // this branch.
            it = days.erase(it);
            continue;
        }
        *it = keep(*it, "teaching_space_slug");
        ++it;
    }
}

// A deleted session leaves its bookings in place without it.
void dropSessionFromBookings(Json& placements, QHash<QString, Json>& days, const QString& session) {
    // Removes the key itself and does not blank it, so the row looks like one that was synced
    // without a session.
    const auto clear = [&](Json& rows) {
        for (Json& row : rows)
            if (textOrNumber(row, "class_session_slug") == session)
                row.erase("class_session_slug");
    };
    clear(placements);
    for (Json& rows : days)
        clear(rows);
}

} // namespace

// The slug is derived from the names, "Ayanda Khumalo" giving "ayanda-khumalo". It is also how
// rosterOnly() recognises these learners, so changing a name here changes which learners count as
// roster-only.
Json CentreDesk::rosterOnlyLearners(const QString& centre) {
    if (centre != QLatin1String("hillcrest"))
        return Json::array();
    static const char* const names[][2] = {
        {"Ayanda", "Khumalo"}, {"Lerato", "Mokoena"}, {"Johan", "Pretorius"}, {"Sipho", "Ndlovu"},
        {"Anika", "Venter"},   {"Musa", "Zulu"},      {"Zanele", "Mthembu"},  {"Ruan", "Steyn"},
        {"Naledi", "Molefe"},  {"Kagiso", "Sithole"}, {"Elsa", "Jacobs"},     {"Tumi", "Radebe"}};
    Json out = Json::array();
    int n = 0;
    for (const auto& [first, last] : names) {
        const QString slug =
            QString::fromLatin1(first).toLower() + u'-' + QString::fromLatin1(last).toLower();
        // Grades run 1 to 5 and start over: the fifth learner gets "5" and the sixth "1".
        const std::string grade = std::to_string(1 + (n++ % 5));
        out.push_back(Json{{"student_slug", u8(slug)},
                           {"first_name", first},
                           {"surname", last},
                           {"name", std::string(first) + " " + last},
                           {"grade", grade},
                           {"school_grade", grade},
                           {"franchise_id", u8(centre)},
                           {"online_language", "English"},
                           {"learning_language", "English"},
                           {"online_level", 1},
                           {"online_access", "yes"},
                           {"status", "active"}});
    }
    return out;
}

CentreDesk::CentreDesk(PutDocument putDocument) : putDocument_(std::move(putDocument)) {}

// Looks at the path alone, not the method, so a true here can still end in a 404 from handle().
// The prefixes end in a slash except the catch-up one, which has to match the bare list path as
// well as the paths below it.
bool CentreDesk::handles(const QString& path) {
    static const QStringList prefixes{
        QStringLiteral("/v1/app/schedule/"),       QStringLiteral("/v1/app/timetable/"),
        QStringLiteral("/v1/app/teaching-space/"), QStringLiteral("/v1/app/class-session/"),
        QStringLiteral("/v1/app/franchise/"),      QStringLiteral("/v1/app/catchup-assignments")};
    if (path == u"/app/roster/day" || path == u"/v1/app/schedule-requests" ||
        path == u"/v1/app/therapists" || path == u"/v1/app/guardians" ||
        path == u"/v1/app/parents" || path == u"/v1/app/institution/home-lesson-results")
        return true;
    for (const QString& p : prefixes)
        if (path.startsWith(p))
            return true;
    return false;
}

// Seeds a centre on its first call and afterwards returns the stored one, so learners passed later
// have no effect on it. The reference points at the stored centre: what a caller changes through
// it stays changed.
CentreDesk::Centre& CentreDesk::centre(const QString& id, const Json& learners) {
    auto it = centres_.find(id);
    if (it != centres_.end())
        return *it;
    Centre c;
    // Each centre's rooms look its own, so the two demo centres' rosters and printed weeks
    // (which take the room's colour) are told apart at a glance.
    const bool hillcrest = id == u"hillcrest";
    const char* nameA = hillcrest ? "Violet room" : "Blue room";
    const char* colourA = hillcrest ? "#8E24AA" : "#1E88E5";
    const char* nameB = hillcrest ? "Amber room" : "Green room";
    const char* colourB = hillcrest ? "#FB8C00" : "#43A047";
    // The centre's id is part of each room, session and therapist slug, so the two demo centres
    // never share one.
    const std::string roomA = u8(id + QStringLiteral("-room-a"));
    const std::string roomB = u8(id + QStringLiteral("-room-b"));
    c.spaces = Json::array({{{"teaching_space_slug", roomA},
                             {"name", nameA},
                             {"capacity", 6},
                             {"colour", colourA},
                             {"therapist_slug", u8(id + QStringLiteral("-therapist"))}},
                            {{"teaching_space_slug", roomB},
                             {"name", nameB},
                             {"capacity", 4},
                             {"colour", colourB},
                             {"therapist_slug", ""}}});
    const auto session = [&](const char* slug, const char* name, const char* code,
                             const char* colour, const std::string& space) {
        return Json{{"class_session_slug", u8(id + u'-' + QString::fromLatin1(slug))},
                    {"name", name},
                    {"code", code},
                    {"colour", colour},
                    {"duration", 45},
                    {"language", "english"},
                    {"level_code", "grade 2"},
                    {"teaching_space_slug", space}};
    };
    // The order matters: the three slugs are read back by position for the profile and the
    // placements below.
    c.sessions = Json::array({session("phonics", "Phonics", "011", "#5FBF3F", roomA),
                              session("fluency", "Fluency", "012", "#FDD835", roomA),
                              session("spelling", "Spelling", "021", "#EF6C00", roomB)});
    const std::string phonics = c.sessions[0]["class_session_slug"];
    const std::string fluency = c.sessions[1]["class_session_slug"];
    // "roster_time" is also the id that the profile list names as active, so the two must stay the
    // same. The slots follow from the 45 minutes: 08:00 phonics, then 08:45 fluency.
    c.profiles["roster_time"] =
        Json{{"profileId", "roster_time"},
             {"profileName", "Weekday roster"},
             {"teachingSpaceName", nameA},
             {"teachingSpaceCapacity", 6},
             {"teachingSpaceSlug", roomA},
             {"classSessionSlug", phonics},
             {"classSessionName", "Phonics"},
             {"classSessionCode", "011"},
             {"therapistSlug", u8(id + QStringLiteral("-therapist"))},
             {"startTime", "08:00"},
             {"durationMinutes", 45},
             {"teachingSpaceColour", colourA},
             {"classSessionColour", "#5FBF3F"},
             {"languageKey", "english"},
             {"levelCode", "grade 2"},
             {"slotSessionAssignments", {{"08:00", phonics}, {"08:45", fluency}}},
             {"specialSessions", Json::array({{{"id", "break"},
                                               {"title", "Break"},
                                               {"startTime", "10:00"},
                                               {"durationMinutes", 15},
                                               {"colour", "#EF6C00"}}})}};
    // The same slug stands on the first room and in the weekday profile, so this entry gives both
    // their therapist.
    c.therapists = Json::array({{{"therapist_slug", u8(id + QStringLiteral("-therapist"))},
                                 {"name", "Demo therapist"},
                                 {"role", "therapist"}}});
    // The demo learners carry the seeded catch-ups, lessons and guardian; the roster-only ones
    // fill the first slot.
    Json demo = Json::array();
    Json extra = Json::array();
    for (const Json& l : learners)
        (rosterOnly(id, textOrNumber(l, "student_slug")) ? extra : demo).push_back(l);
    // Read by the same index as the learners: the first has phonics at 08:00 and the second
    // fluency at 08:45, both in room A; the third has spelling at 08:00 in room B.
    const char* times[] = {"08:00", "08:45", "08:00"};
    // The bound of 3 is the length of times; with fewer demo learners there are simply fewer
    // bookings.
    for (size_t i = 0; i < demo.size() && i < 3; ++i) {
        const Json& l = demo[i];
        c.placements.push_back(Json{
            {"slot", times[i]},
            {"student_slug", l.value("student_slug", "")},
            {"display_name", u8(textOrNumber(l, "first_name") + u' ' + textOrNumber(l, "surname"))},
            {"teaching_space_slug", i < 2 ? roomA : roomB},
            {"class_session_slug", i == 1   ? fluency
                                   : i == 0 ? phonics
                                            : std::string(c.sessions[2]["class_session_slug"])}});
    }
    // These share room A's 08:00 phonics with the first demo learner, which makes up to ten
    // bookings in one slot. With all twelve roster-only learners present, the last three have
    // none.
    for (size_t i = 0; i < extra.size() && i < 9; ++i)
        c.placements.push_back(Json{{"slot", "08:00"},
                                    {"student_slug", extra[i].value("student_slug", "")},
                                    {"display_name", u8(textOrNumber(extra[i], "first_name") +
                                                        u' ' + textOrNumber(extra[i], "surname"))},
                                    {"teaching_space_slug", roomA},
                                    {"class_session_slug", phonics}});
    // Two parents answered bookings of the 08:00 slot: one attends, one asks for home.
    if (!demo.empty() && !extra.empty()) {
        // Slot, space and session repeat those of the 08:00 phonics placements above, because the
        // answers belong to bookings that both learners really have.
        const auto request = [&](const Json& l, const char* type, const char* status) {
            return Json{{"studentSlug", l.value("student_slug", "")},
                        {"slot", "08:00"},
                        {"teachingSpaceSlug", roomA},
                        {"classSessionSlug", phonics},
                        {"requestType", type},
                        {"status", status},
                        {"updatedAt", u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
        };
        // Needs a learner of each kind, so a centre without roster-only learners starts with no
        // answers.
        c.scheduleRequests.push_back(request(demo[0], "attending", "pending"));
        c.scheduleRequests.push_back(request(extra[0], "do_at_home", "approved"));
    }
    if (!demo.empty())
        c.guardians =
            Json::array({{{"guardianId", u8(QStringLiteral("guardian-") + id)},
                          {"studentSlugs", Json::array({demo[0].value("student_slug", "")})},
                          {"hasLoggedIn", true}}});
    // Only the demo learners get catch-ups. The dates are taken when the centre is first used and
    // do not move on with later calls.
    CatchupSeed seed = seedCatchups(id, demo, QDate::currentDate());
    c.assignments = std::move(seed.assignments);
    c.homeResults = std::move(seed.homeResults);
    for (const Json& l : demo)
        for (Json lesson : demoReportedLessons(l.value("student_slug", ""))) {
            // The loop takes each lesson by value, so the centre and the awards are added to a
            // copy before it joins the assignments.
            lesson["franchise_id"] = u8(id);
            lesson["result"]["xpAwarded"] = 30;
            lesson["result"]["rudovIzuzoveDaded"] = 2;
            c.assignments.push_back(std::move(lesson));
        }
    // One learner on the legacy awards has a home lesson waiting.
    for (const Json& l : learners)
        if (l.value("student_slug", "") == std::string("maya-naidoo"))
            c.assignments.push_back(Json{{"id", "assignment-home-maya"},
                                         {"studentSlug", "maya-naidoo"},
                                         {"target", "home"},
                                         {"taskType", "catchup_lesson"},
                                         {"day", u8(QDate::currentDate().toString(Qt::ISODate))},
                                         {"slot", "home"},
                                         {"status", "assigned"}});
    // Returns the entry inside centres_, not the local c, which has been moved from by now.
    return *centres_.insert(id, std::move(c));
}

// Merges the two sources for one day. A space that was synced for the day shows its synced rows
// and nothing of the weekday pattern; the other spaces still show the pattern. After a sync of
// room B on a Wednesday, room A's bookings come from the placements as before.
Json CentreDesk::rosterDay(Centre& c, const QString& id, const QString& day) const {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The C locale gives "Mon", "Tue" and so on whatever the machine's language is.
    const QString weekDay =
        date.isValid() ? QLocale::c().dayName(date.dayOfWeek(), QLocale::ShortFormat) : QString();
    Json rows = Json::array();
    QSet<QString> synced;
    for (auto it = c.days.constBegin(); it != c.days.constEnd(); ++it) {
        if (!it.key().startsWith(day + u'|'))
            continue;
        // Noted even when the synced list is empty: a room cleared for the day must stay empty and
        // not fall back to the pattern.
        synced.insert(it.key().section(u'|', 1));
        for (const Json& r : *it)
            rows.push_back(r);
    }
    // Qt counts Monday as 1, so 5 is Friday. At a weekend only synced rows appear.
    if (date.isValid() && date.dayOfWeek() <= 5) {
        for (const Json& p : c.placements) {
            if (synced.contains(textOrNumber(p, "teaching_space_slug")))
                continue;
            // The date goes on a copy; the placements themselves carry no day, as they serve each
            // weekday.
            Json row = p;
            row["day"] = u8(day);
            row["week_day"] = u8(weekDay);
            rows.push_back(row);
        }
    }
    return Json{
        {"day", u8(day)}, {"week_day", u8(weekDay)}, {"franchise_id", u8(id)}, {"rows", rows}};
}

// The order of the checks is part of the behaviour: fixed paths such as the two lists come before
// the pattern that takes any last segment as a slug.
CentreDesk::Answer CentreDesk::handle(const QString& method, const QString& path,
                                      const QUrlQuery& query, const Json& body, const QString& id,
                                      const QString& tenant, const Json& learners) {
    Centre& c = centre(id, learners);
    const bool get = method == u"GET";
    const bool post = method == u"POST";
    const QString day = query.queryItemValue(QStringLiteral("day"));
    // "/v1/app" is seven characters, so "/v1/app/schedule/sync-day" becomes "/schedule/sync-day".
    // The roster path has no such prefix and stays whole.
    const QString sub = path.startsWith(QStringLiteral("/v1/app")) ? path.mid(7) : path;
    if (get && sub == u"/app/roster/day")
        return {200, rosterDay(c, id, day)};
    if (get && sub == u"/schedule-requests") {
        // The answers stand for every weekday's bookings.
        const QDate date = QDate::fromString(day, Qt::ISODate);
        Json items = Json::array();
        if (date.isValid() && date.dayOfWeek() <= 5)
            for (Json r : c.scheduleRequests) {
                // Stamps the asked day on a copy, since the stored answers belong to no single
                // day. A weekend or an unreadable day gives an empty list, not an error.
                r["day"] = u8(day);
                items.push_back(std::move(r));
            }
        return {200, Json{{"items", items}}};
    }
    if (post && sub == u"/schedule/sync-day") {
        const QString syncDay = textOrNumber(body, "day");
        const QString space = textOrNumber(body, "teachingSpaceSlug");
        const QDate date = QDate::fromString(syncDay, Qt::ISODate);
        // Also stops a body that isn't an object: its day reads as empty, so the value() call
        // below, which throws on other JSON types, is never reached.
        if (!date.isValid())
            return {400, Json{{"error", "day_required"}}};
        Json rows = Json::array();
        // A body without "rows" counts as an empty list and so clears the space for that day.
        for (const Json& r : body.value("rows", Json::array())) {
            // Rows arrive with camelCase keys and are stored under the snake_case ones the
            // placements use, so rosterDay() can return both kinds together. A row that names no
            // space takes the one of the call.
            Json row{{"slot", u8(textOrNumber(r, "slot"))},
                     {"student_slug", u8(textOrNumber(r, "studentSlug"))},
                     {"teaching_space_slug", u8(textOrNumber(r, "teachingSpaceSlug").isEmpty()
                                                    ? space
                                                    : textOrNumber(r, "teachingSpaceSlug"))},
                     {"day", u8(syncDay)},
                     {"week_day", u8(textOrNumber(body, "weekDay"))}};
            // Optional fields are written only when they have text, so readers see a missing key
            // and never an empty value.
            for (const auto& [from, to] :
                 {std::pair{"displayName", "display_name"},
                  std::pair{"classSessionSlug", "class_session_slug"},
                  std::pair{"status", "status"}, std::pair{"target", "target"}})
                if (!textOrNumber(r, from).isEmpty())
                    row[to] = u8(textOrNumber(r, from));
            rows.push_back(row);
        }
        // Replaces what was synced before for this day and space, so the call must send the full
        // list. The rows are stored before the document is written, so a dashboard that reads
        // again on that signal gets the new ones. The document is shared by the centre's spaces,
        // one per day, such as hillcrest__2024-03-05.
        c.days.insert(syncDay + u'|' + space, rows);
        // The shared schedule documents move, so every open dashboard reads the day again.
        if (putDocument_ && !tenant.isEmpty())
            putDocument_(
                QStringLiteral("tenants/") + tenant + QStringLiteral("/scheduleDayStates/") + id +
                    QStringLiteral("__") + syncDay,
                Json{{"centreId", {{"stringValue", u8(id)}}},
                     {"day", {{"stringValue", u8(syncDay)}}},
                     {"updatedAt",
                      {{"stringValue",
                        u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}}}});
        return {200, Json{{"ok", true}, {"rows", rows.size()}}};
    }
    // Both paths give the same list, sent bare and not wrapped in "items".
    if (get && (sub == u"/guardians" || sub == u"/parents"))
        return {200, c.guardians};
    if (get && sub == u"/therapists")
        return {200, Json{{"items", c.therapists}}};
    if (get && sub == u"/institution/home-lesson-results")
        return {200, Json{{"items", c.homeResults}}};
    if (post && sub == u"/catchup-assignments") {
        const QString guardian = textOrNumber(body, "guardianId");
        // A home lesson needs a guardian: either the body names one, which is not looked up, or a
        // stored guardian must list the learner. The seed links only the first demo learner, so
        // for the others a call without guardianId gets the 400.
        if (textOrNumber(body, "target") == u"home" && guardian.isEmpty()) {
            bool linked = false;
            for (const Json& g : c.guardians)
                for (const Json& s : g.value("studentSlugs", Json::array()))
                    linked = linked || (s.is_string() && QString::fromStdString(s) ==
                                                             textOrNumber(body, "studentSlug"));
            if (!linked)
                return {400, Json{{"error",
                                   "No guardian linked to student for do-at-home assignment."}}};
        }
        Json a = body;
        // Id and status are set after the copy, so values sent for them are overwritten. The
        // counter is shared with new spaces and sessions: if a space took 1, the next assignment
        // is assignment-2.
        a["id"] = u8(QStringLiteral("assignment-%1").arg(++c.created));
        a["status"] = "assigned";
        c.assignments.push_back(a);
        return {200, Json{{"assignmentId", a["id"]}, {"item", a}}};
    }
    if (get && sub == u"/catchup-assignments")
        return {200, Json{{"items", listedAssignments(c.assignments, query)}}};
    static const QRegularExpression removed(
        QStringLiteral("^/catchup-assignments/([^/]+)/removed$"));
    if (post) {
        if (const auto m = removed.match(sub); m.hasMatch()) {
            // The row stays in the list with the status "removed", so a list call without a status
            // filter still returns it. An unknown id changes nothing and is answered with ok all
            // the same.
            for (Json& a : c.assignments)
                if (textOrNumber(a, "id") == m.captured(1))
                    a["status"] = "removed";
            return {200, Json{{"ok", true}}};
        }
    }
    if (get && sub == u"/timetable/profiles") {
        Json items = Json::array();
        for (const Json& p : c.profiles)
            items.push_back(p);
        // The active id is fixed; storing another profile does not make it the active one.
        return {200, Json{{"items", items}, {"activeProfileId", "roster_time"}}};
    }
    static const QRegularExpression profile(QStringLiteral("^/timetable/profiles/([^/]+)$"));
    if (method == u"PUT") {
        if (const auto m = profile.match(sub); m.hasMatch()) {
            // The body replaces the stored profile as a whole, so fields left out are lost. A body
            // that isn't an object stores a profile with nothing but updatedAt.
            Json stored = body.is_object() ? body : Json::object();
            stored.erase("active");
            stored.erase("franchiseId");
            stored["updatedAt"] = u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            // Filed under the id in the path, whatever profileId the body holds.
            c.profiles[u8(m.captured(1))] = stored;
            return {200, Json{{"item", stored}}};
        }
    }
    if (get && sub == u"/teaching-space/list")
        return {200, Json{{"items", c.spaces}}};
    // The franchise path is matched with the caller's own centre id; with another id it falls
    // through to the 404 at the end.
    if (get && (sub == u"/class-session/list" ||
                sub == QStringLiteral("/franchise/") + id + QStringLiteral("/class_sessions")))
        return {200, Json{{"items", c.sessions}}};
    // Also matches "list" and "create" as slugs. GET on "list" has been answered above, and
    // "create" is picked out below for POST.
    static const QRegularExpression item(
        QStringLiteral("^/(teaching-space|class-session)/([^/]+)$"));
    if (const auto m = item.match(sub); m.hasMatch()) {
        const bool space = m.captured(1) == u"teaching-space";
        // A reference into the centre, so the changes below act on the stored list.
        Json& list = space ? c.spaces : c.sessions;
        const char* key = space ? "teaching_space_slug" : "class_session_slug";
        const QString slug = m.captured(2);
        if (post && slug == u"create") {
            Json created = body.is_object() ? body : Json::object();
            // Overwrites a slug sent in the body, giving for example hillcrest-space-3.
            created[key] =
                u8(QStringLiteral("%1-%2-%3")
                       .arg(id, space ? QStringLiteral("space") : QStringLiteral("session"))
                       .arg(++c.created));
            list.push_back(created);
            return {200, created};
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (slugOf(list[i], key) != slug)
                continue;
            // Merges at the top level only: a nested value is replaced whole, and a null is stored
            // as null and does not remove the key. A body that isn't an object leaves the entry as
            // it was.
            if (method == u"PATCH") {
                for (auto it = body.begin(); body.is_object() && it != body.end(); ++it)
                    list[i][it.key()] = it.value();
                return {200, list[i]};
            }
            if (method == u"DELETE") {
                // The loop ends with this branch's return, so the shifted indexes after the erase
                // are never used. The slug is a copy from the path and is still valid for the
                // clean-up.
                list.erase(i);
                if (space)
                    dropSpaceBookings(c.placements, c.days, c.scheduleRequests, slug);
                else
                    dropSessionFromBookings(c.placements, c.days, slug);
                return {200, Json{{"deleted", true}}};
            }
        }
        // Reached for an unknown slug, and also for a known one when the method is neither PATCH
        // nor DELETE.
        return {404, Json{{"error", "not_found"}}};
    }
    // Catches paths that handles() accepts by prefix but no branch above serves, for example
    // "Cannot GET /v1/app/schedule/other".
    return notFound(method, path);
}

} // namespace tessaly::devbackend
