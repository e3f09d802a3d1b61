// The round journal adds each move as a row of its own. Memory boards: the time of one more turn
// on a board that holds 0, 1023 and 4095 turns (the 1st, 1024th and 4096th append; the board's
// snapshot still compares every turn it holds); a word stage: its 860 moves appended one at a
// time. Run by hand:
// build/bench/bench_round_journal (files go to the system's temp folder).

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/gamification/rounds/word_reward_session.h"
#include "bench/support/bench_db.h"
#include "tests/rounds/round_fixtures.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using bench::run;
using gamification::MemoryRewardSession;
using gamification::WordRewardJournal;
using gamification::WordRewardSession;

namespace {

const QString kOwner = QStringLiteral(R"(["u1","t1","c1"])");
const QString kAna = QStringLiteral("ana");

MemoryRewardSession board(const std::string& id) {
    Json doc = test::issuedBase(id);
    doc["level"] = 1;
    doc["cardMode"] = "pictures";
    doc["board"] = Json::array({0, 1, 1, 0});
    return MemoryRewardSession::parse(doc, test::cachedAccount(), QStringLiteral("pictures"),
                                      std::nullopt, 1, kOwner, 2, QString::fromStdString(id));
}

Json turns(int count) {
    Json out = Json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(Json::array({0, 1}));
    return out;
}

void BM_MemoryTurnAppended(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = bench::makeBenchDatabase(dir, {0, true});
    run(db->open());
    WordRewardJournal journal(*db, WordRewardJournal::Kind{true, false});
    const int held = int(state.range(0)) - 1;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto session = board("b" + std::to_string(++n));
        run(journal.save(kAna, session));
        if (held > 0)
            run(journal.snapshot(kAna, session, turns(held), false));
        const Json next = turns(held + 1);
        state.ResumeTiming();
        run(journal.snapshot(kAna, session, next, false));
    }
}
BENCHMARK(BM_MemoryTurnAppended)->Arg(1)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_WordStageOf860Moves(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = bench::makeBenchDatabase(dir, {0, true});
    run(db->open());
    WordRewardJournal journal(*db);
    Json selection{{"game", "quandra"},
                   {"contentVersion", "arcade-quandra-v1"},
                   {"language", "en"},
                   {"band", 2},
                   {"roundMode", "stage-10-v1"}};
    Json words = Json::array();
    for (int i = 0; i < 10; ++i)
        words.push_back(test::issuedWord("word" + std::string(1, char('a' + i))));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = "s" + std::to_string(++n);
        const auto session =
            WordRewardSession::parse(test::wordRound(selection, words, id), test::cachedAccount(),
                                     kOwner, selection, QString::fromStdString(id));
        run(journal.save(kAna, session));
        state.ResumeTiming();
        for (int i = 0; i < 860; ++i)
            run(journal.append(kAna, session, i, Json{{"word", i / 86}, {"letter", "e"}}));
    }
}
BENCHMARK(BM_WordStageOf860Moves)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
