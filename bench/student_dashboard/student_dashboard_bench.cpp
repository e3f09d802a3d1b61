// The student dashboard's start: from the controller's build until its five loads (and the
// cloud results refresh they start) have settled, for a learner with 2,000 local result rows,
// with the gateway (fake, loopback) and the cloud server (loopback). "Cold" is the first open
// on a device (every result is copied to the cloud), "Warm" a later open. Then the story list
// merged with 40 centre stories on disk. Last, one setter's change on the open dashboard, every
// station open, until the page has repainted.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_student_dashboard.

#include "app/api/gateway_client.h"
#include "app/api/node_api_client.h"
#include "app/api/outbox_operations.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/public/home_task_results.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_cloud_migration_service.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_layout.h"
#include "app/screens/student_dashboard/student_dashboard_lists.h"
#include "app/screens/student_dashboard/student_stats/student_stats.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/sync/node_sync_service.h"
#include "bench/support/bench_cloud.h"
#include "bench/support/bench_db.h"
#include "tests/support/cloud_server/cloud_server.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/fake_settings_snapshots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace tessaly;
using tessaly::bench::run;

namespace {

// These ids have to agree with the rest of the set-up: the learner's row has franchise_id 'c1',
// the outbox scope is ["staff-1","t1","c1"], and "ana" is the slug used throughout.
AppSession centreSession() {
    AppSession::Fields f;
    f.userId = QStringLiteral("staff-1");
    f.role = UserRole::institutionStaff;
    f.activeTenantId = QStringLiteral("t1");
    f.centreId = QStringLiteral("c1");
    f.studentSlugs = {QStringLiteral("ana")};
    f.isAuthenticated = true;
    return AppSession(f);
}

// Each read answers the same fixed token at once and the writes are dropped, so no sign-in or
// token refresh enters the measured time.
struct Bearer : api::BearerSource {
    static std::optional<QString> token() { return QStringLiteral("a.b.c"); }
    QCoro::Task<std::optional<QString>> readToken() override { co_return token(); }
    QCoro::Task<std::optional<QString>> readNodeToken() override { co_return token(); }
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() override {
        co_return token();
    }
    QCoro::Task<std::optional<QString>> readCorvantaToken() override { co_return token(); }
    QCoro::Task<void> writeCorvantaToken(QString) override { co_return; }
    QCoro::Task<void> clearCorvantaToken() override { co_return; }
    QCoro::Task<void> writeMainToken(QString) override { co_return; }
    QCoro::Task<void> saveNodeToken(QString) override { co_return; }
};
// Observations and rejections are swallowed and no new login is ever asked for, so a session
// change can't interrupt a run.
struct Gate : api::SessionGateLink {
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};
// A constant revision with no credential change under way makes the session look unchanged from
// start to end.
struct Scope : api::SessionScopeLink {
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// A learner with `rows` local results, the gateway and the cloud copies, and the dashboard's
// services over them.
struct World {
    // The order of the members matters, as they are destroyed from the last to the first.
    // `services` and `outbox` hold the database as a raw pointer and must go before `db`; `db`
    // must go before `dir`, whose folder holds its file; and the server and gateway outlast all
    // their clients.
    tessaly::cloud::CloudServer server;
    test::FakeGateway gateway;
    test::FakeSettingsSnapshots snapshots{gateway};
    QTemporaryDir dir, documents;
    std::unique_ptr<db::DBHelper> db;
    std::unique_ptr<sync::NodeSyncService> outbox;
    student_dashboard::StudentDashboardServices services;

    explicit World(int rows) {
        // Replaces the process-wide preferences with an empty in-memory set, so one World doesn't
        // start with values an earlier one left behind.
        Preferences::setInstance(makeMemoryPreferences());
        auto store = tessaly::bench::signedInStore(server).store;
        // Synchronous 0 keeps waits for the disk out of the figures, and `true` brings in the
        // application's tables, which the inserts below need. The database comes back unopened,
        // hence the open() that follows.
        db = tessaly::bench::makeBenchDatabase(dir, {0, true});
        run(db->open());
        run(db->rawExecute(QStringLiteral(
            "INSERT INTO students (slug, studentNumber, name, school_grade, learning_language, "
            "franchise_id, status, online_level) VALUES ('ana', 'ana', 'Ana', 'Grade 3', "
            "'English', 'c1', 'active', '3')")));
        // Each third row is a spelling result and the others are reading, with scores running from
        // 0 to 99 and starting over. The time is built from i: 3725 would give "2024-01-02
        // 10:02:05". With 2,000 rows the times run from 10:00:00 to 10:33:19 on the first day, so
        // no two rows share a date_taken or a session_id.
        auto fill = db->write([rows](db::WriteTx& tx) {
            for (int i = 0; i < rows; ++i)
                tx.exec(QStringLiteral("INSERT INTO results (student_slug, type, story, score, "
                                       "total_questions, correct_answers, date_taken, session_id) "
                                       "VALUES ('ana', ?, 'STORY3', ?, 10, 8, ?, ?)"),
                        {i % 3 ? QStringLiteral("reading") : QStringLiteral("spelling"), i % 100,
                         QStringLiteral("2024-01-%1 10:%2:%3")
                             .arg(1 + i / 3600 % 28, 2, 10, QLatin1Char('0'))
                             .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0')),
                         QStringLiteral("s%1").arg(i)});
        });
        run(std::move(fill));
        // The gateway's snapshot says level 4 where the local row has online_level 3, so the two
        // sources differ when the dashboard starts.
        snapshots.set(QStringLiteral("ana"), Json{{"level", "4"}}, 9000);

        // The same links serve the outbox, the gateway client and the home results client, so all
        // three present the same token and session state.
        api::SessionLinks links;
        links.tokens = std::make_shared<Bearer>();
        links.gate = std::make_shared<Gate>();
        links.scope = std::make_shared<Scope>();
        sync::NodeSyncService::Dependencies d;
        d.database = db.get();
        // The scope is a JSON array in text form with the user, tenant and centre of
        // centreSession(), in that order.
        d.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral(R"(["staff-1","t1","c1"])");
        };
        d.recordRewardsUpgrade = [](QString, QString) -> QCoro::Task<void> { co_return; };
        sync::NodeOutboxAccessOptions access;
        access.isAffiliated = [] { return true; };
        access.readCredential = []() -> QCoro::Task<QString> { co_return QStringLiteral("a.b.c"); };
        access.isPlayerCredential = [](const QString&) { return false; };
        access.client.config = gateway.config();
        access.client.links = links;
        d.gatewayAccess = sync::nodeOutboxAccess(access);
        outbox = std::make_unique<sync::NodeSyncService>(d);

        student_sync::StudentCloudScopeOptions o;
        o.documents = store;
        o.cloudInitialised = [] { return true; };
        // The session is built anew on each call and its values are always the same.
        o.session = [] { return std::optional<AppSession>(centreSession()); };
        // One resolver is handed to the results, report card, migration and settings services, so
        // they all work out the cloud scope from the same session and document store.
        auto scopes = std::make_shared<student_sync::StudentCloudScopeResolver>(o);
        student_sync::StudentResultsCloudOptions r;
        r.scopes = scopes;
        r.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        auto results = std::make_shared<student_sync::StudentResultsCloudRepository>(r);
        student_sync::StudentReportCardOptions c;
        c.scopes = scopes;
        c.results = results;
        c.preferences = []() -> Preferences& { return Preferences::instance(); };
        auto cards = std::make_shared<student_sync::StudentReportCardSyncRepository>(c);
        student_sync::StudentCloudMigrationOptions m;
        m.database = db.get();
        m.scopes = scopes;
        // The migration gets the very repositories that the dashboard also receives through
        // `services`, so what it copies and what the dashboard reads go through the same objects.
        m.results = results;
        m.reportCards = cards;
        auto migration = std::make_shared<student_sync::StudentCloudMigrationService>(m);

        api::GatewayClient::Options g;
        g.config = gateway.config();
        g.links = links;
        auto client = std::make_shared<api::GatewayClient>(g);
        // The lambda holds its own shared pointer to the client, which keeps the client alive
        // after this constructor has returned.
        auto cloud = std::make_shared<student_sync::StudentSettingsCloudRepository>(
            [client](QString slug) { return client->getStudentSettingsSnapshot(std::move(slug)); },
            scopes);
        repositories::SettingsRepositoryOptions so;
        so.database = db.get();
        so.outbox = outbox.get();
        so.cloud = cloud;
        services.database = db.get();
        services.settings = std::make_shared<repositories::SettingsRepository>(so);
        services.migration = migration;
        services.cloudResults = results;
        services.reportCards = cards;
        api::NodeApiClient::Options home;
        home.config = gateway.config();
        home.links = links;
        // The lambda keeps its own copy of `home`, since the local variable is gone by the time
        // the dashboard asks. The rows arrive as JSON and are turned into the variant maps that
        // the services' signature calls for.
        services.homeResults = [home](QString slug) -> QCoro::Task<QList<QVariantMap>> {
            auto load = parent::loadCompletedHomeResults(home, slug);
            const QList<Json> found = co_await std::move(load);
            QList<QVariantMap> out;
            for (const Json& row : found)
                out.append(db::variantMapFromJson(row));
            co_return out;
        };
        // The `documents` folder is empty at this point, so an open starts without centre stories
        // on disk; the merge has a benchmark of its own.
        services.centreStories = std::make_shared<stories::CentreStoryRepo>(documents.path());
    }

    // Milliseconds from the build until every load has settled.
    double open() {
        const auto start = std::chrono::steady_clock::now();
        auto controller = std::make_shared<student_dashboard::StudentDashboardController>(services);
        controller->build({QStringLiteral("ana"), {{"slug", "ana"}, {"franchise_id", "c1"}}});
        run(controller->startLoadsSettled());
        // The clock stops before the check below, so the check doesn't count.
        const auto end = std::chrono::steady_clock::now();
        // A quick finish with missing rows would look like a good time, so it ends the run
        // instead. The limit is fixed, which means open() needs a World made with at least 2,000
        // rows.
        if (controller->state().results.value.size() < 2000)
            throw std::runtime_error("the results did not load");
        return std::chrono::duration<double, std::milli>(end - start).count();
    }
};

void BM_DashboardOpenCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new World has an empty cloud server, which is what makes each iteration a first open.
        // Its construction stays out of the reported time, which comes from open() alone.
        World world(2000);
        state.ResumeTiming();
        // open() answers milliseconds and SetIterationTime takes seconds, so 250 becomes 0.25.
        state.SetIterationTime(world.open() / 1000.0);
    }
}
// The count is fixed because each iteration also pays for a new database of 2,000 rows and two
// servers, none of which shows in the manual time that the library would otherwise use to choose a
// count.
BENCHMARK(BM_DashboardOpenCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DashboardOpenWarm(benchmark::State& state) {
    // Made once, outside the loop, so the cloud copies from the first open are still there for
    // each timed one.
    World world(2000);
    world.open(); // copies the results to the cloud once
    for (auto _ : state)
        state.SetIterationTime(world.open() / 1000.0);
}
BENCHMARK(BM_DashboardOpenWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Creates missing parent folders first, since QFile doesn't. The file is closed when `f` goes out
// of scope, so the content is on its way to disk before the caller goes on.
void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

void BM_MergedStoryList40CentreStories(benchmark::State& state) {
    QTemporaryDir documents;
    // The last three folders stand for centre c1, English and level 3, and must match the
    // arguments given to mergeCentreStories below.
    const QString folder = documents.path() + QStringLiteral("/CENTRE_STORIES/c1/EN/3/");
    for (int i = 0; i < 40; ++i) {
        const QString slug = QStringLiteral("C1_L3_STORY_%1").arg(i);
        // Each arg() fills the lowest marker left: the slug, then the number, then the seconds in
        // two digits. Story 7 gets "updated_at":"2025-03-04T09:15:07.000". The line break inside
        // the raw string falls between two members, where JSON allows white space.
        write(folder + slug + QStringLiteral(".JSON"),
              QStringLiteral(R"({"slug":"%1","name":"Story %2","language":"English","level":"3",
"updated_at":"2025-03-04T09:15:%3.000","spelling_words":["cat","dog"]})")
                  .arg(slug)
                  .arg(i)
                  .arg(i % 60, 2, 10, QLatin1Char('0'))
                  .toUtf8());
        write(folder + slug + QStringLiteral(".TXT"), "Once upon a time.");
        write(folder + slug + QStringLiteral(".BGP"), "Q1");
        write(folder + slug + QStringLiteral(".SPL"), "cat\ndog");
    }
    // 30 built-in stories with three files each make 90 entries. Their names, such as STORY7,
    // differ from the centre's C1_L3_STORY_7, so no story of one list can replace one of the
    // other.
    QStringList manifest;
    for (int i = 0; i < 30; ++i) {
        manifest << QStringLiteral("assets/LEVEL3/STORY%1.SPL").arg(i)
                 << QStringLiteral("assets/LEVEL3/STORY%1.TXT").arg(i)
                 << QStringLiteral("assets/LEVEL3/STORY%1.BGP").arg(i);
    }
    stories::CentreStoryRepo repo(documents.path());
    for (auto _ : state) {
        // The built-in list is made again in each iteration, so the figure covers reading the
        // manifest as well as the merge.
        const screens::StoryFileMap builtIn =
            screens::builtInStoryFiles(manifest, QStringLiteral("English"), QStringLiteral("3"));
        const screens::StoryFileMap merged = run(screens::mergeCentreStories(
            builtIn, &repo, QStringLiteral("c1"), QStringLiteral("English"), QStringLiteral("3")));
        // 30 built-in stories and 40 centre stories, with none in common.
        if (merged.size() != 70)
            state.SkipWithError("the merged list is not 70 stories");
        // Keeps the compiler from dropping work whose result is not otherwise needed.
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergedStoryList40CentreStories)->Unit(benchmark::kMillisecond);

// One setter's change until the dashboard has repainted, at 1280 x 720 with every station open
// and 2,000 results loaded: the change reaches the page through the state listener, which brings
// the page in line in place; then the window paints.
void BM_SetterUntilRepainted(benchmark::State& state) {
    World world(2000);
    world.open(); // copies the results to the cloud once
    auto screens = std::make_shared<screens::StudentDashboardScreenServices>();
    screens->controllers =
        std::make_shared<student_dashboard::StudentDashboardControllers>(world.services);
    // The store refers to the World's own database, so it reads the same rows as the controllers
    // do.
    screens->store = std::make_shared<student_dashboard::StandardStudentDashboardStore>(*world.db);
    screens->centreStories = world.services.centreStories;
    // A short fixed list takes the place of the application's assets: one complete level 3 story,
    // one perception reading file and two perception spelling files.
    screens->assetKeys = []() -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("assets/LEVEL3/STORY3.SPL"),
                              QStringLiteral("assets/LEVEL3/STORY3.TXT"),
                              QStringLiteral("assets/PERSEP/Preading/ML51.TXT"),
                              QStringLiteral("assets/PERSEP/Pspelling/L1A.SPL"),
                              QStringLiteral("assets/PERSEP/Pspelling/DE1.SPL")};
    };
    // The summary is answered at once from fixed values, so no database query for it runs beside
    // the measured repaints.
    screens->gameSummary = [](QString slug) {
        return std::make_shared<widgets::StudentStats::SummaryState>(
            slug,
            []() -> QCoro::Task<gamification::StudentGameSummary> {
                gamification::StudentGameSummary s;
                s.totalXp = 1200;
                co_return s;
            },
            gamification::StudentGameSummary::empty(), gamification::PresentationGuard{});
    };
    // Nothing else owns this window, so it is deleted by hand at the end, while the World and the
    // services it uses still exist.
    auto* dashboard = new screens::StudentDashboard(
        screens, {{"slug", "ana"}, {"name", "Ana"}, {"franchise_id", "c1"}}, true);
    dashboard->resize(1280, 720);
    dashboard->show();
    // The window has a controller of its own, apart from the one world.open() used, so its loads
    // have to settle as well.
    run(dashboard->controller().startLoadsSettled());
    dashboard->page()->missionControl()->reveal();
    for (const char* s : {"eyes", "reading", "spelling", "perceptReading", "perceptSpelling",
                          "sight", "hangman", "ticket"})
        dashboard->page()->station(QString::fromLatin1(s))->reveal();
    // The stations' openings and the deferred defaults.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 500;) {
        // The timer starts in the first pass: while it is invalid the loop condition holds, and
        // afterwards the loop runs until 500 ms have gone by. Events are handled all the while, so
        // this work is done before the timed part begins.
        if (!t.isValid())
            t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (dashboard->controller().state().results.value.size() < 2000)
        state.SkipWithError("the results did not load");
    int wpm = 100;
    for (auto _ : state) {
        // Switching between 100 and 101 gives the setter a different value each time, starting
        // with 101. Handing it the same value again might leave nothing to repaint.
        wpm = wpm == 100 ? 101 : 100;
        dashboard->controller().setReadingWpm(wpm);
        // repaint() paints before it returns, whereas update() would only queue the painting for
        // the event loop and leave it out of the iteration.
        dashboard->repaint();
    }
    delete dashboard;
}
BENCHMARK(BM_SetterUntilRepainted)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // Widgets need a full QApplication, and it must exist before the first one is made. The event
    // loops that run() uses rely on it too.
    QApplication app(argc, argv);
    // An empty sink drops the debug log, so writing it doesn't add to the times.
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
