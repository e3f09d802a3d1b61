/*
 * Runs real coroutines with short timers through test::runTask, which hands back a task's result
 * or lets its exception out. The first half puts a time limit around a step and looks at the
 * outcomes: a result, a time-out naming the step, and the step's own exception. The second half
 * lets callers overlap on one shared run and then checks that a later call starts anew.
 */
#include "app/core/async.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;

TEST(WithTimeout, PassesResultsAndNamesTheStepThatTimedOut) {
    auto quick = []() -> QCoro::Task<int> {
        co_await async::delay(5ms);
        co_return 7;
    };
    EXPECT_EQ(test::runTask(async::withTimeout(quick(), 1s, QStringLiteral("quick"))), 7);

    auto slow = []() -> QCoro::Task<int> {
        co_await async::delay(2s);
        co_return 1;
    };
    // A plain try is used because the label and message are read from the caught exception.
    try {
        test::runTask(async::withTimeout(slow(), 30ms, QStringLiteral("load roster")));
        FAIL() << "expected a time-out";
    } catch (const StepTimeoutException& e) {
        EXPECT_EQ(e.message(), u"Timed out during: load roster");
        EXPECT_EQ(e.label(), u"load roster");
    }

    auto failing = []() -> QCoro::Task<void> {
        co_await async::delay(1ms);
        throw TessalyException(QStringLiteral("boom"));
    };
    EXPECT_THROW(test::runTask(async::withTimeout(failing(), 1s, QStringLiteral("x"))),
                 TessalyException);
}

TEST(SharedInFlight, ConcurrentCallersShareOneRunThenANewRunStarts) {
    async::SharedInFlight<int> shared;
    int starts = 0;
    // The closure holds starts by reference and the coroutine reads it through the closure, so
    // both must outlive every run.
    auto start = [&]() -> QCoro::Task<int> {
        // The number is taken before the first suspension, so a result tells which run produced
        // it.
        const int n = ++starts;
        co_await async::delay(20ms);
        co_return n;
    };
    auto both = [&]() -> QCoro::Task<std::pair<int, int>> {
        // Both calls come before the first co_await. Awaiting a first would let its run end, and b
        // would then start a second one and give 2.
        auto a = shared.run(start);
        auto b = shared.run(start);
        const int ra = co_await std::move(a);
        const int rb = co_await std::move(b);
        co_return std::pair{ra, rb};
    };
    EXPECT_EQ(test::runTask(both()), (std::pair{1, 1}));
    EXPECT_FALSE(shared.running());
    EXPECT_EQ(test::runTask(shared.run(start)), 2);

    // Every waiter gets the whole result, not what the first one left behind.
    async::SharedInFlight<QString> texts;
    auto text = []() -> QCoro::Task<QString> {
        co_await async::delay(5ms);
        co_return QStringLiteral("shared");
    };
    auto pair = [&]() -> QCoro::Task<QStringList> {
        auto a = texts.run(text);
        auto b = texts.run(text);
        QStringList out;
        out << co_await std::move(a);
        out << co_await std::move(b);
        co_return out;
    };
    EXPECT_EQ(test::runTask(pair()),
              (QStringList{QStringLiteral("shared"), QStringLiteral("shared")}));

    async::SharedInFlight<int> failing;
    auto boom = []() -> QCoro::Task<int> {
        co_await async::delay(1ms);
        throw TessalyException(QStringLiteral("refresh failed"));
    };
    EXPECT_THROW(test::runTask(failing.run(boom)), TessalyException);
}
