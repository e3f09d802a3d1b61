/*
 * Drives a ParentDashboardController through opening, account changes, resuming, progress events
 * and saved data, then checks what it shows and what ends up in the local database. Tests arrange
 * the fixture's session, learners and flags, call open(), and wait with waitReady() or
 * waitUntil(), because loading runs on the event loop. A gate in studentsGate holds back the
 * learners' answer, which lets a test look at the state between request and answer. Tests at the
 * end read the parents table to check which row a guardian gets, under which name and centre.
 */
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "tests/parent_dashboard/dashboard_fixture.h"

#include <QProcess>

namespace tessaly::parent {
namespace {

using test::pump;
using test::runTask;
using test::waitUntil;
using test_support::DashboardTest;
using test_support::learner;
using test_support::studentDto;

class ParentDashboardLoad : public DashboardTest {};

TEST_F(ParentDashboardLoad, AGuardianSessionLoadsTheFamilyAndItsFollowUps) {
    homeTasks = {Json{{"id", "a1"},
                      {"studentSlug", "kiran"},
                      {"status", "assigned"},
                      {"assigned_at", "2026-12-17T08:00:00Z"}}};
    open();
    ASSERT_TRUE(waitReady());
    EXPECT_TRUE(dashboard->adultContextReady());
    EXPECT_EQ(shownSlugs(), (QStringList{"kiran", "maya"}));
    EXPECT_EQ(dashboard->franchiseId(), std::optional<QString>(QStringLiteral("riverside")));
    ASSERT_TRUE(dashboard->franchise());
    EXPECT_EQ(json::toQString(json::member(centreMap(*dashboard->franchise()), "name")),
              QStringLiteral("Riverside Reading"));
    EXPECT_EQ(attached, QStringList{"u-naidoo"});
    // Home tasks, invoices and the schedule are waited for one by one, as a ready dashboard may
    // still be fetching them. The revision comes first so that the list is not read before an
    // answer has been applied.
    ASSERT_TRUE(waitUntil([this] { return dashboard->homeTasksRevision() > 0; }));
    EXPECT_EQ(dashboard->activeHomeTasks().size(), 1);
    EXPECT_TRUE(waitUntil([this] { return invoiceAsks.size() == 2; }));
    EXPECT_TRUE(waitUntil([this] { return scheduleRefreshes == 1; }));
    ASSERT_TRUE(family);
    EXPECT_EQ(family->linkedCentre, QStringLiteral("riverside"));
    EXPECT_EQ(family->linkedStudents.size(), 2);
    // The learners are stored and the guardian has a local row that the preferences remember.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT slug FROM students ORDER BY slug")).size(), 2);
    // The key is the prefix followed by the guardian's slug, so each guardian on a device has
    // their own remembered row id. It must equal the id that resolveParentId() gives.
    const auto parentId = prefs->getInt(kGuardianParentIdPrefix + QStringLiteral("u-naidoo"));
    ASSERT_TRUE(parentId);
    EXPECT_EQ(dashboard->resolveParentId(), parentId);
}

TEST_F(ParentDashboardLoad, AnAccountChangeMidLoadLeavesNothingOfTheOldAccount) {
    // Set before open() so that the very first fetch is held and the account can change between
    // its request and its answer.
    studentsGate = std::make_shared<async::Gate>();
    QStringList everShown;
    open();
    // Recording at every change catches learners who appear only for a moment, which a check of
    // the final list would miss.
    QObject::connect(dashboard.get(), &ParentDashboardController::changed, dashboard.get(), [&] {
        for (const FamilyChild& s : dashboard->students())
            everShown.append(s.slug());
    });
    // The change must begin after the request has gone out; otherwise there would be no old answer
    // to drop.
    ASSERT_TRUE(waitUntil([this] { return studentFetches == 1; }));
    // Another guardian signs in while the first one's learners are on their way.
    SessionScopeChanges::beginCredentialChange();
    EXPECT_FALSE(dashboard->adultContextReady());
    scope = QStringLiteral("[\"u-other\",\"t-riverside\",\"riverside\"]");
    session.userSlug = QStringLiteral("u-other");
    // The held fetch still needs its gate, so a copy is kept while the member is cleared. The new
    // account's fetch then has no gate to wait for.
    const std::shared_ptr<async::Gate> oldGate = studentsGate;
    studentsGate.reset();
    oldGate->open(); // the old account's answer lands during the change
    pump(20);
    EXPECT_TRUE(dashboard->students().isEmpty());
    students.students = {studentDto(learner("zara", "Zara"))};
    students.guardianStudents.clear();
    // Nothing here calls load(): the end of the change, with signedIn set, is what brings in the
    // new account's learners. Their data therefore has to be in place before this line.
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    ASSERT_TRUE(waitUntil([this] { return shownSlugs() == QStringList{"zara"}; }));
    EXPECT_FALSE(everShown.contains(QStringLiteral("kiran")));
    EXPECT_FALSE(everShown.contains(QStringLiteral("maya")));
    EXPECT_TRUE(dashboard->adultContextReady());
}

TEST_F(ParentDashboardLoad, TheScreensParentIdWinsOverTheRoutes) {
    session.role = QStringLiteral("centre_admin"); // not a guardian: the local path
    // Both ids get a real row, so either could be loaded and the result shows which one was
    // chosen: 7 while both are given, 9 once only the route's is left.
    files.exec(
        QStringLiteral("INSERT INTO parents (id, name, franchise_id) VALUES (7, 'Seven', -1)"));
    files.exec(
        QStringLiteral("INSERT INTO parents (id, name, franchise_id) VALUES (9, 'Nine', -1)"));
    ParentDashboardArgs args;
    args.parentId = 7;
    args.routeParentId = 9;
    open(args);
    ASSERT_TRUE(waitReady());
    ASSERT_TRUE(dashboard->parentRow());
    EXPECT_EQ(json::readInt(parentMap(*dashboard->parentRow()), {"id"}), 7);

    // Without the screen's id, the route's fills it.
    args.parentId.reset();
    dashboard.reset();
    open(args);
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(json::readInt(parentMap(*dashboard->parentRow()), {"id"}), 9);
}

TEST_F(ParentDashboardLoad, AChildsDeviceNeverBecomesAParentDashboard) {
    childDevice = true;
    int childSignals = 0;
    open();
    // Connected after open(), so the test relies on the signal being sent later, from the event
    // loop.
    QObject::connect(dashboard.get(), &ParentDashboardController::childDeviceDetected,
                     dashboard.get(), [&] { ++childSignals; });
    ASSERT_TRUE(waitUntil([&] { return childSignals == 1; }));
    // Gives a fetch or a load that should not happen time to show up before the counts are
    // compared with zero.
    pump(20);
    EXPECT_FALSE(dashboard->adultContextReady());
    EXPECT_EQ(studentFetches, 0);
    EXPECT_EQ(dashboard->dashboardRuns(), 0);
    EXPECT_FALSE(dashboard->pollTimer().isActive());
}

TEST_F(ParentDashboardLoad, NoParentIdGivesTheLoadFailedState) {
    // This role takes the local path, and neither the arguments nor the parents table offers an id
    // here, so the load has to end in failure and not keep loading.
    session.role = QStringLiteral("centre_admin");
    open();
    ASSERT_TRUE(waitUntil([this] { return dashboard->loadFailed(); }));
    EXPECT_EQ(dashboard->lastErrorText(), ParentDashboardController::kNoParent);
    EXPECT_FALSE(dashboard->loading());
}

TEST_F(ParentDashboardLoad, ResumeRestartsThePeriodAndTicksWaitForARunningLoad) {
    open();
    ASSERT_TRUE(waitReady());
    // The first load's follow-ups must be over before the counts below are taken, or they would
    // raise them and look like work done by the tick.
    ASSERT_TRUE(
        waitUntil([this] { return dashboard->liveRefreshRuns() >= 1 && homeTaskFetches >= 1; }));
    pump(20);
    studentsGate = std::make_shared<async::Gate>();
    // Detached because this load cannot finish until the gate opens further down.
    async::detach(QStringLiteral("test.load"), dashboard->load());
    ASSERT_TRUE(waitUntil([this] { return dashboard->refresh().loading(); }));
    const int runs = dashboard->dashboardRuns();
    const int liveRuns = dashboard->liveRefreshRuns();

    // Longer than the 1000 ms allowed below. A timer that was not restarted would have at most
    // kPollMs - 1100 left and fail the check; a restarted one has nearly the whole of kPollMs.
    pump(1100);
    dashboard->onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(dashboard->pollTimer().isActive());
    EXPECT_GT(dashboard->pollTimer().remainingTime(), ParentDashboardController::kPollMs - 1000);
    // Called directly, so the test need not wait a whole period. With a load still running, the
    // tick must start neither a dashboard run nor a live refresh.
    dashboard->pollTick();
    pump(20);
    EXPECT_EQ(dashboard->dashboardRuns(), runs);
    EXPECT_EQ(dashboard->liveRefreshRuns(), liveRuns);

    studentsGate->open();
    ASSERT_TRUE(waitUntil([this] { return !dashboard->refresh().loading(); }));
    dashboard->onApplicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_FALSE(dashboard->pollTimer().isActive());
}

TEST_F(ParentDashboardLoad, ProgressEventsWithin200msGiveOneReloadEach) {
    open();
    ASSERT_TRUE(waitReady());
    pump(50);
    const int before = family->forcedLoads;
    const qint64 parentId = *dashboard->resolveParentId();
    // Added after the first load, so the player can be listed at the end only if the reload reads
    // the local database again.
    files.exec(QStringLiteral("INSERT INTO arcade_players (parent_id, screen_name, created_at) "
                              "VALUES (?, 'Rocket', '2026-12-18T08:00:00')"),
               {parentId});
    // The events come about 0, 50 and 100 ms after the first, all inside one 200 ms window, so
    // they share one reload.
    for (int i = 0; i < 3; ++i) {
        dashboard->onProgressChanged(QStringLiteral("kiran"));
        pump(50);
    }
    ASSERT_TRUE(waitUntil([&] { return family->forcedLoads > before; }));
    // Waits past another 200 ms window, so that a second reload would be counted.
    pump(300);
    EXPECT_EQ(family->forcedLoads, before + 1);
    EXPECT_EQ(dashboard->arcadePlayers().size(), 1);
}

TEST_F(ParentDashboardLoad, SavedLearnersMarkTheDashboardReadyBeforeTheServiceAnswers) {
    callSaved = true;
    savedStudents = {studentDto(learner("kiran", "Kiran (saved)"))};
    studentsGate = std::make_shared<async::Gate>();
    open();
    // The gate is still closed, so readiness can come only from the saved list. That list has one
    // learner and the service has two, which tells the sources apart.
    ASSERT_TRUE(waitUntil([this] { return dashboard->refresh().ready(); }));
    EXPECT_TRUE(dashboard->showingSavedPlayers());
    EXPECT_EQ(shownSlugs(), QStringList{"kiran"});
    studentsGate->open();
    ASSERT_TRUE(waitUntil([this] { return shownSlugs().size() == 2; }));
    EXPECT_FALSE(dashboard->showingSavedPlayers());
}

TEST_F(ParentDashboardLoad, LearnersAreOneEachWithTheLocalRowUnderTheServersValues) {
    // Kiran exists locally with a column the server does not send.
    files.exec(QStringLiteral(
        "INSERT INTO students (name, school_grade, slug, learning_language, franchise_id, "
        "current_school) VALUES ('Kiran Old', '3', 'kiran', 'English', 1, 'Hill Primary')"));
    // The first two slugs differ only in case and count as one learner. The later entry wins, so
    // the name is "Kiran B", not "Kiran A" or the local "Kiran Old".
    students.students = {studentDto(learner("kiran", "Kiran A")),
                         studentDto(learner("KIRAN", "Kiran B")),
                         studentDto(learner("maya", "Maya"))};
    students.guardianStudents = students.students;
    open();
    ASSERT_TRUE(waitReady());
    const QList<Json> shown = familyChildMaps(dashboard->students());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(json::toQString(json::member(shown[0], "name")), QStringLiteral("Kiran B"));
    // The local row's own columns stay under the server's values.
    EXPECT_TRUE(json::member(shown[0], "id").is_number_integer());
    EXPECT_EQ(json::toQString(json::member(shown[0], "learning_language")),
              QStringLiteral("English"));
    EXPECT_EQ(dashboardStudentSlug(shown[1]), QStringLiteral("maya"));
}

// Reads one value through the sqlite3 command line tool, a separate process, so it sees what is
// committed to the file and not what the dashboard holds in memory. It waits up to five seconds;
// if the tool cannot start, the result is an empty string.
QString sqlite3Value(const QString& file, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(ParentDashboardLoad, AReturningGuardianReusesTheirRowAndItIsRenamed) {
    open();
    ASSERT_TRUE(waitReady());
    const qint64 firstId = *dashboard->resolveParentId();
    // Despite its name, this holds the row's updated_at after the first visit, to compare with the
    // stamp after the rename.
    const QString createdAt = sqlite3Value(
        files.path(), QStringLiteral("SELECT updated_at FROM parents WHERE id = %1").arg(firstId));
    dashboard.reset();
    pump(1100); // the stamp has seconds

    // The spaces around the name are deliberate: both the stored and the shown name must come out
    // trimmed.
    session.displayName = QStringLiteral("  Asha Pillay ");
    open();
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(*dashboard->resolveParentId(), firstId);
    EXPECT_EQ(json::toQString(json::member(parentMap(*dashboard->parentRow()), "name")),
              QStringLiteral("Asha Pillay"));
    // Two columns are joined into one value and split again below, which works as long as the name
    // holds no '|'.
    const QString row = sqlite3Value(
        files.path(),
        QStringLiteral("SELECT name || '|' || updated_at FROM parents WHERE id = %1").arg(firstId));
    const QStringList parts = row.split(u'|');
    ASSERT_EQ(parts.size(), 2) << row.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("Asha Pillay"));
    EXPECT_NE(parts[1], createdAt);
    EXPECT_NE(json::toQString(json::member(parentMap(*dashboard->parentRow()), "updated_at")),
              createdAt);
    EXPECT_EQ(sqlite3Value(files.path(), QStringLiteral("SELECT COUNT(*) FROM parents")),
              QStringLiteral("1"));
}

// One row of the table: the session's centre, the screen's centre and the display name go in;
// whether a mapping is sent and what the parents row stores are expected back.
struct GuardianCentreCase {
    const char* name;
    const char* sessionCentre;
    std::optional<QString> screenCentre;
    const char* displayName;
    bool mappingSent;
    const char* storedFranchise; // the local row's franchise_id
    const char* storedName;
};

class GuardianCentres : public DashboardTest,
                        public ::testing::WithParamInterface<GuardianCentreCase> {};

TEST_P(GuardianCentres, CentreMappingAndParentRow) {
    const GuardianCentreCase& c = GetParam();
    session.franchiseId = QString::fromUtf8(c.sessionCentre);
    session.franchiseName.clear();
    session.displayName = QString::fromUtf8(c.displayName);
    ParentDashboardArgs args;
    args.franchiseId = c.screenCentre;
    open(args);
    ASSERT_TRUE(waitReady());
    // A mapping could still be sent after the dashboard is ready, so the cases that expect none
    // wait a little before checking.
    pump(20);
    EXPECT_EQ(!attached.isEmpty(), c.mappingSent);
    const auto rows = sqlRows(QStringLiteral("SELECT name, franchise_id FROM parents"));
    ASSERT_EQ(rows.size(), 1);
    // Compared as text, since the column holds centre slugs such as "riverside" as well as -1.
    EXPECT_EQ(rows[0].value(QStringLiteral("franchise_id")).toString(),
              QString::fromUtf8(c.storedFranchise));
    EXPECT_EQ(rows[0].value(QStringLiteral("name")).toString(), QString::fromUtf8(c.storedName));
}

// "public" is stored in the row but no mapping is sent for it. With no centre at all the row gets
// -1. In "screen" the session has none, so the screen's "hillside" is both sent and stored. An
// empty display name is stored as "Guardian". The first field becomes the test's name, so it must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, GuardianCentres,
    ::testing::Values(
        GuardianCentreCase{"public", "public", std::nullopt, "Asha", false, "public", "Asha"},
        GuardianCentreCase{"none", "", std::nullopt, "Asha", false, "-1", "Asha"},
        GuardianCentreCase{"screen", "", QStringLiteral("hillside"), "Asha", true, "hillside",
                           "Asha"},
        GuardianCentreCase{"noName", "riverside", std::nullopt, "", true, "riverside", "Guardian"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParentDashboardLoad, TheGuardiansNameComesFromTheLearnersWhenTheSessionHasNone) {
    session.displayName.clear();
    // The first and last name carried by the learner are joined with a space. In the "noName" case
    // above, where the learners are left as the fixture has them, the result is "Guardian"
    // instead.
    Json kiran = learner("kiran", "Kiran");
    kiran["guardianFirstName"] = "Lerato";
    kiran["guardianLastName"] = "Mokoena";
    students.guardianStudents = {studentDto(kiran)};
    students.students = students.guardianStudents;
    open();
    ASSERT_TRUE(waitReady());
    EXPECT_EQ(json::toQString(json::member(parentMap(*dashboard->parentRow()), "name")),
              QStringLiteral("Lerato Mokoena"));
}

} // namespace
} // namespace tessaly::parent
