// The missions hub on screen, over a loopback server whose player has 200 missions (150 running)
// and 100 rewards. Target for each: one frame (16 ms).
// - A rebuild of the hub's "Missions" page after one change notice of its controller, laid out.
// - Opening the detail sheet of one mission, laid out.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/features/family/client/family_repository.h"
#include "app/features/family/missions/zovu_controller.h"
#include "app/screens/family/missions/zovu_hub.h"
#include "app/screens/family/missions/zovu_hub_parts.h"
#include "app/screens/family/missions/zovu_hub_sheet.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

class HubBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

QCoro::Task<std::optional<QString>> hubBenchText(QString text) {
    co_return text;
}

QCoro::Task<std::optional<ZovuAttemptOwner>> hubBenchOwner() {
    co_return std::nullopt;
}

QCoro::Task<std::optional<ZovuJournalRow>> hubBenchRow(QString, QString, QString, bool) {
    co_return std::nullopt;
}

Json hubBenchHome() {
    Json missions = Json::array();
    const char* statuses[] = {"ACTIVE", "ACTIVE", "ACTIVE", "PENDING"};
    for (int i = 0; i < 200; ++i)
        missions.push_back(Json{{"id", "mission-" + std::to_string(i)},
                                {"occurrence", 0},
                                {"title", "Practise reading, mission " + std::to_string(i)},
                                {"description", "Read two stories this week and tell us about "
                                                "them."},
                                {"stars", i % 9},
                                {"status", statuses[i % 4]},
                                {"verification", i % 2 ? "parent_review" : "server_completion"},
                                {"activity", {{"kind", i % 2 ? "home" : "arcade"}}},
                                {"repeatDays", i % 3 ? Json() : Json(7)}});
    Json rewards = Json::array();
    for (int i = 0; i < 100; ++i)
        rewards.push_back(Json{{"id", "reward-" + std::to_string(i)},
                               {"title", "Family reward " + std::to_string(i)},
                               {"stars", 5 + i % 20},
                               {"status", "AVAILABLE"}});
    return Json{{"format", "zovu-home-v1"},
                {"player", {{"playerId", "kiran"}}},
                {"allowance", {{"balance", 400}, {"revision", 3}}},
                {"earned", {{"balance", 12}}},
                {"missions", {{"items", missions}, {"nextCursor", nullptr}}},
                {"rewards", {{"items", rewards}, {"nextCursor", nullptr}}}};
}

struct HubBenchPage {
    test::FakeHttpServer server;
    QWidget window;
    ZovuHub* hub = nullptr;
    QByteArray answer = json::dump(hubBenchHome());

    HubBenchPage() {
        server.on(
            QStringLiteral("GET"), QStringLiteral("/v1/families/fam-1/players/kiran/zovu"),
            [this](const test::RecordedRequest&) {
                test::FakeResponse r;
                r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
                r.body = answer;
                return r;
            });
        window.resize(1280, 720);
        window.show();
        FamilyRepositoryOptions o;
        o.scope = [] { return hubBenchText(QStringLiteral(R"(["parent-1","tenant-a","c"])")); };
        o.token = [] { return hubBenchText(QStringLiteral("bench.bearer.token")); };
        o.gate = std::make_shared<HubBenchGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        ZovuHubArguments a;
        a.familyId = QStringLiteral("fam-1");
        a.playerId = QStringLiteral("kiran");
        a.playerName = QStringLiteral("Kiran");
        a.repository = std::make_shared<FamilyRepository>(o);
        FamilyPlayer kiran;
        kiran.playerId = QStringLiteral("kiran");
        kiran.displayName = QStringLiteral("Kiran");
        FamilyPlayer maya = kiran;
        maya.playerId = QStringLiteral("maya");
        maya.displayName = QStringLiteral("Maya");
        a.players = QList<FamilyPlayer>{kiran, maya};
        ZovuHubServices services;
        services.recovery.owner = [] { return hubBenchOwner(); };
        services.recovery.preferences = &Preferences::instance();
        services.recovery.journal = [](QString a, QString b, QString c, bool d) {
            return hubBenchRow(std::move(a), std::move(b), std::move(c), d);
        };
        services.recovery.nowMs = [] { return qint64(1'800'000'000'000); };
        hub = new ZovuHub(std::move(a), services, nullptr, QStringLiteral("en"), &window);
        hub->resize(1280, 720);
        hub->show();
        QElapsedTimer waiting;
        waiting.start();
        while (!hub->controller().canAct() && waiting.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        hub->go(zovu_tab::kMissions);
        settle();
    }
    ~HubBenchPage() { delete hub; }

    static void settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

void BM_HubRebuildAfterOneNotice(benchmark::State& state) {
    HubBenchPage page;
    if (!page.hub->controller().canAct()) {
        state.SkipWithError("the hub did not load");
        return;
    }
    for (auto _ : state) {
        Q_EMIT page.hub->controller().changed();
        HubBenchPage::settle();
        state.PauseTiming();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HubRebuildAfterOneNotice)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HubOpenOneMissionDetail(benchmark::State& state) {
    HubBenchPage page;
    if (!page.hub->controller().canAct()) {
        state.SkipWithError("the hub did not load");
        return;
    }
    const ZovuMission mission = page.hub->controller().home()->missions.items.first();
    for (auto _ : state) {
        zovuMissionDetail(*page.hub, mission);
        HubBenchPage::settle();
        state.PauseTiming();
        if (ZovuHubSheet* sheet = page.hub->openSheet())
            sheet->close(false);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HubOpenOneMissionDetail)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
