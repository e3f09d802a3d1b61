// The missions hub on screen, over a loopback server whose player has 200, 2,000 or 20,000
// missions (three in four running) and half as many rewards (the argument):
// - The hub opened on its "Missions" page until its first rows are laid out (the answer fetched
//   and read, the answer's text made beforehand): under 500 ms at every size. Counters: the
//   cards made and the process's resident memory afterwards, which past the view should not
//   grow with the missions (run one size per process, --benchmark_filter=FirstRows/20000/, for a
//   clean figure); the time to make and show the hub, and the longest event of the GUI thread
//   after that until the first rows show: one frame.
// - A rebuild of the page after one change notice of its controller, laid out: one frame (16 ms).
// - Opening the detail sheet of one mission, laid out: one frame.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_hub_parts.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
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

// Times each event the loop delivers (not those sent from inside another), which is how long the
// GUI thread is away from the loop for it.
class HubBenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    static inline double longestEventMs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        longestEventMs = std::max(longestEventMs, double(t.nsecsElapsed()) / 1e6);
        --depth_;
        return done;
    }

private:
    int depth_ = 0;
};

// The process's resident memory, in MB.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

Json hubBenchHome(int count) {
    Json missions = Json::array();
    const char* statuses[] = {"ACTIVE", "ACTIVE", "ACTIVE", "PENDING"};
    for (int i = 0; i < count; ++i)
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
    for (int i = 0; i < count / 2; ++i)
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

// The server's answer for `count` missions, made once a size so that no page's figure counts
// making it.
QByteArray hubBenchAnswer(int count) {
    static QHash<int, QByteArray> made;
    auto it = made.find(count);
    if (it == made.end())
        it = made.insert(count, json::dump(hubBenchHome(count)));
    return *it;
}

struct HubBenchPage {
    test::FakeHttpServer server;
    QWidget window;
    ZovuHub* hub = nullptr;
    QByteArray answer;
    // The hub made and shown, and the longest event after it until the first rows are shown.
    double openingMs = 0;
    double longestEventMs = 0;

    // Opened on the "Missions" page and waited for until it lists its first mission.
    explicit HubBenchPage(int count) : answer(hubBenchAnswer(count)) {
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
        a.initialTab = zovu_tab::kMissions;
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
        QElapsedTimer turn;
        turn.start();
        hub = new ZovuHub(std::move(a), services, nullptr, QStringLiteral("en"), &window);
        hub->resize(1280, 720);
        hub->show();
        openingMs = double(turn.nsecsElapsed()) / 1e6;
        // The loop sleeps between events as the application's does: a loop that spun would
        // take the processor from the thread that reads the answer.
        QTimer wake;
        wake.start(20);
        HubBenchApplication::longestEventMs = 0;
        QElapsedTimer waiting;
        waiting.start();
        while (!firstRowShown() && waiting.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        longestEventMs = HubBenchApplication::longestEventMs;
        settle();
    }
    ~HubBenchPage() { delete hub; }

    bool firstRowShown() const {
        if (!hub->controller().canAct())
            return false;
        const auto* first = hub->findChild<QWidget*>(QStringLiteral("mission-mission-0-0"));
        return first && first->isVisible() && first->height() > 0;
    }
    int cardsMade() const {
        return int(
            hub->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^mission-mission-")),
                                        Qt::FindChildrenRecursively)
                .size());
    }

    static void settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

void BM_HubFirstRows(benchmark::State& state) {
    const int count = int(state.range(0));
    int made = 0;
    double resident = 0;
    double longestEvent = 0;
    double opening = 0;
    hubBenchAnswer(count);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto page = std::make_unique<HubBenchPage>(count);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!page->firstRowShown()) {
            state.SkipWithError("the hub did not show its first mission");
            return;
        }
        QApplication::processEvents();
        made = page->cardsMade();
        longestEvent = std::max(longestEvent, page->longestEventMs);
        opening = std::max(opening, page->openingMs);
        resident = residentMb();
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["missions"] = count;
    state.counters["cards_made"] = made;
    state.counters["rss_mb"] = resident;
    state.counters["longest_event_ms"] = longestEvent;
    state.counters["opening_ms"] = opening;
}
BENCHMARK(BM_HubFirstRows)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HubRebuildAfterOneNotice(benchmark::State& state) {
    HubBenchPage page(int(state.range(0)));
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
BENCHMARK(BM_HubRebuildAfterOneNotice)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void BM_HubOpenOneMissionDetail(benchmark::State& state) {
    HubBenchPage page(200);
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
    HubBenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
