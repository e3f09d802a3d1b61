/*
 * Checks the roster that joins the schedules of several learners into one list of calendar rows. A
 * refresh shows stored lessons first, then asks the repository for each learner and replaces that
 * learner's rows on success or keeps the stored ones on failure. The roster signals its changes,
 * and the fixture records how many rows were visible each time, so the tests can look at the
 * states in between. Some helpers overlap calls on purpose to test a second refresh or a clear
 * during a running one.
 */
#include "app/features/centre_schedule/linked_roster.h"
#include "tests/centre_schedule/schedule_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;
using namespace tessaly::test;

namespace {

const QString kMayaPath = QStringLiteral("/v1/app/students/maya/centre-schedule");
const ParentScheduleStudent kRosterKiran{
    QStringLiteral("kiran"), QStringLiteral("Kiran"), {}, {}, {}};
const ParentScheduleStudent kRosterMaya{QStringLiteral("maya"), QStringLiteral("Maya"), {}, {}, {}};

// The slug is replaced afterwards because the shared helper builds lessons for "kiran".
Json mayaLesson(const char* day, const char* slot, Json extra = Json::object()) {
    Json l = lessonJson(day, slot, std::move(extra));
    l["studentSlug"] = "maya";
    return l;
}

// The roster has a repository of its own, built from the base fixture's options, so it uses the
// same fake server.
struct RosterFixture : RepoFixture {
    ParentLinkedRoster roster{std::make_shared<Repo>(options())};
    int notified = 0;
    QList<int> rowCounts; // the rows at each notification

    RosterFixture() {
        QObject::connect(&roster, &ParentLinkedRoster::changed, [this] {
            ++notified;
            // Taken inside the signal, since a later look at the roster would only show the final
            // state.
            rowCounts << int(roster.rows().size());
        });
    }
    void refresh(QList<ParentScheduleStudent> students) {
        test::runTask(roster.refresh(kFrom, std::move(students), kTo));
    }
};

// Starts both refreshes before awaiting, so the second call meets a running one with equal
// arguments.
QCoro::Task<void> refreshTwice(ParentLinkedRoster& roster, QList<ParentScheduleStudent> students) {
    auto first = roster.refresh(kFrom, students, kTo);
    auto second = roster.refresh(kFrom, students, kTo);
    co_await std::move(first);
    co_await std::move(second);
}

// Reads the row count right after clear(), then still awaits the refresh, so that its late result
// gets the chance to bring rows back if clear() did not hold.
QCoro::Task<int> clearWhileRefreshing(ParentLinkedRoster& roster) {
    auto running = roster.refresh(kFrom, {kRosterKiran}, kTo);
    roster.clear();
    const int rowsAfterClear = int(roster.rows().size());
    co_await std::move(running);
    co_return rowsAfterClear;
}

} // namespace

// Even with nothing to fetch, a refresh signals twice and must not be left in the loading state.
TEST(ParentLinkedRoster, NoLearnersNotifiesTwiceAndHasNoRows) {
    RosterFixture f;
    f.refresh({});
    EXPECT_EQ(f.notified, 2);
    EXPECT_FALSE(f.roster.loading());
    EXPECT_TRUE(f.roster.rows().isEmpty());
}

// Kiran's endpoint succeeds both times, while Maya's succeeds once and then gives 500. The first
// refresh yields 1 + 2 rows and fills the store that the second one falls back on.
TEST(ParentLinkedRoster, ShowsTheStoredCopyThenTheFreshOneAndKeepsItOnFailure) {
    RosterFixture f;
    f.server.on("GET", kPath,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00")}))));
    f.server.queue(
        "GET", kMayaPath,
        FakeResponse::json(200, answer(Json::array({mayaLesson("2025-03-05", "14:30"),
                                                    mayaLesson("2025-03-12", "14:30")}))));
    f.server.on("GET", kMayaPath, FakeResponse::json(500, Json{{"error", "down"}}));
    f.refresh({kRosterKiran, kRosterMaya});
    EXPECT_EQ(f.roster.rows().size(), 3);
    EXPECT_TRUE(f.roster.failedIds().isEmpty());
    for (const Json& row : f.roster.rows())
        EXPECT_EQ(row["lesson"]["requestsAvailable"], true);

    // Drops the counts from the first refresh, so that first() below means the first signal of the
    // second one.
    f.rowCounts.clear();
    f.refresh({kRosterKiran, kRosterMaya});
    // One learner's failure does not fail the refresh: the ids are split into failed and loaded.
    EXPECT_EQ(f.roster.failedIds(), QSet<QString>{QStringLiteral("maya")});
    EXPECT_EQ(f.roster.loadedIds(), QSet<QString>{QStringLiteral("kiran")});
    const QList<Json> rows = f.roster.rows();
    ASSERT_EQ(rows.size(), 3) << "Maya's stored lessons stay";
    EXPECT_EQ(rows[0]["linkedStudentId"], "kiran") << "learners in the caller's order";
    EXPECT_EQ(rows[0]["lesson"]["requestsAvailable"], true);
    EXPECT_EQ(rows[1]["linkedStudentName"], "Maya");
    // Maya's rows now come from the stored copy, and attendance requests are switched off on them
    // even though they were available when it was stored.
    EXPECT_EQ(rows[1]["lesson"]["requestsAvailable"], false);
    EXPECT_EQ(f.rowCounts.first(), 3) << "earlier lessons stay visible while loading";
    EXPECT_FALSE(f.roster.loading());
}

// A refresh equal to the running one adds no request. This holds only while it runs: once
// finished, the same refresh fetches again.
TEST(ParentLinkedRoster, ARunningRefreshCoversAnEqualOne) {
    RosterFixture f;
    FakeResponse slow = FakeResponse::json(200, answer(Json::array()));
    slow.delayMs = 100;
    f.server.on("GET", kPath, slow);
    test::runTask(refreshTwice(f.roster, {kRosterKiran}));
    EXPECT_EQ(f.server.count("GET", kPath), 1);
    f.refresh({kRosterKiran});
    EXPECT_EQ(f.server.count("GET", kPath), 2) << "after the first one finished";
}

// The load still completes after the clear, but its result must reach neither the rows nor the
// schedules.
TEST(ParentLinkedRoster, ClearDuringARefreshEmptiesItForGood) {
    RosterFixture f;
    FakeResponse slow =
        FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00")})));
    slow.delayMs = 100;
    f.server.on("GET", kPath, slow);
    EXPECT_EQ(test::runTask(clearWhileRefreshing(f.roster)), 0);
    EXPECT_TRUE(f.roster.rows().isEmpty());
    EXPECT_TRUE(f.roster.schedules().isEmpty());
    EXPECT_FALSE(f.roster.loading());
}

// Timing is present only for a lesson that takes place at a readable time: a cancelled one and one
// with the slot "Morning" have none. Times gain seconds, so "16:00" becomes "16:00:00", and a
// missing session name gives the title "Reading lesson".
TEST(ParentLinkedRoster, RowsCarryTheCalendarEntryShape) {
    struct Case {
        Json lesson;
        std::optional<QString> start; // none: no timing
        std::optional<QString> end;
        QString title;
    };
    const QList<Case> cases{
        {lessonJson("2025-03-04", "16:00", {{"endTime", "16:45"}, {"classSessionName", "Readers"}}),
         QStringLiteral("16:00:00"), QStringLiteral("16:45:00"), QStringLiteral("Readers")},
        {lessonJson("2025-03-04", "16:00"), QStringLiteral("16:00:00"), std::nullopt,
         QStringLiteral("Reading lesson")},
        {lessonJson("2025-03-04", "16:00", {{"status", "cancelled"}}), std::nullopt, std::nullopt,
         QStringLiteral("Reading lesson")},
        {lessonJson("2025-03-04", "Morning"), std::nullopt, std::nullopt,
         QStringLiteral("Reading lesson")},
    };
    for (const Case& c : cases) {
        const ParentCentreLesson lesson = ParentCentreLesson::fromJson(c.lesson);
        const Json row = ParentLinkedRoster::rowOf(lesson, kRosterKiran, false);
        EXPECT_EQ(json::toQString(row["title"]), c.title);
        // Checked in both directions, so an unexpected timing fails as well as a missing one.
        EXPECT_EQ(row.contains("timing"), c.start.has_value()) << c.lesson.dump();
        if (c.start) {
            const Json& t = row["timing"];
            EXPECT_EQ(json::toQString(t["startTime"]), *c.start);
            EXPECT_EQ(t.contains("endTime"), c.end.has_value());
            if (c.end)
                EXPECT_EQ(json::toQString(t["endTime"]), *c.end);
            EXPECT_EQ(t["timeZone"], "Africa/Johannesburg");
            EXPECT_EQ(t["recurrence"], "none");
            EXPECT_EQ(t["allDay"], false);
        }
    }
    const Json row = ParentLinkedRoster::rowOf(ParentCentreLesson::fromJson(cases[0].lesson),
                                               kRosterKiran, true);
    QStringList keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys << QString::fromStdString(it.key());
    // Iteration follows insertion order, so this fixes the order of the fields as well as their
    // names.
    EXPECT_EQ(keys.join(u','), "id,key,kind,source,linkedStudentId,linkedStudentName,playerIds,"
                               "title,description,worldName,day,timing,lesson");
    // The id joins franchise, student, day, slot, teaching space and class session, so two lessons
    // that differ in any of these get different ids.
    EXPECT_EQ(row["id"], "c1|kiran|2025-03-04|16:00|blue|readers");
    EXPECT_EQ(row["worldName"], "Your centre");
    // The flag passed to rowOf() ends up inside the lesson, not at the top level of the row.
    EXPECT_EQ(row["lesson"]["requestsAvailable"], true);
}
