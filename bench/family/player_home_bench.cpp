// The Kid Mode home from a cached home to the simple face's first paint at 1280 × 720: the
// screen made, the cached copy read from a real preferences file and shown, and the window
// painted once. The service read fails fast (nothing listens) and is left behind. The backdrop,
// the panels, the hero, the lesson card and the action cards keep one drawn copy per size, and
// the glyphs and the coin one per colour and size, shared as by every page of one window and by
// every rebuild of the home after a load: the first run draws them, the others copy them.
// Target: one frame (16 ms).

#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/screens/family_player_home/player_mode_screen.h"
#include "app/ui/theme.h"
#include "tests/components/components_fixture.h"
#include "tests/family_client/family_client_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

const QString kBenchHomeKey = QStringLiteral("player_home:tenant-a:kiran");

QCoro::Task<std::optional<QString>> benchText(std::optional<QString> text) {
    co_return text;
}

QCoro::Task<std::optional<QString>> benchNoSubmission(QString) {
    co_return std::nullopt;
}

QCoro::Task<bool> benchUnlocked() {
    co_return false;
}

Json benchHome() {
    return Json{
        {"playerId", "kiran"},
        {"arcadeId", "kiran"},
        {"sourceKind", "student"},
        {"centreId", "riverside"},
        {"displayName", "Kiran"},
        {"language", "en"},
        {"school_grade", "3"},
        {"progress",
         {{"source", "rewards_account"}, {"xp", {{"total", 820}}}, {"balanceRazurUnits", 12500}}},
        {"capabilities",
         {{"homeLessons", true},
          {"arcade", true},
          {"arcadeRewards", true},
          {"familyMessages", true},
          {"zovu", false}}},
        {"homeLesson",
         {{"assignmentId", "home-lesson-kiran-1"},
          {"available", true},
          {"isNew", true},
          {"completed", false}}},
        {"learningWorld",
         {{"tenantId", "vessa-dravek"},
          {"centreId", "riverside"},
          {"centreName", "Riverside Reading Centre"}}}};
}

void BM_CachedHomeToSimpleFacePaint(benchmark::State& state) {
    QTemporaryDir folder;
    auto prefs = makeSettingsPreferences(folder.filePath(QStringLiteral("prefs.ini")));
    test::runTask(prefs->setValue(kBenchHomeKey, QString::fromUtf8(json::dump(benchHome()))));
    test::Components components;
    double made = 0, shown = 0, paint = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        family::PlayerModeScreenOptions o;
        o.home.repository.scope = [] {
            return benchText(QStringLiteral(R"(["u","tenant-a",null])"));
        };
        o.home.repository.token = [] { return benchText(QStringLiteral("player.token")); };
        o.home.repository.gate = std::make_shared<test::SilentGate>();
        o.home.repository.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        o.home.cacheKey = [] { return benchText(kBenchHomeKey); };
        o.home.preferences = prefs;
        o.home.submission = [](QString id) { return benchNoSubmission(std::move(id)); };
        o.home.resumed = [] { return false; };
        o.home.kidModeLocked = [] { return benchUnlocked(); };
        o.components = components.services();
        o.bindLook = false;
        QWidget window;
        window.resize(1280, 720);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Made inside its window, as the navigator makes it: a finished tree moved into a
        // parent would be styled a second time under the application's style sheet.
        auto* screen = new family::PlayerModeScreen(std::move(o), &window);
        column->addWidget(screen);
        window.show();
        const qint64 madeAt = clock.nsecsElapsed();
        while (screen->face() != family::PlayerModeScreen::Face::simple)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 shownAt = clock.nsecsElapsed();
        const QPixmap painted = window.grab();
        made += double(madeAt) / 1e6;
        shown += double(shownAt - madeAt) / 1e6;
        paint += double(clock.nsecsElapsed() - shownAt) / 1e6;
        benchmark::DoNotOptimize(painted.cacheKey());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        window.hide();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Where the time goes, in milliseconds per run: the screen made and shown empty, the cached
    // home read and its face built, the first paint.
    state.counters["made_ms"] = made / double(state.iterations());
    state.counters["cached_ms"] = shown / double(state.iterations());
    state.counters["paint_ms"] = paint / double(state.iterations());
}
BENCHMARK(BM_CachedHomeToSimpleFacePaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under the figure above: a bare window of the same size made, shown and painted.
void BM_BareWindowShowPaint(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 720);
        window.setStyleSheet(QStringLiteral("background: #101425;"));
        window.show();
        QCoreApplication::processEvents();
        const QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_BareWindowShowPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's palette, style sheet and font, as it puts them on at start.
    ui::applyApplicationTheme(ui::ThemeOptions{});
    setDebugLogSink([](const QString&) {});
    // A fixed number of runs, for instruction counts under callgrind: the difference between
    // two counts of runs is the cost of the runs between them, free of one-time start-up.
    if (const int runs = qEnvironmentVariableIntValue("TESSALY_BENCH_RUNS"); runs > 0)
        benchmark::RegisterBenchmark("BM_CachedHomeToSimpleFacePaint/runs",
                                     BM_CachedHomeToSimpleFacePaint)
            ->Iterations(runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
