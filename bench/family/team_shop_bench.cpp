// The family's Team shop: reading and checking a parent's answer of 200 rewards, 500 orders and
// the ten ready-made offers, and one rebuild of the open buy dialog after a load ends, with that
// answer on screen. Target for the rebuild: one frame (16 ms).

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/features/family/client/family_repository.h"
#include "app/features/family/missions/zovu_presentation_cache.h"
#include "app/features/family/team_shop/team_shop_controller.h"
#include "app/screens/family/team_shop/team_shop_screen.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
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

void shopBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The child's candyshop over a 1280 × 800 window after its load, with the buy dialog open.
struct OpenBuyDialog {
    test::FakeHttpServer server;
    QWidget window;
    TeamShopScreen* screen = nullptr;
    QWidget* dialog = nullptr;
    QImage frame{1280, 800, QImage::Format_ARGB32_Premultiplied};

    explicit OpenBuyDialog(int items = 200, int orders = 500) {
        const QByteArray body = json::dump(shopBenchAnswer(false, items, orders));
        server.on(
            QStringLiteral("GET"), QStringLiteral("/v1/player/team-shop"),
            [body](const test::RecordedRequest&) {
                test::FakeResponse r;
                r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
                r.body = body;
                return r;
            });
        FamilyRepositoryOptions o;
        o.basePath = QStringLiteral("/player");
        o.scope = [] { return shopBenchText(QStringLiteral(R"(["child-1","tenant-a","c"])")); };
        o.token = [] { return shopBenchText(QStringLiteral("player.bearer.token")); };
        o.gate = std::make_shared<ShopBenchGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        TeamShopScreenArguments a;
        a.repository = std::make_shared<FamilyRepository>(o);
        a.path = QStringLiteral("/team-shop");
        a.child = true;
        a.ownsRepository = true;
        window.resize(1280, 800);
        screen = new TeamShopScreen(std::move(a), QStringLiteral("en"), {}, &window);
        screen->resize(1280, 800);
        window.show();
        waitUntilLoaded();
        auto* buy = screen->findChild<QPushButton*>(QStringLiteral("buy-item-1"));
        if (!buy || !buy->isEnabled())
            qFatal("the shop did not load");
        buy->click();
        for (int i = 0; i < 100 && !dialog; ++i) {
            shopBenchSettle();
            dialog = window.findChild<QWidget*>(QStringLiteral("team-shop-buy-dialog"));
        }
        if (!dialog)
            qFatal("the buy dialog did not open");
        shopBenchSettle();
    }

    void waitUntilLoaded() {
        QElapsedTimer t;
        t.start();
        while (screen->controller().loading() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void paint() {
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
};

// A load ends: the details counter moves and the open dialog works out its item, the item's
// waiting orders among the 500 and the Raviz afresh, then lays itself out.
void BM_BuyDialogRebuildAfterLoad(benchmark::State& state) {
    OpenBuyDialog open;
    int details = open.screen->controller().details();
    for (auto _ : state) {
        Q_EMIT open.screen->controller().detailsChanged(++details);
        shopBenchSettle();
    }
    auto* yes = open.dialog->findChild<QPushButton*>(QStringLiteral("team-shop-buy-dialog-yes"));
    state.counters["can_buy"] = yes && yes->isEnabled() ? 1 : 0;
}
BENCHMARK(BM_BuyDialogRebuildAfterLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same, with the window painted into an image each time.
void BM_BuyDialogRebuildToPaintedFrame(benchmark::State& state) {
    OpenBuyDialog open;
    int details = open.screen->controller().details();
    for (auto _ : state) {
        Q_EMIT open.screen->controller().detailsChanged(++details);
        shopBenchSettle();
        open.paint();
    }
}
BENCHMARK(BM_BuyDialogRebuildToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// For scale: the whole page built afresh as a load's end does it, with 200 tiles and 500 order
// cards, and with a family's usual 20 rewards and one page of 10 orders.
void BM_ShopPageRebuild(benchmark::State& state) {
    OpenBuyDialog open(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        open.screen->rebuild();
        shopBenchSettle();
    }
}
BENCHMARK(BM_ShopPageRebuild)->Args({200, 500})->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopPageRebuild)->Args({20, 10})->Unit(benchmark::kMillisecond);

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
