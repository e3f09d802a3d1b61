// The centre's saved evaluations: 2000 sessions of 300 learners on a real database. Three
// figures: all 2000 sessions read, the centre scope's load (its learners read together), and the
// list from its scope to its first rows built (the rest are built as they come into view). Run
// by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_evaluation_saved_list

#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/evaluation/store/evaluation_report_list_cache.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/screens/evaluation/evaluation_report_list.h"
#include "app/widgets/player_portrait.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

// Times the centre's saved evaluations at three depths: reading the sessions alone, loading them
// for one centre, and building the list widget up to its first rows. All three share one World, a
// database in a temporary folder filled once with learners and sessions. The widget benchmark also
// needs Components, which supplies what the rows draw learners with and answers without a network.
// Timed work runs to completion inside each pass, through bench::run or a local event loop.
constexpr int kSessions = 2000;
constexpr int kLearners = 300;

struct World {
    // Members are destroyed in reverse order: the store goes before the database it refers to, and
    // the folder is removed only after the database in it is gone.
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database;
    std::shared_ptr<EvaluationLocalDb> store;

    World() {
        bench::BenchDatabaseOptions o;
        o.applicationSchema = true;
        o.synchronous = 0;
        database = bench::makeBenchDatabase(dir, o);
        store = std::make_shared<EvaluationLocalDb>(*database);
        // All learners go in through one write transaction. Learner 7 gets the slug learner-7 and
        // the number 5007. Every fifth learner, starting with 0, belongs to riverside, which
        // leaves 240 of the 300 in hillcrest.
        auto insert = database->write([](db::WriteTx& tx) {
            for (int i = 0; i < kLearners; ++i)
                tx.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, "
                                       "studentNumber, learning_language, franchise_id) VALUES "
                                       "(?, '4', ?, ?, 'en', ?)"),
                        {QStringLiteral("Learner %1").arg(i), QStringLiteral("learner-%1").arg(i),
                         QString::number(5000 + i),
                         i % 5 ? QStringLiteral("hillcrest") : QStringLiteral("riverside")});
        });
        bench::run(std::move(insert));
        // Learners repeat every 300 sessions, and every seventh session uses the student number
        // instead of the slug. Session 8 names learner-8, session 301 names 5001, which is
        // learner-1. A load that matched slugs alone would miss those sessions. As 300 is a
        // multiple of 5, 1600 of the 2000 sessions belong to hillcrest learners.
        for (int i = 0; i < kSessions; ++i) {
            // A few sessions name their learner by number.
            const QString learner = i % 7 ? QStringLiteral("learner-%1").arg(i % kLearners)
                                          : QString::number(5000 + i % kLearners);
            // Scores run from 40 to 89, and the update times lie one minute apart, so no two
            // sessions tie: session 90 is dated 09:30.
            const EvaluationSession s =
                EvaluationSession::initial(QStringLiteral("session-%1").arg(i), learner, 4,
                                           AppLanguage::en)
                    .copyWith(
                        {.oneMinuteReadingScore = 40 + i % 50,
                         .lastUpdated = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(i * 60)});
            bench::run(store->saveSession(s));
        }
    }
};

World& world() {
    // Built on the first call and then kept, so the seeding is not repeated when a benchmark
    // function is entered again. Each caller takes the reference before its timed loop, which
    // keeps the seeding out of the figures.
    static World w;
    return w;
}

// What the rows draw their learners with: a rewards cache without accounts and an arcade cloud
// without a session, as on a device nobody signed in to the arcade.
struct Components {
    // The rewards loader holds plain pointers to accounts and cloud. It is declared after both, so
    // it is destroyed before them.
    gamification::RewardAccountStore accounts;
    std::unique_ptr<arcade::ArcadeCloudService> cloud;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<arcade::StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;

    explicit Components(World& w)
        : accounts(gamification::RewardAccountStore::Dependencies{
              w.database.get(), [](const QString&) {},
              []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }}) {
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
        // exception is then kept in the task and appears when the task is awaited, not at the call
        // itself.
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network here");
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        // These two callbacks return references and have nothing to await, so they are plain
        // functions and throw straight at the caller.
        d.accounts = []() -> gamification::RewardAccountStore& {
            throw std::runtime_error("unused");
        };
        d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
        arcade::StoreAssetCache::Options o;
        // The folder lies inside World's temporary folder, so anything cached there is removed
        // with it.
        o.folder = w.dir.path() + QStringLiteral("/store-artwork-v1");
        o.gateway = QUrl(QStringLiteral("http://127.0.0.1:9"));
        o.transport = transport;
        artwork = std::make_unique<arcade::StoreAssetCache>(o);
        gamification::GameSummarySources s;
        s.database = w.database.get();
        s.accounts = &accounts;
        s.refreshPlayer = [](const QString&) {};
        // An empty object stands for the remote answer, so the game summary needs no request for
        // it.
        s.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        s.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        rewards = std::make_unique<gamification::RewardsDisplayLoader>(
            gamification::RewardsDisplayLinks{{w.database.get(), &accounts, cloud.get()}, s, {}});
    }
};

// Names the centre of four learners in five. BM_CentreListToRows puts the same name in its config,
// so both benchmarks concern the same centre.
const EvaluationReportListArgs kCentre{std::nullopt, QStringLiteral("hillcrest"), false};

// What the load costs without the learner look-ups.
void BM_ListAll(benchmark::State& state) {
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::run(w.store->listAll()).size());
}
// Process CPU time includes work on other threads, which the benchmark thread's own CPU time would
// leave out. Real time decides the iteration count, so waiting for the database counts as well.
BENCHMARK(BM_ListAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CentreLoad(benchmark::State& state) {
    World& w = world();
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto sessions = bench::run(loadEvaluationReportList(*w.store, *w.database, kCentre));
        kept = std::size_t(sessions.size());
    }
    // Shows how many sessions the last load returned, so a change in time can be told from a
    // change in the amount of data.
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_CentreLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CentreListToRows(benchmark::State& state) {
    World& w = world();
    auto services = std::make_shared<SavedEvaluationServices>();
    services->store =
        std::make_shared<StandardEvaluationStore>([&w]() -> db::DBHelper& { return *w.database; });
    Components components(w);
    // Three of the four parts are passed as plain pointers into components, so no list may outlive
    // it; each pass destroys its list before it ends.
    services->learnerComponents = std::make_shared<widgets::LearnerComponentServices>(
        widgets::LearnerComponentServices{components.rewards.get(), components.artwork.get(),
                                          components.cloud.get(), components.transport});
    for (auto _ : state) {
        // A new cache each time: the list loads its scope afresh.
        services->lists =
            std::make_shared<EvaluationReportListCache>([&w](EvaluationReportListArgs args) {
                return loadEvaluationReportList(*w.store, *w.database, args);
            });
        EvaluationReportList::Config config;
        config.franchiseId = QStringLiteral("hillcrest");
        QElapsedTimer clock;
        clock.start();
        auto list = std::make_unique<EvaluationReportList>(services, config);
        // A load that ends at once has its rows before anyone could listen.
        if (list->loading()) {
            QEventLoop loop;
            // The signal alone does not end the wait: the loop quits only once loading() is false
            // as well. With the loop as context, the connection ends with it.
            QObject::connect(list.get(), &EvaluationReportList::rowsBuilt, &loop, [&] {
                if (!list->loading())
                    loop.quit();
            });
            loop.exec();
        }
        // The variable only has to be set, even to an empty value. The clock started just before
        // the list was constructed, so the figure includes construction.
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            fprintf(stderr, "rows built at %lld ms, rows %d of %d\n", (long long)clock.elapsed(),
                    list->builtRowCount(), int(list->filtered().size()));
        // Reading the counters, destroying the list and draining the events stay outside the
        // timing.
        state.PauseTiming();
        state.counters["shown"] = double(list->filtered().size());
        state.counters["rows"] = double(list->builtRowCount());
        list.reset();
        // The learner lookups the rows started are dropped with the list.
        QEventLoop drain;
        // The zero timer ends this loop after a turn of event handling, so work left by the
        // destroyed list is not carried into later timed code.
        QTimer::singleShot(0, &drain, &QEventLoop::quit);
        drain.exec();
        state.ResumeTiming();
    }
}
// A fixed count of one stops the library from repeating the benchmark to find its own count, so
// the result is a single opening, not an average.
BENCHMARK(BM_CentreListToRows)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

} // namespace

// The benchmarks registered themselves before main began, but World is built only when one of them
// runs, after the application object exists. A filter that selects none therefore skips the
// seeding.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
