// Changing the shown day through the view cache, the live schedule of the shown day over the
// in-process document store and the fake gateway, "Refresh roster" and the periodic timetable
// refresh.
#include "app/core/json_variant.h"
#include "app/services/scope_changes.h"
#include "tests/centre/dashboard_live_fixture.h"

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// The day after kDay, reached from it by a step of +1.
const QString kTuesday = QStringLiteral("2024-05-07");

// Builds the gateway's answer for one day: rowsOf({{"08:15", "zed"}}) gives
// {"rows":[{"slot":"08:15","slug":"zed"}]}. Without placements, rows is an empty array and not
// null, because it starts as an array.
Json rowsOf(std::initializer_list<std::pair<const char*, const char*>> placed) {
    Json rows = Json::array();
    for (const auto& [slot, slug] : placed)
        rows.push_back(Json{{"slot", slot}, {"slug", slug}});
    return Json{{"rows", rows}};
}

// Adds two probes to the live dashboard fixture: how often the gateway was asked for a day, and
// whether the shown day is empty.
class DayNavigationTest : public LiveDashboardTest {
protected:
    // Counts from the start of the test, so a test that waits for one more read must note the
    // value beforehand.
    int dayReads() const { return int(out.gateway.callsTo(FakeGateway::kRosterDay).size()); }
    // Also true when there are no slots at all, so a caller that expects empty slots has to check
    // slotStarts as well.
    bool nothingPlaced() const {
        for (const auto& list : controller->state().slotAssignments)
            if (!list.isEmpty())
                return false;
        return true;
    }
};

} // namespace

TEST(DayRules, ScheduleSlugsSkipMadeUpKeys) {
    // Each record is paired with the slug it must give. " ab12 " is trimmed and wins over the
    // number 42, "student-9" is passed over for "42", and with slug and number both "-1" the
    // externalSlug "ext-5" is taken. A record with none of these keys gives an empty string.
    const struct {
        QVariantMap record;
        const char* slug;
    } cases[] = {
        {{{"slug", " ab12 "}, {"studentNumber", "42"}}, "ab12"},
        {{{"student_slug", "cd34"}}, "cd34"},
        {{{"slug", "student-9"}, {"studentNumber", "42"}}, "42"},
        {{{"slug", "new_student_3"}, {"student_number", " 77 "}}, "77"},
        {{{"slug", "-1"}, {"studentNumber", "-1"}, {"externalSlug", "ext-5"}}, "ext-5"},
        {{{"slug", "student-9"}, {"externalId", "-1"}}, "student-9"}, // none usable: the slug
        {{{"studentNumber", "new_student_1"}}, "new_student_1"},      // else the number
        {{{"name", "Nobody"}}, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(scheduleStudentSlug(k.record), QString::fromLatin1(k.slug))
            << QString::fromUtf8(json::dump(json::fromVariant(k.record))).toStdString();
}

// The range covers whole calendar years, not twelve months either side: 5 January 2026 gives 1
// January 2025 to 31 December 2027.
TEST(DayRules, ThePickerOffersTheYearBeforeToTheYearAfter) {
    const DayPickRange range = dayPickRange(QDate(2026, 1, 5));
    EXPECT_EQ(range.first, QDate(2025, 1, 1));
    EXPECT_EQ(range.last, QDate(2027, 12, 31));
}

// Tells the cached day from the reloaded one by changing the table behind the controller's back:
// the cache still says ann while the device already says bob.
TEST_F(DayNavigationTest, NextAndBackShowsTheCachedDayAtOnceThenReloadsIt) {
    cloudReady = false; // no live schedule: the device's rows alone
    insertRow(kDay, "07:30", "ann");
    InstitutionDashboardController& c = open();
    // This load places ann and is the view that the step back must show again.
    runTask(c.loadShownRoster(false, false));
    ASSERT_EQ(placed(0), (QStringList{"ann"}));

    c.days().stepRosterDay(+1);
    // A day not seen before: its template slots, nobody placed until its load ends.
    EXPECT_EQ(c.state().selectedDay, localAt(kTuesday, "00:00:00"));
    // Checked before the event loop runs again, while Tuesday's load is still under way.
    EXPECT_TRUE(nothingPlaced());
    ASSERT_FALSE(c.state().slotStarts.isEmpty());
    EXPECT_EQ(c.state().slotStarts.first(), localAt(kTuesday, "07:30:00"));
    EXPECT_EQ(c.state().focusedSessionIndex, -1);
    ASSERT_TRUE(waitUntil([&] { return !c.state().rosterLoading; }));

    // Meanwhile another placement reached the device.
    out.tmp.exec(QStringLiteral("UPDATE schedule SET student_slug = 'bob' WHERE day = ?"), {kDay});
    // What the screen is first told: the cached day, before its reload.
    std::optional<QStringList> firstShown;
    // These stay empty until the first signal. A step that announces nothing then fails the
    // comparisons below instead of passing on a default value.
    std::optional<int> firstIndex;
    std::optional<QString> firstSlug;
    // Connected before the step and cut right after it, so only signals sent inside stepRosterDay
    // itself are heard. That is what proves the cached day does not wait for a load.
    const QMetaObject::Connection heard =
        QObject::connect(&c, &InstitutionDashboardController::changed, [&] {
            // Later signals could carry the reloaded day, so only the first one counts.
            if (firstShown)
                return;
            firstShown = placed(0);
            firstIndex = c.state().studentSlotIndex.value("ann", -1);
            firstSlug = c.state().firstRosterSlug;
        });
    c.days().stepRosterDay(-1);
    QObject::disconnect(heard);
    EXPECT_EQ(c.state().selectedDay, localAt(kDay, "00:00:00"));
    EXPECT_EQ(firstShown, std::optional<QStringList>(QStringList{"ann"}))
        << "the cached day shows at once";
    EXPECT_EQ(firstIndex, std::optional<int>(0));
    EXPECT_EQ(firstSlug, std::optional<QString>("ann"));
    // The reload that follows reads the table and replaces ann with bob.
    ASSERT_TRUE(waitUntil([&] { return placed(0) == QStringList{"bob"}; }));
}

TEST_F(DayNavigationTest, APickedDateIsShownAtLocalMidnight) {
    cloudReady = false;
    InstitutionDashboardController& c = open();
    // The time of day, 15:37:12, must be dropped and the date kept.
    c.days().changeRosterDay(localAt(QStringLiteral("2024-05-09"), "15:37:12"));
    EXPECT_EQ(c.state().selectedDay, localAt(QStringLiteral("2024-05-09"), "00:00:00"));
    EXPECT_EQ(c.state().selectedDay.time(), QTime(0, 0));
}

// Also run where summer time begins and ends (see CMakeLists.txt): 24 hours back from a
// midnight after the change lands on the day before the one wanted.
TEST_F(DayNavigationTest, AStepIsOneCalendarDayAcrossSummerTime) {
    cloudReady = false;
    InstitutionDashboardController& c = open();
    // In New York 8 March 2026 has 23 hours, so 24 hours before midnight on the 9th is 23:00 on
    // the 7th, a day too far back. 1 November has 25, so 24 hours after its midnight is still the
    // 1st. The dates at the end of March and October do the same for Central Europe.
    const struct {
        const char* from;
        int step;
        const char* to;
    } cases[] = {
        {"2026-03-09", -1, "2026-03-08"}, {"2026-03-08", -1, "2026-03-07"},
        {"2026-03-07", +1, "2026-03-08"}, {"2026-03-08", +1, "2026-03-09"},
        {"2026-10-26", -1, "2026-10-25"}, {"2026-11-01", +1, "2026-11-02"},
        {"2026-03-29", +1, "2026-03-30"}, {"2026-03-30", -1, "2026-03-29"},
    };
    for (const auto& k : cases) {
        // Set directly, so that each case starts from its own midnight and not from where the case
        // before it ended.
        c.mutableState().selectedDay = localAt(QString::fromLatin1(k.from), "00:00:00");
        c.days().stepRosterDay(k.step);
        EXPECT_EQ(c.state().selectedDay.date(), QDate::fromString(k.to, Qt::ISODate))
            << k.from << " " << k.step;
        // The date alone is not enough: in Berlin, 24 hours before midnight on 26 October 2026 is
        // 01:00 on the 25th, the right day at the wrong time.
        EXPECT_EQ(c.state().selectedDay.time(), QTime(0, 0)) << k.from;
    }
}

TEST_F(DayNavigationTest, ALiveUpdateOfTheShownDayReplacesItOnTheDeviceAndReloads) {
    // Set before the controller opens, so the first read of the day already finds zed. 08:15 is
    // the second slot, hence placed(1).
    out.gateway.setRosterDay(kCentre, kDay, rowsOf({{"08:15", "zed"}}));
    InstitutionDashboardController& c = open();
    EXPECT_TRUE(c.days().scheduleDayStreamActive());
    ASSERT_TRUE(waitUntil([&] { return placed(1) == QStringList{"zed"}; }));
    EXPECT_EQ(storedDay(kDay), (QStringList{"08:15|zed"}));

    out.gateway.setRosterDay(kCentre, kDay, rowsOf({{"07:30", "amy"}}));
    // Changing the gateway's answer does not notify the dashboard. Feeding the document store is
    // what makes it read the day again.
    memory->feed();
    ASSERT_TRUE(waitUntil([&] { return placed(0) == QStringList{"amy"}; }));
    // The update replaces the day and is not merged into it, so zed's slot ends up empty.
    EXPECT_TRUE(placed(1).isEmpty());
    EXPECT_EQ(storedDay(kDay), (QStringList{"07:30|amy"}));
}

TEST_F(DayNavigationTest, ALiveUpdateDuringAPlacementWriteIsDropped) {
    InstitutionDashboardController& c = open();
    // The read made on opening has to be over first, or it could be taken for the one the update
    // causes.
    ASSERT_TRUE(waitUntil([&] { return dayReads() >= 1; }));
    pump(400);
    // The day's send hangs for a while: the write stays pending.
    out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call&) {
        FakeResponse r = FakeResponse::json(200, Json{{"ok", true}});
        r.delayMs = 800;
        return r;
    });
    // Detached, because running the task to its end would also wait out the delayed send, and the
    // update has to arrive while the write is pending.
    async::detach(QStringLiteral("test.place"), c.assignStudentsToSlot(0, {"ann"}));
    ASSERT_TRUE(waitUntil([&] { return c.dayAccess()->rosterWrites().pending > 0; }));
    out.gateway.setRosterDay(kCentre, kDay, rowsOf({{"09:00", "zed"}}));
    // Taken before feed(), so that the wait below ends only on a new read.
    const int before = dayReads();
    memory->feed();
    ASSERT_TRUE(waitUntil([&] { return dayReads() > before; }));
    ASSERT_TRUE(waitUntil([&] { return c.dayAccess()->rosterWrites().pending == 0; }, 5000));
    // The expected outcome is that nothing changes, which cannot be waited for. The pause gives an
    // update that was merely put off time to show itself.
    pump(400);
    EXPECT_EQ(storedDay(kDay), (QStringList{"07:30|ann"}));
    EXPECT_EQ(placed(0), (QStringList{"ann"}));
}

TEST_F(DayNavigationTest, UnsentChangesOfTheDayWinOverALiveUpdate) {
    InstitutionDashboardController& c = open();
    ASSERT_TRUE(waitUntil([&] { return dayReads() >= 1; }));
    pump(400);
    // The gateway refuses the day: its outbox row stays to be sent again.
    out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call&) {
        return FakeResponse::json(503, Json{{"error", "busy"}});
    });
    // Run to its end, unlike in the test before, so no write is pending any more. What holds the
    // update back here is the unsent outbox row, which the lines below confirm is there.
    runTask(c.assignStudentsToSlot(0, {"ann"}));
    ASSERT_TRUE(waitUntil([&] { return c.dayAccess()->rosterWrites().pending == 0; }));
    ASSERT_TRUE(runTask(out.service->hasPendingSchedule(kDay, kCentre)));
    out.gateway.setRosterDay(kCentre, kDay, rowsOf({{"09:00", "zed"}}));
    const int before = dayReads();
    memory->feed();
    ASSERT_TRUE(waitUntil([&] { return dayReads() > before; }));
    // Leaves time for a wrong overwrite to reach the table before it is read.
    pump(500);
    EXPECT_EQ(storedDay(kDay), (QStringList{"07:30|ann"}));
}

TEST_F(DayNavigationTest, ALiveUpdateForADayJustLeftIsDropped) {
    // The first read of Monday answers only after the user has moved on to Tuesday.
    out.gateway.on(FakeGateway::kRosterDay, [](const FakeGateway::Call& call) {
        // The handler serves both days and tells them apart by the day in the query. Monday's
        // answer takes 400 ms and Tuesday's comes at once, so the pump of 900 ms below outlasts
        // the late one.
        const bool monday = call.query.queryItemValue(QStringLiteral("day")) == kDay;
        FakeResponse r = FakeResponse::json(200, monday ? rowsOf({{"08:15", "zed"}}) : rowsOf({}));
        r.delayMs = monday ? 400 : 0;
        return r;
    });
    InstitutionDashboardController& c = open();
    ASSERT_TRUE(waitUntil([&] { return dayReads() >= 1; }));
    c.days().stepRosterDay(+1);
    pump(900);
    // zed belongs to a day no longer shown and must not be written to the device either.
    EXPECT_TRUE(storedDay(kDay).isEmpty());
    EXPECT_EQ(c.state().selectedDay.date(), QDate::fromString(kTuesday, Qt::ISODate));
}

TEST_F(DayNavigationTest, RefreshRosterRunsOneAtATimeInOrderAndReportsItsOutcome) {
    InstitutionDashboardController& c = open(true);
    ScriptedLogic& l = *scriptedLogic;
    // One row per outcome: the calls the logic must receive in this order, the messages shown, and
    // the status left behind. A failed drain stops before the pull.
    const struct {
        const char* name;
        bool failDrain;
        bool signOut;
        QStringList calls;
        QStringList snacks;
        std::optional<QString> status;
    } cases[] = {
        {"success",
         false,
         false,
         {"settle", "drain", "clearSeeds", "day+pull"},
         {"refresh.done"},
         QStringLiteral("refresh.done")},
        {"failure",
         true,
         false,
         {"settle", "drain"},
         {"refresh.failed"},
         QStringLiteral("refresh.failed")},
        // Signed out while earlier writes settle: nothing more is sent or pulled.
        {"sign-out", false, true, {"settle"}, {}, std::nullopt},
    };
    for (const auto& k : cases) {
        SessionScopeChanges::sessionChanged(true);
        l.calls.clear();
        snacks.clear();
        l.failDrain = k.failDrain;
        // Holds the first step open so that the test can look at the state in the middle of a
        // refresh. Each case needs a fresh gate, because the last one has been opened.
        l.holdSettle = true;
        l.settleGate = std::make_shared<async::Gate>();
        auto first = c.days().refreshTessalyRoster();
        bool done = false;
        // The lambda captures nothing: the task and the flag are parameters and live in the
        // coroutine's own frame, so it may go on after the temporary lambda is gone.
        auto watch = [](QCoro::Task<void> t, bool* flag) -> QCoro::Task<void> {
            co_await std::move(t);
            *flag = true;
        }(std::move(first), &done);
        EXPECT_TRUE(c.state().sharedRosterRefreshing) << k.name;
        EXPECT_EQ(c.state().rosterImportStatus, std::optional<QString>("refresh.loading"));
        // A second press while it runs does nothing.
        runTask(c.days().refreshTessalyRoster());
        if (k.signOut) {
            // The sign-out has to come after the refresh has begun to settle and before the gate
            // opens, since that is the moment this case covers.
            ASSERT_TRUE(waitUntil([&] { return l.count("settle") == 1; })) << k.name;
            SessionScopeChanges::sessionChanged(false);
        }
        l.settleGate->open();
        ASSERT_TRUE(waitUntil([&] { return done; })) << k.name;
        // Compares the whole list, so a second press that got through would show up as an extra
        // "settle".
        EXPECT_EQ(l.calls, k.calls) << k.name;
        EXPECT_EQ(snacks, k.snacks) << k.name;
        EXPECT_EQ(c.state().rosterImportStatus, k.status) << k.name;
        EXPECT_FALSE(c.state().sharedRosterRefreshing) << k.name;
    }
}

TEST_F(DayNavigationTest, TheTimetableRefreshesOncePerScopeAndFiveMinutesOnlyWhenShown) {
    InstitutionDashboardController& c = open(true);
    const auto reads = [&] { return int(out.gateway.callsTo(FakeGateway::kProfiles).size()); };
    // Starts the first timetable load, which the wait below sees through to its end.
    c.runAfterFirstFrame();
    // The first timetable load counts as the refresh of its scope.
    ASSERT_TRUE(
        waitUntil([&] { return reads() >= 1 && !c.startup().firstTimetableLoadPending(); }, 5000));
    ScriptedLogic& l = *scriptedLogic;
    // The steps build on one another and their order matters. Five minutes pass in the second
    // step, so the refresh stays due while each following step lifts one obstacle and sets
    // another, until nothing is in the way. Later 4 × 60 s is too early, and 60 s more makes
    // exactly 300 s, which is enough. A new scope or sign-in refreshes with no time passing.
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool refreshes;
    } steps[] = {
        {"just after the first load", [] {}, false},
        {"covered by another page",
         [&] {
             now = now.addSecs(5 * 60);
             onTop = false;
         },
         false},
        {"in the background",
         [&] {
             onTop = true;
             active = false;
         },
         false},
        {"while a placement is saved",
         [&] {
             active = true;
             l.writes.pending = 1;
         },
         false},
        {"while the first loads run",
         [&] {
             l.writes.pending = 0;
             c.mutableState().initialDataLoading = true;
         },
         false},
        {"shown and due", [&] { c.mutableState().initialDataLoading = false; }, true},
        {"four minutes later", [&] { now = now.addSecs(4 * 60); }, false},
        {"five minutes after the last", [&] { now = now.addSecs(60); }, true},
        {"another sync scope", [&] { l.scope = QStringLiteral("scope-b"); }, true},
        {"a new sign-in", [&] { SessionScopeChanges::sessionChanged(true); }, true},
        {"the same scope again", [] {}, false},
    };
    for (const auto& step : steps) {
        step.setUp();
        // Taken after the step's set-up, so only reads made by the call below count.
        const int before = reads();
        runTask(c.days().refreshTimetableProfilesIfDue());
        EXPECT_EQ(reads() > before, step.refreshes) << step.name;
        EXPECT_FALSE(c.state().timetableProfilesRefreshing) << step.name;
    }
    // Forced, it refreshes within the five minutes.
    const int before = reads();
    runTask(c.days().refreshTimetableProfilesIfDue(true));
    EXPECT_GT(reads(), before);
}
