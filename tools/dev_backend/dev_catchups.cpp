/*
 * Builds demo catch-up lessons for a centre as JSON rows and filters such rows for a list call.
 * Seeding depends on its arguments alone: the caller passes the date, so the same centre, learners
 * and day give the same rows and ids. The filter copies matching rows and leaves the list it reads
 * unchanged.
 */
#include "tools/dev_backend/dev_catchups.h"

#include "tools/dev_backend/dev_text.h"

namespace tessaly::devbackend {

namespace {

using Json = nlohmann::ordered_json;

// The time must be "hh:mm:ss" without a zone, since the "Z" for UTC is added here: 5 March 2024
// with "07:30:00" becomes "2024-03-05T07:30:00Z".
std::string at(const QDate& day, const char* time) {
    return u8(day.toString(Qt::ISODate) + u'T' + QString::fromLatin1(time) + QStringLiteral("Z"));
}

} // namespace

CatchupSeed seedCatchups(const QString& centreId, const Json& learners, const QDate& today) {
    CatchupSeed seed;
    struct Plan {
        const char* target;
        const char* status;
        int dayOffset;
        const char* slot;
    };
    // Per learner, in turn: what the board shows in each column.
    const Plan plans[][2] = {
        {{"home", "assigned", 0, ""}, {"center", "in_progress", 0, "14:00"}},
        {{"home", "completed", -1, ""}, {"center", "completed", -1, "08:45"}},
        {{"home", "in_progress", 0, ""}, {"center", "assigned", 1, "08:00"}},
    };
    // Runs on across learners, so ids stay unique within the centre: the first learner gets
    // seed-hillcrest-1 and -2, the second -3 and -4.
    int n = 0;
    for (size_t i = 0; i < learners.size(); ++i) {
        const QString slug = stringAt(learners[i], "student_slug");
        // A learner without a slug uses up no id but still counts in i, so the learners after it
        // keep their plans.
        if (slug.isEmpty())
            continue;
        const QString name = stringAt(learners[i], "first_name");
        for (const Plan& p : plans[i % 3]) {
            const QDate day = today.addDays(p.dayOffset);
            // Wrapped in a QByteArray to compare the text; a bare == on two const char pointers
            // would compare addresses.
            const bool home = QByteArray(p.target) == "home";
            const std::string id = u8(QStringLiteral("seed-%1-%2").arg(centreId).arg(++n));
            Json a{{"id", id},
                   {"student_slug", u8(slug)},
                   {"student_name", u8(name)},
                   {"franchise_id", u8(centreId)},
                   {"day", u8(day.toString(Qt::ISODate))},
                   {"slot", p.slot},
                   {"target", p.target},
                   {"status", p.status},
                   {"title", home ? "Home reading lesson" : "Catch-up lesson"},
                   {"assigned_at", at(day.addDays(-1), "07:30:00")},
                   {"payload",
                    {{"day", u8(day.toString(Qt::ISODate))},
                     {"slot", p.slot},
                     {"lesson", {{"story", "GARDEN"}, {"sections", {"reading", "spelling"}}}}}}};
            if (QByteArray(p.status) == "completed") {
                const Json result{{"xpAwarded", home ? 40 : 25},
                                  {"rudovIzuzoveDaded", home ? 3 : 2},
                                  {"score", home ? 92 : 85},
                                  {"reading_wpm", home ? 78 : 71}};
                a["completed_at"] = at(day, home ? "16:10:00" : "09:20:00");
                a["result"] = result;
                // Home results repeat the assignment's id as remote_assignment_id, which ties the
                // two lists together; a completed centre lesson carries its result only in its own
                // row.
                if (home)
                    seed.homeResults.push_back(Json{{"student_slug", u8(slug)},
                                                    {"target", "home"},
                                                    {"remote_assignment_id", id},
                                                    {"session_id", id + "-session"},
                                                    {"type", "lesson_done"},
                                                    {"date_taken", a["completed_at"]},
                                                    {"completed_at", a["completed_at"]},
                                                    {"lesson_status", "completed"},
                                                    {"result", result}});
            }
            seed.assignments.push_back(std::move(a));
        }
    }
    return seed;
}

// Both filters must match when both are given, and an empty or absent one lets every row through.
Json listedAssignments(const Json& assignments, const QUrlQuery& query) {
    const QString status = query.queryItemValue(QStringLiteral("status"));
    const QString slug = query.queryItemValue(QStringLiteral("studentSlug"));
    Json items = Json::array();
    for (const Json& a : assignments) {
        if (!status.isEmpty() && stringAt(a, "status") != status)
            continue;
        // The learner's slug may stand under either spelling: seeded rows use student_slug, while
        // rows stored from a posted body can use studentSlug.
        if (!slug.isEmpty() && stringAt(a, "student_slug") != slug &&
            stringAt(a, "studentSlug") != slug)
            continue;
        items.push_back(a);
    }
    return items;
}

} // namespace tessaly::devbackend
