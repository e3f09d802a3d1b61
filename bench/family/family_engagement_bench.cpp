// The encouragement page with 500 messages: opening it to its first laid-out frame at 1280 × 720
// (the answer over loopback, its cards and the layout), and one change of its state with the
// messages in hand (a change signal that leaves it as it was, and "Refresh" making it busy).
// Target for each: one frame (16 ms). For scale, a whole refresh, a change of state with every
// one of the 500 cards built (the list scrolled to its end), and one painted into an image.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/screens/family_engagement/family_engagement_screen.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/theme.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

Json engagementBenchDocument(int count) {
    Json items = Json::array();
    for (int n = 0; n < count; ++n) {
        Json m{{"id", "msg-" + std::to_string(n)}};
        if (n % 3 == 0)
            m["text"] = "You were so brave at swimming today, number " + std::to_string(n) + "!";
        else
            m["title"] = "Proud of your reading " + std::to_string(n);
        m["description"] = "Twenty minutes before bed, every night this week. Well done!";
        m["readAt"] = n % 2 ? Json("2026-12-01T08:00:00Z") : Json();
        items.push_back(std::move(m));
    }
    return Json{{"capabilities", Json{{"familyMessages", true}}},
                {"presets", Json{{"proud", "I’m so proud of you!"},
                                 {"keep_going", "Keep going, you’ve got this!"},
                                 {"reading", "Great reading today!"}}},
                {"messages", Json{{"items", items}, {"nextCursor", "500"}}}};
}

class EngagementBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

QCoro::Task<std::optional<QString>> engagementBenchText(QString text) {
    co_return text;
}

// Out of line, as are the steps below, so that a profiler can single one out.
[[gnu::noinline]] void engagementBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The parent's side of one child with 500 messages loaded, in a 1280 × 720 window.
struct LoadedPage {
    test::FakeHttpServer server;
    QWidget window;
    FamilyEngagementScreen* screen = nullptr;
    QImage frame{1280, 720, QImage::Format_ARGB32_Premultiplied};

    int count = 0;

    explicit LoadedPage(int messages) : count(messages) {
        const QByteArray body = json::dump(engagementBenchDocument(count));
        server.on(
            QStringLiteral("GET"), QStringLiteral("/v1/families/family-1/players/kiran/engagement"),
            [body](const test::RecordedRequest&) {
                test::FakeResponse r;
                r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
                r.body = body;
                return r;
            });
        window.resize(1280, 720);
        window.show();
        open();
    }

    // A new page over the same server, shown once its answer is in and laid out.
    [[gnu::noinline]] void open() {
        delete screen;
        FamilyRepositoryOptions o;
        o.blocked = [] { return false; };
        o.scope = [] { return engagementBenchText(QStringLiteral(R"(["parent-1","tenant-a"])")); };
        o.token = [] { return engagementBenchText(QStringLiteral("parent.bearer")); };
        o.gate = std::make_shared<EngagementBenchGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        FamilyEngagementInput input;
        input.familyId = QStringLiteral("family-1");
        input.playerId = QStringLiteral("kiran");
        input.playerName = QStringLiteral("Kiran");
        input.repository = std::make_shared<FamilyRepository>(o);
        screen = new FamilyEngagementScreen(std::move(input), QStringLiteral("en"), &window);
        screen->resize(1280, 720);
        screen->show();
        QElapsedTimer t;
        t.start();
        while (screen->state()->busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Read off the answer as it came, not through the page's own conversion of every message.
        if (json::member(json::member(screen->state()->data(), "messages"), "items").size() !=
            std::size_t(count))
            qFatal("the page did not load");
        // The answer's render, then whatever its layout leaves for the next turn: a page laid out
        // at once leaves nothing.
        engagementBenchSettle();
        engagementBenchSettle();
    }

    // Until the page's load has landed and been shown.
    [[gnu::noinline]] void awaitIdle() {
        QElapsedTimer t;
        t.start();
        while (screen->state()->busy() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        engagementBenchSettle();
    }

    // "Refresh" pressed: the page shows itself busy, its chips and buttons disabled.
    [[gnu::noinline]] void showBusy() {
        screen->state()->refresh();
        engagementBenchSettle();
    }

    // Scrolls to the end until every card is built.
    void buildAll() {
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("family-engagement-scroll"));
        for (int i = 0; i < 1000 && screen->cardsBuilt() < screen->state()->messages().size();
             ++i) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            engagementBenchSettle();
        }
        engagementBenchSettle();
    }

    // One change of the page's state, rendered and laid out.
    [[gnu::noinline]] void changeState() {
        Q_EMIT screen->state()->changed();
        engagementBenchSettle();
    }

    // The page's frame as drawn, closed and with its first card open, for comparing looks.
    void saveFrames(const QString& path) {
        paint();
        frame.save(path + QStringLiteral("-closed.png"));
        if (auto* group = screen->cardGroup(); group && !screen->state()->messages().isEmpty()) {
            const QString first = screen->state()->messages().first().id;
            auto* card =
                screen->findChild<ZovuExpandableCard*>(QStringLiteral("zovu-card-") + first);
            if (card)
                card->header()->click();
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 600)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        paint();
        frame.save(path + QStringLiteral("-open.png"));
    }

    [[gnu::noinline]] void paint() {
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
};

// The page opened afresh: its load answered and the first cards built and laid out.
void BM_EngagementPageOpen500(benchmark::State& state) {
    LoadedPage page(500);
    for (auto _ : state)
        page.open();
    state.counters["cards_built"] = page.screen->cardsBuilt();
}
BENCHMARK(BM_EngagementPageOpen500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A change signal of the page's state that leaves what it shows as it was, with the 500 messages
// in hand.
void BM_EngagementPageStateChange500(benchmark::State& state) {
    LoadedPage page(500);
    for (auto _ : state)
        page.changeState();
    state.counters["cards_built"] = page.screen->cardsBuilt();
}
BENCHMARK(BM_EngagementPageStateChange500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same, painted into an image each time.
void BM_EngagementPageStateChange500ToPaintedFrame(benchmark::State& state) {
    LoadedPage page(500);
    for (auto _ : state) {
        page.changeState();
        page.paint();
    }
}
BENCHMARK(BM_EngagementPageStateChange500ToPaintedFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// A real change of state with the 500 messages in hand: "Refresh" pressed, so the busy line shows
// and every chip and button is disabled. The answer is awaited outside the timing.
void BM_EngagementPageBusy500(benchmark::State& state) {
    LoadedPage page(500);
    for (auto _ : state) {
        page.showBusy();
        state.PauseTiming();
        page.awaitIdle();
        state.ResumeTiming();
    }
    state.counters["cards_built"] = page.screen->cardsBuilt();
}
BENCHMARK(BM_EngagementPageBusy500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A whole refresh: busy shown, the same 500 messages answered again over loopback, read and
// compared with those shown, and the page shown idle again.
void BM_EngagementPageRefresh500(benchmark::State& state) {
    LoadedPage page(500);
    for (auto _ : state) {
        page.showBusy();
        page.awaitIdle();
    }
    state.counters["cards_built"] = page.screen->cardsBuilt();
}
BENCHMARK(BM_EngagementPageRefresh500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor of the page's open: its frame alone (the app bar, the backdrop and an empty
// scrolling body at 1280 × 720) made, shown with its first frame painted, and deleted, as the
// open does with the page.
void BM_EngagementMinimalWindow(benchmark::State& state) {
    QWidget window;
    window.resize(1280, 720);
    window.show();
    QWidget* page = nullptr;
    for (auto _ : state) {
        delete page;
        page = new QWidget(&window);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        ZovuShellOptions shell;
        shell.title = QStringLiteral("Family encouragement");
        shell.showBack = true;
        shell.maxContentWidth = 980;
        shell.lookOnBody = false;
        auto* frame = new ZovuShell(std::move(shell), page);
        layout->addWidget(frame);
        auto* scroll = new QScrollArea(frame->bodyHolder());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        frame->bodyHolder()->layout()->addWidget(scroll);
        page->resize(1280, 720);
        page->show();
        engagementBenchSettle();
        engagementBenchSettle();
    }
    delete page;
}
BENCHMARK(BM_EngagementMinimalWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// For scale: every one of the 500 cards built, as after scrolling to the end.
void BM_EngagementPageStateChange500AllCards(benchmark::State& state) {
    LoadedPage page(500);
    page.buildAll();
    for (auto _ : state)
        page.changeState();
    state.counters["cards_built"] = page.screen->cardsBuilt();
}
BENCHMARK(BM_EngagementPageStateChange500AllCards)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's palette, style sheet and font, as it puts them on at start: every
    // widget of the page is matched against its rules.
    ui::applyApplicationTheme(ui::ThemeOptions{});
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    // TESSALY_BENCH_FRAMES=path: the loaded page's frames saved as path-closed.png and
    // path-open.png instead of a run.
    if (const QString frames = qEnvironmentVariable("TESSALY_BENCH_FRAMES"); !frames.isEmpty()) {
        LoadedPage page(500);
        page.saveFrames(frames);
        return 0;
    }
    // A fixed number of opens, for instruction counts under callgrind: the difference between
    // two counts of opens is the cost of the opens between them, free of one-time start-up.
    if (const int runs = qEnvironmentVariableIntValue("TESSALY_BENCH_RUNS"); runs > 0)
        benchmark::RegisterBenchmark("BM_EngagementPageOpen500/runs", BM_EngagementPageOpen500)
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
