// Decoding, encoding and scoring 2,000 full evaluations: the report list decodes and scores every
// saved session on each load, which should stay under 100 ms in all.
// Run by hand: build/bench/bench_evaluation.

#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/engine/report_calculator.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "tests/evaluation/evaluation_fixture.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

constexpr int kSessions = 2000;

// Built on the first call and then shared by reference as const, so every benchmark works through
// the same 2,000 sessions and none can alter another's input.
const std::vector<EvaluationSession>& sessions() {
    static const std::vector<EvaluationSession> all = [] {
        std::vector<EvaluationSession> out;
        const EvaluationSession base = test::fullSession();
        // The moduli differ so that the fields vary independently of each other. Session 1500 gets
        // a reading score of 30 + 70 = 100, a speed of 140.5, grade 5 and a form-perception total
        // of 4. Fields not set here keep the values of the full session.
        for (int i = 0; i < kSessions; ++i) {
            const Json j = base.toJson();
            Json changed = j;
            changed["id"] = "session-" + std::to_string(i);
            changed["oneMinuteReadingScore"] = 30 + i % 110;
            changed["gradedReadingSpeed"] = 40.5 + i % 200;
            changed["grade"] = i % 13;
            changed["formPerceptionTotal"] = i % 22;
            out.push_back(EvaluationSession::fromJson(changed));
        }
        return out;
    }();
    return all;
}

// The same sessions in the same order, each as JSON text, so decoding and encoding are measured on
// matching data.
const std::vector<std::string>& storedTexts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const EvaluationSession& s : sessions())
            out.push_back(s.toJson().dump());
        return out;
    }();
    return all;
}

// Call this after the timing loop, when the iteration count is final. The items rate is right only
// if each iteration goes through all the sessions once, as the loops here do.
void perSession(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kSessions);
}

void BM_FromJson(benchmark::State& state) {
    // Parsing the text happens before the loop, so this times only the step from JSON object to
    // session. BM_ListLoad has the parsing inside its loop.
    std::vector<Json> objects;
    for (const std::string& text : storedTexts())
        objects.push_back(Json::parse(text));
    for (auto _ : state) {
        for (const Json& j : objects)
            benchmark::DoNotOptimize(EvaluationSession::fromJson(j));
    }
    perSession(state);
}

void BM_ToJson(benchmark::State& state) {
    for (auto _ : state) {
        for (const EvaluationSession& s : sessions())
            benchmark::DoNotOptimize(s.toJson());
    }
    perSession(state);
}

void BM_GenerateReport(benchmark::State& state) {
    for (auto _ : state) {
        for (const EvaluationSession& s : sessions())
            benchmark::DoNotOptimize(generateReport(s));
    }
    perSession(state);
}

void BM_FromSession(benchmark::State& state) {
    for (auto _ : state) {
        for (const EvaluationSession& s : sessions())
            benchmark::DoNotOptimize(FinalPointScoreEngine::fromSession(s));
    }
    perSession(state);
}

// What the list does with its stored rows: the text decoded, the session read, then scored.
void BM_ListLoad(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : storedTexts()) {
            // Both scorers take the same decoded session, so each iteration pays for parsing and
            // decoding once per session, not once per score.
            const EvaluationSession s = EvaluationSession::fromJson(Json::parse(text));
            benchmark::DoNotOptimize(generateReport(s));
            benchmark::DoNotOptimize(FinalPointScoreEngine::fromSession(s));
        }
    }
    perSession(state);
}

} // namespace

// A reported time covers one pass over all 2,000 sessions, so 20 ms would mean 10 microseconds per
// session, and BM_ListLoad can be held directly against the 100 ms goal.
BENCHMARK(BM_FromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
