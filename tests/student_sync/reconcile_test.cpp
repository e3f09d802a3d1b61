// The reconciliation of local results with the cloud: what the cache remembers, and the service
// over the real database and document store.

#include "app/core/async.h"
#include "app/services/scope_changes.h"
#include "tests/student_sync/student_sync_fixture.h"

using namespace tessaly;
using namespace tessaly::student_sync;
using namespace tessaly::app::cloud;
using tessaly::test::runTask;

namespace {

// The score doubles as the row's position, so rowsOf("ana", 50) carries scores 0 to 49 and a test
// can tell from a score which row was written.
db::SqlRows rowsOf(const QString& slug, int count) {
    db::SqlRows rows;
    for (int i = 0; i < count; ++i)
        rows.append({{"student_slug", slug}, {"type", "reading"}, {"score", i}});
    return rows;
}

// Records what a reconciliation does through its two callbacks. Both lambdas hold a pointer to
// this object, so it has to outlive the task that runs them.
struct Steps {
    int refreshes = 0;
    QList<int> written; // the scores written, in order
    int refuseAt = -1;  // the score whose write answers false
    std::function<void(int)> onWrite;

    SavedResultSyncCache::Step refresh() {
        return [this]() -> QCoro::Task<void> {
            ++refreshes;
            co_return;
        };
    }
    SavedResultSyncCache::WriteRow write() {
        return [this](db::SqlRow row) -> QCoro::Task<bool> {
            const int score = row.value("score").toInt();
            // The hook runs before the answer is decided and before the score is recorded, so it
            // can change the cache while this row's write is still pending.
            if (onWrite)
                onWrite(score);
            if (score == refuseAt)
                co_return false;
            written.append(score);
            co_return true;
        };
    }
};

TEST(SavedResultSyncCache, ResumesAtTheRefusedRowAndSkipsUnchangedRows) {
    qint64 now = 1'000'000;
    SavedResultSyncCache::Options o;
    // The clock reads the local variable by reference, so adding 21,600,000 ms to it further down
    // ages the entry by six hours without waiting.
    o.clockMs = [&now] { return now; };
    SavedResultSyncCache cache(o);
    const auto always = [] { return true; };
    const db::SqlRows rows = rowsOf("ana", 50);

    Steps first;
    first.refuseAt = 9; // the 10th row
    EXPECT_FALSE(runTask(cache.reconcile(first.refresh(), rows, "k", first.write(), always)));
    // Scores 0 to 8 are accepted and 9 is refused, which leaves nine acknowledged rows. The
    // refresh belongs to a complete run, so it has not happened yet.
    EXPECT_EQ(first.written.size(), 9);
    EXPECT_EQ(first.refreshes, 0);
    EXPECT_EQ(cache.acknowledgedCount("k"), 9);

    Steps second;
    EXPECT_TRUE(runTask(cache.reconcile(second.refresh(), rows, "k", second.write(), always)));
    // Of 50 rows 9 are already acknowledged, so 41 remain and the first one sent is the row
    // refused before.
    ASSERT_EQ(second.written.size(), 41);
    EXPECT_EQ(second.written.first(), 9);
    EXPECT_EQ(second.refreshes, 1);

    Steps unchanged;
    EXPECT_TRUE(
        runTask(cache.reconcile(unchanged.refresh(), rows, "k", unchanged.write(), always)));
    EXPECT_TRUE(unchanged.written.isEmpty());
    EXPECT_EQ(unchanged.refreshes, 0);

    // Six hours on, the entry starts afresh and every row is written once more.
    now += 6 * 3600 * 1000;
    Steps later;
    EXPECT_TRUE(runTask(cache.reconcile(later.refresh(), rows, "k", later.write(), always)));
    EXPECT_EQ(later.written.size(), 50);
}

TEST(SavedResultSyncCache, KeepsThirtyTwoLearnersAndRunsOneReconciliationPerKey) {
    SavedResultSyncCache cache;
    const auto always = [] { return true; };
    Steps steps;
    // Keys "0" to "32" are one more than the cache keeps, so the last one pushes out the oldest,
    // "0".
    for (int i = 0; i < 33; ++i)
        runTask(cache.reconcile(steps.refresh(), rowsOf("l", 1), QString::number(i), steps.write(),
                                always));
    EXPECT_EQ(cache.entryCount(), 32);
    EXPECT_FALSE(cache.hasEntry("0"));
    EXPECT_TRUE(cache.hasEntry("1"));

    async::Gate release;
    Steps slow;
    slow.onWrite = [](int) {};
    // This write suspends until the gate opens, which holds the reconciliation in flight for as
    // long as the test needs.
    SavedResultSyncCache::WriteRow waiting = [&release](db::SqlRow) -> QCoro::Task<bool> {
        co_await release.wait();
        co_return true;
    };
    // A QCoro task starts running when it is called, so this one has already reached the gate when
    // the call returns, without runTask.
    auto running = cache.reconcile(slow.refresh(), rowsOf("a", 2), "a", waiting, always);
    EXPECT_TRUE(cache.inFlight("a"));
    // A second run for a busy key is turned away with false instead of queued. If it waited for
    // the first, runTask would hang here, because the gate is opened only afterwards.
    EXPECT_FALSE(runTask(cache.reconcile(slow.refresh(), rowsOf("a", 2), "a", waiting, always)));
    release.open();
    EXPECT_TRUE(runTask(std::move(running)));
    EXPECT_FALSE(cache.inFlight("a"));
    EXPECT_EQ(slow.refreshes, 1);
}

TEST(SavedResultSyncCache, AScopeChangeMidRunStopsItWithoutARefresh) {
    SavedResultSyncCache cache;
    bool current = true;
    Steps steps;
    // The clear happens while the fifth row, score 4, is being written. The scope check still
    // answers true at that point, so the clear alone has to stop the run.
    steps.onWrite = [&](int score) {
        if (score == 4)
            cache.clear();
    };
    EXPECT_FALSE(runTask(cache.reconcile(steps.refresh(), rowsOf("ana", 10), "k", steps.write(),
                                         [&current] { return current; })));
    EXPECT_EQ(steps.written.size(), 5); // the 5th answered after the clear and is not kept
    EXPECT_EQ(steps.refreshes, 0);
    // The interrupted run must not put its entry back after the clear, or old acknowledgements
    // would survive the scope change.
    EXPECT_EQ(cache.entryCount(), 0);
    current = false;
    Steps after;
    // With the scope check answering false from the start, not even the first row is written.
    EXPECT_FALSE(runTask(cache.reconcile(after.refresh(), rowsOf("ana", 10), "k", after.write(),
                                         [&current] { return current; })));
    EXPECT_TRUE(after.written.isEmpty());
}

class Reconcile : public tessaly::test::StudentSyncFixture {};

TEST_F(Reconcile, SendsTheLocalResultsOnceAndMarksTheLearner) {
    addLearner("ana");
    for (int day = 1; day <= 3; ++day)
        addResult("ana", day);
    const auto migration = makeMigration();
    // The padded slug must reach the same documents as "ana", which the paths below and the
    // unpadded second call rely on.
    runTask(migration->reconcileStudent(" ana "));
    EXPECT_EQ(cloudDocsUnder("tenants/t1/students/ana/results"), 3);
    const auto learner = cloudDoc("tenants/t1/students/ana");
    EXPECT_TRUE(learner.get("localToFirestoreMigrationComplete") == FieldValue(true));
    EXPECT_TRUE(learner.get("migrationVersion") == FieldValue(1));
    const auto card = cloudDoc("tenants/t1/students/ana/reportCards/current");
    EXPECT_EQ(fieldMapToJson(card.data)["summary"]["totalResults"], 3);
    EXPECT_EQ(migration->cache().entryCount(), 1);

    // Unchanged rows: not one request.
    server.clearRequests();
    runTask(migration->reconcileStudent("ana"));
    EXPECT_TRUE(server.requests().isEmpty());

    // A sign-out forgets every acknowledgement.
    SessionScopeChanges::sessionChanged(false);
    EXPECT_EQ(migration->cache().entryCount(), 0);
    // The request list was last cleared before the previous call, so the check below covers both
    // calls, this one with an empty cache.
    runTask(migration->reconcileStudent("ana"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Reconcile, ALearnerWithoutResultsGetsTheSnapshotFromTheCloud) {
    // The result is put straight into the cloud and no local row is added, so the snapshot can
    // draw on nothing else. It names its kind under "activity" and has no "type" field.
    runTask(other->set(DocumentRef::at("tenants/t1/students/ana/results/web-1"),
                       FieldMap{{"studentSlug", "ana"},
                                {"activity", "spelling"},
                                {"score", 9},
                                {"dateTaken", "2024-06-01"}},
                       SetMode::Merge));
    session = tessaly::test::sessionWith("t1", "c1", "user-1", {"ana"});
    const auto migration = makeMigration();
    runTask(migration->reconcileSessionStudents());
    // The learners' runs may still be going when the call above returns, so the test waits for the
    // count to reach zero before it reads the documents.
    ASSERT_TRUE(tessaly::test::waitUntil([&] { return migration->runningCount() == 0; }));
    const auto card = cloudDoc("tenants/t1/students/ana/reportCards/current");
    // The whole object is compared, so a second type or a count other than 1 would fail too.
    EXPECT_EQ(fieldMapToJson(card.data)["countsByType"], Json::parse(R"({"spelling":1})"));
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ana").get("localToFirestoreMigrationComplete") ==
                FieldValue(true));
}

} // namespace
