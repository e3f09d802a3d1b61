// Outbox write throughput against a bare INSERT on the same connection, the cost of making
// a new tessaly.db, and merging server learners into it. Run by hand: build/bench/bench_db
// (files go to the system's temp folder).

#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "bench/support/bench_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace tessaly;
using bench::run;

namespace {

constexpr int kRows = 10000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<sync::NodeSyncService> service;

    // synchronous: SQLite's PRAGMA synchronous for the run (2, the default: every commit waits
    // for the disk; 0: it does not, which leaves the cost of the code itself).
    explicit Fixture(int synchronous = 2) {
        helper = bench::makeBenchDatabase(dir, {.synchronous = synchronous});
        sync::NodeSyncService::Dependencies deps;
        deps.database = helper.get();
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(QStringLiteral(R"(["user-1","tenant-1","centre-1"])"));
        };
        service = std::make_unique<sync::NodeSyncService>(std::move(deps));
        run(helper->open());
    }
    ~Fixture() {
        service.reset();
        helper.reset();
    }
};

Json payloadFor(int i) {
    Json payload = Json::object();
    payload["studentSlug"] = "learner-" + std::to_string(i % 40);
    payload["lessonId"] = "2024-05-14:09:00:" + std::to_string(i);
    payload["xp"] = 25;
    return payload;
}

QCoro::Task<void> enqueueAll(sync::NodeSyncService& service) {
    std::vector<QCoro::Task<bool>> calls;
    calls.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        calls.push_back(service.sendOrQueue(QStringLiteral("lesson-") + QString::number(i),
                                            QStringLiteral("lesson"), sync::ops::kLessonCompleted,
                                            payloadFor(i)));
    for (auto& call : calls)
        co_await std::move(call);
}

void BM_OutboxEnqueue(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(int(state.range(0)));
        state.ResumeTiming();
        run(enqueueAll(*f->service));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareInsertOneWriteEach(benchmark::State& state) {
    const QString sql = QStringLiteral(
        "INSERT INTO sync_queue (id, op, entity_type, entity_id, payload_json, status, "
        "attempts, last_error, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'pending', "
        "0, NULL, ?, ?)");
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>(int(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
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
            run(f->helper->write([&sql, &args](db::WriteTx& tx) { tx.exec(sql, args); }));
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
BENCHMARK(BM_OutboxEnqueue)
    ->ArgName("synchronous")
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_BareInsertOneWriteEach)
    ->ArgName("synchronous")
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_CreateNewFileAtVersion7)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv) {
    return tessaly::bench::runBenchmarks(argc, argv);
}
