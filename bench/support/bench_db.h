#pragma once

// What the database and outbox benchmarks share: a task run to its end on a local event loop,
// a database of their own in a temporary folder, and the benchmark main.

#include "app/db_helper/db_helper.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace tessaly::bench {

// Runs the task on a local event loop and answers its result (or rethrows its failure).
template <class T> T run(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto running = wrapper();
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

struct BenchDatabaseOptions {
    // SQLite's PRAGMA synchronous for the run (2: every commit waits for the disk; 0: it does
    // not, which leaves the cost of the code itself; below 0: SQLite's default).
    int synchronous = -1;
    // With the application's table modules and progress links, as start-up opens the file.
    bool applicationSchema = false;
};

// A tessaly.db of its own in the folder, not yet opened.
std::unique_ptr<db::DBHelper> makeBenchDatabase(const QTemporaryDir& dir,
                                                BenchDatabaseOptions options = {});

// The benchmark main: a Qt application for the event loops, the log silenced.
int runBenchmarks(int argc, char** argv);

} // namespace tessaly::bench
