/*
 * Checks a chain that runs coroutine jobs one after another and hands each caller its own result
 * or exception. The tests cover the order of jobs and isolation of failures, the promise that
 * run() returns before the job starts, and a long queue of jobs that finish without suspending.
 */
#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/sync/serial_work.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;

TEST(SerialWork, JobsRunInCallOrderAndAFailureReachesOnlyItsCaller) {
    sync::SerialWork chain;
    QStringList log;
    // The first job has the longest delay, so jobs running side by side would interleave their log
    // lines.
    auto job = [&](QString name, std::chrono::milliseconds d, bool fail) {
        return chain.run([&log, name, d, fail]() -> QCoro::Task<QString> {
            log.append(name + QStringLiteral(" start"));
            co_await async::delay(d);
            log.append(name + QStringLiteral(" end"));
            if (fail)
                throw TessalyException(name + QStringLiteral(" failed"));
            co_return name;
        });
    };
    // The three jobs are queued before the first await. The failure of "two" therefore happens
    // with "three" already waiting behind it, and must not cancel it.
    auto all = [&]() -> QCoro::Task<QStringList> {
        auto one = job(QStringLiteral("one"), 10ms, false);
        auto two = job(QStringLiteral("two"), 1ms, true);
        auto three = job(QStringLiteral("three"), 1ms, false);
        QStringList results;
        results.append(co_await std::move(one));
        try {
            co_await std::move(two);
        } catch (const TessalyException& e) {
            results.append(e.message());
        }
        results.append(co_await std::move(three));
        co_return results;
    };
    EXPECT_EQ(test::runTask(all()),
              (QStringList{QStringLiteral("one"), QStringLiteral("two failed"),
                           QStringLiteral("three")}));
    EXPECT_EQ(log, (QStringList{QStringLiteral("one start"), QStringLiteral("one end"),
                                QStringLiteral("two start"), QStringLiteral("two end"),
                                QStringLiteral("three start"), QStringLiteral("three end")}));
    EXPECT_TRUE(chain.idle());
}

TEST(SerialWork, AJobOnAnIdleChainStartsAfterRunHasReturned) {
    sync::SerialWork chain;
    bool returned = false;
    bool startedEarly = false;
    auto task = chain.run([&]() -> QCoro::Task<int> {
        // Records whether the body ran while run() was still on the stack; returned is set right
        // after that call.
        startedEarly = !returned;
        co_return 1;
    });
    returned = true;
    EXPECT_FALSE(chain.idle());
    EXPECT_EQ(test::runTask(std::move(task)), 1);
    EXPECT_FALSE(startedEarly);
}

// If each finished job started the next from its own frame, 20000 of them would pile up on the
// stack.
TEST(SerialWork, ManyJobsThatNeverSuspendDoNotNestIntoEachOther) {
    sync::SerialWork chain;
    constexpr int kJobs = 20000;
    int ran = 0;
    QCoro::Task<int> last;
    for (int i = 0; i < kJobs; ++i) {
        // Assigning to last drops the previous task, yet ran must still reach kJobs: a queued job
        // runs even when nobody awaits it.
        last = chain.run([&ran, i]() -> QCoro::Task<int> {
            ++ran;
            co_return i;
        });
    }
    EXPECT_EQ(test::runTask(std::move(last)), kJobs - 1);
    EXPECT_EQ(ran, kJobs);
}
