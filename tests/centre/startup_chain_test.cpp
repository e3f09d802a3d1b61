// The dashboard's start-up: the initial chain and its sources (the contract snapshot and its
// schedule seed on a real database file), presence on the local clock, the live learner list
// and the refreshes behind the roster beat.
#include "app/app_contract/contract_dtos.h"
#include "app/core/json_variant.h"
#include "app/services/scope_changes.h"
#include "tests/centre/dashboard_live_fixture.h"

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// Leaves the name key out when none is given, so the sort by slug can be tried with a record that
// really has no name.
QVariantMap learner(const QString& slug, const QString& name = {}) {
    QVariantMap m{{"slug", slug}};
    if (!name.isEmpty())
        m.insert("name", name);
    return m;
}

// Keeps the list's order, so comparing the result checks the sorting as well as the members.
QStringList slugsOf(const QList<QVariantMap>& list) {
    QStringList out;
    for (const QVariantMap& m : list)
        out << m.value("slug").toString();
    return out;
}

// Builds the day by way of the contract's own JSON reading, so the tests start from what a gateway
// answer would turn into rather than from hand-filled fields.
contract::RosterDay rosterDay(const QString& day, const Json& rows) {
    return contract::toDomain(contract::RosterDayDto::fromJson(
        Json{{"day", json::toStd(day)}, {"weekDay", "Mon"}, {"rows", rows}}));
}

// A snapshot as the gateway answers it: learners, catch-ups and the day's roster.
Json snapshotBody(const Json& students, const Json& catchups, const QString& day,
                  const Json& rows) {
    // The weekday is fixed to "Mon", so the day passed in should be a Monday.
    return Json{{"summary", {{"kind", "institution"}, {"title", "Hillcrest"}}},
                {"students", students},
                {"catchups", catchups},
                {"rosterDay", {{"day", json::toStd(day)}, {"weekDay", "Mon"}, {"rows", rows}}}};
}

// "ana" comes twice under different names, and "ben" has blanks around the slug, no name and a
// teaching space. Together they show which row wins and which fields are filled in.
const Json kThreeRowsTwoLearners =
    Json::array({{{"slot", "07:30"}, {"studentSlug", "ana"}, {"displayName", "Ana Lee"}},
                 {{"slot", "08:15"}, {"studentSlug", " ben "}, {"teachingSpaceSlug", "blue"}},
                 {{"slot", "09:00"}, {"studentSlug", "ana"}, {"displayName", "Ana Again"}}});

class StartupTest : public LiveDashboardTest {
protected:
    // Counts the snapshot requests. The chain begins with one, so this tells how often it ran from
    // the start.
    int contractReads() const {
        return int(out.gateway.callsTo(FakeGateway::kInstitutionDashboard).size());
    }
};

} // namespace

TEST(StartupRules, PlaceholdersKeepFirstAppearanceAndNameALearnerWithoutOneBySlug) {
    const QList<QVariantMap> records =
        placeholderStudentsFromRosterDay(rosterDay(kDay, kThreeRowsTwoLearners));
    // Three rows give two records, and ana keeps the name of her first row; "Ana Again" is
    // ignored.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], (QVariantMap{{"slug", "ana"},
                                       {"studentNumber", "ana"},
                                       {"name", "Ana Lee"},
                                       {"displayName", "Ana Lee"}}));
    // The slug is trimmed and also serves as both names. The teaching space key appears just
    // because this row has one; ana's record lacks it.
    EXPECT_EQ(records[1], (QVariantMap{{"slug", "ben"},
                                       {"studentNumber", "ben"},
                                       {"name", "ben"},
                                       {"displayName", "ben"},
                                       {"teaching_space_slug", "blue"}}));
}

// The time left is measured on the server's clock and added to the local one, so a device whose
// clock is hours off still lets a presence run out at the right moment.
TEST(StartupRules, PresenceExpiriesMoveOntoTheLocalClockWithinNinetySeconds) {
    // The local clock and the server time below are far apart on purpose: comparing the expiry
    // directly with the local time would give wrong results.
    const QDateTime localNow = localAt(QStringLiteral("2026-01-05"), "08:15:00");
    const QString server = QStringLiteral("2026-01-05T03:00:00.000Z");
    // The time left is held between 0 and 90 seconds. 03:05:00 is 300 seconds after the server's
    // 03:00:00, so it becomes 90; 02:59:00 is -60, so it becomes 0. With its offset,
    // 05:00:20+02:00 is 03:00:20 in UTC, which leaves 20.
    const struct {
        const char* expiresAt;
        QDateTime expected; // invalid: kept as received
    } cases[] = {
        {"2026-01-05T03:05:00.000Z", localNow.addSecs(90)}, // 5 minutes left: 90 seconds
        {"2026-01-05T02:59:00.000Z", localNow},             // already expired: now
        {"2026-01-05T03:00:30Z", localNow.addSecs(30)},
        {"2026-01-05T05:00:20+02:00", localNow.addSecs(20)},
        {"soon", QDateTime()},
    };
    // All cases go in as one list, so an unreadable expiry is also shown not to disturb its
    // neighbours. The extra field x shows that the rest of a record is carried over.
    Json items = Json::array();
    for (const auto& k : cases)
        items.push_back(Json{{"studentSlug", "ana"}, {"expiresAt", k.expiresAt}, {"x", 1}});
    const QList<QVariantMap> withServer =
        presenceInLocalTime(Json{{"items", items}, {"serverTime", json::toStd(server)}}, localNow);
    // Without a readable server time there is nothing to measure the time left against, so
    // expiries stay as received.
    const QList<QVariantMap> withoutServer = presenceInLocalTime(Json{{"items", items}}, localNow);
    const QList<QVariantMap> unreadable =
        presenceInLocalTime(Json{{"items", items}, {"serverTime", "later"}}, localNow);
    // Checked before the loop, which reads the results by index: an item with an unreadable expiry
    // must be kept, not dropped.
    ASSERT_EQ(withServer.size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& k = cases[i];
        const QString got = withServer[i].value("expiresAt").toString();
        if (k.expected.isValid())
            EXPECT_EQ(QDateTime::fromString(got, Qt::ISODateWithMs), k.expected) << k.expiresAt;
        else
            EXPECT_EQ(got, QString::fromLatin1(k.expiresAt));
        EXPECT_EQ(withServer[i].value("x").toInt(), 1) << "other fields stay";
        EXPECT_EQ(withoutServer[i].value("expiresAt").toString(), QString::fromLatin1(k.expiresAt));
        EXPECT_EQ(unreadable[i].value("expiresAt").toString(), QString::fromLatin1(k.expiresAt));
    }
    // An answer without items gives an empty list, not an error.
    EXPECT_TRUE(presenceInLocalTime(Json{{"serverTime", json::toStd(server)}}, localNow).isEmpty());
}

TEST(StartupRules, ALiveLearnerEventKeepsWhatTheLastFullLoadKnew) {
    // "Ben" is capitalised here while the known set below has "ben", so the match must ignore
    // letter case, yet the record keeps its own spelling.
    const QList<QVariantMap> current{learner("ana", "Ana"), learner("Ben", "ben"),
                                     learner("cy", "Cy")};
    // The result is the event's learners plus the current ones that the last full load knew. In
    // the first case ana is known and stays, while Ben is in neither set and goes. An empty event
    // with nothing known keeps the whole list, so an early event cannot blank the screen. Records
    // without a slug are dropped, and "ZED" and "zed" are one learner. In the last case "mo" sorts
    // before "Nina".
    const struct {
        const char* name;
        QList<QVariantMap> event;
        QSet<QString> known;
        QStringList expected;
    } cases[] = {
        {"a learner of the last load missing from the event stays",
         {learner("cy", "Cy"), learner("dee", "Dee")},
         {"ana", "cy"},
         {"ana", "cy", "dee"}},
        {"an empty event before any full load keeps the list", {}, {}, {"ana", "Ben", "cy"}},
        {"an empty event after a full load keeps what it knew", {}, {"ben"}, {"Ben"}},
        {"the later record of a slug wins, any case, sorted by name",
         {learner("ZED", "Zed"), learner("zed", "Aaron"), learner("", "No slug")},
         {},
         {"zed"}},
        {"a learner without a name sorts by slug",
         {learner("mo"), learner("ana", "Nina")},
         {},
         {"mo", "ana"}},
    };
    for (const auto& k : cases) {
        const QList<QVariantMap> merged = mergeLiveLearnerEvent(k.event, current, k.known);
        EXPECT_EQ(slugsOf(merged), k.expected) << k.name;
    }
}

TEST_F(StartupTest, TheContractSeedWritesTheShownDayOnlyWhenTheDeviceHasNothingForIt) {
    InstitutionDashboardController& c = open(true);
    institution::ScheduleStore& schedule = c.facade().schedule();
    // A second id of the same centre. Rows and patterns stored under it must hold the seed back as
    // much as those under the main id.
    const QString alias = QStringLiteral("77");
    // Two rows should be written. The third is dated a week later and the fourth has a blank slot,
    // so both are left out; the blanks around "s1" are trimmed.
    const Json rows =
        Json::array({{{"slot", "07:30"}, {"studentSlug", "ana"}},
                     {{"slot", "08:15"}, {"studentSlug", "ben"}, {"classSessionSlug", " s1 "}},
                     {{"slot", "09:00"}, {"studentSlug", "cy"}, {"day", "2024-05-13"}},
                     {{"slot", " "}, {"studentSlug", "dee"}}});
    using Outcome = ContractScheduleSeed::Outcome;
    // The seed is just a fallback: rows already stored for the day, or a weekly pattern in force
    // on it, stop it from writing anything. Each case prepares the tables in its own way and then
    // runs the same seed.
    const struct {
        const char* name;
        std::function<void()> before;
        Outcome outcome;
        QStringList stored;
    } cases[] = {
        {"a day the device has nothing for",
         [] {},
         Outcome::written,
         {"07:30|ana|", "08:15|ben|s1"}},
        {"a weekly pattern of this weekday from an earlier date",
         [&] {
             // 29 April is the Monday one week before the shown day, so its pattern already covers
             // that day, although it is stored under the second id.
             out.tmp.exec(QStringLiteral("INSERT INTO schedule_weekly_days (franchise_id, day, "
                                         "teaching_space_slug, authored) VALUES (?, "
                                         "'2024-04-29', '', 1)"),
                          {alias});
         },
         Outcome::weeklyPattern,
         {}},
        {"a weekly pattern that starts later",
         [&] {
             // 13 May is the Monday after the shown day. The pattern is not in force yet, so the
             // seed still writes.
             out.tmp.exec(QStringLiteral("INSERT INTO schedule_weekly_days (franchise_id, day, "
                                         "teaching_space_slug, authored) VALUES (?, "
                                         "'2024-05-13', '', 1)"),
                          {kCentre});
         },
         Outcome::written,
         {"07:30|ana|", "08:15|ben|s1"}},
        {"a pattern of another weekday",
         [&] {
             // 30 April is a Tuesday, so its pattern says nothing about a Monday.
             out.tmp.exec(QStringLiteral("INSERT INTO schedule_weekly_days (franchise_id, day, "
                                         "teaching_space_slug, authored) VALUES (?, "
                                         "'2024-04-30', '', 1)"),
                          {kCentre});
         },
         Outcome::written,
         {"07:30|ana|", "08:15|ben|s1"}},
        {"a row of the day under another id of the centre",
         [&] {
             // One stored row is enough to stop the seed: the row stays and the snapshot's rows
             // are not added beside it.
             out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, "
                                         "slot, student_slug) VALUES (?, ?, 'Mon', '10:00', "
                                         "'old')"),
                          {alias, kDay});
         },
         Outcome::dayHasRows,
         {"10:00|old|"}},
    };
    for (const auto& k : cases) {
        // The cases share one database, so both tables are emptied first, and before k.before()
        // fills them again. Otherwise the rows of one case would decide the outcome of the next.
        out.tmp.exec(QStringLiteral("DELETE FROM schedule"));
        out.tmp.exec(QStringLiteral("DELETE FROM schedule_weekly_days"));
        k.before();
        // Both ids are searched for existing rows, while new rows are stored under the main id, as
        // the count below confirms.
        const ContractScheduleSeed seed = runTask(seedScheduleFromContractRosterDay(
            schedule, {kCentre, alias}, kCentre, rosterDay(kDay, rows)));
        EXPECT_EQ(seed.outcome, k.outcome) << k.name;
        QStringList stored;
        for (const QVariantMap& r : out.tmp.rows(
                 QStringLiteral("SELECT slot, student_slug, class_session_slug, franchise_id, "
                                "day FROM schedule ORDER BY slot")))
            stored << r.value("slot").toString() + u'|' + r.value("student_slug").toString() +
                          u'|' + r.value("class_session_slug").toString();
        EXPECT_EQ(stored, k.stored) << k.name;
        if (k.outcome == Outcome::written) {
            // Just the row with another date is counted here; the one with the blank slot is
            // dropped without being counted.
            EXPECT_EQ(seed.otherDays, 1) << "the row of 2024-05-13 is left out";
            EXPECT_EQ(out.tmp
                          .value(QStringLiteral("SELECT COUNT(*) FROM schedule WHERE "
                                                "franchise_id = ? AND day = ? AND week_day = "
                                                "'Mon'"),
                                 {kCentre, kDay})
                          .toInt(),
                      2);
        }
    }
    EXPECT_FALSE(logged("skipped 1 rows of other days").isEmpty());
}

TEST_F(StartupTest, TheContractSeedFillsAnEmptyListAndPublishesTheCatchupTargets) {
    // ana has two targets and the later one, center, wins. ben has none and gets center by
    // default, and the entry with a blank learner is skipped. The student list is empty, so the
    // learners must come from the roster rows.
    out.gateway.setInstitutionDashboard(
        kCentre,
        snapshotBody(Json::array(),
                     Json::array({{{"id", "c1"}, {"studentSlug", "ana"}, {"target", "home"}},
                                  {{"id", "c2"}, {"studentSlug", "ben"}},
                                  {{"id", "c3"}, {"studentSlug", "ana"}, {"target", "center"}},
                                  {{"id", "c4"}, {"studentSlug", " "}, {"target", "home"}}}),
                     kDay, kThreeRowsTwoLearners));
    InstitutionDashboardController& c = open(true);
    runTask(c.startup().seedFromTessalyContract());
    // The dashboard's own list and the shared source are separate. Both are filled here, but they
    // part ways in the second snapshot below.
    EXPECT_EQ(slugsOf(c.state().students), (QStringList{"ana", "ben"}));
    EXPECT_EQ(slugsOf(students->studentsSource().value()), (QStringList{"ana", "ben"}));
    const QMap<QString, QString> targets{{"ana", "center"}, {"ben", "center"}};
    EXPECT_EQ(c.state().catchupTargetBySlug, targets);
    EXPECT_EQ(students->catchupTargets().value(), targets);
    // The same call also stores the day's rows, all three of them, although they name just two
    // learners.
    EXPECT_EQ(storedDay(kDay), (QStringList{"07:30|ana", "08:15|ben", "09:00|ana"}));

    // A list a source has filled already stays; the shared list follows the snapshot.
    out.gateway.setInstitutionDashboard(
        kCentre, snapshotBody(Json::array({{{"slug", "zoe"}, {"displayName", "Zoe"}}}),
                              Json::array(), kDay, Json::array()));
    // The snapshot now names zoe, has no catch-ups and an empty day. The dashboard's list is not
    // empty any more, so it is left alone.
    runTask(c.startup().seedFromTessalyContract());
    EXPECT_EQ(slugsOf(c.state().students), (QStringList{"ana", "ben"}));
    EXPECT_EQ(slugsOf(students->studentsSource().value()), (QStringList{"zoe"}));
    EXPECT_EQ(c.state().catchupTargetBySlug, targets) << "only a non-empty map replaces it";

    // A failed snapshot is logged and changes nothing.
    out.gateway.on(FakeGateway::kInstitutionDashboard, [](const FakeGateway::Call&) {
        return FakeResponse::json(500, Json{{"error", "down"}});
    });
    // The error must not escape the task, since the snapshot is one source among several and the
    // device's own data can still be shown.
    runTask(c.startup().seedFromTessalyContract());
    EXPECT_FALSE(logged("Tessaly bootstrap seed failed: ").isEmpty());
    EXPECT_EQ(slugsOf(c.state().students), (QStringList{"ana", "ben"}));
}

TEST_F(StartupTest, TheInitialChainRunsOnceAndAForcedCallDuringItReturnsAtOnce) {
    InstitutionDashboardController& c = open(true);
    ScriptedLogic& l = *scriptedLogic;
    int catchupLoads = 0;
    // Stands at the end of the chain: its count shows that the chain ran through, and ran once.
    c.setCatchupLoader([&catchupLoads](bool) -> QCoro::Task<void> {
        ++catchupLoads;
        co_return;
    });
    // Stops the chain at the learners step until the gate opens, so the calls below surely arrive
    // while it is running.
    l.holdStudents = true;
    bool done = false;
    auto first = c.startup().ensureInitialDashboardDataLoaded();
    // Awaits the chain in the background and sets the flag at its end. The task and flag are
    // passed as parameters because they live in the coroutine's frame; captures would go with the
    // temporary lambda at the first suspension. The flag itself must outlive the chain.
    auto watch = [](QCoro::Task<void> t, bool* flag) -> QCoro::Task<void> {
        co_await std::move(t);
        *flag = true;
    }(std::move(first), &done);
    // The chain first has to reach the held step, or the checks below could run before it gets
    // there.
    ASSERT_TRUE(waitUntil([&] { return l.count("students") == 1; }));
    EXPECT_TRUE(c.state().initialDataLoading);
    // Neither call may wait for the running chain: the gate is still closed, so a call that waited
    // would not return.
    runTask(c.startup().ensureInitialDashboardDataLoaded(true));
    runTask(c.startup().ensureInitialDashboardDataLoaded());
    EXPECT_EQ(l.count("students"), 1);
    EXPECT_EQ(contractReads(), 1);

    // Lets the held step go on. From here the chain finishes with the day pull and the catch-ups.
    l.studentsGate->open();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(c.state().initialDataLoading);
    EXPECT_TRUE(c.state().initialDataLoadStarted);
    EXPECT_EQ(l.count("day+pull"), 1);
    EXPECT_EQ(catchupLoads, 1);

    runTask(c.startup().ensureInitialDashboardDataLoaded());
    EXPECT_EQ(l.count("students"), 1) << "done once: only a forced call runs it again";
    // A forced call repeats the chain from the snapshot on, so both counts rise to 2.
    runTask(c.startup().ensureInitialDashboardDataLoaded(true));
    EXPECT_EQ(l.count("students"), 2);
    EXPECT_EQ(contractReads(), 2);
}

TEST_F(StartupTest, AFailedChainRunsWholeAgainOnTheNextCall) {
    InstitutionDashboardController& c = open(true);
    ScriptedLogic& l = *scriptedLogic;
    // One failure is planned: the first learners load throws, the second succeeds.
    l.failStudents = 1;
    runTask(c.startup().ensureInitialDashboardDataLoaded());
    // The flag is taken back after a failure. If it stayed set, an unforced call would take the
    // chain as done and the day would not be pulled.
    EXPECT_FALSE(c.state().initialDataLoadStarted);
    EXPECT_FALSE(c.state().initialDataLoading);
    EXPECT_EQ(l.count("day+pull"), 0) << "the chain stops at the failed step";
    EXPECT_TRUE(logged("learners failed").isEmpty()) << "swallowed without a message";

    runTask(c.startup().ensureInitialDashboardDataLoaded()); // not forced
    // The snapshot is read a second time although it succeeded before: the chain keeps no record
    // of finished steps and does not resume at the failed one.
    EXPECT_EQ(contractReads(), 2) << "again from the contract seed";
    EXPECT_EQ(l.count("students"), 2);
    EXPECT_EQ(l.count("day+pull"), 1);
    EXPECT_TRUE(c.state().initialDataLoadStarted);
}

TEST_F(StartupTest, AfterTheFirstFrameTheSourcesStartInOrderAndTheForcedLoadFindsThemRunning) {
    // A stored row and an active learner are on the device beforehand, so the local source has
    // something to show before the network answers.
    insertRow(kDay, "07:30", "ana");
    out.tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                                "learning_language, franchise_id, status) VALUES ('ana', 'ana', "
                                "'Ana', 'Grade 3', 'English', ?, 'active')"),
                 {kCentre});
    // Five minutes are left on the server's clock, so the expiry checked below is the 90-second
    // limit after the local time.
    out.gateway.setStudentPresence(
        Json::array({{{"studentSlug", "ana"}, {"expiresAt", "2026-01-05T03:05:00.000Z"}}}),
        QStringLiteral("2026-01-05T03:00:00.000Z"));
    InstitutionDashboardController& c = open(true);
    // The centre arrives with the route, before the first frame. Even then no load may start until
    // runAfterFirstFrame().
    c.routeArgumentsChanged({{QStringLiteral("franchiseId"), kCentre}});
    ScriptedLogic& l = *scriptedLogic;
    EXPECT_TRUE(l.calls.isEmpty()) << "nothing before the first frame";
    c.runAfterFirstFrame();
    // The sources finish at different times, so the chain, the presence and the timetable are each
    // waited for. Checking straight after the call would depend on timing.
    ASSERT_TRUE(waitUntil([&] { return c.state().initialDataLoadStarted; }));
    ASSERT_TRUE(waitUntil([&] { return c.state().centrePresence.size() == 1; }));
    EXPECT_EQ(l.count("students"), 1) << "the forced load found the chain running or done";
    EXPECT_EQ(contractReads(), 1);
    EXPECT_EQ(QDateTime::fromString(c.state().centrePresence[0].value("expiresAt").toString(),
                                    Qt::ISODateWithMs),
              now.addSecs(90));
    ASSERT_TRUE(waitUntil([&] { return l.count("timing") == 1; }));
    // The pending mark must be gone once the timetable has loaded.
    EXPECT_FALSE(c.startup().firstTimetableLoadPending());
    // The device's learners came first.
    EXPECT_EQ(slugsOf(students->studentsSource().value()), (QStringList{"ana"}));
}

TEST_F(StartupTest, APresenceAnswerAfterAnAccountSwitchChangesNothing) {
    out.gateway.setStudentPresence(
        Json::array({{{"studentSlug", "ana"}, {"expiresAt", "2026-01-05T03:00:10.000Z"}}}),
        QStringLiteral("2026-01-05T03:00:00.000Z"));
    // Replaces the plain presence route with one that gives the same answer later.
    out.gateway.on(FakeGateway::kStudentPresence, [](const FakeGateway::Call&) {
        FakeResponse r = FakeResponse::json(
            200, Json{{"items", Json::array({{{"studentSlug", "ana"},
                                              {"expiresAt", "2026-01-05T03:00:10.000Z"}}})},
                      {"serverTime", "2026-01-05T03:00:00.000Z"}});
        // The delay leaves time to switch the account while the answer is still on its way.
        r.delayMs = 300;
        return r;
    });
    InstitutionDashboardController& c = open(true);
    bool done = false;
    auto late = [](QCoro::Task<void> t, bool* flag) -> QCoro::Task<void> {
        co_await std::move(t);
        *flag = true;
    }(c.startup().refreshCentreActivity(), &done);
    // The mark is set before the call first waits, so it can already be seen here. It is also what
    // turns the second call away.
    EXPECT_TRUE(c.state().centreActivityRefreshing);
    runTask(c.startup().refreshCentreActivity()); // one at a time
    // The answer now belongs to the former account and must be dropped when it arrives. The
    // refreshing mark still has to be cleared, or no later refresh could start.
    out.scope = QStringLiteral("scope-b");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(c.state().centrePresence.isEmpty());
    EXPECT_FALSE(c.state().centreActivityRefreshing);
    // The overlapping call sent no request of its own.
    EXPECT_EQ(out.gateway.callsTo(FakeGateway::kStudentPresence).size(), 1);

    // Under the new scope the same answer is taken. Ten seconds are left, which is below the
    // limit, so they are kept in full.
    runTask(c.startup().refreshCentreActivity());
    ASSERT_EQ(c.state().centrePresence.size(), 1);
    EXPECT_EQ(QDateTime::fromString(c.state().centrePresence[0].value("expiresAt").toString(),
                                    Qt::ISODateWithMs),
              now.addSecs(10));

    // Covered by another page, or in the background: nothing is asked.
    const qsizetype asked = out.gateway.callsTo(FakeGateway::kStudentPresence).size();
    // The two conditions are tried one at a time, so each is shown to be enough to stop the
    // request.
    onTop = false;
    runTask(c.startup().refreshCentreActivity());
    onTop = true;
    active = false;
    runTask(c.startup().refreshCentreActivity());
    EXPECT_EQ(out.gateway.callsTo(FakeGateway::kStudentPresence).size(), asked);
}

TEST_F(StartupTest, TheRosterBeatReloadsTheDayAtMostEveryTwelveSecondsWhileNothingIsSaved) {
    InstitutionDashboardController& c = open(true);
    ScriptedLogic& l = *scriptedLogic;
    // The beat's reload is logged with "background", which keeps it apart from the initial chain's
    // "day+pull".
    const QString reload = QStringLiteral("day+pull+background");
    // The steps build on each other: the clock runs on, and each step undoes what held the
    // previous one back. The last reload before the blocked steps is at 12 seconds and the next
    // step moves the clock to 24, so a reload stays due until the final step, where it runs. Beats
    // that are skipped do not restart the interval.
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool reloads;
    } steps[] = {
        {"due", [] {}, true},
        {"eleven seconds later", [&] { now = now.addSecs(11); }, false},
        {"twelve seconds after the last", [&] { now = now.addSecs(1); }, true},
        {"while a placement is saved",
         [&] {
             // Twelve more seconds make a reload due, so the pending write alone holds it back. A
             // reload now could overwrite the placement being saved.
             now = now.addSecs(12);
             l.writes.pending = 1;
         },
         false},
        {"on the learners tab",
         [&] {
             l.writes.pending = 0;
             c.setCurrentTab(kStudentsTab);
         },
         false},
        {"while the first loads run",
         [&] {
             c.setCurrentTab(kRosterTab);
             c.mutableState().initialDataLoading = true;
         },
         false},
        {"covered by another page",
         [&] {
             c.mutableState().initialDataLoading = false;
             onTop = false;
         },
         false},
        {"shown again", [&] { onTop = true; }, true},
    };
    for (const auto& step : steps) {
        step.setUp();
        const int before = l.count(reload);
        timers.fire(InstitutionDashboardController::kRosterTick);
        // A reload may still be running when the timer call returns. Without this wait, the count
        // could be read too early, and the next beat could be skipped because a refresh is under
        // way.
        ASSERT_TRUE(waitUntil([&] { return !c.state().authoritativeRosterRefreshing; }));
        EXPECT_EQ(l.count(reload) > before, step.reloads) << step.name;
    }
}

TEST_F(StartupTest, TheCatchupTabsSignalsReloadAtMostEverySixtySeconds) {
    InstitutionDashboardController& c = open(true);
    int loads = 0;
    // The loader must be called unforced from the beat.
    c.setCatchupLoader([&loads](bool force) -> QCoro::Task<void> {
        EXPECT_FALSE(force);
        ++loads;
        co_return;
    });
    // The roster tick drives these signals too, but on another tab it must leave them alone.
    timers.fire(InstitutionDashboardController::kRosterTick);
    EXPECT_EQ(loads, 0) << "only while the catch-up tab is shown";
    c.setCurrentTab(kCatchupTab);
    const struct {
        // Added up, the beats fall at 0, 30, 59, 60, 63 and 120 seconds. Loads run at 0, 60 and
        // 120: the minute counts from the last load, not from the last beat, and exactly 60
        // seconds is enough.
        int seconds;
        int loads;
    } beats[] = {{0, 1}, {30, 1}, {29, 1}, {1, 2}, {3, 2}, {60, 3}}; // seconds since the last beat
    for (const auto& b : beats) {
        now = now.addSecs(b.seconds);
        timers.fire(InstitutionDashboardController::kRosterTick);
        // The next beat must not meet a refresh that is still running, or it would be skipped for
        // that reason and not for the interval.
        ASSERT_TRUE(waitUntil([&] { return !c.state().liveRosterSignalsRefreshing; }));
        EXPECT_EQ(loads, b.loads) << b.seconds;
    }
}
