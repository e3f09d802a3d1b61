/*
 * Checks how dashboard loads are joined, invalidated, failed and disposed, using jobs that wait at
 * a gate so that the test decides when each load ends. run() starts a job at once unless a load is
 * already in flight or the object is disposed, and the number of gates shows how many jobs really
 * started. The tests then read ready(), loading() and lastError() and, where it matters, the count
 * of change notices.
 */
#include "app/core/async.h"
#include "app/features/public/parent_dashboard_refresh.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using parent::ParentDashboardRefresh;

namespace {

// A job that runs until the test opens its gate, then succeeds or fails.
struct Jobs {
    // A gate is added when a job starts, not when next() is called. Its index is therefore the
    // start order, and a job that never ran leaves no gate.
    QList<std::shared_ptr<async::Gate>> gates;
    QList<bool> fails;
    ParentDashboardRefresh::Job next(bool fail = false) {
        return [this, fail]() -> QCoro::Task<void> {
            auto gate = std::make_shared<async::Gate>();
            gates << gate;
            fails << fail;
            co_await gate->wait();
            if (fail)
                throw TessalyException(QStringLiteral("load failed"));
        };
    }
    // Opening the gate is not enough by itself: the pump lets the waiting job resume before the
    // test looks at the result. The job with this index must have started already.
    void finish(int i) {
        gates[i]->open();
        test::pump(1);
    }
};

struct Gated {
    ParentDashboardRefresh refresh;
    Jobs jobs;
    int notices = 0;
    Gated() {
        QObject::connect(&refresh, &ParentDashboardRefresh::changed, [this] { ++notices; });
    }
};

TEST(ParentDashboardRefresh, ASecondRunJoinsTheFirstLoad) {
    Gated g;
    auto first = g.refresh.run(g.jobs.next());
    auto second = g.refresh.run(g.jobs.next());
    // One gate for two runs means that the second job was dropped and its caller waits for the
    // first load.
    EXPECT_EQ(g.jobs.gates.size(), 1);
    EXPECT_TRUE(g.refresh.loading());
    EXPECT_FALSE(second.isReady());
    g.jobs.finish(0);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_TRUE(g.refresh.ready());
    EXPECT_FALSE(g.refresh.loading());
    EXPECT_EQ(g.notices, 2) << "started, ended";
}

TEST(ParentDashboardRefresh, ALoadFromBeforeAnInvalidationChangesNothing) {
    // Both endings matter: an outdated success could wrongly set ready, and an outdated failure
    // could wrongly set the last error.
    for (bool firstFails : {false, true}) {
        Gated g;
        auto first = g.refresh.run(g.jobs.next(firstFails));
        g.refresh.invalidate();
        auto second = g.refresh.run(g.jobs.next());
        EXPECT_EQ(g.jobs.gates.size(), 2) << "the next run starts at once";

        g.jobs.finish(0);
        test::runTask(std::move(first));
        EXPECT_FALSE(g.refresh.ready()) << firstFails;
        EXPECT_FALSE(g.refresh.lastError()) << firstFails;
        EXPECT_TRUE(g.refresh.loading()) << "the second load is still the one in flight";

        g.jobs.finish(1);
        test::runTask(std::move(second));
        EXPECT_TRUE(g.refresh.ready());
        EXPECT_FALSE(g.refresh.loading());
    }
}

TEST(ParentDashboardRefresh, AFailingJobSetsTheLastErrorAndItsRunStillCompletes) {
    Gated g;
    auto run = g.refresh.run(g.jobs.next(true));
    g.jobs.finish(0);
    // The failure does not reach the caller of run(); it can be seen only through lastError().
    EXPECT_NO_THROW(test::runTask(std::move(run)));
    ASSERT_TRUE(g.refresh.lastError());
    EXPECT_FALSE(g.refresh.ready());

    // Marked ready while a failing load runs: ready stays, the error is kept.
    auto again = g.refresh.run(g.jobs.next(true));
    EXPECT_FALSE(g.refresh.lastError()) << "a new load clears the last error";
    g.refresh.markReady();
    g.jobs.finish(1);
    test::runTask(std::move(again));
    EXPECT_TRUE(g.refresh.ready());
    EXPECT_TRUE(g.refresh.lastError());
}

TEST(ParentDashboardRefresh, AfterDisposeNothingRunsAndNobodyIsTold) {
    Gated g;
    auto running = g.refresh.run(g.jobs.next());
    // Taken after the start of the load, so the notice for that start is already included.
    const int before = g.notices;
    g.refresh.dispose();
    auto late = g.refresh.run(g.jobs.next());
    // After dispose() a run returns a finished task and its job is never started. The job already
    // running may still end, but it changes nothing.
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(g.jobs.gates.size(), 1);
    g.jobs.finish(0);
    test::runTask(std::move(running));
    g.refresh.invalidate();
    g.refresh.markReady();
    EXPECT_EQ(g.notices, before);
    EXPECT_FALSE(g.refresh.ready());
}

} // namespace
