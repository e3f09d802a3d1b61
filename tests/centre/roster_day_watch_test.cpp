/*
 * Runs a day's roster watch against an in-process store and a fake gateway, with the test deciding
 * when snapshots and errors arrive. A snapshot does not carry the rows itself: it triggers a read
 * of the day at the gateway, and that answer reaches the list callback. The tests therefore
 * compare two counts, reads sent and lists delivered, after pumping the event loop long enough for
 * an unwanted extra one to appear. Timings and slow answers are set before the watch starts,
 * because its first read follows the subscription.
 */
#include "app/features/affiliated/institution_dashboard/services/roster_day_watch.h"
#include "tests/centre/centre_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// The watch over the in-process store, whose listeners the test feeds; the day is read from
// the fake gateway.
class Watch : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        useMemoryStore = true;
        out.gateway.setRosterDay(
            kCentre, kDay, Json{{"rows", Json::array({{{"slot", "07:30"}, {"slug", "ab12"}}})}});
    }
    institution::RosterDayWatch start() {
        auto& f = make();
        return f.watchScheduleDayFromCloud(
            &owner, kDay, kCentre, [this](const institution::RosterRows& rows) { lists << rows; },
            [this] { ++ends; });
    }
    // Counts requests as they reach the gateway, so with a slow answer this can be 1 while lists
    // is still empty. The tests use that state to act in the middle of a read.
    int reads() const { return out.gateway.callsTo(FakeGateway::kRosterDay).size(); }
    void slowReads(int ms) {
        out.gateway.on(FakeGateway::kRosterDay, [ms](const FakeGateway::Call&) {
            FakeResponse r = FakeResponse::json(200, Json{{"rows", Json::array()}});
            r.delayMs = ms;
            return r;
        });
    }

    QObject owner;
    QList<institution::RosterRows> lists;
    int ends = 0;
};

} // namespace

TEST_F(Watch, ListensToTheTenantsThreeSourcesAndJoinsABurstIntoOneRead) {
    // Wider than the product's, so a loaded machine that is slow between two snapshots of the
    // burst does not split it.
    timing.debounce = std::chrono::milliseconds(800);
    const auto watch = start();
    EXPECT_EQ(memory->listenedTo(),
              (QStringList{QStringLiteral(R"(tenants/t1/scheduleEntries|day|{"stringValue":")") +
                               kDay + QStringLiteral(R"("})"),
                           QStringLiteral("tenants/t1/scheduleDayStates/") + kCentre +
                               QStringLiteral("__") + kDay,
                           QStringLiteral("tenants/t1/centres/") + kCentre +
                               QStringLiteral("/weeklyRosterPatterns")}))
        << memory->listenedTo().join(' ').toStdString();
    // The first read follows the subscription; three snapshots within 100 ms join it.
    for (int i = 0; i < 3; ++i) {
        memory->feed();
        pump(40);
    }
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 1; }));
    // Longer than the 800 ms debounce, so a second read left over from the burst would be counted
    // below.
    pump(1000);
    EXPECT_EQ(reads(), 1);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0][0]["student_slug"], "ab12");

    memory->feed(true);
    pump(1000);
    EXPECT_EQ(reads(), 1) << "a snapshot from the device cache is no change";
    memory->feed();
    ASSERT_TRUE(waitUntil([&] { return reads() == 2; }));
}

TEST_F(Watch, TriggersDuringAReadGiveOneMoreRead) {
    slowReads(400);
    const auto watch = start();
    ASSERT_TRUE(waitUntil([&] { return reads() == 1; }));
    // The triggers start while the 400 ms read is under way and span about as long as it takes.
    // However many arrive, they add up to one further read.
    for (int i = 0; i < 5; ++i) {
        memory->feed();
        pump(100);
    }
    ASSERT_TRUE(waitUntil([&] { return reads() == 2; }));
    pump(1200);
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(lists.size(), 1) << "only the read after the last trigger is shown";
}

TEST_F(Watch, ListenerErrorsStartOnePollThatKeepsItsPace) {
    timing.poll = std::chrono::milliseconds(300);
    const auto watch = start();
    ASSERT_TRUE(waitUntil([&] { return reads() == 1; }));
    // An error every 100 ms: a poll restarted by each would never tick.
    QElapsedTimer clock;
    clock.start();
    // 1300 ms holds about four ticks of the 300 ms poll. Asking for three reads, the first
    // included, leaves room for a slow machine.
    while (clock.elapsed() < 1300) {
        memory->fail(
            app::cloud::CloudException(QStringLiteral("permission-denied"), QStringLiteral("no")));
        pump(100);
    }
    EXPECT_GE(reads(), 3);
    EXPECT_GE(logged("[warn] shared roster firestore watch failed: ").size(), 10);
}

TEST_F(Watch, CancellingDuringAReadEmitsNothingAndStopsTheListeners) {
    slowReads(300);
    auto watch = start();
    ASSERT_TRUE(waitUntil([&] { return reads() == 1; }));
    EXPECT_EQ(memory->activeListeners(), 3);
    watch.cancel();
    EXPECT_FALSE(watch.isActive());
    EXPECT_EQ(memory->activeListeners(), 0);
    // Outlasts the 300 ms answer, so the cancelled read's reply has had time to come back and be
    // dropped. Cancelling does not count as an end either: ends stays 0.
    pump(600);
    memory->feed();
    pump(400);
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(ends, 0);
}

TEST_F(Watch, NoTenantOrAScopeChangeEndsOrStopsIt) {
    ids.activeTenantId.clear();
    const auto none = start();
    EXPECT_FALSE(none.isActive());
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_TRUE(institution::InstitutionDashboardFacade::rosterMirrorOn());

    ids.activeTenantId = kTenant;
    const auto watch = start();
    // Nothing is pumped between start and the scope change, so even the first read has not gone
    // out yet. The count of 0 covers that read as well as the one the snapshot would cause.
    SessionScopeChanges::beginCredentialChange();
    SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedIn = true});
    memory->feed();
    pump(600);
    EXPECT_EQ(reads(), 0) << "a watch of another scope reads nothing";
}
