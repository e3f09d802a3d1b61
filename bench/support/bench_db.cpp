/*
 * Gives the benchmarks a database in a folder of their own and a common main. The caller must open
 * the database, and must keep the folder for as long as the database is in use.
 */
#include "bench/support/bench_db.h"

#include "app/app_database/app_database.h"
#include "app/core/log.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace tessaly::bench {

std::unique_ptr<db::DBHelper> makeBenchDatabase(const QTemporaryDir& dir,
                                                BenchDatabaseOptions options) {
    db::DBHelper::Options o =
        options.applicationSchema ? app::applicationDatabaseOptions() : db::DBHelper::Options{};
    o.filePath = dir.filePath(QStringLiteral("tessaly.db"));
    o.synchronous = options.synchronous;
    return std::make_unique<db::DBHelper>(std::move(o));
}

int runBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops debug log output, so it doesn't count in the timings.
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessaly::bench
