// The learner result copies against the local cloud server and a real database file: one
// reconciliation over a learner's 1,000 unchanged results (no requests expected), the first run
// after a restart (every row written again), and the report-card refresh from 100 and 2,000
// cloud result documents, which every result insert starts. The refresh reads the whole results
// collection, so it grows linearly with the learner's documents.
// Run by hand: build/bench/bench_student_sync.

#include "app/cloud/firestore_document_store.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/student_sync/student_cloud_migration_service.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "bench/support/bench_cloud.h"
#include "bench/support/bench_db.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::student_sync;
using tessaly::bench::run;

namespace {

// The centre "c1" and the slug "ana" must match the learner's row that World inserts, as the cloud
// scope is worked out from this session.
AppSession centreSession() {
    AppSession::Fields f;
    f.userId = QStringLiteral("staff-1");
    f.role = UserRole::institutionStaff;
    f.activeTenantId = QStringLiteral("t1");
    f.centreId = QStringLiteral("c1");
    f.studentSlugs = {QStringLiteral("ana")};
    f.isAuthenticated = true;
    return AppSession(f);
}

// A cloud server, a database with `results` local results of learner "ana" and the copies.
struct World {
    // Members are destroyed from the last to the first, so the repositories go before the store,
    // the database before the folder with its file, and the server last of all.
    tessaly::cloud::CloudServer server;
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> db;
    std::shared_ptr<app::cloud::FirestoreDocumentStore> store;
    std::shared_ptr<StudentCloudScopeResolver> scopes;
    std::shared_ptr<StudentResultsCloudRepository> results;
    std::shared_ptr<StudentReportCardSyncRepository> cards;

    explicit World(int localResults) {
        Preferences::setInstance(makeMemoryPreferences());
        store = tessaly::bench::signedInStore(server).store;
        db = tessaly::bench::makeBenchDatabase(dir, {0, true});
        run(db->open());
        run(db->rawExecute(QStringLiteral(
            "INSERT INTO students (slug, studentNumber, name, school_grade, learning_language, "
            "franchise_id, status) VALUES ('ana', 'ana', 'Ana', 'Grade 3', 'English', 'c1', "
            "'active')")));
        // The score is simply i, and the time comes from i as minutes and seconds: row 125 is
        // dated "2024-01-01 10:02:05". The times would repeat after 3,600 rows, more than any
        // benchmark here asks for.
        auto fill = db->write([localResults](db::WriteTx& tx) {
            for (int i = 0; i < localResults; ++i)
                tx.exec(QStringLiteral("INSERT INTO results (student_slug, type, story, "
                                       "score, total_questions, correct_answers, date_taken) "
                                       "VALUES ('ana', 'reading', 'STORY3', ?, 10, 8, ?)"),
                        {i, QStringLiteral("2024-01-01 10:%1:%2")
                                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0'))});
        });
        run(std::move(fill));
        StudentCloudScopeOptions o;
        o.documents = store;
        o.cloudInitialised = [] { return true; };
        o.session = [] { return std::optional<AppSession>(centreSession()); };
        scopes = std::make_shared<StudentCloudScopeResolver>(o);
        StudentResultsCloudOptions r;
        r.scopes = scopes;
        r.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        results = std::make_shared<StudentResultsCloudRepository>(r);
        StudentReportCardOptions c;
        c.scopes = scopes;
        c.results = results;
        c.preferences = []() -> Preferences& { return Preferences::instance(); };
        cards = std::make_shared<StudentReportCardSyncRepository>(c);
    }
    // Each call makes a new service over the same database and repositories. What a service
    // remembers itself is lost with it, while the rows and the cloud documents stay. It holds the
    // database as a raw pointer, so it must not outlive this World.
    std::shared_ptr<StudentCloudMigrationService> migration() {
        StudentCloudMigrationOptions m;
        m.database = db.get();
        m.scopes = scopes;
        m.results = results;
        m.reportCards = cards;
        return std::make_shared<StudentCloudMigrationService>(m);
    }
};

void BM_ReconcileUnchangedResults(benchmark::State& state) {
    World world(1000);
    // The same service has to do both the first pass and the timed ones; a new one would not know
    // which rows were already copied.
    const auto migration = world.migration();
    // This untimed pass copies all 1,000 rows. Clearing the server's request log afterwards leaves
    // only the loop's own requests to be counted.
    run(migration->reconcileStudent(QStringLiteral("ana")));
    world.server.clearRequests();
    for (auto _ : state)
        run(migration->reconcileStudent(QStringLiteral("ana")));
    // This is the total over all iterations, not a figure for each, so even one request in a
    // single pass would show.
    state.counters["requests"] = double(world.server.requests().size());
}
BENCHMARK(BM_ReconcileUnchangedResults)->Unit(benchmark::kMillisecond);

void BM_ReconcileAfterRestart(benchmark::State& state) {
    World world(int(state.range(0)));
    for (auto _ : state) {
        // Built inside the loop, so making the service is part of the measured time, while filling
        // the database is not.
        const auto migration = world.migration(); // a new run: nothing acknowledged
        run(migration->reconcileStudent(QStringLiteral("ana")));
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ReconcileAfterRestart)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefreshSnapshotFromRemote(benchmark::State& state) {
    World world(int(state.range(0)));
    // Fills the cloud with the learner's results first, as the refresh reads from there. The
    // temporary service lives until the end of the statement, and run() has finished its task by
    // then.
    run(world.migration()->reconcileStudent(QStringLiteral("ana")));
    for (auto _ : state)
        run(world.cards->refreshSnapshotFromRemote(QStringLiteral("ana")));
    state.counters["documents"] = double(state.range(0));
}
// Each argument is a run of its own with a new World, so the 2,000 rows don't come on top of the
// 100.
BENCHMARK(BM_RefreshSnapshotFromRemote)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The shared main creates the Qt application before any benchmark runs, which the event loop
    // in run() needs.
    return tessaly::bench::runBenchmarks(argc, argv);
}
