// The document store against the local server: a 500-document equality query and a 100-write
// commit, beside a bare HTTP round trip to the same server.
#include "app/cloud/firestore_document_store.h"
#include "bench/support/bench_cloud.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <benchmark/benchmark.h>

using namespace tessaly::app::cloud;

namespace {

// Blocks until the task is done while the event loop keeps the network going; the task's result is
// dropped. The loop, the flag and the task are captured by reference, which holds because wait
// stays in this scope until the wrapper has finished.
template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    // A QCoro task starts running at once and may already be finished here. A quit() made before
    // exec() has no effect, so entering the loop then would block for good.
    if (!done)
        loop.exec();
}

struct Setup {
    // Declared before the store, so it is destroyed after it.
    tessaly::cloud::CloudServer server;
    std::shared_ptr<FirestoreDocumentStore> store;
    Setup() {
        store = tessaly::bench::signedInStore(server).store;
        // Odd numbers get c1, so 500 of the 1,000 documents match the equality query.
        for (int i = 0; i < 1000; ++i)
            server.putDocument(
                QStringLiteral("tenants/t/students/s%1").arg(i, 4, 10, QChar(u'0')),
                tessaly::cloud::Json{{"centreId", {{"stringValue", i % 2 ? "c1" : "c2"}}},
                                     {"n", {{"integerValue", std::to_string(i)}}}});
    }
};

// Built on first use, when main has already created the application object, and then shared by the
// three benchmarks.
Setup& setup() {
    static Setup s;
    return s;
}

void BM_BareRoundTrip(benchmark::State& state) {
    QNetworkAccessManager nam;
    const QUrl url(setup().server.baseUrl() + QStringLiteral("/v1/none"));
    for (auto _ : state) {
        QNetworkReply* reply = nam.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
    }
}
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMillisecond);

void BM_EqualityQuery500(benchmark::State& state) {
    const Query q = Query::whereEqual(CollectionRef::at(QStringLiteral("tenants/t/students")),
                                      QStringLiteral("centreId"), "c1");
    for (auto _ : state)
        wait(setup().store->get(q, ReadSource::Server));
}
BENCHMARK(BM_EqualityQuery500)->Unit(benchmark::kMillisecond);

void BM_TransactionCommit100(benchmark::State& state) {
    for (auto _ : state) {
        // Each pass writes the same paths, bench/w0 to bench/w99, so the number of stored
        // documents does not grow with the number of passes.
        wait(setup().store->runTransaction([](DocumentTransaction& tx) -> QCoro::Task<void> {
            for (int i = 0; i < 100; ++i)
                tx.set(DocumentRef::at(QStringLiteral("bench/w%1").arg(i)),
                       FieldMap{{"i", i}, {"at", FieldValue::serverTimestamp()}}, SetMode::Merge);
            co_return;
        }));
    }
}
BENCHMARK(BM_TransactionCommit100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
