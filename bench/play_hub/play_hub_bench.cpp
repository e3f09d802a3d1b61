// The lesson hub: from the push of "/play" to the first frame of its cards, with 500 learners in
// the database and the learner's settings read from a fake gateway on loopback; the frame time
// of the painted night sky at 1280x720, alone and with the celebration's confetti over it; and
// the hub's settings resolved from a learner row with its launch overrides applied three times,
// as start-up does. Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_play_hub.

#include "app/api/gateway_client.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/play/hub/play_hub_services.h"
#include "app/features/play/hub/play_hub_settings.h"
#include "app/features/play/student_presence.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/features/student_sync/student_settings_service.h"
#include "app/screens/play/hub/zave_dovudu.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/utils/student_asset_utils.h"
#include "bench/support/bench_db.h"
#include "tests/api/api_fakes.h"
#include "tests/support/fake_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace tessaly;
using bench::run;

namespace {

constexpr int kLearners = 500;

// Used for the database rows and for the learner who is opened. The server's routes spell out
// learner-250 by hand, so a change of this pattern has to be made there too.
QString slugOf(int i) {
    return QStringLiteral("learner-%1").arg(i);
}

// No rewards account: the hub runs the learner's lesson on the older awards.
class NoRewards : public play::PlayHubRewards {
public:
    // No account is the first of a set of empty answers. The methods below likewise give no
    // session, no result, zero estimates, no rows and a null attempt handle, and they finish
    // without waiting for anything, so rewards add next to nothing to the measured start-up.
    QCoro::Task<std::optional<gamification::RewardAccountState>> accountState(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<gamification::LessonRewardSession>>
    prepare(QString, QString, std::optional<QString>, Json, bool) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<gamification::LessonRewardResult>>
    completeSection(QString, gamification::LessonRewardSession, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<gamification::PendingLessonEstimate>
    pendingEstimate(QString, gamification::LessonRewardSession, QString) override {
        co_return gamification::PendingLessonEstimate{0, 0};
    }
    QCoro::Task<QList<QVariantMap>> sectionRows(QString, QString, QString) override {
        co_return QList<QVariantMap>();
    }
    QCoro::Task<void> recordSection(QString, QString, QString, QString) override { co_return; }
    QCoro::Task<bool> hasJournaledSession(QString, QString, QString) override { co_return false; }
    QCoro::Task<void> recover(QString) override { co_return; }
    QCoro::Task<gamification::LessonRewardTotals> totals(QString, QString) override {
        co_return gamification::LessonRewardTotals{};
    }
    play::RewardAttemptHandle attempt(gamification::LessonRewardSession, QString, QString,
                                      play::SectionCompletion) override {
        return nullptr;
    }
};

// Owns what a pushed hub needs and keeps it for the whole benchmark. The services come last, so
// they are destroyed before the database to which their gateway factory holds a raw pointer.
// Screens made from them must be gone by then.
struct Hub {
    QTemporaryDir dir;
    QTemporaryDir documents;
    test::FakeHttpServer server;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::unique_ptr<db::DBHelper> helper;
    play::PlayHubServices services;

    Hub() {
        // The settings service below asks for the preferences through the shared instance, so that
        // has to be this in-memory store. Later accesses through either path reach the same
        // object.
        Preferences::setInstance(prefs);
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        run(helper->open());
        auto fill = helper->write([](db::WriteTx& tx) {
            // Learners differ in slug, number and name; i = 250 gets learner-250 and 10250. They
            // share the level, the story and a lesson of nine sections, so the hub has nine
            // entries to read for the learner it opens.
            for (int i = 0; i < kLearners; ++i)
                tx.exec(QStringLiteral(
                            "INSERT INTO students (slug, studentNumber, name, school_grade, "
                            "learning_language, "
                            "franchise_id, status, online_language, online_level, online_story, "
                            "online_lesson_sections) VALUES (?, ?, ?, 'Grade 4', 'English', 'c1', "
                            "'active', "
                            "'English', '4', 'MARKET', ?)"),
                        {slugOf(i), QString::number(10000 + i), QStringLiteral("Learner %1").arg(i),
                         QStringLiteral("[\"eye_kinetics\",\"perceptual_reading\","
                                        "\"perceptual_spelling\",\"writing\",\"spelling\","
                                        "\"ticket\",\"reading\",\"practice_spelling\","
                                        "\"perceptual_spelling_adv\"]")});
        });
        run(std::move(fill));
        // Answers for the one learner that is opened. Both speeds are sent as strings, and neither
        // column is filled by the insert above, so they can reach the hub only through this
        // answer.
        server.on("GET", "/v1/app/student-settings/learner-250",
                  test::FakeResponse::json(200, Json{{"settings",
                                                      {{"online_reading_speed", "140"},
                                                       {"online_spelling_speed", "800"}}},
                                                     {"updatedAtMs", 1700000000000}}));
        // The presence report is a POST to its own path and gets a plain success, so the hub's
        // start does not meet a failed request there.
        server.on("POST", "/v1/app/students/learner-250/presence",
                  test::FakeResponse::json(200, Json{{"ok", true}}));

        api::GatewayClient::Options o;
        o.config = {server.baseUrl() + QStringLiteral("/api"), server.baseUrl(), server.baseUrl()};
        o.links = {std::make_shared<test::FakeBearerSource>(), std::make_shared<test::FakeGate>(),
                   std::make_shared<test::FakeScope>()};
        auto client = std::make_shared<api::GatewayClient>(o);
        settings::StudentSettingsServiceOptions s;
        // The lambda shares ownership of the client, so the client lives as long as the settings
        // service that calls it. The local variable ends with this constructor.
        s.gatewaySnapshot = [client](QString slug) {
            return client->getStudentSettingsSnapshot(std::move(slug));
        };
        // The local and cloud loaders both answer with nothing. Of the three sources handed over
        // here, the gateway is the one with settings to give, which makes its request part of what
        // is measured.
        s.localLoader = [](QString) -> QCoro::Task<std::optional<repositories::StudentSettings>> {
            co_return std::nullopt;
        };
        s.cloudLoader =
            [](QString) -> QCoro::Task<std::optional<student_sync::StudentSettingsCloudSnapshot>> {
            co_return std::nullopt;
        };
        s.revisionCheck = [](QString, Json, QString, qint64) -> QCoro::Task<bool> {
            co_return false;
        };
        s.scope = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("centre:c1");
        };
        s.preferences = []() -> Preferences& { return Preferences::instance(); };
        auto settingsService = std::make_shared<settings::StudentSettingsService>(s);
        auto stories = std::make_shared<stories::CentreStoryRepo>(documents.path());
        // Plain copies for the factory below, which captures by value and is called after the
        // constructor has returned. A reference to o or to one of the locals would be dangling by
        // then.
        db::DBHelper* database = helper.get();
        const api::BackendConfig config = o.config;
        const api::SessionLinks links = o.links;
        // Makes a new gateway at each call, while the database, the settings service and the story
        // repository behind it are shared. Anything those keep between calls carries over from one
        // push to the next.
        services.gateway = [=] {
            play::StandardPlayHubGateway::Deps d;
            d.database = database;
            d.settings = settingsService;
            d.centreStories = stories;
            d.currentScopeKey = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            // A factory again, so the presence object is built when the gateway asks for it. It
            // has its own copies of the addresses and links and does not depend on the lifetime of
            // the options.
            d.presence = [config, links] {
                presence::StudentPresence::Deps p;
                p.activity = QStringLiteral("lesson");
                p.client.config = config;
                p.client.links = links;
                p.syncScope = [] { return std::optional<QString>(QStringLiteral("centre:c1")); };
                return std::make_unique<presence::StudentPresence>(std::move(p));
            };
            // The folder is looked up when a gateway is made, not when the fixture is built, so a
            // later change of the bundle folder is seen by the next gateway.
            d.assetFolder = utils::AssetManifestCache::bundleFolder();
            return std::make_shared<play::StandardPlayHubGateway>(std::move(d));
        };
        services.rewards = [] { return std::make_shared<NoRewards>(); };
        services.preferences = prefs;
        // One registry serves all pushes, and they use the same session id. The benchmark marks no
        // section as done, so it adds no progress of its own that a later push would find.
        services.progress = std::make_shared<play::PlayProgressRegistry>();
        services.completion = std::make_shared<play::LessonCompletionLinks>();
    }
};

// One push: the hub is built and shown, start-up runs, and the cards are painted once.
void BM_PushToFirstCardsFrame(benchmark::State& state) {
    // Filling the database and starting the server happen once, before the loop, and are not part
    // of any measured push.
    Hub hub;
    for (auto _ : state) {
        // Starts before the opening is even filled in, so building the screen and its first show
        // are included in the time.
        QElapsedTimer t;
        t.start();
        play::ZaveDovuduOpening opening;
        opening.studentSlug = slugOf(250);
        opening.sessionId = QStringLiteral("bench-session");
        auto screen = std::make_unique<play::ZaveDovudu>(ui::ScreenContext{}, hub.services,
                                                         std::move(opening));
        screen->resize(1280, 720);
        screen->show();
        // Start-up is asynchronous and moves on only while events are handled, so the loop handles
        // them in slices of about 1 ms. Both conditions matter: loading must be over and the
        // reading card must exist, or the frame below would not show the cards.
        while (screen->state().loading() || !screen->card(play::LessonSection::reading))
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        // Paints at once instead of queuing an update, so the frame is finished when the time is
        // taken on the next line.
        screen->repaint();
        // Reports the span in seconds: 25,000,000 ns becomes 0.025. What follows in the loop, the
        // check and the closing of the screen, is left out of the result.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // The wait above looked for the reading card. This looks for a second one, so a lesson
        // that came up with only part of its cards does not pass as a result.
        if (!screen->card(play::LessonSection::eyes))
            state.SkipWithError("the lesson's cards did not show");
        // The screen is destroyed and the events it leaves behind are handled before the next pass
        // starts its timer, so one push does not pay for the one before.
        screen.reset();
        QApplication::processEvents();
    }
}
// Manual time makes the library use the value set in the loop instead of its own clock. The two
// belong together.
BENCHMARK(BM_PushToFirstCardsFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BackdropFrame(benchmark::State& state) {
    // One image is reused for all frames, so its allocation is not measured. Opening and closing
    // the painter is.
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        play::LessonAdventureBackdrop::paintSky(painter, QSizeF(1280, 720));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_BackdropFrame)->Unit(benchmark::kMicrosecond);

// A frame of the celebration's confetti over the sky, a third of the way through its fall.
void BM_BackdropWithConfettiFrame(benchmark::State& state) {
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        play::LessonAdventureBackdrop::paintSky(painter, QSizeF(1280, 720));
        // Drawn after the sky, so the confetti lies on top. The progress is fixed, so all frames
        // draw the same moment, and the difference from BM_BackdropFrame is the cost of the
        // confetti.
        play::LessonCelebration::paintConfetti(painter, QSizeF(1280, 720), 0.33);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_BackdropWithConfettiFrame)->Unit(benchmark::kMicrosecond);

void BM_ResolveSettings(benchmark::State& state) {
    // Values are strings even where they are numbers, so the measured time includes whatever
    // conversion the settings need. Both maps are built once, outside the loop.
    const QVariantMap row{{QStringLiteral("online_language"), QStringLiteral("English")},
                          {QStringLiteral("online_level"), QStringLiteral("3")},
                          {QStringLiteral("online_story"), QStringLiteral("Kite (Level 3)")},
                          {QStringLiteral("online_reading_speed"), QStringLiteral("180")},
                          {QStringLiteral("online_spelling_speed"), QStringLiteral("600")}};
    const QVariantMap overrides{{QStringLiteral("readingMode"), QStringLiteral("line")},
                                {QStringLiteral("practiceSpellingMs"), 900},
                                {QStringLiteral("ticketGroup"), QStringLiteral("2")}};
    for (auto _ : state) {
        // The settings and the learner row start afresh in each pass. Kept outside the loop, they
        // would hold the values of the pass before and the overrides would meet settings already
        // changed.
        play::PlayHubSettings settings;
        db::LearnerRow student = db::LearnerRow::fromRow(row);
        play::applyOnlineLessonSettings(settings, student);
        for (int i = 0; i < 3; ++i)
            play::applyLessonOverrides(settings, student, overrides, {});
        // Tells the optimiser that the result is used, so the work above cannot be dropped as
        // having no effect.
        benchmark::DoNotOptimize(settings.readingMode);
    }
}
BENCHMARK(BM_ResolveSettings)->Unit(benchmark::kMicrosecond);

} // namespace

// Widgets need the application object of a GUI run.
int main(int argc, char** argv) {
    // Built before the benchmarks run, because their widgets need it. Qt takes its own options out
    // of the arguments first, and the benchmark library then reads what is left.
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
