// The catch-up board with 600 workflow rows (150 in each card) shown at 1280×720: the board
// rebuilt from a new emission of the workflow and painted (BM_BoardRebuild), the same emission
// given in turns as the dashboard gives it, with the longest turn of the GUI thread
// (BM_BoardRebuildInTurns), and one keystroke
// in a card's search field until the window has painted again (BM_SearchKeystroke), beside a
// repaint with nothing changed (BM_RepaintOnly). The board stands under a look scope, as on the
// dashboard. All run on the GUI thread; the target for a keystroke is one frame (16 ms). Each key
// of the search hides or shows the card's rows; a key that does neither fails the run. Run by
// hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_catchup_board
// Instructions, steady on a loaded machine: under valgrind --tool=callgrind --collect-atstart=no
// only the measured part of each iteration is counted.

#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_view_mode.h"
#include "bench/support/bench_db.h"
#include "bench/support/turn_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TOGGLE_COUNTING() CALLGRIND_TOGGLE_COLLECT
#else
#define TOGGLE_COUNTING()
#endif

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// The learner components over a database of their own, without a network.
struct Learners {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir);
    std::unique_ptr<gamification::RewardAccountStore> accounts;
    std::unique_ptr<arcade::ArcadeCloudService> cloud;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<arcade::StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;

    Learners() {
        bench::run(database->open());
        bench::run(database->ensureTablesExist());
        bench::run(database->ensureGameProgressTable());
        accounts = std::make_unique<gamification::RewardAccountStore>(
            gamification::RewardAccountStore::Dependencies{
                database.get(), [](const QString&) {},
                []() -> QCoro::Task<std::optional<QString>> {
                    co_return QStringLiteral(R"(["u1","t1","c1"])");
                }});
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network here");
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return *accounts; };
        d.database = [this]() -> db::DBHelper& { return *database; };
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
        arcade::StoreAssetCache::Options o;
        o.folder = dir.filePath(QStringLiteral("store-artwork-v1"));
        o.gateway = QUrl(QStringLiteral("http://127.0.0.1:9"));
        o.transport = transport;
        artwork = std::make_unique<arcade::StoreAssetCache>(o);
        gamification::GameSummarySources s;
        s.database = database.get();
        s.accounts = accounts.get();
        s.refreshPlayer = [](const QString&) {};
        s.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        s.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        rewards =
            std::make_unique<gamification::RewardsDisplayLoader>(gamification::RewardsDisplayLinks{
                {database.get(), accounts.get(), cloud.get()}, s, {}});
    }
    widgets::LearnerComponentServices services() {
        return {rewards.get(), artwork.get(), cloud.get(), transport};
    }
};

// 150 rows in each card; the emission number changes every row's slot text.
QList<Json> workflow(int emission) {
    QList<Json> rows;
    const char* kinds[][2] = {{"home", "assigned"},
                              {"center", "in_progress"},
                              {"home", "completed"},
                              {"center", "completed"}};
    for (int i = 0; i < 600; ++i) {
        const auto& k = kinds[i % 4];
        Json r{{"student_slug", "kid-" + std::to_string(i)},
               {"student_name", "Learner " + std::to_string(i)},
               {"target", k[0]},
               {"status", k[1]},
               {"title", "Lesson " + std::to_string(i % 37)},
               {"day", "2025-03-0" + std::to_string(1 + i % 9)},
               {"slot", std::to_string(8 + i % 9) + ":00 #" + std::to_string(emission)},
               {"workflow_key", "kid-" + std::to_string(i) + "|" + k[0]}};
        if (std::string(k[1]) == "completed") {
            r["completed_at"] = "2025-03-0" + std::to_string(1 + i % 9) + "T10:00:00Z";
            r["result"] = Json{{"xpAwarded", 12}, {"rudovIzuzoveDaded", 1500}};
        }
        rows << r;
    }
    return rows;
}

LearnersBySlug records() {
    LearnersBySlug out;
    for (int i = 0; i < 600; ++i) {
        const QString slug = QStringLiteral("kid-%1").arg(i);
        out.insert(slug, {{"slug", slug},
                          {"name", QStringLiteral("Learner %1").arg(i)},
                          {"online_ticket_selected", i % 3 == 0}});
    }
    return out;
}

InstitutionCatchupBoard::Inputs inputs(int emission, const LearnersBySlug& learners) {
    InstitutionCatchupBoard::Inputs in;
    in.section = report_cards::RowsSection{workflow(emission), false, false, false};
    in.studentsBySlug = learners;
    in.onRefresh = [](bool) {};
    in.onOpenReport = [](QString) {};
    return in;
}

void paint(QWidget* window, QImage& frame) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QPainter p(&frame);
    window->render(&p);
    p.end();
    benchmark::DoNotOptimize(frame.bits());
}

struct Shown {
    Learners learners;
    LearnersBySlug records = ::records();
    QWidget window;
    InstitutionCatchupBoard* board;
    QImage frame{1280, 720, QImage::Format_ARGB32_Premultiplied};

    Shown() {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        board = new InstitutionCatchupBoard(learners.services(), inputs(0, records));
        box->addWidget(new shared::DashboardViewScope(shared::DashboardViewMode::colourful, board));
        window.resize(1280, 720);
        window.show();
        for (int i = 0; i < 5; ++i)
            paint(&window, frame);
        // The home card in view, under the intro.
        board->panel()->reveal(1);
    }
};

void BM_BoardRebuild(benchmark::State& state) {
    Shown shown;
    int emission = 1;
    for (auto _ : state) {
        auto next = inputs(emission++, shown.records);
        TOGGLE_COUNTING();
        shown.board->setInputs(std::move(next));
        paint(&shown.window, shown.frame);
        TOGGLE_COUNTING();
    }
    state.SetLabel("600 rows, a new emission until painted");
}
BENCHMARK(BM_BoardRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The emission the dashboard gives: in turns, each noted by the turn watch, the window's own
// repaints among them, until the board shows it whole. The target is a frame (16 ms) for the
// longest turn.
void BM_BoardRebuildInTurns(benchmark::State& state) {
    Shown shown;
    int emission = 1;
    double longest = 0;
    double longestCpu = 0;
    std::vector<double> totals;
    for (auto _ : state) {
        auto next = inputs(emission++, shown.records);
        QElapsedTimer total;
        total.start();
        bench::TurnWatch watch;
        shown.board->setInputsInTurns(std::move(next));
        // The application's own loop, so that what the turns leave for later (the rows they
        // replace going) is done in turns of its own, as in the application.
        QEventLoop loop;
        QTimer done;
        done.setInterval(1);
        QObject::connect(&done, &QTimer::timeout, &loop, [&] {
            if (!shown.board->applying())
                loop.quit();
        });
        done.start();
        loop.exec();
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestCpuMs());
        // The window's own repaint of what the last turn changed, and the rows it replaced going,
        // a turn each.
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer turn;
            turn.start();
            const qint64 cpu = bench::threadCpuNs();
            if (i == 0)
                QCoreApplication::processEvents();
            else
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            longestCpu = std::max(longestCpu, (bench::threadCpuNs() - cpu) / 1e6);
        }
        totals.push_back(total.nsecsElapsed() / 1e6);
        // Drawn whole once more, as the other benches draw it, outside the turns.
        paint(&shown.window, shown.frame);
    }
    // A new emission shows every row's new slot: a board that kept the old rows measured nothing.
    const QList<QWidget*>& rows = shown.board->cards()[0]->shownRows();
    if (rows.isEmpty()) {
        state.SkipWithError("the board shows no rows");
        return;
    }
    std::sort(totals.begin(), totals.end());
    state.counters["longest_turn_ms"] = longest;
    state.counters["longest_turn_cpu_ms"] = longestCpu;
    if (!totals.empty())
        state.counters["total_median_ms"] = totals[totals.size() / 2];
    state.SetLabel("600 rows, a new emission in turns until painted");
}
BENCHMARK(BM_BoardRebuildInTurns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchKeystroke(benchmark::State& state) {
    Shown shown;
    QLineEdit* field = shown.board->cards()[0]->_sectionSearchController();
    field->setFocus();
    field->setText(QStringLiteral("learner"));
    paint(&shown.window, shown.frame);
    if (shown.board->cards()[0]->shownRows().isEmpty()) {
        state.SkipWithError("the search shows no rows to hide");
        return;
    }
    // The first keys that empty the card build the cards under it, once: not what a key costs.
    for (int i = 0; i < 2; ++i) {
        field->setText(QStringLiteral("learner1"));
        paint(&shown.window, shown.frame);
        field->setText(QStringLiteral("learner"));
        paint(&shown.window, shown.frame);
    }
    bool add = true;
    std::vector<double> times[2]; // the keys that hide the rows, and those that show them again
    for (auto _ : state) {
        // "learner" + "1", then Backspace: each press changes the matches of the card.
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_1 : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("1") : QString());
        QElapsedTimer t;
        TOGGLE_COUNTING();
        t.start();
        QCoreApplication::sendEvent(field, &press);
        const qint64 a = t.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
        const qint64 b = t.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 c = t.nsecsElapsed();
        QPainter p(&shown.frame);
        shown.window.render(&p);
        p.end();
        const qint64 d = t.nsecsElapsed();
        TOGGLE_COUNTING();
        // A key that hid or showed nothing measured no real work: the run fails.
        const QList<QWidget*>& rows = shown.board->cards()[0]->shownRows();
        const bool rowsShown = !rows.isEmpty() && rows.first()->isVisible();
        if (rowsShown == add) {
            state.SkipWithError(add ? "a key that should hide the rows hid none"
                                    : "a key that should show the rows showed none");
            break;
        }
        times[add ? 0 : 1].push_back(d / 1e6);
        if (qEnvironmentVariableIsSet("PROBE"))
            fprintf(stderr, "key %.1f posted %.1f events %.1f paint %.1f\n", a / 1e6, (b - a) / 1e6,
                    (c - b) / 1e6, (d - c) / 1e6);
        add = !add;
    }
    // On a loaded machine the fastest keys come nearest to what one person's machine sees.
    for (int i = 0; i < 2; ++i) {
        std::sort(times[i].begin(), times[i].end());
        if (times[i].empty())
            continue;
        const std::string kind = i == 0 ? "hide" : "show";
        state.counters[kind + "_min_ms"] = times[i].front();
        state.counters[kind + "_median_ms"] = times[i][times[i].size() / 2];
    }
    state.SetLabel("150 rows in the card, one key until painted");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor under a keystroke: the same window painted again with nothing changed.
void BM_RepaintOnly(benchmark::State& state) {
    Shown shown;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer t;
        TOGGLE_COUNTING();
        t.start();
        paint(&shown.window, shown.frame);
        TOGGLE_COUNTING();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["min_ms"] = times.front();
        state.counters["median_ms"] = times[times.size() / 2];
    }
    state.SetLabel("the board painted again, nothing changed");
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The portraits decode the packaged pictures, as in the application.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
