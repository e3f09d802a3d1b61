// Outbox write throughput against a bare INSERT on the same connection and queue, the cost of
// making a new tessaly.db, and merging server learners into it. Run by hand: build/bench/bench_db
// (files go to the system's temp folder).

#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "bench/support/bench_db.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace tessaly;
using bench::run;

namespace {

// Rows staged per timed round; the queue holds its pending rows plus at most these.
constexpr int kBatch = 100;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<sync::NodeSyncService> service;
    // The last row of the queue the fixture was made with; later rows are the bench's own.
    qint64 lastPendingRow = 0;

    // synchronous: SQLite's PRAGMA synchronous for the run (2, the default: every commit waits
    // for the disk; 0: it does not, which leaves the cost of the code itself). pending: rows
    // already waiting in the queue.
    explicit Fixture(int synchronous = 2, int pending = 0) {
        helper = bench::makeBenchDatabase(dir, {.synchronous = synchronous});
        sync::NodeSyncService::Dependencies deps;
        deps.database = helper.get();
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(QStringLiteral(R"(["user-1","tenant-1","centre-1"])"));
        };
        service = std::make_unique<sync::NodeSyncService>(std::move(deps));
        run(helper->open());
        fillQueue(pending);
    }
    ~Fixture() {
        service.reset();
        helper.reset();
    }

    // Rows as a device offline for a while holds them: mostly lesson completions of other
    // lessons, the rest settings, XP and file choices, some of them failed once.
    void fillQueue(int pending) {
        if (pending <= 0)
            return;
        const QStringList ops{sync::ops::kLessonCompleted, sync::ops::kSaveStudentSettings,
                              sync::ops::kXpAdd, sync::ops::kSaveSelectedFile};
        lastPendingRow = run(helper->write([&](db::WriteTx& tx) {
            for (int i = 0; i < pending; ++i) {
                const QString op = i % 10 < 7 ? ops[0] : ops[i % 10 - 6];
                const QString learner = QStringLiteral("learner-") + QString::number(i % 40);
                QString entity = learner;
                if (op == ops[0])
                    entity = QStringLiteral("waiting-lesson-") + QString::number(i);
                else if (op == ops[3])
                    entity += QStringLiteral(":reading");
                Json payload = Json::object();
                payload["studentSlug"] = json::toStd(learner);
                payload["n"] = i;
                payload["_syncScope"] = R"(["user-1","tenant-1","centre-1"])";
                tx.exec(
                    QStringLiteral("INSERT INTO sync_queue (id, op, entity_type, entity_id, "
                                   "payload_json, status, attempts, created_at, updated_at) VALUES "
                                   "(?, ?, 'student', ?, ?, ?, 0, ?, ?)"),
                    {QString(QStringLiteral("waiting-") + QString::number(i)), op, entity,
                     QString::fromUtf8(json::dump(payload)),
                     i % 9 == 0 ? sync::rowStatus::kFailed : sync::rowStatus::kPending, qint64(i),
                     qint64(i)});
            }
            return tx.selectValue(QStringLiteral("SELECT MAX(rowid) FROM sync_queue")).toLongLong();
        }));
    }

    int queued() const {
        return run(helper->read([](db::ReadTx& tx) {
            return tx.selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_queue")).toInt();
        }));
    }
    // Back to the rows the fixture was made with.
    void dropBenchRows() const {
        run(helper->write([this](db::WriteTx& tx) {
            tx.exec(QStringLiteral("DELETE FROM sync_queue WHERE rowid > ?"), {lastPendingRow});
        }));
    }
};

Json payloadFor(int i) {
    Json payload = Json::object();
    payload["studentSlug"] = "learner-" + std::to_string(i % 40);
    payload["lessonId"] = "2024-05-14:09:00:" + std::to_string(i);
    payload["xp"] = 25;
    return payload;
}

QCoro::Task<void> enqueueBatch(sync::NodeSyncService& service, int first) {
    std::vector<QCoro::Task<bool>> calls;
    calls.reserve(kBatch);
    for (int i = first; i < first + kBatch; ++i)
        calls.push_back(service.sendOrQueue(QStringLiteral("lesson-") + QString::number(i),
                                            QStringLiteral("lesson"), sync::ops::kLessonCompleted,
                                            payloadFor(i)));
    for (auto& call : calls)
        co_await std::move(call);
}

// The floor: the same rows as one bare INSERT each, one write each.
void bareInsertBatch(Fixture& f, int first) {
    const QString sql = QStringLiteral(
        "INSERT INTO sync_queue (id, op, entity_type, entity_id, payload_json, status, "
        "attempts, last_error, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'pending', "
        "0, NULL, ?, ?)");
    for (int i = first; i < first + kBatch; ++i) {
        Json payload = payloadFor(i);
        payload["_syncScope"] = R"(["user-1","tenant-1","centre-1"])";
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QVariantList args{QString(QString::number(now * 1000 + i) +
                                        QStringLiteral("_scope_LESSON_COMPLETED_lesson-") +
                                        QString::number(i)),
                                sync::ops::kLessonCompleted,
                                QStringLiteral("lesson"),
                                QString(QStringLiteral("lesson-") + QString::number(i)),
                                QString::fromUtf8(json::dump(payload)),
                                now,
                                now};
        run(f.helper->write([&sql, &args](db::WriteTx& tx) { tx.exec(sql, args); }));
    }
}

using Round = void (*)(Fixture&, int);

// Each timed round writes kBatch rows onto a queue of range(1) pending rows, then (untimed)
// takes them out again, so every round meets the same queue. A round that left the queue
// without its rows measured nothing and fails the run. With a floor, each round is followed
// (untimed) by a round of the floor on the same queue, and x_floor is the round's time over
// the floor's: measured side by side, it holds however busy the machine is.
void queueRounds(benchmark::State& state, Round round, Round floor = nullptr) {
    const int pending = int(state.range(1));
    Fixture f(int(state.range(0)), pending);
    if (f.queued() != pending) {
        state.SkipWithError("the queue was not filled");
        return;
    }
    int next = 0;
    qint64 roundNs = 0;
    qint64 floorNs = 0;
    QElapsedTimer clock;
    const auto leftRows = [&](benchmark::State& s) {
        const int queued = f.queued();
        f.dropBenchRows();
        if (queued == pending + kBatch)
            return true;
        s.SkipWithError("a round did not leave its rows in the queue");
        return false;
    };
    for (auto _ : state) {
        clock.start();
        round(f, next);
        roundNs += clock.nsecsElapsed();
        state.PauseTiming();
        next += kBatch;
        bool left = leftRows(state);
        if (left && floor) {
            clock.start();
            floor(f, next);
            floorNs += clock.nsecsElapsed();
            next += kBatch;
            left = leftRows(state);
        }
        state.ResumeTiming();
        if (!left)
            break;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (floor && floorNs > 0)
        state.counters["x_floor"] = double(roundNs) / double(floorNs);
}

void BM_OutboxEnqueue(benchmark::State& state) {
    queueRounds(
        state, [](Fixture& f, int first) { run(enqueueBatch(*f.service, first)); },
        &bareInsertBatch);
}

void BM_BareInsertOneWriteEach(benchmark::State& state) {
    queueRounds(state, &bareInsertBatch);
}

void BM_CreateNewFileAtVersion7(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto helper = bench::makeBenchDatabase(dir);
        state.ResumeTiming();
        run(helper->open());
        state.PauseTiming();
        helper.reset();
        state.ResumeTiming();
    }
}

constexpr int kLearners = 500;

QVariantMap serverLearner(int i, int round) {
    QVariantMap learner;
    learner.insert(QStringLiteral("student_slug"),
                   QString(QStringLiteral("learner-") + QString::number(i)));
    learner.insert(QStringLiteral("student_number"), QString::number(10000 + i));
    learner.insert(QStringLiteral("name"), QStringLiteral("Learner %1 r%2").arg(i).arg(round));
    learner.insert(QStringLiteral("school_grade"), QStringLiteral("Grade 3"));
    learner.insert(QStringLiteral("learning_language"), QStringLiteral("English"));
    learner.insert(QStringLiteral("online_access"), true);
    learner.insert(QStringLiteral("online_level"), QString::number(1 + (i + round) % 14));
    learner.insert(QStringLiteral("online_reading_speed"), 100 + round);
    learner.insert(QStringLiteral("online_story"), QStringLiteral("Farm Trip (Level 2)"));
    return learner;
}

QCoro::Task<void> mergeAll(db::DBHelper& helper, int round) {
    for (int i = 0; i < kLearners; ++i) {
        auto merge = helper.upsertStudentFromApi(serverLearner(i, round), QStringLiteral("12"));
        co_await std::move(merge);
    }
}

QCoro::Task<void> mergeInOneWrite(db::DBHelper& helper, int round) {
    QList<QVariantMap> learners;
    for (int i = 0; i < kLearners; ++i)
        learners.append(serverLearner(i, round));
    auto merge = helper.upsertStudentsFromApi(std::move(learners), QStringLiteral("12"));
    co_await std::move(merge);
}

// 500 learners already stored, applied again unchanged (range 0) or each with a new name,
// level and speed (range 1), by `merge`.
void mergeRoster(benchmark::State& state, QCoro::Task<void> (*merge)(db::DBHelper&, int)) {
    const bool changed = state.range(0) != 0;
    int round = 0;
    auto f = std::make_unique<Fixture>(2);
    run(merge(*f->helper, round));
    for (auto _ : state) {
        if (changed)
            ++round;
        run(merge(*f->helper, round));
    }
    // A merge that stored nothing, or left the names of an earlier round, measured nothing.
    const int named = run(f->helper->read([round](db::ReadTx& tx) {
        return tx
            .selectValue(QStringLiteral("SELECT COUNT(*) FROM students WHERE name LIKE ?"),
                         {QString(QStringLiteral("Learner % r") + QString::number(round))})
            .toInt();
    }));
    if (named != kLearners)
        state.SkipWithError("the merge did not leave every learner as its last round gave it");
    state.SetItemsProcessed(state.iterations() * kLearners);
}

// One write per learner, as the single merge runs.
void BM_UpsertStudentFromApi(benchmark::State& state) {
    mergeRoster(state, &mergeAll);
}

// The roster load's way: the learners merged in one write.
void BM_UpsertStudentsFromApi(benchmark::State& state) {
    mergeRoster(state, &mergeInOneWrite);
}

} // namespace

BENCHMARK(BM_UpsertStudentsFromApi)
    ->ArgName("changed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK(BM_UpsertStudentFromApi)
    ->ArgName("changed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Each beside its floor, at 10, 1,000 and 10,000 rows already waiting: staging's cost stays
// flat as the queue grows.
void queueArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"synchronous", "pending"});
    for (const int synchronous : {2, 0})
        for (const int pending : {10, 1000, 10000})
            b->Args({synchronous, pending});
    b->Unit(benchmark::kMicrosecond)->Iterations(10)->UseRealTime();
}
BENCHMARK(BM_OutboxEnqueue)->Apply(queueArgs);
BENCHMARK(BM_BareInsertOneWriteEach)->Apply(queueArgs);
BENCHMARK(BM_CreateNewFileAtVersion7)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv) {
    return tessaly::bench::runBenchmarks(argc, argv);
}
