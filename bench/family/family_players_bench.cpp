// A family's players page of 500 read into records, straight from its body and through the
// players resource on a loopback server; and a pairing code's QR encoded and painted at 240 px.
// Target for each: well inside one frame (16 ms).

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"
#include "app/screens/family_devices/pairing_qr_painter.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Half home players, half linked learners, with the optional parts a real family's page has.
Json playersBenchPlayer(int n) {
    const std::string id = std::to_string(n);
    const bool learner = n % 2 == 1;
    // The fields vary with different periods so that the records are not all alike. Home ids are
    // long: the prefix, 56 letters and the number make 62 characters for n = 0 and 64 for n = 498.
    // Avatars are empty at multiples of 4, every fifth player has the legacy form of progress, and
    // the update day runs from 10 to 17.
    Json player{{"playerId", learner ? "learner-" + id : "home_" + std::string(56, 'a') + id},
                {"displayName", (learner ? "Thandi Learner " : "Kiran Home ") + id},
                {"language", n % 3 == 0 ? "af" : "en"},
                {"sourceKind", learner ? "student" : "personal"},
                {"avatar", n % 4 == 0 ? "" : "avatar-" + std::to_string(n % 12)},
                {"homeRewardsVersion", learner ? 1 : 2},
                {"zovuStars", n * 3 % 250},
                {"appearance",
                 {{"skin", "tone-" + std::to_string(n % 5)},
                  {"hair", {{"style", "curly"}, {"colour", "#3A2A1A"}}},
                  {"outfit", Json::array({"cap", "scarf"})}}},
                {"progress", n % 5 == 0 ? Json{{"source", "legacy"}, {"level", n % 9}}
                                        : Json{{"source", "rewards_account"},
                                               {"xp", {{"total", n * 37}, {"week", n % 120}}},
                                               {"balanceRazurUnits", n * 11},
                                               {"updatedAt", "2026-12-1" + std::to_string(n % 8) +
                                                                 "T07:30:00Z"}}}};
    // The two kinds carry different keys, so reading a page meets both present and absent fields:
    // centre, slug and aliases for learners, a local id for home players.
    if (learner) {
        player["centreId"] = "centre-" + std::to_string(n % 7);
        player["studentSlug"] = "thandi-learner-" + id;
        // The last alias is a number among strings: n = 7 gives S7, thandi-7 and 7.
        player["studentAliases"] = Json::array({"S" + id, "thandi-" + id, n});
        player["schoolGrade"] =
            n % 4 == 0 ? Json("Grade R") : Json("Grade " + std::to_string(n % 12 + 1));
    } else {
        player["personalLocalId"] = "local-" + id;
        // A number from 0 to 12 here, where a learner has text, such as Grade 6 for n = 5. The
        // same field thus arrives in two JSON types.
        player["schoolGrade"] = n % 13;
    }
    return player;
}

// The one source of input for the three player benchmarks, so their figures can be compared: the
// same 500 players, half of each kind, with a cursor for a further page.
QByteArray playersBenchBody() {
    Json items = Json::array();
    for (int n = 0; n < 500; ++n)
        items.push_back(playersBenchPlayer(n));
    return json::dump(Json{{"items", items}, {"nextCursor", "cursor-500"}});
}

// The body is written once, before the loop; each pass parses it and turns every item into a
// record. Subtracting the figure of the records-only benchmark below gives roughly the cost of the
// parse.
void BM_PlayersPageFromBody(benchmark::State& state) {
    const QByteArray body = playersBenchBody();
    qsizetype read = 0;
    for (auto _ : state) {
        const std::optional<Json> answer = json::parse(body);
        QList<FamilyPlayer> players;
        for (const Json& item : answer->at("items"))
            players.append(FamilyPlayer::fromJson(item));
        read = players.size();
        benchmark::DoNotOptimize(players);
    }
    // This should read 500; a lower count would mean that items were lost on the way and the time
    // is for less work.
    state.counters["players"] = double(read);
    state.counters["body_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_PlayersPageFromBody)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The records alone, from JSON already parsed.
void BM_PlayersFromJsonOnly(benchmark::State& state) {
    // Parsed once and kept const, so every pass reads the same tree and the parse stays out of the
    // timing.
    const Json answer = *json::parse(playersBenchBody());
    for (auto _ : state) {
        QList<FamilyPlayer> players;
        for (const Json& item : answer.at("items"))
            players.append(FamilyPlayer::fromJson(item));
        benchmark::DoNotOptimize(players);
    }
}
BENCHMARK(BM_PlayersFromJsonOnly)->Unit(benchmark::kMillisecond);

// Lets requests through without waiting: each call completes at once, and the answer about needing
// a login is false.
class PlayersBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Wraps a fixed text in the task type the repository's options expect. The parameter is a copy, so
// it lives as long as the coroutine does.
QCoro::Task<std::optional<QString>> playersBenchText(QString text) {
    co_return text;
}

// The whole request: GET on loopback, the answer read and every player made a record. No player
// needs a home rewards account, so it is one request.
void BM_PlayersResourceOnLoopback(benchmark::State& state) {
    test::FakeHttpServer server;
    const QByteArray body = playersBenchBody();
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/families/family-1/players"),
        [&body](const test::RecordedRequest&) {
            // The answer is made from ready bytes, with its content type set by hand, so writing
            // out the JSON is not part of each request's time.
            test::FakeResponse r;
            r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
            r.body = body;
            return r;
        });
    FamilyRepositoryOptions o;
    o.scope = [] { return playersBenchText(QStringLiteral(R"(["parent-1","tenant-a","c"])")); };
    o.token = [] { return playersBenchText(QStringLiteral("parent.bearer.token")); };
    o.gate = std::make_shared<PlayersBenchGate>();
    // The server is declared before the repository and so outlives it, which this captured
    // reference relies on.
    o.gatewayBaseUrl = [&server]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
    FamilyRepository repository(o);
    qsizetype read = 0;
    for (auto _ : state) {
        // bench::run hands back the finished page, not a task, so one pass spans the request from
        // its start to the last record.
        const FamilyPage<FamilyPlayer> page =
            bench::run(repository.players(QStringLiteral("family-1")));
        read = page.items.size();
    }
    state.counters["players"] = double(read);
    // Requests for each pass: 200 over 200 passes gives 1. A higher figure would mean that reading
    // the page sent further requests, and the time would no longer be that of one GET.
    state.counters["requests"] = double(server.requests().size()) / double(state.iterations());
}
BENCHMARK(BM_PlayersResourceOnLoopback)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Codes as the pairing service hands them out: a fixed prefix and 32 hex digits.
QString qrBenchCode(int n) {
    // The number becomes 8 hex digits, padded with zeros and repeated four times: n = 26 gives
    // 0000001a four times over. Every code is therefore 50 characters long, and passes differ in
    // content but not in length.
    return QStringLiteral("tessaly-player:v1:%1")
        .arg(QStringLiteral("%1").arg(n, 8, 16, QLatin1Char('0')).repeated(4));
}

// The image and the painter are made once and reused, so a pass pays for the code and its drawing,
// not for allocating the frame.
void BM_QrEncodeAndPaint240(benchmark::State& state) {
    QImage frame(240, 240, QImage::Format_ARGB32_Premultiplied);
    PairingQrPainter painter;
    int n = 0;
    for (auto _ : state) {
        // A new code each time, so each is encoded afresh.
        painter.setText(qrBenchCode(++n));
        QPainter p(&frame);
        painter.paint(p, frame.size());
        // Ending the painter completes the drawing before the pixels are handed over, and keeps
        // that work within the pass.
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    // Both counters describe the last code painted: how many modules it has, and how large each is
    // drawn in a 240 px frame.
    state.counters["modules"] = double(painter.modules().count);
    state.counters["module_px"] = double(painter.moduleSize(frame.size()));
}
BENCHMARK(BM_QrEncodeAndPaint240)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Calls the encoder without any painter. Read with the paint-only figure below, it shows which
// half of the combined benchmark takes the time.
void BM_QrEncodeOnly(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        QrModules modules = QrModules::encode(qrBenchCode(++n));
        benchmark::DoNotOptimize(modules);
    }
}
BENCHMARK(BM_QrEncodeOnly)->Unit(benchmark::kMicrosecond);

void BM_QrPaintOnly(benchmark::State& state) {
    QImage frame(240, 240, QImage::Format_ARGB32_Premultiplied);
    PairingQrPainter painter;
    // The text is set once and stays the same through the loop, unlike in the combined benchmark,
    // so the passes repeat the painting of a single code.
    painter.setText(qrBenchCode(1));
    for (auto _ : state) {
        QPainter p(&frame);
        painter.paint(p, frame.size());
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_QrPaintOnly)->Unit(benchmark::kMicrosecond);

// The view as the devices page shows it: a new code set and the widget rendered.
void BM_QrViewNewCodeRendered(benchmark::State& state) {
    PairingQrView view;
    view.setFixedSize(PairingQrView::kMaxSide, PairingQrView::kMaxSide);
    view.show();
    QImage frame(240, 240, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        view.setText(qrBenchCode(++n));
        QPainter p(&frame);
        // Rendering draws the widget straight into the image, without waiting for a paint event,
        // so the loop needs no event processing.
        view.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_QrViewNewCodeRendered)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Reads the benchmark flags, such as a filter, so it has to run before the benchmarks do.
    // QApplication has already removed the options meant for Qt from the same arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
