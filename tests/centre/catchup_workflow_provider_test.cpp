/*
 * Tests the catch-up workflow provider, which joins saved rows, device rows and two back-end
 * sources into one list per centre and writes the outcome back. A full refresh delivers a loading
 * section built from the device, then a final one with the back-end's answer or a failure flag.
 * The fixture collects the sections and shortens the limits to fractions of a second, so the tests
 * can check order, flags, written rows and the lifetime of a shared entry. Refreshes are started
 * by counters or by invalidation, and a change of sync scope builds the entry again.
 * WatcherFamily, which keeps handlers by key, is tested on its own.
 */
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/report_cards/report_card_tables.h"
#include "app/services/scope_changes.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using report_cards::ReportCardCache;
using report_cards::RowsSection;
using screens::CatchupWorkflowProviders;

namespace {

// The same text is the scope the providers are given and the scope of the fixture's own cache, so
// tests read exactly the list the workflow saves.
const QString kScope = QStringLiteral(R"(["u1","t1","c1"])");

class CatchupWorkflow : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        screens::CatchupProviderDeps d;
        d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        d.database = &out.tmp.helper();
        // Kept in the fixture as well as given to the providers: save() can put rows in place
        // before a watch starts, and saved() sees what a refresh wrote.
        savedLists = report_cards::databaseSections(out.tmp.helper());
        d.sections = savedLists;
        // Reads the member at each call, so a test can sign out in the middle of a refresh. The
        // resolver below takes copies of both values at the moment it is called.
        d.currentSyncScope = [this] { return syncScope; };
        d.resolveSyncScope = [this]() { return resolved(syncScope, resolverThrows); };
        d.clock = [this] { return now; };
        // Short enough to wait out: in the tests, a pump of 100 ms stays inside the keep-alive and
        // one of 600 ms goes past it.
        d.keepAlive = std::chrono::milliseconds(400);
        d.sourceLimit = std::chrono::milliseconds(400);
        providers = std::make_unique<CatchupWorkflowProviders>(d);
    }
    void TearDown() override {
        // The watch goes before the providers that made it, and the loop then runs so queued work
        // ends while the base fixture still stands.
        watch.reset();
        providers.reset();
        pump(20);
        CentreTest::TearDown();
    }
    // Static and with arguments by value, so the running coroutine refers to nothing in the
    // fixture. As it is a coroutine, the failure appears when the task is awaited and not when it
    // is called.
    static QCoro::Task<std::optional<QString>> resolved(std::optional<QString> scope, bool fail) {
        if (fail)
            throw std::runtime_error("the secure store is locked");
        co_return scope;
    }

    // What the sqlite3 program reads from the file, one line per row, "|" between columns.
    QStringList sqlite(const QString& sql) const {
        // A separate process reads the database file, so it sees what was committed and not what
        // the helper merely holds. If the program is missing or fails, the list is empty and the
        // comparisons fail.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {out.tmp.path(), sql});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    ReportCardCache cache() const {
        return ReportCardCache(savedLists, kScope, QStringLiteral("institution:") + kCentre);
    }
    QList<Json> saved() const {
        return runTask(cache().rows(institution::catchup::kWorkflowSection));
    }
    void save(const char* rowsJson) {
        runTask(cache().write(institution::catchup::kWorkflowSection, Json::parse(rowsJson)));
    }
    void localRow(const char* slug, const char* target = "center", const char* slot = "14:00") {
        runTask(out.tmp.helper().addCatchupRequest(
            kCentre, kDay, QString::fromLatin1(slot), QString::fromLatin1(slug), false,
            QByteArray(target) == "home", QString::fromLatin1(target)));
    }
    void startWatching() {
        // Sections are added to those already collected; a test that starts again must clear them
        // itself if its counts are to begin at zero.
        watch = providers->watchWorkflow(kCentre, [this](const RowsSection& s) { sections << s; });
    }
    // Returns once at least n sections have come. It cannot show that no more follow, so the tests
    // pump the loop afterwards where that matters.
    bool waitSections(int n) {
        return waitUntil([&] { return sections.size() >= n; }, 5000);
    }
    static QStringList keys(const RowsSection& s) {
        QStringList out;
        for (const Json& r : s.value)
            out << json::readString(r, {"workflow_key"}, QString()) + u' ' +
                       json::readString(r, {"status"}, QString());
        return out;
    }
    // One place for each flag, in the order loading, remote failed, cache failed: "L--" is the
    // device phase, "-R-" a final section with a source down, "---" a clean end.
    static QString flags(const RowsSection& s) {
        return QString::fromLatin1(s.loading ? "L" : "-") + (s.remoteFailed ? "R" : "-") +
               (s.cacheFailed ? "C" : "-");
    }
    QStringList allFlags() const {
        QStringList out;
        for (const RowsSection& s : sections)
            out << flags(s);
        return out;
    }
    void offline() {
        out.gateway.scriptAssignmentList(QString(), FakeResponse::drop());
        // The client sends a GET once more after a dropped connection: every answer drops.
        out.gateway.on(FakeGateway::kHomeLessonResults,
                       [](const FakeGateway::Call&) { return FakeResponse::drop(); });
    }
    // Naming the parameter type here lets the tests pass bare brace lists and still get an
    // Assignment.
    Json assignment(FakeGateway::Assignment a) { return a.toJson(); }

    std::optional<QString> syncScope = kScope;
    bool resolverThrows = false;
    QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-06T10:00:00Z"), Qt::ISODate);
    std::shared_ptr<report_cards::SectionStore> savedLists;
    std::unique_ptr<CatchupWorkflowProviders> providers;
    std::unique_ptr<CatchupWorkflowProviders::WorkflowWatch> watch;
    QList<RowsSection> sections;
};

} // namespace

TEST_F(CatchupWorkflow, FirstWatchOfflineShowsTheSavedRowsTwiceAndKeepsTheList) {
    save(R"([{"student_slug":"zoe","target":"home","day":"2024-05-05","slot":"","status":"assigned",
              "remote_id":"r-9","workflow_key":"remote:r-9"}])");
    localRow("ann");
    offline();
    // Taken after the device row was added: the comparison at the end shows that a failed refresh
    // neither loses zoe nor saves the device's ann.
    const QList<Json> before = saved();
    startWatching();
    ASSERT_TRUE(waitSections(2));
    pump(50);
    EXPECT_EQ(allFlags(), (QStringList{"L--", "-R-"}));
    // Saved rows come first, then the device's own, whose key is made from the table id since it
    // has no assignment id yet.
    const QStringList expected{"remote:r-9 assigned", "local:1 assigned"};
    EXPECT_EQ(keys(sections[0]), expected);
    EXPECT_EQ(keys(sections[1]), expected);
    EXPECT_EQ(saved(), before);
}

TEST_F(CatchupWorkflow, CompletionsAndAssignmentIdsAreWrittenBack) {
    localRow("ann");        // completed on the back-end, with a time
    localRow("ben");        // completed on the back-end, without one
    localRow("cy", "home"); // bound to the back-end's assignment id
    // Dee names another centre and is dropped; ben and eve name none and are kept. The statuses
    // done and sent are read as completed and assigned.
    out.gateway.setAssignments(Json::array(
        {assignment({"r-1", "ann", "completed", kCentre, kDay, "14:00", "center", "", "",
                     "2024-05-06T15:00:00Z"}),
         assignment({"r-2", "ben", "done", "", kDay, "14:00", "center"}),
         assignment({"r-3", "cy", "sent", kCentre, kDay, "14:00", "home", "Home lesson"}),
         assignment({"r-4", "dee", "assigned", "another-centre", kDay, "14:00", "center"}),
         assignment({"r-5", "eve", "assigned", "", kDay, "15:00", "center"})}));
    startWatching();
    ASSERT_TRUE(waitSections(2));
    EXPECT_EQ(allFlags(), (QStringList{"L--", "---"}));
    EXPECT_EQ(keys(sections[1]), (QStringList{"remote:r-1 completed", "remote:r-2 completed",
                                              "remote:r-3 assigned", "remote:r-5 assigned"}));
    // The third column is 1 when a completion time is present, whatever it is: ben gets one
    // although the back-end sent none. Eve has no device row, and none is created, so three lines
    // come back.
    const QStringList rows = sqlite(QStringLiteral(
        "SELECT student_slug, status, completed_at IS NOT NULL AND completed_at != '', "
        "remote_assignment_id FROM catchup_requests ORDER BY id"));
    EXPECT_EQ(rows,
              (QStringList{"ann|completed|1|r-1", "ben|completed|1|r-2", "cy|assigned|0|r-3"}));
    // Where the back-end does give a time, that time is stored unchanged.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT completed_at FROM catchup_requests WHERE id = 1")),
              QStringList{"2024-05-06T15:00:00Z"});
    // The saved list is the final section as a whole, eve included, and so has one row more than
    // the device's table.
    EXPECT_EQ(saved().size(), 4);

    // The next refresh merges by id, even with times far apart.
    Json moved = out.gateway.assignments();
    // Index 2 is r-3, cy's assignment, moved to the evening. The device row already carries that
    // id, so the two must still meet as one row.
    moved[2]["assigned_at"] = "2024-05-06T20:00:00Z";
    out.gateway.setAssignments(moved);
    // Past the fifteen seconds in which the reader reuses its list; without this the refresh would
    // not see the changed time.
    now = now.addSecs(20);
    const auto counter = providers->watchRefreshCounter(kCentre);
    (*counter)->bump();
    ASSERT_TRUE(waitSections(4));
    EXPECT_EQ(keys(sections[3]), keys(sections[1]));
}

TEST_F(CatchupWorkflow, OneSourceTimingOutStillSavesTheOthersRows) {
    out.gateway.setAssignments(
        Json::array({assignment({"r-1", "ann", "assigned", kCentre, kDay, "14:00", "center"})}));
    FakeResponse late = FakeResponse::json(200, Json{{"items", Json::array()}});
    // Well past the source limit of 400 ms, so this source counts as failed while the other one's
    // row is shown and, unlike in the offline case, saved.
    late.delayMs = 1500;
    out.gateway.queue(FakeGateway::kHomeLessonResults, late);
    startWatching();
    ASSERT_TRUE(waitSections(2));
    EXPECT_EQ(flags(sections[1]), u"-R-");
    EXPECT_EQ(keys(sections[1]), QStringList{"remote:r-1 assigned"});
    EXPECT_EQ(saved().size(), 1);
}

TEST_F(CatchupWorkflow, RequestsDuringARefreshCollapseIntoOneThatShowsTheDeviceRows) {
    localRow("ann");
    // Keeps the first refresh open for 300 ms, so that the three requests below arrive while it is
    // running.
    out.gateway.delayAssignmentList(QString(), 300);
    startWatching();
    ASSERT_TRUE(waitSections(1));
    const auto refresh = providers->watchRefreshCounter(kCentre);
    const auto background = providers->watchBackgroundRefreshCounter(kCentre);
    (*background)->bump();
    (*refresh)->bump();
    (*background)->bump();
    // Two sections from the first refresh and two from a single follow-up. One of the three
    // requests was a forced one, and that is enough for the follow-up to show the loading section.
    ASSERT_TRUE(waitSections(4));
    // Time for further refreshes to appear, had the three requests not been joined.
    pump(400);
    EXPECT_EQ(allFlags(), (QStringList{"L--", "---", "L--", "---"}));
    EXPECT_EQ(out.gateway.callsTo(FakeGateway::kCatchupList).size(), 1)
        << "the reader's list is reused within 15 seconds";

    // A quiet refresh shows only its final section; a forced one the device rows first.
    (*background)->bump();
    ASSERT_TRUE(waitSections(5));
    pump(100);
    EXPECT_EQ(allFlags().mid(4), QStringList{"---"});
    (*refresh)->bump();
    ASSERT_TRUE(waitSections(7));
    EXPECT_EQ(allFlags().mid(5), (QStringList{"L--", "---"}));
}

TEST_F(CatchupWorkflow, ASignOutDuringTheReadWritesAndShowsNothing) {
    localRow("ann");
    // If this answer were applied, it would complete ann on the device and bind r-1, which are the
    // two columns checked below.
    out.gateway.setAssignments(
        Json::array({assignment({"r-1", "ann", "completed", kCentre, kDay, "14:00", "center"})}));
    out.gateway.delayAssignmentList(QString(), 300);
    startWatching();
    ASSERT_TRUE(waitSections(1));
    // The session change is announced while the answer is still held back, and the scope is gone
    // before the event loop runs again.
    SessionScopeChanges::sessionChanged(false);
    syncScope.reset();
    ASSERT_TRUE(
        waitUntil([&] { return !out.gateway.callsTo(FakeGateway::kCatchupList).isEmpty(); }));
    // Twice the delay of the held answer, so it has arrived by now and was left unused: still one
    // section.
    pump(600);
    EXPECT_EQ(sections.size(), 1);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT status, remote_assignment_id IS NULL FROM "
                                    "catchup_requests")),
              QStringList{"assigned|1"});
    // Read under the scope from before the sign-out, the one a late write would have gone to.
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(watch->build(), 2) << "built again on the scope revision change";
}

TEST_F(CatchupWorkflow, TheEntryOutlivesItsLastWatcherForTheKeepAlive) {
    // This row has no workflow_key, unlike the one in the first test. The key expected at the end,
    // remote:r-9, is derived from its remote_id.
    save(R"([{"student_slug":"zoe","target":"home","day":"2024-05-05","slot":"","status":"assigned",
              "remote_id":"r-9"}])");
    offline();
    startWatching();
    ASSERT_TRUE(waitSections(2));
    watch.reset();
    pump(100); // "ten minutes"
    startWatching();
    // Still the first build: the entry was within its keep-alive, so the new watch finds the last
    // section at once, without a load.
    EXPECT_EQ(watch->build(), 1);
    ASSERT_TRUE(watch->latest().has_value());
    EXPECT_EQ(flags(*watch->latest()), u"-R-");
    watch.reset();
    pump(600); // "thirty-one minutes"
    EXPECT_FALSE(providers->workflowAlive(kCentre));
    // The old sections would satisfy the wait below before the new entry has delivered anything.
    sections.clear();
    startWatching();
    // The build number goes on from the entry that was dropped instead of starting at 1 again.
    EXPECT_EQ(watch->build(), 2);
    ASSERT_TRUE(waitSections(1));
    EXPECT_EQ(flags(sections[0]), u"L--");
    EXPECT_EQ(keys(sections[0]), QStringList{"remote:r-9 assigned"});
}

TEST_F(CatchupWorkflow, WatchersShareOneEntryWhoseLeasesGoWithIt) {
    offline();
    startWatching();
    QList<RowsSection> other;
    auto second = providers->watchWorkflow(kCentre, [&](const RowsSection& s) { other << s; });
    // What the first watcher may have heard before the second joined; just the sections after this
    // point can be compared.
    const qsizetype before = sections.size();
    EXPECT_EQ(second->build(), 1) << "the second watcher joins the first one's entry";
    ASSERT_TRUE(waitSections(2));
    pump(20);
    QStringList heard;
    for (const RowsSection& s : other)
        heard << flags(s);
    EXPECT_EQ(heard, allFlags().mid(before)) << "both hear what follows the join";
    // These leases are temporaries that end with their statements, so the weak pointers stay valid
    // only while the workflow entry holds the objects.
    const std::weak_ptr<institution::CentreAssignmentReader> reader =
        providers->watchReader(kCentre)->shared();
    const std::weak_ptr<screens::RefreshCounter> refresh =
        providers->watchRefreshCounter(kCentre)->shared();
    const std::weak_ptr<screens::RefreshCounter> background =
        providers->watchBackgroundRefreshCounter(kCentre)->shared();
    EXPECT_FALSE(reader.expired() || refresh.expired() || background.expired())
        << "the entry holds them";

    watch.reset();
    // The keep-alive starts with the last watcher leaving. With one left, the entry stays however
    // long the loop runs.
    pump(600); // past the keep-alive
    EXPECT_TRUE(providers->workflowAlive(kCentre)) << "one watcher is left";
    EXPECT_FALSE(reader.expired());
    second.reset();
    pump(600);
    EXPECT_FALSE(providers->workflowAlive(kCentre));
    EXPECT_TRUE(reader.expired());
    EXPECT_TRUE(refresh.expired());
    EXPECT_TRUE(background.expired());
}

// Each watch is heard until it is dropped, also when a handler drops one while the key's handlers
// are called; the owner hears once of a key's last watch going, and nothing once it is gone.
TEST(WatcherFamily, EachWatchIsHeardUntilDroppedAndTheLastOneOfAKeyIsToldOnce) {
    using Family = screens::WatcherFamily<std::function<void(int)>>;
    QStringList left;
    auto family = std::make_unique<Family>([&](const QString& key) { left << key; });
    QStringList heard;
    const auto note = [&](const char* who, int n) {
        heard << QString::fromLatin1(who) + u':' + QString::number(n);
    };
    std::unique_ptr<Family::Watch> a1 =
        family->watch(QStringLiteral("a"), [&](int n) { note("a1", n); });
    std::unique_ptr<Family::Watch> a2 = family->watch(QStringLiteral("a"), [&](int n) {
        note("a2", n);
        a1.reset();
    });
    std::unique_ptr<Family::Watch> b =
        family->watch(QStringLiteral("b"), [&](int n) { note("b", n); });
    // The size counts keys and not watches: there are three watches on two keys.
    EXPECT_EQ(family->size(), 2);

    family->notify(QStringLiteral("a"), 1);
    // Sorted because the order in which a key's handlers are called is not part of what is
    // checked.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"a1:1", "a2:1"}));
    EXPECT_EQ(a1, nullptr);
    heard.clear();
    family->notify(QStringLiteral("a"), 2);
    EXPECT_EQ(heard, QStringList{"a2:2"});
    // A1 is gone, but a2 still watches the same key, so the owner has not been told yet.
    EXPECT_TRUE(left.isEmpty());

    a2.reset();
    EXPECT_EQ(left, QStringList{"a"});
    EXPECT_FALSE(family->watched(QStringLiteral("a")));
    heard.clear();
    family->notify(QStringLiteral("a"), 3);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(family->watched(QStringLiteral("b")));

    // The family goes first on purpose: dropping b afterwards must work without it and add nothing
    // to `left`.
    family.reset();
    b.reset();
    EXPECT_EQ(left, QStringList{"a"}) << "a family that is gone tells nobody";
}

TEST_F(CatchupWorkflow, ACacheThatCannotBeOpenedFailsTheDevicePhase) {
    localRow("ann");
    resolverThrows = true;
    startWatching();
    ASSERT_TRUE(waitSections(1));
    pump(100);
    // With no scope there is no way to open the saved list, so the loading section is left out and
    // one final section carries both failure flags.
    EXPECT_EQ(allFlags(), QStringList{"-RC"});
    resolverThrows = false;
    providers->invalidateWorkflow(kCentre);
    // One section from the failed run and two from the rebuilt one, which now shows ann's device
    // row although the back-end has no assignment for her.
    ASSERT_TRUE(waitSections(3));
    EXPECT_EQ(allFlags().mid(1), (QStringList{"L--", "---"}));
    EXPECT_EQ(keys(sections[2]), QStringList{"local:1 assigned"});
}
