// The hub's pages over a journal at its bounds: the home page's first paint in the full hub
// (from construction to the painted page), and the play page with every game card answering one
// search keystroke (the sections rebuilt and painted) against the 16 ms of a frame. Run by hand:
// build/bench/bench_arcade_pages. A keystroke paints twice here (the window's own repaint, then
// the grab), so its CPU time is the fairer figure on a busy machine: about 10 ms in the g++
// RelWithDebInfo build, once the cards' labels stopped laying their text out at every pass
// (callgrind: 64 to 25 million instructions a keystroke).
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/screens/gamification/arcade/pages/arcade_hub_pages.h"
#include "app/utils/student_asset_utils.h"
#include "bench/arcade/arcade_journal_bounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;
using namespace tessaly::bench::arcade_bounds;

namespace {

std::shared_ptr<const ArcadeHubServices>
pagesBenchServices(std::shared_ptr<ArcadeJournals>* journals) {
    auto services = std::make_shared<ArcadeHubServices>();
    services->links = [journals] {
        ArcadeHubLinks l;
        l.journals = *journals;
        l.isChildDevice = []() -> QCoro::Task<bool> { co_return false; };
        l.readWallet = [](QString) -> QCoro::Task<DodarAderur> {
            co_return DodarAderur(DodarAderur::Fields{});
        };
        l.readArcadeXp = [](QString) -> QCoro::Task<qint64> { co_return 0; };
        l.rewardScopeKey = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        l.hasPendingRewards = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
        return l;
    };
    services->currentPlayer = std::make_shared<CurrentArcadePlayer>();
    services->cloud = &ArcadeCloudService::instance();
    return services;
}

void pagesPumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

ArcadeHubInputs fullHubInputs() {
    ArcadeHubInputs inputs;
    inputs.studentSlug = kPlayer;
    inputs.studentName = QStringLiteral("Thandi");
    return inputs;
}

void BM_HomeFirstPaintAtBounds(benchmark::State& state) {
    Journal j(0);
    const auto services = pagesBenchServices(&j.journals);
    double worst = 0;
    for (auto _ : state) {
        j.reopen();
        QWidget window;
        window.resize(1280, 720);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        QElapsedTimer t;
        t.start();
        auto* hub = new ArcadePlatformScreen(services, fullHubInputs());
        column->addWidget(hub);
        window.show();
        pagesPumpUntil([hub] {
            return !hub->state().loading() && hub->findChild<QWidget*>(QStringLiteral("hub-home"));
        });
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.width());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        if (!hub->state().snapshot())
            state.SkipWithError("the journal did not load");
    }
    state.counters["worst_ms"] = worst;
    state.SetLabel("2,000 rounds, 1,000 reading checks, 1,000 checks; full hub home, 1280x720");
}
BENCHMARK(BM_HomeFirstPaintAtBounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaySearchKeystroke(benchmark::State& state) {
    Journal j(0);
    const auto services = pagesBenchServices(&j.journals);
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* hub = new ArcadePlatformScreen(services, fullHubInputs());
    column->addWidget(hub);
    window.show();
    pagesPumpUntil([hub] { return !hub->state().loading() && hub->state().snapshot(); });
    hub->state().go(ArcadePlatformPage::play);
    QLineEdit* search = nullptr;
    pagesPumpUntil([&] {
        search = hub->findChild<QLineEdit*>(QStringLiteral("hub-search"));
        return search != nullptr;
    });
    QCoreApplication::processEvents();
    const qsizetype cards = hub->findChildren<QPushButton*>(QStringLiteral("hub-game-card")).size();
    double worst = 0;
    bool typed = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // One keystroke: a letter typed, or taken away again.
        search->setText(typed ? QString() : QStringLiteral("m"));
        typed = !typed;
        QCoreApplication::processEvents();
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.width());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
    }
    state.counters["cards"] = double(cards);
    state.counters["worst_ms"] = worst;
    state.SetLabel("play page of the full hub with every game card, 1280x720; target 16 ms");
}
BENCHMARK(BM_PlaySearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
