// Practice planning on screen: the workspace's practice tab with every playable game built, then
// a rebuild after one pick (target: one frame, 16 ms); and the learning plan's first refresh
// against a loopback back-end (its progress, results and the page drawn again; reported).

#include "app/api/session_links.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/screens/family_learning/parent_learning_plan.h"
#include "app/screens/family_learning/player_practice_workspace.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

class PlanningBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Takes the text by value so that it is kept in the coroutine's own frame; a reference could
// outlive the temporary strings that the callers pass.
QCoro::Task<std::optional<QString>> planningBenchText(QString text) {
    co_return text;
}

// Builds a client with a fixed scope and token whose address comes from the given server. The
// server is captured by reference and asked for its address whenever the lambda runs, so it must
// outlive the client: each benchmark declares it first, and so destroys it last.
std::shared_ptr<FamilyRepository> planningBenchClient(test::FakeHttpServer& server) {
    FamilyRepositoryOptions o;
    o.scope = [] { return planningBenchText(QStringLiteral(R"(["parent-1","tenant-a","c"])")); };
    o.token = [] { return planningBenchText(QStringLiteral("parent.bearer.token")); };
    o.gate = std::make_shared<PlanningBenchGate>();
    o.gatewayBaseUrl = [&server]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
    return std::make_shared<FamilyRepository>(o);
}

// Runs a fixed three passes of the event loop, so that events posted while one pass is handled can
// be taken up by the next. It does not check for any result; planningBenchWait is the one that
// waits for a condition.
void planningBenchSettle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Pumps events until the condition holds, for about ten seconds at most. Each pass is limited to 5
// ms so that the condition is tested often.
template <class P> void planningBenchWait(P done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Tested again because the loop also ends on time: a page that finished in the last pass still
    // counts as done. Otherwise the program aborts, rather than report a time for a page that
    // never loaded.
    if (!done())
        qFatal("the bench page did not finish");
}

Json planningBenchWorkspace() {
    Json activities = Json::array();
    // Offers each game in bands 1 to 3, so ten games would give 30 activities. The id goes through
    // zovuGame first, since the activities carry that form of the name and not the repository's
    // own.
    for (const auto& g : arcade::ArcadeGameRepository::all())
        for (int band = 1; band <= 3; ++band)
            activities.push_back(
                Json{{"game", PracticeWorkspaceState::zovuGame(g.id).toStdString()},
                     {"band", band},
                     {"language", "en"}});
    return Json{{"canManage", true},
                {"focusPlan", Json::array()},
                {"practiceActivities", activities},
                {"player", Json{{"playerId", "kid"}, {"language", "en"}}},
                {"allowance", Json{{"balance", 40}}}};
}

// The page is loaded once and kept, so the loop times changes to a page that already has its data.
// The library may call this function several times while it settles on a number of runs; each call
// starts again with a new server, page and count.
void BM_PracticeTabRebuildAfterOnePick(benchmark::State& state) {
    test::FakeHttpServer server;
    server.on(QStringLiteral("GET"),
              QStringLiteral("/v1/families/fam/players/kid/learning/workspace"),
              test::FakeResponse::json(200, planningBenchWorkspace()));
    PracticeWorkspaceInputs in;
    in.repository = planningBenchClient(server);
    in.familyId = QStringLiteral("fam");
    in.playerId = QStringLiteral("kid");
    in.playerName = QStringLiteral("Kiran");
    PlayerPracticeWorkspace page(std::move(in));
    page.resize(1000, 720);
    page.show();
    // Keeps the first load out of the timing, and makes sure the picks below act on a loaded
    // state.
    planningBenchWait([&] { return !page.state()->loading(); });
    // Counts the playable games for the report, as the cost of a rebuild should be read against
    // the number of games.
    int games = 0;
    for (const auto& g : arcade::ArcadeGameRepository::all())
        games += PracticeWorkspaceState::playableGame(g.id) ? 1 : 0;
    int n = 0;
    for (auto _ : state) {
        // Each pick (or unpick) is one state change and one rebuild of the tab.
        const QString game =
            (n++ % 2) ? QStringLiteral("word_rocket") : QStringLiteral("space_radar");
        // Turns the game's pick on or off by its present state. The two games alternate, starting
        // with space_radar, so if each pick is taken the runs go: pick space_radar, pick
        // word_rocket, unpick space_radar, unpick word_rocket, and then round again. The number of
        // picks stays between 0 and 2 however many runs there are.
        if (page.state()->pick(game))
            page.state()->unpickGame(game);
        else
            page.state()->pickGame(game);
        // Inside the timed part, so that work the change posted to the event loop is counted with
        // it.
        planningBenchSettle();
    }
    state.counters["games"] = games;
}
BENCHMARK(BM_PracticeTabRebuildAfterOnePick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Server and client are shared by the runs, but the page and its inputs are made anew in each,
// since the inputs are moved into the page. The page's destruction at the end of the body is timed
// too.
void BM_PracticeTabFirstBuild(benchmark::State& state) {
    test::FakeHttpServer server;
    server.on(QStringLiteral("GET"),
              QStringLiteral("/v1/families/fam/players/kid/learning/workspace"),
              test::FakeResponse::json(200, planningBenchWorkspace()));
    auto client = planningBenchClient(server);
    for (auto _ : state) {
        PracticeWorkspaceInputs in;
        in.repository = client;
        in.familyId = QStringLiteral("fam");
        in.playerId = QStringLiteral("kid");
        in.playerName = QStringLiteral("Kiran");
        PlayerPracticeWorkspace page(std::move(in));
        page.resize(1000, 720);
        page.show();
        planningBenchSettle();
    }
}
BENCHMARK(BM_PracticeTabFirstBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

Json planningBenchResults() {
    Json items = Json::array();
    // Thirty rounds that differ only in their id. The times are 90 seconds apart, as the duration
    // says, and 7 correct with 3 incorrect make the 10 attempts and the accuracy of 0.7. The focus
    // plan below names the same game, band and language as these rounds.
    for (int i = 0; i < 30; ++i)
        items.push_back(Json{{"id", "round-" + std::to_string(i)},
                             {"kind", "practice"},
                             {"gameId", "word_rocket"},
                             {"startedAt", "2026-03-01T08:00:00.000Z"},
                             {"completedAt", "2026-03-01T08:01:30.000Z"},
                             {"durationMs", 90000},
                             {"difficulty", 2},
                             {"language", "en"},
                             {"correct", 7},
                             {"incorrect", 3},
                             {"attempts", 10},
                             {"protocol", "arcade-indicators-v1"},
                             {"adaptive", false},
                             {"contentVersion", "arcade-content-v1"},
                             {"accuracy", 0.7}});
    return Json{{"items", items},
                {"hasMore", false},
                {"learnerId", "family_player:kid"},
                {"playerId", "kid"},
                {"focusPlan",
                 Json::array({Json{{"gameId", "word_rocket"}, {"band", 2}, {"language", "en"}}})}};
}

// Times a page from its making to the end of its first load, with the requests to the loopback
// server included because the wait is inside the loop. The player is copied into each run's
// arguments, so moving those into the page leaves it intact for the next run.
void BM_LearningPlanFirstRefreshOnLoopback(benchmark::State& state) {
    test::FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/fam/players/kid/progress"),
              test::FakeResponse::json(200, Json{{"playerId", "kid"},
                                                 {"displayName", "Kiran"},
                                                 {"language", "en"},
                                                 {"sourceKind", "student"},
                                                 {"studentSlug", "kiran-naidoo"},
                                                 {"progress", Json::object()}}));
    server.on(QStringLiteral("GET"),
              QStringLiteral("/v1/families/fam/players/kid/learning/results"),
              test::FakeResponse::json(200, planningBenchResults()));
    auto client = planningBenchClient(server);
    FamilyPlayer player;
    player.playerId = QStringLiteral("kid");
    player.displayName = QStringLiteral("Kiran");
    player.language = QStringLiteral("en");
    player.sourceKind = QStringLiteral("student");
    for (auto _ : state) {
        ParentLearningPlanArguments a;
        a.family.id = QStringLiteral("fam");
        a.player = player;
        a.repository = client;
        ParentLearningPlan page(std::move(a), nullptr, &Preferences::instance());
        page.resize(1000, 720);
        page.show();
        // Both tests are needed: not loading could also be true before the load has begun, and the
        // count shows that one has taken place.
        planningBenchWait([&] { return page.loads() == 1 && !page.loading(); });
    }
}
BENCHMARK(BM_LearningPlanFirstRefreshOnLoopback)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application is made, which is when Qt chooses its platform; the pages
    // can then be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
