// The family hub's members gallery with 500 players: laying it out at a new width (as a window
// resize does), and the hub page's body built afresh with those members (as every change of its
// state does) and laid out at 1280 × 720. Target: one frame (16 ms) each.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/screens/family_hub/family_hub_screen.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Times two layouts with 500 members on an offscreen window. The gallery benchmark makes its cards
// by hand and switches their container between two widths. The page benchmark first loads the real
// screen from a loopback server, and only then enters the timed loop, where it emits the hub's
// change signal and delivers the events that follow. In both, a settle before the loop keeps
// start-up work out of the figures.
constexpr int kMembers = 500;

// The kinds alternate: p-0 is personal and p-1 a student, so 500 players split into 250 of each.
Json hubBenchPlayers(int count) {
    Json items = Json::array();
    for (int n = 0; n < count; ++n)
        items.push_back(Json{{"playerId", "p-" + std::to_string(n)},
                             {"displayName", "Player number " + std::to_string(n)},
                             {"language", "en"},
                             {"sourceKind", n % 2 ? "student" : "personal"},
                             {"progress", Json{{"source", "legacy"}}}});
    return items;
}

// Layout requests are posted events, so a widget's new geometry is not applied until they are
// delivered. Calling this inside a timed loop counts that work in the pass that caused it.
void hubBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Laying the gallery out again at another width: its columns, card widths and row heights.
void BM_MembersGalleryLayout500(benchmark::State& state) {
    QWidget window;
    std::vector<QWidget*> cards;
    for (int n = 0; n < kMembers; ++n) {
        CollectionRow row;
        row.leading = new QLabel(QStringLiteral("\u263A"));
        row.title = QStringLiteral("Player number %1").arg(n);
        row.subtitle = n % 2 ? QStringLiteral("Linked learner") : QStringLiteral("Home Player");
        row.key = QStringLiteral("member-%1").arg(n);
        cards.push_back(new CollectionCard(std::move(row), QColor(0x9B, 0xDC, 0xFF)));
    }
    auto* gallery = new CollectionGallery(std::move(cards), &window);
    window.resize(1280, 720);
    window.show();
    // The window has no layout to size its child, so the gallery is given its width and the
    // matching height by hand, here and in the loop.
    gallery->resize(940, gallery->heightForWidth(940));
    hubBenchSettle();
    int width = 940;
    for (auto _ : state) {
        // The width starts at 940, so the first pass goes to 652 and each later one switches back
        // or forth. Resizing to the size it already has would send no resize event and measure
        // nothing.
        width = width == 940 ? 652 : 940; // three columns, then two
        gallery->resize(width, gallery->heightForWidth(width));
        benchmark::DoNotOptimize(gallery->columns());
    }
    // This tells of the width the loop ended on: 652 after an odd number of passes, 940 after an
    // even one.
    state.counters["columns"] = gallery->columns();
}
BENCHMARK(BM_MembersGalleryLayout500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each call finishes without waiting on anything and none asks for a login, so session handling
// does not hold up the load.
class HubBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The text is taken by value so that the coroutine's frame owns it; a reference could outlive the
// temporary string the lambdas pass in.
QCoro::Task<std::optional<QString>> hubBenchText(QString text) {
    co_return text;
}

// A change of the hub's state with 500 members loaded: the body is built and laid out again.
void BM_HubPageRebuild500(benchmark::State& state) {
    // Declared before the window, so it is destroyed after the window and the screen inside it.
    // The base URL lambda below holds a reference to it.
    test::FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/capabilities"),
              test::FakeResponse::json(200, Json{{"familyHub", true}}));
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families"),
              test::FakeResponse::json(
                  200, Json{{"items",
                             Json::array({Json{{"id", "f1"},
                                               {"name", "Naidoo family"},
                                               {"capabilities", Json{{"linkPlayers", true}}}}})}}));
    // The path carries the id f1 of the family above, and the wait below counts on the 500 players
    // in this answer.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f1/players"),
              test::FakeResponse::json(200, Json{{"items", hubBenchPlayers(kMembers)}}));
    FamilyRepositoryOptions o;
    o.blocked = [] { return false; };
    o.scope = [] { return hubBenchText(QStringLiteral(R"(["parent-1","tenant-a"])")); };
    o.token = [] { return hubBenchText(QStringLiteral("parent.bearer")); };
    o.gate = std::make_shared<HubBenchGate>();
    o.gatewayBaseUrl = [&server]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
    QWidget window;
    window.resize(1280, 720);
    auto* screen = new FamilyHubScreen({}, std::move(o), QStringLiteral("en"), &window);
    screen->resize(1280, 720);
    window.show();
    QElapsedTimer t;
    t.start();
    // Both conditions are needed: an idle hub without its players keeps waiting, and so does one
    // that has all 500 but is still busy. Each turn handles events for up to 10 ms, and the wait
    // gives up after 10 seconds.
    while ((screen->hub().busy() || screen->hub().players().size() != kMembers) &&
           t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A load that timed out ends the program here, so a page with fewer members is never timed.
    if (screen->hub().players().size() != kMembers)
        qFatal("the hub did not load");
    hubBenchSettle();
    for (auto _ : state) {
        // The signal is emitted by hand while the players stay as loaded, so a pass needs no new
        // answer from the server to start the rebuild.
        Q_EMIT screen->hub().changed();
        hubBenchSettle();
    }
}
BENCHMARK(BM_HubPageRebuild500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name while QApplication is constructed, so it must be set before that.
    // Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's folder is known only once the application object exists. Starting from it,
    // and not from the working directory, lets the program be run from anywhere.
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
