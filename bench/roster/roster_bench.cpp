// The centre roster against the local cloud server and a real database file: the centre query
// over 500 and 5,000 learner documents, a whole roster load for 100 and 500 learners, the same
// load against a server that only replays the recorded answers (what the load costs without the
// local server's own work), and the cloud writes of a roster reloaded every 3 s with nothing
// changed (should be 0 a minute). Run by hand: build/bench/bench_roster.

#include "app/cloud/firestore_document_store.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/roster/centre_roster_repository.h"
#include "bench/support/bench_cloud.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::app::cloud;

namespace {

template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
}

template <class P> void waitFor(P done) {
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

tessaly::cloud::Json text(const QString& s) {
    return {{"stringValue", s.toStdString()}};
}

// Answers every query with one recorded answer and counts what else it is asked; costs next to
// nothing, so a load against it is the client's own work.
class ReplayServer {
public:
    explicit ReplayServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    int others() const { return others_; }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        for (;;) {
            const qsizetype headEnd = pending.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = pending.left(headEnd);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (pending.size() < headEnd + 4 + length)
                return;
            const QByteArray requestLine = head.left(head.indexOf('\r'));
            pending.remove(0, headEnd + 4 + length);
            // The marker a new repository writes once is taken; anything else is refused.
            const bool query = requestLine.startsWith("POST ") && requestLine.contains(":runQuery");
            const bool commit = requestLine.startsWith("POST ") && requestLine.contains(":commit");
            if (!query)
                ++others_;
            const QByteArray body =
                query    ? answer_
                : commit ? QByteArrayLiteral("{\"commitTime\": \"2024-05-01T10:00:00Z\"}")
                         : QByteArrayLiteral("{}");
            // The head and the body go out apart: joining them copied the whole answer on
            // every query, the replay's own cost rather than the client's.
            socket->write(QByteArrayLiteral("HTTP/1.1 ") +
                          (query || commit ? QByteArrayLiteral("200 OK")
                                           : QByteArrayLiteral("404 Not Found")) +
                          QByteArrayLiteral("\r\nContent-Type: application/json\r\n"
                                            "Content-Length: ") +
                          QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n"));
            socket->write(body);
        }
    }

    QTcpServer server_;
    QByteArray answer_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    int others_ = 0;
};

// The centre query's answer as the cloud server gives it, in its bytes.
QByteArray recordedQueryAnswer(tessaly::cloud::CloudServer& server, const QString& uid) {
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(server.baseUrl() + QStringLiteral("/v1/projects/") + server.projectId() +
             QStringLiteral("/databases/(default)/documents/tenants/t1:runQuery")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + server.idTokenFor(uid).toUtf8());
    const tessaly::cloud::Json body = {
        {"structuredQuery",
         {{"from", tessaly::cloud::Json::array({{{"collectionId", "students"}}})},
          {"where",
           {{"fieldFilter",
             {{"field", {{"fieldPath", "centreId"}}}, {"op", "EQUAL"}, {"value", text("c1")}}}}}}}};
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
    waitFor([reply] { return reply->isFinished(); });
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

// A cloud server, a database of `learners` local learners at centre c1 and a staff session.
struct World {
    tessaly::cloud::CloudServer server;
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> db;
    QString uid;
    std::shared_ptr<FirestoreDocumentStore> store;
    std::shared_ptr<roster::CentreRosterRepository> repo;

    explicit World(int learners) {
        setDebugLogSink([](const QString&) {});
        Preferences::setInstance(makeMemoryPreferences());
        const auto signedIn = tessaly::bench::signedInStore(server);
        uid = signedIn.uid;
        store = signedIn.store;
        db::DBHelper::Options options;
        options.filePath = dir.filePath(QStringLiteral("tessaly.db"));
        options.synchronous = 0;
        db = std::make_unique<db::DBHelper>(std::move(options));
        wait(db->open());
        for (int i = 0; i < learners; ++i) {
            const QString slug = QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0'));
            wait(db->rawExecute(QStringLiteral("INSERT INTO students (slug, studentNumber, name, "
                                               "school_grade, learning_language, franchise_id, "
                                               "status) VALUES (?, ?, ?, 'Grade 3', 'English', "
                                               "'c1', 'active')"),
                                {slug, slug, QString(QStringLiteral("Learner ") + slug)}));
        }
        repo = repositoryOver(store);
    }
    // A staff session's roster of centre c1 over the database and the given document store.
    std::shared_ptr<roster::CentreRosterRepository>
    repositoryOver(std::shared_ptr<FirestoreDocumentStore> documents) {
        AppSession::Fields f;
        f.userId = uid;
        f.role = UserRole::institutionStaff;
        f.activeTenantId = QStringLiteral("t1");
        f.centreId = QStringLiteral("c1");
        f.isAuthenticated = true;
        const AppSession session(f);
        roster::CentreRosterOptions o;
        o.database = db.get();
        o.documents = std::move(documents);
        o.cloudInitialised = [] { return true; };
        o.session = [session] { return std::optional<AppSession>(session); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("bench-device"); };
        o.preferences = []() -> Preferences& { return Preferences::instance(); };
        return std::make_shared<roster::CentreRosterRepository>(std::move(o));
    }
    void settle() {
        waitFor([&] { return repo->pendingWork() == 0; });
    }
};

void BM_CentreQuery(benchmark::State& state) {
    tessaly::cloud::CloudServer server;
    const auto documents = tessaly::bench::signedInStore(server).store;
    FirestoreDocumentStore& store = *documents;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i)
        server.putDocument(QStringLiteral("tenants/t1/students/s%1").arg(i),
                           {{"centreId", text(QStringLiteral("c1"))},
                            {"studentSlug", text(QStringLiteral("s%1").arg(i))},
                            {"displayName", text(QStringLiteral("Learner %1").arg(i))}});
    const Query q = Query::whereEqual(CollectionRef::at(QStringLiteral("tenants/t1/students")),
                                      QStringLiteral("centreId"), "c1");
    for (auto _ : state)
        wait(store.get(q, ReadSource::Server));
}
BENCHMARK(BM_CentreQuery)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadRoster(benchmark::State& state) {
    World world(int(state.range(0)));
    // The first load uploads the local learners; later loads read them back.
    wait(world.repo->loadRoster(QStringLiteral("c1")));
    world.settle();
    for (auto _ : state) {
        wait(world.repo->loadRoster(QStringLiteral("c1")));
        state.PauseTiming();
        world.settle(); // the background local copy is not part of the load
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadRoster)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The same loads after the first, with the server's part taken out: once the learners are
// uploaded a load asks only the centre query (its own and the reconciliation's), and a server
// that replays the recorded answer leaves the client's work. Other requests in the timed loads
// count as `others` (should be 0).
void BM_LoadRosterReplayed(benchmark::State& state) {
    World world(int(state.range(0)));
    wait(world.repo->loadRoster(QStringLiteral("c1")));
    world.settle();
    const QByteArray answer = recordedQueryAnswer(world.server, world.uid);
    ReplayServer replay(answer);
    plugins::CloudConfig config;
    config.projectId = world.server.projectId();
    config.firestoreOrigin = QUrl(replay.baseUrl());
    world.repo = world.repositoryOver(std::make_shared<FirestoreDocumentStore>(
        config, std::make_shared<tessaly::bench::ServerIdentity>(world.server, world.uid)));
    wait(world.repo->loadRoster(QStringLiteral("c1")));
    world.settle();
    const int before = replay.others();
    for (auto _ : state) {
        wait(world.repo->loadRoster(QStringLiteral("c1")));
        state.PauseTiming();
        world.settle();
        state.ResumeTiming();
    }
    state.counters["others"] = replay.others() - before;
    state.counters["answer_kB"] = double(answer.size()) / 1000;
}
BENCHMARK(BM_LoadRosterReplayed)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Twenty reloads stand for a minute of a roster reloaded every 3 s; the reconciliation and the
// counts timer run between them as they would.
void BM_IdleReloadCloudWrites(benchmark::State& state) {
    World world(int(state.range(0)));
    wait(world.repo->loadRoster(QStringLiteral("c1")));
    world.settle();
    double writes = 0;
    for (auto _ : state) {
        const int before = world.server.count(QStringLiteral("POST"), QStringLiteral(":commit"));
        for (int i = 0; i < 20; ++i) {
            wait(world.repo->loadRoster(QStringLiteral("c1")));
            world.settle();
        }
        writes = world.server.count(QStringLiteral("POST"), QStringLiteral(":commit")) - before;
    }
    state.counters["cloud_writes_per_minute"] = writes;
}
BENCHMARK(BM_IdleReloadCloudWrites)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
