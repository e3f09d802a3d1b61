// The family's Team shop: reading and checking a parent's answer of 200 rewards, 500 orders and
// the ten ready-made offers; one rebuild of the open buy dialog after a load ends, with that
// answer on screen (target: one frame, 16 ms); the page's first cards after it opens (target:
// 500 ms at 200 + 500); and a load that changes one order (target: one frame). Each waits for
// the page it measures and fails its run when the page did not show it.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/screens/family_team_shop/team_shop_screen.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

const char* const kShopBenchOffers[] = {"skip_chore", "iou",        "movie_night", "dinner_pick",
                                        "extra_time", "breakfast",  "challenge",   "adventure",
                                        "make_magic", "extra_story"};

Json shopBenchAnswer(bool parent, int itemCount = 200, int orderCount = 500) {
    Json items = Json::array();
    for (int n = 0; n < itemCount; ++n) {
        Json item{{"id", "item-" + std::to_string(n)},
                  {"title", "Reward " + std::to_string(n)},
                  {"description", "What is included in reward " + std::to_string(n)},
                  {"visualId", n % 3 == 0 ? "reward_ice_cream" : "reward_pizza"},
                  {"price", 10 + n % 90},
                  {"available", n % 17 != 0},
                  {"version", n}};
        if (n % 4 != 0)
            item["remaining"] = n % 9;
        if (n % 5 == 0)
            item["catalogueId"] = std::string("team_") + kShopBenchOffers[n % 10];
        items.push_back(std::move(item));
    }
    Json orders = Json::array();
    static const char* statuses[] = {"PENDING", "APPROVED", "DECLINED", "CANCELLED"};
    for (int n = 0; n < orderCount; ++n)
        orders.push_back(Json{{"id", "order-" + std::to_string(n)},
                              {"itemId", "item-" + std::to_string((n * 7) % itemCount)},
                              {"title", "Reward " + std::to_string((n * 7) % itemCount)},
                              {"visualId", "reward_pizza"},
                              {"price", 20},
                              {"playerName", n % 2 ? "Kiran" : "Maya"},
                              {"status", statuses[n % 4]}});
    Json offers = Json::array();
    for (const char* name : kShopBenchOffers)
        offers.push_back(Json{{"id", std::string("team_") + name},
                              {"title", std::string("Ready-made ") + name},
                              {"description", "A ready-made reward"},
                              {"visualId", std::string("reward_team_") + name},
                              {"catalogueVersion", 1},
                              {"stockPrice", 40},
                              {"price", 30}});
    Json answer{{"version", "team-shop-v1"}, {"items", items},      {"orders", orders},
                {"nextCursor", "c-500"},     {"canManage", parent}, {"purchaseMode", "review"}};
    if (parent) {
        answer["stockCatalogue"] = Json{{"version", 1}, {"items", offers}};
        answer["allowance"] = Json{{"balance", 120}};
    } else {
        answer["balance"] = 400;
        answer["reserved"] = 100;
        answer["available"] = 300;
        answer["spent"] = 50;
    }
    return answer;
}

void BM_ShopAnswerReadAndVerified(benchmark::State& state) {
    const QByteArray body = json::dump(shopBenchAnswer(true));
    qsizetype offers = 0;
    for (auto _ : state) {
        const std::optional<Json> answer = json::parse(body);
        const QList<TeamRewardOffer> collection = TeamShopController::verifyAnswer(*answer, true);
        offers = collection.size();
        benchmark::DoNotOptimize(collection);
    }
    state.counters["offers"] = double(offers);
    state.counters["body_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ShopAnswerReadAndVerified)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class ShopBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

QCoro::Task<std::optional<QString>> shopBenchText(QString text) {
    co_return text;
}

[[gnu::noinline]] void shopBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The answer with one order's status changed: the first order, waiting, is cancelled.
Json shopBenchOneOrderChanged(Json answer) {
    answer["orders"][0]["status"] = "CANCELLED";
    return answer;
}

// Counts the frames a window paints of its own.
class ShopBenchFrames : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++painted;
        return QObject::eventFilter(watched, event);
    }
};

// A Team shop in a 1280 × 800 window over a loopback server that answers `serving`, the first or
// the second of its answers. The page is made with `open` and waited for with `settle`.
struct ShopBenchPage {
    test::FakeHttpServer server;
    QWidget window;
    ShopBenchFrames frames;
    TeamShopScreen* screen = nullptr;
    QImage frame{1280, 800, QImage::Format_ARGB32_Premultiplied};
    bool parent = false;
    int items = 0;
    int orders = 0;
    QByteArray answers[2];
    int serving = 0;
    // How long the server takes to answer.
    int answerDelayMs = 0;

    ShopBenchPage(bool parentView, int itemCount, int orderCount)
        : parent(parentView), items(itemCount), orders(orderCount) {
        const Json answer = shopBenchAnswer(parent, items, orders);
        answers[0] = json::dump(answer);
        answers[1] = json::dump(shopBenchOneOrderChanged(answer));
        server.on(
            QStringLiteral("GET"),
            parent ? QStringLiteral("/v1/families/family-1/team-shop")
                   : QStringLiteral("/v1/player/team-shop"),
            [this](const test::RecordedRequest&) {
                test::FakeResponse r;
                r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
                r.body = answers[serving];
                r.delayMs = answerDelayMs;
                return r;
            });
        window.resize(1280, 800);
        window.installEventFilter(&frames);
        window.show();
    }
    ~ShopBenchPage() { close(); }

    // A new screen over the server, as opening the shop makes it.
    [[gnu::noinline]] void open() {
        close();
        FamilyRepositoryOptions o;
        o.basePath = parent ? QStringLiteral("/families") : QStringLiteral("/player");
        o.scope = [parent = parent] {
            return shopBenchText(parent ? QStringLiteral(R"(["parent-1","tenant-a","c"])")
                                        : QStringLiteral(R"(["child-1","tenant-a","c"])"));
        };
        o.token = [] { return shopBenchText(QStringLiteral("bench.bearer.token")); };
        o.gate = std::make_shared<ShopBenchGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        TeamShopScreenArguments a;
        a.repository = std::make_shared<FamilyRepository>(o);
        a.path = parent ? TeamShopController::parentPath(QStringLiteral("family-1"))
                        : QStringLiteral("/team-shop");
        a.parent = parent;
        a.child = !parent;
        a.ownsRepository = true;
        screen = new TeamShopScreen(std::move(a), QStringLiteral("en"), {}, &window);
        screen->resize(1280, 800);
        screen->show();
    }
    void close() {
        delete screen;
        screen = nullptr;
    }

    bool loaded() const {
        return screen && !screen->controller().loading() && screen->controller().shop();
    }
    // Until the load has ended and its page shows `cards` cards, or all of them with none given.
    // False when ten seconds passed without a card more (a slow run, under a profiler, still
    // fills its page).
    [[gnu::noinline]] bool settle(std::optional<int> cards = std::nullopt) {
        const int wanted = cards.value_or(items + orders);
        QElapsedTimer t;
        t.start();
        int shown = -1;
        while (!(loaded() && screen->cardsShown() >= wanted && (cards || screen->settled()))) {
            if (screen->cardsShown() > shown) {
                shown = screen->cardsShown();
                t.start();
            }
            if (t.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The layout and paint the last turn left.
        shopBenchSettle();
        return true;
    }
    // A load of the shop started and waited for.
    [[gnu::noinline]] void reload() {
        auto load = screen->controller().load();
        QElapsedTimer t;
        t.start();
        while (!load.isReady() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The turns until the page has shown a change that takes `old` away, then its layout and
    // the window's paint, which that turn posted.
    [[gnu::noinline]] void showChange(const QPointer<QWidget>& old, bool painted) {
        for (int i = 0; i < 1000 && old; ++i)
            shopBenchSettle();
        QCoreApplication::sendPostedEvents();
        if (painted)
            paint();
    }
    QString orderStatus(const char* id) const {
        auto* label =
            screen->findChild<QLabel*>(QStringLiteral("order-status-") + QString::fromLatin1(id));
        return label ? label->text() : QString();
    }
    [[gnu::noinline]] void paint() {
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
};

// The child's candyshop over the whole answer, with the buy dialog of the second reward open.
struct OpenBuyDialog {
    ShopBenchPage page;
    QWidget* dialog = nullptr;
    std::optional<std::string> failure;

    explicit OpenBuyDialog(int items = 200, int orders = 500) : page(false, items, orders) {
        page.open();
        if (!page.settle()) {
            failure = "the shop did not show its page";
            return;
        }
        auto* buy = page.screen->findChild<QPushButton*>(QStringLiteral("buy-item-1"));
        if (!buy || !buy->isEnabled()) {
            failure = "the shop shows no reward to buy";
            return;
        }
        buy->click();
        for (int i = 0; i < 100 && !dialog; ++i) {
            shopBenchSettle();
            dialog = page.window.findChild<QWidget*>(QStringLiteral("team-shop-buy-dialog"));
        }
        if (!dialog)
            failure = "the buy dialog did not open";
        shopBenchSettle();
    }
    TeamShopController& controller() const { return page.screen->controller(); }
};

// A load ends: the details counter moves and the open dialog works out its item, the item's
// waiting orders among the 500 and the Raviz afresh, then lays itself out.
void BM_BuyDialogRebuildAfterLoad(benchmark::State& state) {
    OpenBuyDialog open;
    if (open.failure) {
        state.SkipWithError(open.failure->c_str());
        return;
    }
    int details = open.controller().details();
    for (auto _ : state) {
        Q_EMIT open.controller().detailsChanged(++details);
        shopBenchSettle();
    }
    auto* yes = open.dialog->findChild<QPushButton*>(QStringLiteral("team-shop-buy-dialog-yes"));
    if (!yes || !yes->isEnabled())
        state.SkipWithError("the buy dialog offers nothing to buy");
}
BENCHMARK(BM_BuyDialogRebuildAfterLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same, with the window painted into an image each time.
void BM_BuyDialogRebuildToPaintedFrame(benchmark::State& state) {
    OpenBuyDialog open;
    if (open.failure) {
        state.SkipWithError(open.failure->c_str());
        return;
    }
    int details = open.controller().details();
    for (auto _ : state) {
        Q_EMIT open.controller().detailsChanged(++details);
        shopBenchSettle();
        open.page.paint();
    }
}
BENCHMARK(BM_BuyDialogRebuildToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The shop opened with nothing remembered: from the new screen to its first cards after the
// load (the answer over loopback, read and checked), laid out and painted by the window. The
// rest of the cards follow a batch a turn, outside the timing. For the parent's and the child's
// views, with 200 rewards and 500 orders and with a family's usual 20 rewards and 10 orders.
void BM_ShopPageFirstRows(benchmark::State& state) {
    ShopBenchPage page(state.range(0) == 1, int(state.range(1)), int(state.range(2)));
    const int first = std::min(TeamShopScreen::kCardBatch, page.items + page.orders);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.close();
        ZovuPresentationCache::resetForTests();
        shopBenchSettle();
        state.ResumeTiming();
        page.open();
        if (!page.settle(first)) {
            state.SkipWithError("the shop showed no cards");
            break;
        }
        shown = page.screen->cardsShown();
    }
    state.counters["cards_first"] = shown;
}
BENCHMARK(BM_ShopPageFirstRows)
    ->ArgNames({"parent", "items", "orders"})
    ->Args({0, 200, 500})
    ->Args({1, 200, 500})
    ->Args({0, 20, 10})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// For scale: the same until every card is on the page.
void BM_ShopPageWholeFill(benchmark::State& state) {
    ShopBenchPage page(state.range(0) == 1, int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        state.PauseTiming();
        page.close();
        ZovuPresentationCache::resetForTests();
        shopBenchSettle();
        state.ResumeTiming();
        page.open();
        if (!page.settle()) {
            state.SkipWithError("the shop did not show every card");
            break;
        }
    }
    state.counters["cards"] = page.screen ? page.screen->cardsShown() : 0;
}
BENCHMARK(BM_ShopPageWholeFill)
    ->ArgNames({"parent", "items", "orders"})
    ->Args({0, 200, 500})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopPageWholeFill)
    ->ArgNames({"parent", "items", "orders"})
    ->Args({0, 20, 10})
    ->Unit(benchmark::kMillisecond);

// A load whose answer changes one order, with the whole page of 200 rewards and 500 orders on
// screen: from the load's end (its change of state) to the first frame that shows the order as
// it is now: the page's turn, its layout and the window's paint (and, with painted = 1, the
// window painted into an image). Cards away from the view follow the state a batch a turn
// afterwards: `later_turns` counts those turns and `later_turn_ms` is the longest of them. The
// load itself, answered over loopback, and the page's turn at its start are outside the timing:
// the answer comes 50 ms after the request, as a network's would, so the frame of the load's
// start is painted before it (a run whose load ended before that frame fails).
void BM_ShopOneOrderChanged(benchmark::State& state) {
    ShopBenchPage page(state.range(0) == 1, 200, 500);
    const bool painted = state.range(1) == 1;
    page.open();
    if (!page.settle()) {
        state.SkipWithError("the shop did not show its page");
        return;
    }
    page.answerDelayMs = 50;
    QElapsedTimer since;
    bool ended = false;
    int framesAtStart = 0;
    bool startPainted = false;
    QObject::connect(&page.screen->controller(), &TeamShopController::changed, page.screen, [&] {
        // The last change of a load is its end.
        if (!page.screen->controller().loading()) {
            since.start();
            ended = true;
            startPainted = page.frames.painted > framesAtStart;
        }
    });
    int laterTurns = 0;
    double laterTurnMs = 0;
    QElapsedTimer turn;
    for (auto _ : state) {
        page.serving = 1 - page.serving;
        const QString wanted = TeamShopScreen::orderStatusLine(
            page.serving ? QStringLiteral("CANCELLED") : QStringLiteral("PENDING"));
        // The changed order's card is made again: the old one goes in the turn that shows it.
        QPointer<QWidget> old = page.screen->findChild<QWidget*>(QStringLiteral("order-order-0"));
        ended = false;
        framesAtStart = page.frames.painted;
        page.reload();
        page.showChange(old, painted);
        const qint64 ns = since.nsecsElapsed();
        if (!ended || old || page.orderStatus("order-0") != wanted) {
            state.SkipWithError("the page did not show the changed order");
            break;
        }
        if (!startPainted) {
            state.SkipWithError("the load ended before the page painted its start");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
        for (int i = 0; i < 1000 && !page.screen->settled(); ++i) {
            turn.start();
            shopBenchSettle();
            ++laterTurns;
            laterTurnMs = std::max(laterTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["cards"] = page.screen->cardsShown();
    state.counters["later_turns"] =
        benchmark::Counter(double(laterTurns), benchmark::Counter::kAvgIterations);
    state.counters["later_turn_ms"] = laterTurnMs;
}
BENCHMARK(BM_ShopOneOrderChanged)
    ->ArgNames({"parent", "painted"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// For scale: the whole refresh of that change, from "Refresh" to the page laid out, with the
// turn at the load's start and the load over loopback.
void BM_ShopRefreshOneOrderChanged(benchmark::State& state) {
    ShopBenchPage page(state.range(0) == 1, 200, 500);
    page.open();
    if (!page.settle()) {
        state.SkipWithError("the shop did not show its page");
        return;
    }
    for (auto _ : state) {
        page.serving = 1 - page.serving;
        page.reload();
        while (!page.screen->settled())
            shopBenchSettle();
        shopBenchSettle();
    }
    if (page.orderStatus("order-0") !=
        TeamShopScreen::orderStatusLine(page.serving ? QStringLiteral("CANCELLED")
                                                     : QStringLiteral("PENDING")))
        state.SkipWithError("the page did not show the changed order");
}
BENCHMARK(BM_ShopRefreshOneOrderChanged)
    ->ArgNames({"parent"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The floor of the painted figures: the window with that page painted, nothing changed.
void BM_ShopWindowPaintOnly(benchmark::State& state) {
    ShopBenchPage page(false, 200, 500);
    page.open();
    if (!page.settle()) {
        state.SkipWithError("the shop did not show its page");
        return;
    }
    for (auto _ : state)
        page.paint();
}
BENCHMARK(BM_ShopWindowPaintOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
