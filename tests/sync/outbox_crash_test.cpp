/*
 * Fills a queue, then starts a child process that drains it to a fake gateway and kills that child
 * with SIGKILL, round after round. All children work on the same database file, while the gateway
 * lives in the parent, so its list of calls spans every restart. The last child may run to its
 * end, after which the calls the gateway recorded are compared with the row statuses.
 */
#include "tests/support/child_process.h"
#include "tests/support/printers.h"
#include "tests/sync/outbox_fixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>
#include <signal.h>

using namespace tessaly;

// A child drains 1,000 rows and is killed at random moments; after the last restart every row
// has arrived once, and only a call answered just before a kill came twice.
TEST(OutboxCrashSafety, KilledDrainsLoseNothingAndRepeatOnlyTheLastAnsweredCall) {
    constexpr int kRows = 1000;
    constexpr int kRounds = 20;
    test::TempDatabase tmp;
    test::FakeGateway gateway;
    test::runTask(tmp.helper().open());
    test::runTask(tmp.helper().ensureTablesExist());
    auto seed = tmp.helper().write([](db::WriteTx& tx) {
        for (int i = 0; i < kRows; ++i) {
            const Json payload{{"studentSlug", "s"},
                               {"xp", 1},
                               {"eventId", "e" + std::to_string(i)},
                               {"_syncScope", json::toStd(test::kScopeA)}};
            // The number is padded to four digits, so 7 becomes r0007 and the ids sort as text in
            // the same order as created_at.
            tx.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                   "payload_json, status, created_at, updated_at) VALUES (?, "
                                   "'student', 's', 'XP_ADD', ?, 'pending', ?, ?)"),
                    {QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0')),
                     QString::fromUtf8(json::dump(payload)), i, i});
        }
    });
    test::runTask(std::move(seed));
    tmp.reopen();

    QTemporaryDir runtime;
    const QStringList args{tmp.path(), gateway.origin(), test::kScopeA};
    QSet<QString> answeredBeforeKill;
    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    // Rounds 0 to 19 may end in a kill; round 20 must finish by itself.
    for (int round = 0; round <= kRounds; ++round) {
        test::ChildProcess child(QStringLiteral(OUTBOX_DRAIN_CHILD), args,
                                 test::childEnvironment(runtime.path()));
        ASSERT_TRUE(child.start());
        if (round == kRounds) {
            // A limit, not a target: the sanitizer build drains many times slower.
            ASSERT_TRUE(test::waitUntil([&] { return !child.running(); }, 120000))
                << child.standardError().toStdString();
            EXPECT_EQ(child.waitForExit(), 0) << child.standardError().toStdString();
            break;
        }
        const int before = gateway.calls().size();
        const int wait = QRandomGenerator::global()->bounded(20, 250);
        test::pump(wait);
        // A child that has already exited cannot be killed, so the round adds neither a kill nor a
        // permitted repeat.
        if (!child.running())
            continue;
        ::kill(pid_t(child.pid()), SIGKILL);
        child.waitForExit(5000);
        ++kills;
        test::pump(30); // what the socket still held reaches the fake
        // The last call is the one whose answer may not have been stored yet, so only its key may
        // come again. Without a new call in this round, last() would name a call from an earlier
        // one.
        if (gateway.calls().size() > before)
            answeredBeforeKill.insert(gateway.calls().last().dedupeKey);
    }
    const qint64 elapsedMs = clock.elapsed();

    EXPECT_EQ(gateway.applied().size(), kRows);
    EXPECT_EQ(
        tmp.value(QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE status = 'done'")).toInt(),
        kRows);
    int repeats = 0;
    for (const auto& call : gateway.calls()) {
        EXPECT_EQ(call.bearer, u"token-a");
        if (!call.repeat)
            continue;
        ++repeats;
        EXPECT_TRUE(answeredBeforeKill.contains(call.dedupeKey)) << call.dedupeKey.toStdString();
    }
    // Each kill can lose at most one stored answer.
    EXPECT_LE(repeats, kills);
    EXPECT_EQ(tmp.integrityCheck(), u"ok");
    std::printf("crash safety: %d kills, %d calls, %d repeats, %lld ms\n", kills,
                int(gateway.calls().size()), repeats, elapsedMs);
}
