// The staff learner list of 500 learners against a fake gateway on loopback: the whole call, and
// the sequential upserts it runs under the database write lock. Run by hand:
// build/bench/bench_parent_data.

#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/session/tenant/active_tenant_store.h"
#include "bench/support/bench_db.h"
#include "tests/api/api_fakes.h"
#include "tests/support/fake_http_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using bench::run;

namespace {

// The size of the gateway's answer, the check on the returned list and the reported item rate all
// follow from this one number, so they change together. The 500 in the benchmark names is plain
// text and does not follow it.
constexpr int kLearners = 500;

// Slugs and student numbers are distinct, so no row repeats another learner. The reading speed
// cycles through 120 to 159: i = 45 gives learner-45, number 10045 and speed 125.
Json learners() {
    Json rows = Json::array();
    for (int i = 0; i < kLearners; ++i)
        rows.push_back({{"slug", "learner-" + std::to_string(i)},
                        {"name", "Learner " + std::to_string(i)},
                        {"studentNumber", std::to_string(10000 + i)},
                        {"online_level", "2"},
                        {"online_reading_speed", 120 + i % 40}});
    return rows;
}

// The repository holds raw pointers to the tenant store and the database. Members are destroyed in
// reverse order, so it goes before both of them, and the temporary folder declared first goes
// last.
struct Fixture {
    QTemporaryDir dir;
    test::FakeHttpServer server;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    session::ActiveTenantStore tenants{prefs.get()};
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<repositories::GatewayStudentRepository> repo;

    Fixture() {
        Preferences::setInstance(prefs);
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        run(helper->open());
        run(prefs->setString(session::ActiveTenantStore::kCentreKey, QStringLiteral("c1")));
        // The JSON rows are built once here, outside the timed loop. The timed call still covers
        // the request over loopback and whatever the repository does with the answer.
        server.on("GET", "/v1/app/students",
                  test::FakeResponse::json(200, Json{{"items", learners()}}));

        api::GatewayClient::Options o;
        o.config = {server.baseUrl() + QStringLiteral("/api"), server.baseUrl(), server.baseUrl()};
        o.links = {std::make_shared<test::FakeBearerSource>(), std::make_shared<test::FakeGate>(),
                   std::make_shared<test::FakeScope>()};
        repositories::GatewayStudentRepository::Deps d;
        d.client = std::make_shared<api::GatewayClient>(o);
        d.tenants = &tenants;
        d.database = helper.get();
        // There is no signed-in session here, and the roster push and saved-settings hooks below
        // do nothing, so their work adds no time to the measurement.
        d.session = [] { return std::optional<AppSession>(); };
        d.legacySession = []() -> QCoro::Task<SessionData> { co_return SessionData(); };
        d.startRosterPush = [](QString, std::optional<QString>) {};
        d.loadSavedSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        repo = std::make_unique<repositories::GatewayStudentRepository>(std::move(d));
    }
};

// The first iteration creates the rows; later ones find them and change nothing.
void BM_ListStudents500(benchmark::State& state) {
    // One fixture serves the whole run, so the database keeps its rows between iterations.
    Fixture f;
    for (auto _ : state) {
        const auto list = run(f.repo->listStudents());
        // A list of any other length marks the run as failed, so the time of an unanswered or
        // partial call is not reported as a result.
        if (list.size() != kLearners)
            state.SkipWithError("the gateway list was not answered");
    }
    state.SetItemsProcessed(state.iterations() * kLearners);
}
BENCHMARK(BM_ListStudents500)->Unit(benchmark::kMillisecond);

// What listStudents spends under the write lock: one upsert after another.
void BM_UpsertsUnderTheLock500(benchmark::State& state) {
    Fixture f;
    // The JSON is turned into variant maps before the loop, which keeps that conversion out of the
    // measured time. The loop below waits for one upsert before it starts the next, and one
    // iteration is 500 of them.
    QList<QVariantMap> rows;
    for (const Json& row : learners())
        rows << db::variantMapFromJson(row);
    for (auto _ : state)
        for (const QVariantMap& row : rows)
            run(f.helper->upsertStudentFromApi(row, QStringLiteral("c1")));
    state.SetItemsProcessed(state.iterations() * kLearners);
}
BENCHMARK(BM_UpsertsUnderTheLock500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
