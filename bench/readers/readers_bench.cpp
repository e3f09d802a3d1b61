// Wide objects through the readers of outside input: a document of N fields as JSON text, as the
// cloud's typed fields read and written again, and the cloud configuration file. Each must grow
// linearly with N (45,000 fields is about 1 MB of answer); the complexity line of each says so.
#include "app/cloud/firestore_wire.h"
#include "app/core/json.h"
#include "plugins/cloud_config.h"

#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::app::cloud;

namespace {

// {"fields":{"f0":{"integerValue":"0"},...}}, keys in no sorted order.
QByteArray wideDocument(int fields) {
    QByteArray text = R"({"fields":{)";
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            text += ',';
        text += "\"f" + QByteArray::number((i * 7919) % fields) + "_" + QByteArray::number(i) +
                R"(":{"integerValue":")" + QByteArray::number(i) + "\"}";
    }
    return text + "}}";
}

void BM_ParseWideObject(benchmark::State& state) {
    const QByteArray text = wideDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseWideObject)
    ->RangeMultiplier(2)
    ->Range(2816, 45056)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadAndWriteWideDocument(benchmark::State& state) {
    const Json document = *json::parse(wideDocument(int(state.range(0))));
    for (auto _ : state) {
        const FieldMap fields = wire::fromWireFields(document["fields"]);
        benchmark::DoNotOptimize(wire::toWireFields(fields));
        benchmark::DoNotOptimize(fields == fields);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadAndWriteWideDocument)
    ->RangeMultiplier(2)
    ->Range(2816, 45056)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The data folder's configuration file with N keys besides the cloud's own.
void BM_ReadWideCloudConfig(benchmark::State& state) {
    QByteArray text = R"({"projectId":"p","apiKey":"k")";
    for (int i = 0; i < state.range(0); ++i)
        text += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    text += '}';
    for (auto _ : state)
        benchmark::DoNotOptimize(plugins::parseCloudConfig(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadWideCloudConfig)
    ->RangeMultiplier(2)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
