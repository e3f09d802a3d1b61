// The evaluation journey's rebuild at 1280x720: after one box tapped on the grade 4
// form-perception page, and after one keystroke in the one-minute field, each until the page
// has been painted again. The saves run between the measured rounds. Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_evaluation_journey.

#include "app/auth/token_store.h"
#include "app/core/log.h"
#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/screens/evaluation/evaluation_linear_screen.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::evaluation;
using bench::run;

namespace {

// Nothing is sent; the publishing client only has to be built.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The order of the members matters: the screen is destroyed first, then the providers, then the
// database helper they work on, and last the folder with its file.
struct Journey {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;
    std::shared_ptr<EvaluationProviders> providers;
    std::unique_ptr<EvaluationLinearScreen> screen;

    // Builds the real screen on an empty database and drives it to `page`. The page must be one
    // that goNext() lands on, since the loop below ends only when the current page equals it.
    explicit Journey(int page) {
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        auto store = std::make_shared<EvaluationLocalDb>(*helper);
        EvaluationRemoteApi::Options o;
        o.config = {QStringLiteral("http://127.0.0.1:9/api"), QStringLiteral("http://127.0.0.1:9"),
                    QStringLiteral("http://127.0.0.1:9")};
        o.links = api::SessionLinks::application(std::make_shared<QuietGate>());
        o.tokens = std::make_shared<TokenStore>();
        const auto scope = o.links.scope;
        providers = std::make_shared<EvaluationProviders>(
            store, std::make_shared<EvaluationSyncService>(
                       store, std::make_shared<EvaluationRemoteApi>(std::move(o)), scope));
        auto services = std::make_shared<EvaluationJourneyServices>();
        services->evaluation = providers;
        // The lambda below captures this plain pointer and owns nothing. It stays valid because
        // `helper` is declared before `screen` and so outlives it.
        db::DBHelper* database = helper.get();
        services->store = std::make_shared<StandardEvaluationStore>(
            [database]() -> db::DBHelper& { return *database; });
        services->tickers = secondTickers();
        services->alert = [] {};
        screen = std::make_unique<EvaluationLinearScreen>(services, QStringLiteral("bench"), 4);
        screen->resize(1280, 720);
        screen->show();
        // Restoring finishes through the event loop, so events have to be pumped here. Each pass
        // handles events for at most about 10 ms and then checks again.
        while (screen->restoring())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        // For page 0 this loop does not run at all. Otherwise each step waits until the page
        // change is over. The extra test for page 0 keeps the first step waiting until the screen
        // has really left its starting page, so goNext() is not called again too early.
        while (screen->currentPage() != page) {
            screen->goNext();
            while (screen->pageChanging() || screen->currentPage() == 0)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QApplication::processEvents();
    }
    // Called with the timer paused: it waits for the local save and then handles the events left
    // over, so one round's saving is not counted in the next.
    void settle() {
        run(screen->notifier().flushToLocal());
        QApplication::processEvents();
    }
};

void BM_FormPerceptionTap(benchmark::State& state) {
    Journey j(2);
    // The button is looked up once and clicked in every round, so the page has to keep this same
    // widget when it rebuilds.
    auto* tile = j.screen->findChild<QPushButton*>(QStringLiteral("form-tile-5"));
    for (auto _ : state) {
        // click() runs the connected slots before it returns, and repaint() paints at once where
        // update() would only schedule it. Both therefore fall inside the timed part.
        tile->click();
        j.screen->repaint();
        state.PauseTiming();
        j.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormPerceptionTap)->Unit(benchmark::kMillisecond);

void BM_OneMinuteKeystroke(benchmark::State& state) {
    Journey j(0);
    auto* field = j.screen->findChild<QLineEdit*>(QStringLiteral("section-input-0"));
    field->setFocus();
    int round = 0;
    for (auto _ : state) {
        // Types a digit, or takes one away, so the field stays short.
        const bool add = field->text().size() < 2;
        // Starting from an empty field, the rounds type 1, type 2, delete, type 3, delete, type 4,
        // so from then on the length moves between one and two characters. `round` goes up here,
        // before the event's text is built from it, so key and text name the same digit.
        const int key = add ? Qt::Key_0 + (++round % 10) : Qt::Key_Backspace;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        add ? QString(QChar(u'0' + round % 10)) : QString());
        // sendEvent() returns only after the field has handled the key, so the event can live on
        // the stack and its effect is in place before the repaint.
        QApplication::sendEvent(field, &press);
        j.screen->repaint();
        state.PauseTiming();
        j.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneMinuteKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before any widget, and the benchmarks create their screens
    // while RunSpecifiedBenchmarks() runs. It is also the last to go, after every Journey has been
    // destroyed.
    QApplication app(argc, argv);
    // The empty sink drops debug log lines, so writing them out does not add to the measured times
    // or mix with the results.
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
