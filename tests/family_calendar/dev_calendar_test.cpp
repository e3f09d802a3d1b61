// The development back-end's calendar: pages of 20 per section, a repeated requestId answered
// as the first time, "done" approved on its own day, and the player-only guard.
#include "tools/dev_backend/dev_family_calendar.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using tessaly::devbackend::DevFamilyCalendar;
using Json = DevFamilyCalendar::Json;

namespace {

// Claims that the guard accepts. The parent case copies them and changes only the role, so its 403
// can be put down to the role alone.
const Json kPlayer =
    Json::parse(R"({"role":"player","loginMode":"player-pairing","playerId":"kiran-naidoo"})");

// An empty section or cursor leaves its key out of the query altogether instead of sending an
// empty value. The first page is thus asked for without "after", and a range without a section
// brings back lessons and missions together.
QUrlQuery devRange(const QString& from, const QString& to, const QString& section = {},
                   const QString& after = {}) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("fromDay"), from);
    q.addQueryItem(QStringLiteral("toDay"), to);
    if (!section.isEmpty())
        q.addQueryItem(QStringLiteral("section"), section);
    if (!after.isEmpty())
        q.addQueryItem(QStringLiteral("after"), after);
    return q;
}

TEST(DevCalendar, PagesSectionsCommandsAndTheGuard) {
    const QDate monday(2026, 12, 14);
    // Today is pinned to Wednesday 2026-12-16, so the results don't depend on the day the test
    // runs.
    DevFamilyCalendar calendar([monday] { return monday.addDays(2); });
    const QString from = monday.toString(Qt::ISODate);
    // Thirteen days on is 2026-12-27, which with both ends counted makes 14 days.
    const QString to = monday.addDays(13).toString(Qt::ISODate);

    // Two weeks of the team section run over one page; every row is a team row.
    QList<Json> team;
    QString after;
    // The first pass sends no cursor, and each later one sends the nextCursor of the page before.
    // A nextCursor that isn't a string leaves "after" empty and ends the loop.
    do {
        const auto page =
            calendar.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                            devRange(from, to, QStringLiteral("team"), after), Json(), kPlayer);
        ASSERT_EQ(page.status, 200);
        EXPECT_LE(page.body["entries"].size(), 20u);
        for (const Json& e : page.body["entries"]) {
            EXPECT_EQ(e["source"], "team");
            team.append(e);
        }
        after = page.body["nextCursor"].is_string()
                    ? QString::fromStdString(page.body["nextCursor"].get<std::string>())
                    : QString();
    } while (!after.isEmpty());
    // With at most 20 rows a page, more than 20 rows prove that the cursor was followed at least
    // once.
    EXPECT_GT(team.size(), 20);
    const auto learning =
        calendar.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                        devRange(from, to, QStringLiteral("learning")), Json(), kPlayer);
    // Adds each comparison as 0 or 1, so the sum is the number of lessons: four over the two
    // weeks.
    int lessons = 0;
    for (const Json& e : learning.body["entries"])
        lessons += e["kind"] == "lesson";
    EXPECT_EQ(lessons, 4);
    EXPECT_EQ(learning.body["players"].size(), 2u);

    const QString day = monday.addDays(3).toString(Qt::ISODate);
    // The day is 2026-12-17, one after the pinned today, so the command also shows that a later
    // day can be marked done.
    const Json done{
        {"kind", "done"}, {"requestId", "r-1"}, {"id", "brush-teeth"}, {"day", day.toStdString()}};
    const auto first = calendar.handle(
        QStringLiteral("POST"), QStringLiteral("/v1/player/calendar/commands"), {}, done, kPlayer);
    EXPECT_EQ(first.status, 200);
    // Keeps requestId "r-1" but names another item. Handled afresh, it could not give the first
    // answer for "brush-teeth"; equal status and body show that the requestId alone decides the
    // replay.
    Json changed = done;
    changed["id"] = "no-such-item";
    const auto again =
        calendar.handle(QStringLiteral("POST"), QStringLiteral("/v1/player/calendar/commands"), {},
                        changed, kPlayer);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.body, first.body);
    const auto week =
        calendar.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                        devRange(day, monday.addDays(4).toString(Qt::ISODate)), Json(), kPlayer);
    // Compares two truths for each "brush-teeth" row: approved, and on the commanded day. On
    // 2026-12-17 both must be true, on 2026-12-18 both false, so an approval that spread to the
    // next day fails. The default "" covers a row with no state for this player.
    for (const Json& e : week.body["entries"])
        if (e["id"] == "brush-teeth")
            EXPECT_EQ(e["states"].value("kiran-naidoo", "") == "APPROVED",
                      e["day"] == day.toStdString());

    // Uses a new requestId, so the 409 is a fresh answer about the unknown item and not a replay
    // of "r-1".
    const auto unknown = calendar.handle(
        QStringLiteral("POST"), QStringLiteral("/v1/player/calendar/commands"), {},
        Json{{"kind", "done"}, {"requestId", "r-2"}, {"id", "x"}, {"day", "2026-12-15"}}, kPlayer);
    EXPECT_EQ(unknown.status, 409);
    // The reminder's id is the item's id with "reminder-" in front, and the body gives the plain
    // item id back. An id that matches no reminder gets 404.
    EXPECT_EQ(calendar
                  .handle(QStringLiteral("GET"),
                          QStringLiteral("/v1/player/calendar/notifications/reminder-brush-teeth"),
                          {}, Json(), kPlayer)
                  .body["calendarId"],
              "brush-teeth");
    EXPECT_EQ(calendar
                  .handle(QStringLiteral("GET"),
                          QStringLiteral("/v1/player/calendar/notifications/other"), {}, Json(),
                          kPlayer)
                  .status,
              404);
    Json parent = kPlayer;
    parent["role"] = "parent";
    EXPECT_EQ(calendar
                  .handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                          devRange(from, to), Json(), parent)
                  .status,
              403);
    // No claims at all give 401, while the valid claims with the wrong role just above give 403.
    EXPECT_EQ(calendar
                  .handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                          devRange(from, to), Json(), std::nullopt)
                  .status,
              401);
}

// The child's calendar lays beside its own entries the lessons the centre's schedule serves
// the parent (class, times, centre, and no booking answer nobody gave) and the player's running
// Zovu missions, under today.
TEST(DevCalendar, TheCentreLessonsAndTheZovuMissionsComeFromTheirOwnSources) {
    const QDate monday(2026, 12, 14);
    DevFamilyCalendar calendar([monday] { return monday.addDays(2); });
    // The source returns missions for "kiran-naidoo" only, so finding one below also shows that
    // the calendar asked with the playerId from the claims. The cancelled mission has just an id
    // and a status, so it must be dropped without a need for its other fields.
    calendar.setZovuMissions([](const QString& player) {
        QList<Json> missions;
        if (player == QLatin1String("kiran-naidoo"))
            missions = {Json{{"id", "mission-9"},
                             {"occurrence", 0},
                             {"title", "Practise Word Rocket"},
                             {"stars", 1},
                             {"status", "ACTIVE"},
                             {"activity", {{"kind", "arcade_practice"}, {"game", "word_rocket"}}}},
                        Json{{"id", "mission-old"}, {"status", "CANCELLED"}}};
        return missions;
    });
    const QString from = monday.toString(Qt::ISODate);
    const QString to = monday.addDays(6).toString(Qt::ISODate);
    const auto page = calendar.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
                                      devRange(from, to), Json(), kPlayer);
    ASSERT_EQ(page.status, 200);
    QStringList lessons;
    QList<Json> missions;
    for (const Json& e : page.body["entries"]) {
        if (e["kind"] == "lesson") {
            // Flattens a lesson into one string so that a single list comparison covers day,
            // times, title and centre. A lesson without an end time leaves nothing after the dash,
            // as in "16:00- Word Builders".
            lessons << QString::fromStdString(
                e["day"].get<std::string>() + " " + e["timing"]["startTime"].get<std::string>() +
                "-" + e["timing"].value("endTime", "") + " " + e["title"].get<std::string>() +
                " @ " + e["worldName"].get<std::string>());
            EXPECT_EQ(e["lesson"].value("requestType", ""), "") << "nobody asked for a home lesson";
        }
        // Tests for the key first, because operator[] on a const JSON object requires the key to
        // exist.
        if (e.contains("missionId") && e["missionId"] == "mission-9")
            missions << e;
    }
    // The comparison includes order: the lesson of 15 December must come before that of the 17th.
    EXPECT_EQ(lessons,
              (QStringList{"2026-12-15 15:00-15:45 Reading Explorers @ Riverside Reading Centre",
                           "2026-12-17 16:00- Word Builders @ Riverside Reading Centre"}));
    ASSERT_EQ(missions.size(), 1) << "a cancelled mission is not on the calendar";
    EXPECT_EQ(missions.first()["kind"], "mission");
    // The mission given above has no day of its own; this one is the pinned today, Monday plus
    // two.
    EXPECT_EQ(missions.first()["day"], "2026-12-16");
    // Zero is a real occurrence number and must arrive as 0, not be left out as if unset.
    EXPECT_EQ(missions.first()["occurrence"], 0);
    EXPECT_EQ(missions.first()["states"]["kiran-naidoo"], "ACTIVE");
}

} // namespace
