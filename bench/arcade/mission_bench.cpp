// The mission boards and the mission clock: one frame of the expedition's board and of the
// cognitive board at 1280x720 (target 16 ms), and how late 100 answer windows end against their
// planned ends on the product's precise timer (target under 4 ms). Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_arcade_missions.

#include "app/features/gamification/arcade/lumarok_expedition.h"
#include "app/features/gamification/arcade/missions/arcade_mission_engine.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/arcade/missions/mission_flow.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/arcade/widgets/cognitive_mission_board.h"
#include "app/screens/gamification/arcade/widgets/lumarok_mission_board.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// DenseRange(0, 3) below indexes this list and the next one, both ends included. A game added to
// either needs a wider range, and a shorter list a narrower one.
const char* const kBoardGames[] = {"story_detective", "colour_clash", "cargo_recall",
                                   "meteor_maths"};
const char* const kCognitiveGames[] = {"space_radar", "space_scan", "colour_clash", "cargo_recall"};

MissionBoardInputs boardInputs(const QString& game, ArcadeMissionTrial trial) {
    MissionBoardInputs in;
    in.trial = std::move(trial);
    in.gameId = game;
    in.language = QStringLiteral("en");
    in.roundIndex = 3;
    in.onAnswer = [](QString) {};
    in.onRetry = [] {};
    return in;
}

// Renders the board at 1280x720 once per iteration, as a repaint of the page does.
void renderFrames(benchmark::State& state, QWidget& board, const QString& label) {
    // Size, show and the first events are dealt with before the loop, so the frames measure
    // painting and not the first layout.
    board.resize(1280, 720);
    board.show();
    QCoreApplication::processEvents();
    QImage frame(board.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Rendering with DrawChildren alone leaves out the window background, so this fill
        // supplies it and wipes the frame before.
        frame.fill(QColor(0x0B, 0x12, 0x26));
        QPainter p(&frame);
        board.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.SetLabel(label.toStdString());
}

void BM_LumarokBoardFrame(benchmark::State& state) {
    const QString game = QString::fromLatin1(kBoardGames[state.range(0)]);
    // A fixed seed gives the same trial on every run, so timings can be compared. The generator is
    // declared before the engine that is given it, and so outlives it.
    QRandomGenerator random(7);
    ArcadeMissionEngine engine(game, 3, QStringLiteral("en"), random);
    MissionBoardInputs in = boardInputs(game, engine.current());
    // A trial with a sequence to remember is drawn in its preview state, and the label says so.
    in.preview = !in.trial.sequence.isEmpty();
    // The result of find is dereferenced, so the list may hold only games the expedition knows.
    LumarokMissionBoard board(*LumarokExpedition::find(game), in);
    renderFrames(state, board, game + (in.preview ? QStringLiteral(" (preview)") : QString()));
}
BENCHMARK(BM_LumarokBoardFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_CognitiveBoardFrame(benchmark::State& state) {
    const QString game = QString::fromLatin1(kCognitiveGames[state.range(0)]);
    // The fixed seed repeats the same trials. The fourth of them is drawn, which matches the round
    // index of 3 in boardInputs.
    const QList<ArcadeMissionTrial> trials =
        CognitiveChallenge::generate(game, QStringLiteral("en"), 2, 20240501, 18);
    CognitiveMissionBoard board(boardInputs(game, trials.at(3)));
    renderFrames(state, board, game + QStringLiteral(" step 18"));
}
BENCHMARK(BM_CognitiveBoardFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The product's clock, noting how late each timer fires against the end it was set for.
class LatenessClock : public MissionClock {
public:
    qint64 nowMs() const override { return inner_.nowMs(); }
    void schedule(qint64 delayMs, std::function<void()> fire) override {
        // The planned end is taken before the timer is set, so time spent in setting it counts as
        // lateness. A negative delay counts as 0, and 150 ms becomes 150,000,000 ns.
        const qint64 planned = inner_.nowNs() + std::max<qint64>(delayMs, 0) * 1000000;
        inner_.schedule(delayMs, [this, planned, fire = std::move(fire)] {
            // Noted before fire() runs, because fire() can lead to the flow's changed signal,
            // whose handler counts these entries. A timer 250,000 ns behind its plan adds 0.25. A
            // cancelled timer adds nothing.
            lateMs.push_back(double(inner_.nowNs() - planned) / 1e6);
            fire();
        });
    }
    void cancel() override { inner_.cancel(); }
    bool scheduled() const override { return inner_.scheduled(); }
    ArcadeTime wallNow() const override { return inner_.wallNow(); }

    std::vector<double> lateMs;

private:
    PreciseMissionClock inner_;
};

// 100 windows of 150 ms left to run out, over missions of eight handed-in scan trials: each
// timeout is a wrong answer that waits for "Next", which the loop presses at once.
void BM_AnswerWindowJitter(benchmark::State& state) {
    // At eight trials a mission, 100 windows take twelve whole missions and four trials of a
    // thirteenth, so the flow has to be restarted on the way.
    constexpr int kWindows = 100;
    QList<ArcadeMissionTrial> trials;
    for (int i = 0; i < 8; ++i) {
        ArcadeMissionTrial t;
        t.prompt = QStringLiteral("●");
        t.options = {QStringLiteral("●"), QStringLiteral("▲"), QStringLiteral("■"),
                     QStringLiteral("◆")};
        t.answer = QStringLiteral("●");
        t.responseWindowMs = 150;
        trials.append(t);
    }
    for (auto _ : state) {
        // The clock is shared with the runtime, so its notes can still be read here after the flow
        // has closed.
        const auto clock = std::make_shared<LatenessClock>();
        QRandomGenerator random(11);
        MissionRuntime runtime;
        runtime.clock = clock;
        runtime.random = &random;
        runtime.reduceMotion = [] { return false; };
        MissionInputs in;
        in.gameId = QStringLiteral("space_scan");
        in.studentSlug = QStringLiteral("bench");
        in.trials = trials;
        in.onFinished = [](ArcadeGameSession) -> QCoro::Task<qint64> { co_return 0; };
        MissionFlow flow(in, runtime);
        QEventLoop loop;
        // The loop is the context object, so the connection ends with it. It is declared after the
        // flow and therefore goes first.
        QObject::connect(&flow, &MissionFlow::changed, &loop, [&] {
            if (int(clock->lateMs.size()) >= kWindows) {
                loop.quit();
                return;
            }
            // A zero timer puts the restart off to the next turn of the event loop, so the flow is
            // not called again from inside its own signal. The press of "Next" below waits for the
            // same reason.
            if (flow.saved())
                QTimer::singleShot(0, &loop, [&] {
                    flow.playAgain();
                    flow.start();
                });
            else if (flow.feedback() && !flow.finishing() && !flow.result())
                QTimer::singleShot(0, &loop, [&] { flow.advance(); });
        });
        flow.start();
        loop.exec();
        flow.close();
        std::vector<double> late = clock->lateMs;
        // More than 100 entries may have come in before the loop stopped. Cutting before the sort
        // keeps the first 100 in time; cutting after it would drop the latest timers and flatter
        // the result.
        late.resize(kWindows);
        std::sort(late.begin(), late.end());
        double sum = 0;
        for (double v : late)
            sum += v;
        state.counters["mean_late_ms"] = sum / kWindows;
        // The index is 100 * 95 / 100 - 1 = 94, the 95th smallest of the 100 sorted values.
        state.counters["p95_late_ms"] = late[std::size_t(kWindows * 95 / 100) - 1];
        state.counters["max_late_ms"] = late.back();
        state.counters["min_late_ms"] = late.front();
    }
}
// One iteration already waits at least 100 times 150 ms, or 15 seconds, so the library is not left
// to choose the count.
BENCHMARK(BM_AnswerWindowJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when it is built. A platform
    // set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
    // Registered once the application exists, as Qt's font database needs it, and before a board
    // is drawn.
    play::registerLessonFonts(QStringLiteral(TESSALY_BENCH_DATA));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
