// The centre's saved evaluations: 2000 sessions of 300 learners on a real database, the centre
// scope (every session's learner looked up one after the other). Two figures: the load alone,
// and the list from its scope to its rows built. Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_evaluation_saved_list

#include "app/evaluation/providers/evaluation_providers.h"
#include "app/evaluation/screens/evaluation_report_list.h"
#include "app/evaluation/screens/evaluation_report_list_cache.h"
#include "app/evaluation/screens/saved_evaluation_services.h"
#include "app/evaluation/store/evaluation_local_db.h"
#include "bench/support/bench_db.h"

#include "app/core/log.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

constexpr int kSessions = 2000;
constexpr int kLearners = 300;

struct World {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database;
    std::shared_ptr<EvaluationLocalDb> store;

    World() {
        bench::BenchDatabaseOptions o;
        o.applicationSchema = true;
        o.synchronous = 0;
        database = bench::makeBenchDatabase(dir, o);
        store = std::make_shared<EvaluationLocalDb>(*database);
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
        for (int i = 0; i < kSessions; ++i) {
            // A few sessions name their learner by number.
            const QString learner = i % 7 ? QStringLiteral("learner-%1").arg(i % kLearners)
                                          : QString::number(5000 + i % kLearners);
            const EvaluationSession s =
                EvaluationSession::initial(QStringLiteral("session-%1").arg(i), learner, 4,
                                           AppLanguage::en)
                    .copyWith({.oneMinuteReadingScore = 40 + i % 50,
                               .lastUpdated = QDateTime(QDate(2024, 1, 1), QTime(8, 0))
                                                  .addSecs(i * 60)});
            bench::run(store->saveSession(s));
        }
    }
};

World& world() {
    static World w;
    return w;
}

const EvaluationReportListArgs kCentre{std::nullopt, QStringLiteral("hillcrest"), false};

void BM_CentreLoad(benchmark::State& state) {
    World& w = world();
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto sessions = bench::run(loadEvaluationReportList(*w.store, *w.database, kCentre));
        kept = std::size_t(sessions.size());
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_CentreLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_CentreListToRows(benchmark::State& state) {
    World& w = world();
    auto services = std::make_shared<SavedEvaluationServices>();
    services->database = [&w]() -> db::DBHelper& { return *w.database; };
    services->evaluation = std::make_shared<EvaluationProviders>(w.store, nullptr);
    for (auto _ : state) {
        // A new cache each time: the list loads its scope afresh.
        services->lists = std::make_shared<EvaluationReportListCache>(
            [&w](EvaluationReportListArgs args) {
                return loadEvaluationReportList(*w.store, *w.database, args);
            });
        EvaluationReportList::Config config;
        config.franchiseId = QStringLiteral("hillcrest");
        QEventLoop loop;
        auto list = std::make_unique<EvaluationReportList>(services, config);
        QObject::connect(list.get(), &EvaluationReportList::rowsBuilt, &loop, [&] {
            if (!list->loading())
                loop.quit();
        });
        loop.exec();
        state.PauseTiming();
        list.reset();
        // The learner lookups the rows started are dropped with the list.
        QEventLoop drain;
        QTimer::singleShot(0, &drain, &QEventLoop::quit);
        drain.exec();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CentreListToRows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
