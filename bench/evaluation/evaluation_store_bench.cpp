// Reading the saved evaluations back: every session of the device and one learner's, over 2000
// sessions of 200 learners in a real file; and a burst of 100 edits of one evaluation, queued at
// once, until the last save has landed. Run by hand: build/bench/bench_evaluation_store (files go
// to the system's temp folder).

#include "app/auth/token_store.h"
#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "bench/support/bench_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace tessaly;
using namespace tessaly::evaluation;
using bench::run;

namespace {

constexpr int kSessions = 2000;
constexpr int kLearners = 200;

// The session depends on i alone, so each run stores the same data. Number 205 belongs to
// learner-5, gets 1 + 205 % 7 = 3 as its third argument, and was last updated 205 * 61 = 12,505
// seconds after 08:00, at 11:28:25. The 61-second step gives every session its own time, so
// sorting by it meets no ties.
EvaluationSession sessionNumber(int i) {
    using T = EvaluationSectionType;
    // These results are repeated in the session's own fields below and should be changed together:
    // 85 for the reading, and 1 + 2 + 3 + 2 + 1 = 9 for form perception.
    const EvaluationSections sections =
        EvaluationSections::journey()
            .with(T::oneMinuteReading,
                  EvaluationSectionData(T::oneMinuteReading, {85.0}, 85.0, true))
            .with(T::formPerception,
                  EvaluationSectionData(T::formPerception, {1, 2, 3, 2, 1}, 9.0, true));
    return EvaluationSession::initial(QStringLiteral("session-") + QString::number(i),
                                      QStringLiteral("learner-") + QString::number(i % kLearners),
                                      1 + i % 7, AppLanguage::en, QStringLiteral("Learner"))
        .copyWith({.oneMinuteReadingScore = 85,
                   .gradedReadingSpeed = 100.4,
                   .formPerceptionInputs = QList<int>{1, 2, 3, 2, 1},
                   .formPerceptionTotal = 9,
                   .infoExtras = TextMap{{"aim_level", "4"}},
                   .sections = sections,
                   .lastUpdated = QDateTime({2026, 1, 1}, {8, 0}).addSecs(i * 61)});
}

// Members are destroyed in reverse order, so the store goes before the helper it was built on, and
// the helper before the folder holding its file. Keep the declarations in this order.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<EvaluationLocalDb> store;

    Fixture() {
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        store = std::make_unique<EvaluationLocalDb>(*helper);
        for (int i = 0; i < kSessions; ++i)
            run(store->saveSession(sessionNumber(i)));
    }
};

// The first call fills the database, and later calls return the same one. Both callers fetch it
// before their loop, so the 2,000 saves are not timed. Benchmarks using it should only read,
// because a write would change what the next one measures.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ListAll(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const QList<EvaluationSession> all = run(f.store->listAll());
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(BM_ListAll)->Unit(benchmark::kMillisecond);

void BM_ListForStudent(benchmark::State& state) {
    Fixture& f = fixture();
    // The count goes up before the remainder is taken, so the loop starts at learner-1 and reaches
    // learner-0 on its 200th iteration. Every learner has 2000 / 200 = 10 sessions, so each
    // iteration asks for the same amount.
    int learner = 0;
    for (auto _ : state) {
        const QList<EvaluationSession> sessions = run(f.store->listForStudent(
            QStringLiteral("learner-") + QString::number(++learner % kLearners)));
        benchmark::DoNotOptimize(sessions.size());
    }
}
BENCHMARK(BM_ListForStudent)->Unit(benchmark::kMillisecond);

// Nothing is sent in this benchmark; the publishing client only has to be built.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

void BM_HundredQueuedEdits(benchmark::State& state) {
    QTemporaryDir dir;
    // This benchmark writes, so it has a database of its own and leaves the shared fixture as it
    // was. It also does not turn `synchronous` off as the fixture does.
    auto helper = bench::makeBenchDatabase(dir, {.applicationSchema = true});
    auto store = std::make_shared<EvaluationLocalDb>(*helper);
    EvaluationRemoteApi::Options o;
    o.config = {QStringLiteral("http://127.0.0.1:9/api"), QStringLiteral("http://127.0.0.1:9"),
                QStringLiteral("http://127.0.0.1:9")};
    o.links = api::SessionLinks::application(std::make_shared<QuietGate>());
    o.tokens = std::make_shared<TokenStore>();
    // The scope is copied out first, because `o` is moved into the remote API in the next
    // statement and its links can't be relied on after that.
    const auto scope = o.links.scope;
    auto sync = std::make_shared<EvaluationSyncService>(
        store, std::make_shared<EvaluationRemoteApi>(std::move(o)), scope);
    int round = 0;
    for (auto _ : state) {
        // Each iteration edits a learner that no earlier one used, so it does not start from their
        // saved edits. Making and destroying the notifier is part of the measured time.
        EvaluationNotifier notifier({QStringLiteral("learner-") + QString::number(++round), 5},
                                    store, sync, [](EvaluationSaveStatus) {});
        std::vector<QCoro::Task<void>> edits;
        edits.reserve(100);
        // All hundred calls are made before any is waited for, which is what queues them up. The
        // first argument repeats every 8 calls and the second every 7, so whenever the first comes
        // round again the second has changed: 0 is paired with 0 at i = 0, with 1 at i = 8 and
        // with 2 at i = 16.
        for (int i = 0; i < 100; ++i)
            edits.push_back(notifier.updateAuditoryInput(i % 8, i % 7));
        // Every task is run to its end, so the iteration is over only when the last edit has
        // completed, and no task outlives the notifier it belongs to.
        for (QCoro::Task<void>& edit : edits)
            run(std::move(edit));
    }
}
BENCHMARK(BM_HundredQueuedEdits)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tessaly::bench::runBenchmarks(argc, argv);
}
