// Lesson rewards: preparing a nine-section lesson from the packaged assets, a recovery pass of
// 20 section claims against the rewards service on loopback, and one frame of the reward burst
// in flight at 1280x720. Run by hand: build/bench/bench_lesson_rewards.

#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/play/presentation/section_reward_burst.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/lesson_reward_documents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace tessaly;
using bench::run;

namespace {

// Two of the three benchmarks work on the one learner that kKey and kToken both spell out, and the
// third only draws. The preparation benchmark calls the local factory directly, with no database
// or server. The recovery benchmark joins journal, coordinator and cloud service over one bench
// database, fills the journal with timing paused, then times the pass that works through it. The
// drawing benchmark renders into an image in memory. main creates the application before running
// them, because the asset path and the widget both depend on it.
const QString kKey = QStringLiteral(R"(["u1","t1","c1"])");
const QString kToken = test::FakeRewardsService::token("u1", "t1", "c1");

// Resolved from the executable's folder, so the working directory does not matter. It is a
// function rather than a constant because applicationDirPath() needs the application object, which
// does not exist during static initialisation.
QString bundle() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/data");
}

Json nineSections() {
    return gamification::lessonRewardManifest(
        "English", 1, "ML51", QStringLiteral("DE2"), QStringLiteral("DE1"),
        {"eye_kinetics", "perceptual_reading", "writing", "practice_spelling", "spelling",
         "perceptual_spelling", "perceptual_spelling_adv", "reading", "ticket"},
        "KITE", QStringLiteral("6"));
}

void BM_PrepareNineSectionLesson(benchmark::State& state) {
    // Factory, account and manifest are made once outside the loop, so the time is that of
    // prepare() and the check after it.
    const gamification::LocalLessonRewardFactory factory(gamification::bundleAssetReader(bundle()),
                                                         QRandomGenerator::system());
    Json doc = test::rewardAccountDocument();
    const auto account = gamification::RewardAccountSnapshot::fromJson(doc, "ana", "t1");
    const Json manifest = nineSections();
    for (auto _ : state) {
        auto session = run(factory.prepare(account, std::nullopt, manifest, kKey, "s1"));
        // A lesson short of an assessment is reported as an error, because its time would stand
        // for less work than nine sections.
        if (!session.document()["unavailableAssessments"].empty())
            state.SkipWithError("an assessment could not be prepared");
        benchmark::DoNotOptimize(session);
    }
}
BENCHMARK(BM_PrepareNineSectionLesson)->Unit(benchmark::kMillisecond);

void BM_RecoveryPassOfTwentyClaims(benchmark::State& state) {
    // The callbacks below hold references to fake, helper and accounts. All three are declared
    // before the service, so they are destroyed after it.
    test::FakeRewardsService fake;
    fake.server().setLessonAssets(bundle().toStdString());
    fake.server().addLearner("t1", "ana");
    QTemporaryDir dir;
    auto helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
    run(helper->open());
    run(helper->ensureGameProgressTable());
    gamification::RewardAccountStore accounts(
        {helper.get(), {}, []() -> QCoro::Task<std::optional<QString>> { co_return kKey; }});
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        co_return arcade::ArcadeCloudSession::fromToken(kToken);
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    // The callback owns the transport through a shared pointer, so all requests, and any copies of
    // the callback, go through the same one.
    d.send = [t = std::make_shared<http::HttpTransport>()](http::HttpRequest r) {
        return t->send(std::move(r));
    };
    // The explicit QString makes the lambda return a finished string even where Qt's string
    // builder turns + into an expression object.
    d.gatewayBaseUrl = [&fake] { return QString(fake.origin() + QStringLiteral("/v1")); };
    // Without the spelled-out reference return type the lambda would return by value and ask for a
    // copy of the store.
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&helper]() -> db::DBHelper& { return *helper; };
    d.lessonRewards = std::make_shared<gamification::LocalLessonRewardFactory>(
        gamification::bundleAssetReader(bundle()), QRandomGenerator::system());
    arcade::ArcadeCloudService service(std::move(d));
    // The account is refreshed once here, ahead of the loop, which keeps that call out of the
    // measured time.
    run(service.refreshRewardAccount("ana"));
    gamification::LessonRewardJournal journal(*helper, {});
    gamification::LessonRewardCoordinator coordinator(
        journal, service, []() -> QCoro::Task<std::optional<QString>> { co_return kKey; }, true);
    // Goes into the lesson ids so that no round reuses one: the first round makes b0-0 to b0-19,
    // the second b1-0 to b1-19.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("b%1-%2").arg(round).arg(i);
            // The manifest has the single section "writing", so twenty lessons give exactly twenty
            // claims.
            run(coordinator.prepare("ana", id, std::nullopt, test::lessonManifest({"writing"}),
                                    false));
            // Completion is written straight to the journal, past the coordinator, which leaves
            // the claim for recover() to deal with. The key has to be the one the coordinator's
            // callback returns.
            run(journal.completeSection(kKey, "ana", id, "writing"));
        }
        ++round;
        state.ResumeTiming();
        run(coordinator.recover("ana"));
    }
}
// The count is fixed because the journal grows by twenty lessons a round and is not emptied: ten
// rounds end at 200.
BENCHMARK(BM_RecoveryPassOfTwentyClaims)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BurstFrameInFlight(benchmark::State& state) {
    play::registerLessonFonts(bundle());
    play::SectionRewardBurst burst(
        gamification::SectionRewardFeedback::earned(QString(), 20, 1500, true), false);
    burst.resize(1280, 720);
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        burst.setFlightValue(t);
        // The first sweep starts at 0 and later ones at 0.05. t grows by 0.01 until it has reached
        // 0.95, so it stays below 0.96 and the finished state at 1 is not timed.
        t = t >= 0.95 ? 0.05 : t + 0.01;
        frame.fill(Qt::transparent);
        // The painter ends with the iteration, before the next fill() touches the image.
        QPainter p(&frame);
        burst.render(&p);
    }
}
BENCHMARK(BM_BurstFrameInFlight)->Unit(benchmark::kMillisecond);

} // namespace

// The burst is a widget: this main makes a widget application (offscreen unless told).
int main(int argc, char** argv) {
    // Qt reads this variable while QApplication is constructed, so it has to be set first. A value
    // given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication removes the arguments it knows from argc and argv, and the benchmark library
    // then parses what is left.
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
