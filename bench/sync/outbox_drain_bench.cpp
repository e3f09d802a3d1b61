// Outbox drain throughput against a fake gateway on loopback, and the database time of a drain
// and of sendOrQueue beside many "done" rows. Run by hand: build/bench/bench_sync.

#include "app/api/outbox_operations.h"
#include "app/api/session_links.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_gateway.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using bench::run;

namespace {

const QString kScope = QStringLiteral(R"(["u1","t1","c1"])");

class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

class StillScope : public api::SessionScopeLink {
public:
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

struct Fixture {
    QTemporaryDir dir;
    test::FakeGateway gateway;
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<sync::NodeSyncService> service;
    sync::OutboxAccessSource access; // the same kind of access the service drains with

    // synchronous: SQLite's PRAGMA synchronous (2: every commit waits for the disk; 0: not).
    explicit Fixture(int synchronous) {
        helper = bench::makeBenchDatabase(dir, {.synchronous = synchronous});
        sync::NodeSyncService::Dependencies deps;
        deps.database = helper.get();
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(kScope);
        };
        deps.recoverLessonRewards = []() -> QCoro::Task<void> { co_return; };
        sync::NodeOutboxAccessOptions access;
        access.isAffiliated = [] { return true; };
        access.readCredential = []() -> QCoro::Task<QString> {
            co_return QStringLiteral("token-a");
        };
        access.isPlayerCredential = [](const QString&) { return false; };
        access.client.config = gateway.config();
        access.client.links.gate = std::make_shared<QuietGate>();
        access.client.links.scope = std::make_shared<StillScope>();
        deps.gatewayAccess = sync::nodeOutboxAccess(access);
        this->access = sync::nodeOutboxAccess(std::move(access));
        service = std::make_unique<sync::NodeSyncService>(std::move(deps));
    }

    void queue(int rows, int from = 0) {
        for (int i = from; i < from + rows; ++i) {
            Json payload{{"studentSlug", "s"}, {"xp", 1}, {"eventId", std::to_string(i)}};
            run(service->queueRow(QStringLiteral("s"), QStringLiteral("student"), sync::ops::kXpAdd,
                                  std::move(payload)));
        }
    }
    // Rows already delivered, written in one go.
    void addDone(int rows) {
        run(helper->open());
        run(helper->ensureTablesExist());
        if (rows > 0)
            run(helper->write([rows](db::WriteTx& tx) {
                for (int i = 0; i < rows; ++i)
                    tx.exec(
                        QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                       "payload_json, status, created_at, updated_at) VALUES (?, "
                                       "'student', 's', 'XP_ADD', '{}', 'done', ?, ?)"),
                        {QStringLiteral("done-%1").arg(i), i, i});
            }));
    }
};

// Rows per second drained for 10,000 queued rows (range 0), with synchronous FULL or OFF
// (range 1), beside 0 or 100,000 rows already done (range 2).
void BM_DrainQueuedRows(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Fixture f(int(state.range(1)));
        f.addDone(int(state.range(2)));
        f.queue(rows);
        f.gateway.server().clearRequests();
        state.ResumeTiming();
        while (f.gateway.calls().size() < rows)
            run(f.service->drainPending(rows));
        state.PauseTiming();
        f.gateway.server().clearRequests();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DrainQueuedRows)
    ->ArgNames({"rows", "synchronous", "done"})
    ->Args({10000, 2, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 2, 100000})
    ->Args({10000, 0, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The drain's floor: the same queued rows sent by a bare loop, one call per row through one
// client to the same gateway and one UPDATE per row in a write of its own; ranges as above.
void BM_BareSendLoop(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Fixture f(int(state.range(1)));
        f.addDone(int(state.range(2)));
        f.queue(rows);
        f.gateway.server().clearRequests();
        const db::SqlRows queued = run(f.helper->read([](db::ReadTx& tx) {
            return tx.select(QStringLiteral("SELECT id, entity_id, entity_type, op, payload_json "
                                            "FROM sync_queue WHERE status = 'pending' ORDER BY "
                                            "created_at"));
        }));
        state.ResumeTiming();
        const std::optional<sync::OutboxAccess> access = run(f.access());
        for (const db::SqlRow& row : queued) {
            Json payload = *json::parse(row.value(QStringLiteral("payload_json")).toByteArray());
            payload.erase("_syncScope");
            run(access->api->execute(row.value(QStringLiteral("entity_id")).toString(),
                                     row.value(QStringLiteral("entity_type")).toString(),
                                     row.value(QStringLiteral("op")).toString(),
                                     std::move(payload)));
            const QString id = row.value(QStringLiteral("id")).toString();
            run(f.helper->write([&id](db::WriteTx& tx) {
                tx.exec(QStringLiteral("UPDATE sync_queue SET status = 'done', updated_at = ? "
                                       "WHERE id = ?"),
                        {QDateTime::currentMSecsSinceEpoch(), id});
            }));
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BareSendLoop)
    ->ArgNames({"rows", "synchronous", "done"})
    ->Args({10000, 2, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 2, 100000})
    ->Args({10000, 0, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The database side of a drain with nothing to send, beside `done` rows.
void BM_DrainNothingBesideDoneRows(benchmark::State& state) {
    Fixture f(0);
    f.addDone(int(state.range(0)));
    for (auto _ : state)
        run(f.service->drainPending(50));
}
BENCHMARK(BM_DrainNothingBesideDoneRows)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

// sendOrQueue of one row (written and sent) beside `done` rows.
void BM_SendOrQueueBesideDoneRows(benchmark::State& state) {
    Fixture f(0);
    f.addDone(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        Json payload{{"studentSlug", "s"}, {"xp", 1}, {"eventId", std::to_string(i++)}};
        run(f.service->sendOrQueue(QStringLiteral("s"), QStringLiteral("student"),
                                   sync::ops::kXpAdd, std::move(payload)));
    }
}
BENCHMARK(BM_SendOrQueueBesideDoneRows)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return tessaly::bench::runBenchmarks(argc, argv);
}
