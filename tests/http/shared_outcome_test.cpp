/*
 * Two coroutines wait on one shared run that a gate holds back, so both are waiting before the
 * value exists.
 */
#include "app/core/async.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

QCoro::Task<QString> released(async::Gate* gate) {
    co_await gate->wait();
    co_return QStringLiteral("shared");
}

QCoro::Task<void> waitFor(async::SharedInFlight<QString>* inFlight, async::Gate* gate,
                          QString* out) {
    auto run = inFlight->run([gate] { return released(gate); });
    *out = co_await std::move(run);
}

} // namespace

// Every waiter of a shared operation gets the whole value, not only the first one.
TEST(SharedInFlight, EveryWaiterGetsTheValue) {
    async::SharedInFlight<QString> inFlight;
    async::Gate gate;
    QString first, second;
    auto a = waitFor(&inFlight, &gate, &first);
    auto b = waitFor(&inFlight, &gate, &second);
    // A QCoro task starts running when it is called, so both waiters are in place here. Opened
    // earlier, the gate could let the first run end before the second waiter joined it.
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return !inFlight.running(); }));
    EXPECT_EQ(first, "shared");
    EXPECT_EQ(second, "shared");
}
