#include "app/api/scoped_refresh.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using namespace std::chrono_literals;

namespace {

// A loader the test releases by hand, a key and a clock the test sets.
struct Harness {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    std::optional<QString> key = QStringLiteral("scope-a");
    int calls = 0;
    std::vector<std::shared_ptr<async::Gate>> pending;
    bool failNext = false;

    ScopedRefresh<int> refresh{ScopedRefresh<int>::immediate([this] { return key; }),
                               [this] { return load(); }, 15s, [this] { return now; }};

    QCoro::Task<int> load() {
        const int mine = ++calls;
        auto gate = std::make_shared<async::Gate>();
        pending.push_back(gate);
        co_await gate->wait();
        if (failNext) {
            failNext = false;
            throw std::runtime_error("load failed");
        }
        co_return mine * 10;
    }
    void releaseAll() {
        auto gates = pending;
        pending.clear();
        for (auto& g : gates)
            g->open();
    }
};

struct Reader {
    std::optional<int> value;
    QString error;
    bool done = false;
};

QCoro::Task<void> readInto(ScopedRefresh<int>* refresh, bool force, Reader* out) {
    try {
        out->value = co_await refresh->read(force);
    } catch (const std::exception& e) {
        out->error = QString::fromUtf8(e.what());
    }
    out->done = true;
}

int readNow(Harness& h, bool force = false) {
    Reader r;
    auto task = readInto(&h.refresh, force, &r);
    while (!r.done) {
        h.releaseAll();
        test::pump(1);
    }
    if (!r.error.isEmpty())
        throw std::runtime_error(r.error.toStdString());
    return *r.value;
}

} // namespace

TEST(ScopedRefresh, ReadsWithinTheMaximumAgeShareOneLoad) {
    Harness h;
    Reader a, b;
    auto ta = readInto(&h.refresh, false, &a);
    auto tb = readInto(&h.refresh, false, &b);
    h.releaseAll();
    ASSERT_TRUE(test::waitUntil([&] { return a.done && b.done; }));
    EXPECT_EQ(a.value, 10);
    EXPECT_EQ(b.value, 10);

    h.now = h.now.addSecs(1);
    EXPECT_EQ(readNow(h), 10);
    EXPECT_EQ(h.calls, 1);
    h.now = h.now.addSecs(15);
    EXPECT_EQ(readNow(h), 20) << "16 seconds after the load it loads again";
    EXPECT_EQ(readNow(h, true), 30) << "a forced read always loads";
}

TEST(ScopedRefresh, AForcedReadDuringALoadGivesBothReadersTheSecondValue) {
    Harness h;
    Reader first, forced;
    auto t1 = readInto(&h.refresh, false, &first);
    auto t2 = readInto(&h.refresh, true, &forced);
    auto t3 = readInto(&h.refresh, true, &forced); // a second forced read adds no third load
    h.releaseAll();                                // the first loader call ends
    ASSERT_TRUE(test::waitUntil([&] { return h.pending.size() == 1; }));
    EXPECT_FALSE(first.done);
    h.releaseAll();
    ASSERT_TRUE(test::waitUntil([&] { return first.done && forced.done; }));
    EXPECT_EQ(first.value, 20);
    EXPECT_EQ(forced.value, 20);
    EXPECT_EQ(h.calls, 2);
}

TEST(ScopedRefresh, InvalidateAndFailures) {
    Harness h;
    EXPECT_EQ(readNow(h), 10);
    h.refresh.invalidate();
    EXPECT_EQ(readNow(h), 20) << "after invalidate the next read loads";

    // A failure during a forced extension loads again; a plain failure reaches the readers.
    Reader r;
    auto t = readInto(&h.refresh, true, &r);
    h.refresh.invalidate();
    h.failNext = true;
    h.releaseAll();
    ASSERT_TRUE(test::waitUntil([&] { return h.pending.size() == 1; }));
    h.releaseAll();
    ASSERT_TRUE(test::waitUntil([&] { return r.done; }));
    EXPECT_EQ(r.value, 40);

    h.failNext = true;
    EXPECT_THROW(readNow(h, true), std::runtime_error);
}

TEST(ScopedRefresh, AKeyChangeDuringALoadFailsItsReadersWithAccountChanged) {
    Harness h;
    Reader old;
    auto t = readInto(&h.refresh, false, &old);
    h.key = QStringLiteral("scope-b");
    Reader fresh;
    auto t2 = readInto(&h.refresh, false, &fresh);
    h.releaseAll();
    ASSERT_TRUE(test::waitUntil([&] { return old.done && fresh.done; }));
    EXPECT_EQ(old.error, "Account changed");
    EXPECT_EQ(fresh.value, 20) << "the next read loads for the new key";

    h.key.reset();
    try {
        readNow(h);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Account unavailable");
    }
    h.key = QStringLiteral("scope-b");
    EXPECT_EQ(readNow(h), 20) << "an unusable key leaves the cache alone";
    EXPECT_EQ(h.calls, 2);
}

TEST(ReferenceRefreshPolicy, AtMostOnceEveryFiveMinutesPerKey) {
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    ReferenceRefreshPolicy policy([&] { return now; });
    EXPECT_TRUE(policy.take("k1"));
    now = now.addSecs(299);
    EXPECT_FALSE(policy.take("k1"));
    EXPECT_TRUE(policy.take("k1", true));
    EXPECT_TRUE(policy.take("k2"));
    now = now.addSecs(300);
    EXPECT_TRUE(policy.take("k2"));
    policy.mark("k3");
    EXPECT_FALSE(policy.take("k3"));
}
