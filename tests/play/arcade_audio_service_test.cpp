/*
 * Checks the arcade's music and sound cues with players over libmpv: one player for music, a small
 * pool for effects, and a cache of asset copies on disk. SetUp writes tones as the asset bundle
 * and hands the service a maker that keeps the players it creates, so tests can compare plays,
 * volumes and handles. Starting music first copies the asset, which takes several turns of the
 * event loop, so starts and stops can overlap.
 */
#include "app/features/play/arcade_audio_service.h"
#include "app/utils/student_asset_utils.h"
#include "plugins/media_library.h"
#include "tests/play/media_fixture.h"
#include "tests/support/printers.h"

#include <QCoro/QCoroFuture>
#include <QProcess>

using namespace tessaly;
using namespace tessaly::play;

namespace {

class AudioServiceTest : public ::testing::Test {
protected:
    // Without the library the skip leaves before service is created, which is why TearDown tests
    // it. The files garden_loop.wav and retry.wav are not written here, and the missing-asset test
    // depends on that.
    void SetUp() override {
        if (!test::runTask(waitForLibrary()))
            GTEST_SKIP() << "libmpv is not on this machine";
        bundle = root.path() + QStringLiteral("/bundle");
        support = root.path() + QStringLiteral("/support");
        // The music loop is large enough that its copy takes several turns of the event loop.
        test::writeFile(asset("assets/sounds/arcade_s/starlight_loop.wav"), test::toneWav(40, 220));
        for (const char* cue : {"flip", "match", "miss", "complete"})
            test::writeFile(asset(QStringLiteral("assets/sounds/memory_match/%1.wav").arg(cue)),
                            test::toneWav(0.4, 660));
        for (const char* cue : {"press", "success", "error", "collection", "complete"})
            test::writeFile(asset(QStringLiteral("assets/sounds/factory_m10_%1.wav").arg(cue)),
                            test::toneWav(0.3, 880));
        // The bundle folder is set for the whole process, so TearDown has to reset it or later
        // tests would look in a deleted folder.
        utils::AssetManifestCache::setBundleFolder(bundle);
        service = std::make_unique<ArcadeAudioService>(maker.maker(), support);
    }
    void TearDown() override {
        if (service)
            test::runTask(service->dispose());
        utils::AssetManifestCache::resetForTests();
    }
    static QCoro::Task<bool> waitForLibrary() {
        QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
        const auto version = co_await loaded;
        co_return version.has_value() && plugins::loadedMpvApi() != nullptr;
    }
    QString asset(const QString& key) const { return bundle + u'/' + key; }
    // The cast holds because the maker creates CountingPlayer objects. The service must already
    // have a music player, since the pointer is followed unchecked.
    test::CountingPlayer& musicPlayer() {
        return static_cast<test::CountingPlayer&>(*service->musicPlayer());
    }

    QTemporaryDir root;
    QString bundle;
    QString support;
    test::CountingMaker maker;
    std::unique_ptr<ArcadeAudioService> service;
};

} // namespace

TEST_F(AudioServiceTest, TwoMusicStartsPlayOnceAndAStopAllowsTheNext) {
    // Both calls are made before either is run to its end, so the second comes while the first is
    // still copying the file. It must not start the music again.
    auto first = service->playLessonMusic();
    auto second = service->playLessonMusic();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    ASSERT_NE(service->musicPlayer(), nullptr);
    EXPECT_EQ(musicPlayer().plays, 1);
    EXPECT_EQ(musicPlayer().volumes, QList<double>{12});
    EXPECT_EQ(service->currentMusicArea(), u"lesson");
    ASSERT_TRUE(test::waitUntil([&] { return musicPlayer().started > 0; }));
    EXPECT_TRUE(musicPlayer().isPlaying());
    EXPECT_EQ(musicPlayer().mpv().property("loop-file"), u"inf");

    test::runTask(service->playLessonMusic()); // already playing: nothing
    EXPECT_EQ(musicPlayer().plays, 1);
    test::runTask(service->stopMusic());
    EXPECT_TRUE(service->currentMusicArea().isEmpty());
    test::runTask(service->playLessonMusic());
    EXPECT_EQ(musicPlayer().plays, 2);
    EXPECT_EQ(maker.made.size(), 1u); // one music player for the life of the service
}

TEST_F(AudioServiceTest, StopDuringTheCopyPreventsTheStart) {
    auto start = service->playLessonMusic();
    // The stop arrives while the copy is still going on. When the copy ends, the start has to
    // notice this and give up; whether a player was made by then is left open, but it must not
    // have played.
    auto stop = service->stopMusic();
    test::runTask(std::move(start));
    test::runTask(std::move(stop));
    test::pump(50);
    EXPECT_TRUE(service->currentMusicArea().isEmpty());
    EXPECT_TRUE(service->musicPlayer() == nullptr ||
                static_cast<test::CountingPlayer&>(*service->musicPlayer()).plays == 0);
    // The copy itself finished and is whole.
    EXPECT_EQ(test::readFile(service->cachePathFor("assets/sounds/arcade_s/starlight_loop.wav")),
              test::readFile(asset("assets/sounds/arcade_s/starlight_loop.wav")));
}

TEST_F(AudioServiceTest, TheFifthCueReusesTheFirstPlayer) {
    std::vector<quintptr> handles;
    for (int i = 0; i < 5; ++i) {
        // Four flips fill the pool, and the fifth cue goes round to the first player. Flip plays
        // at volume 38 and complete at 48, so 38 then 48 on the first player confirms the reuse.
        test::runTask(service->playMemoryCue(i == 4 ? "complete" : "flip"));
        ASSERT_NE(service->lastEffectsPlayer(), nullptr);
        handles.push_back(service->lastEffectsPlayer()->nativeHandle());
    }
    EXPECT_EQ(service->effectsPlayers().size(), 4u);
    EXPECT_EQ(handles[4], handles[0]);
    EXPECT_NE(handles[4], 0u);
    EXPECT_EQ(std::set<quintptr>(handles.begin(), handles.begin() + 4).size(), 4u);
    auto& first = static_cast<test::CountingPlayer&>(*service->effectsPlayers().front());
    EXPECT_EQ(first.volumes, (QList<double>{38, 48}));
}

TEST_F(AudioServiceTest, UnknownCuesPlayNothing) {
    // Cue names belong to an area and are case-sensitive: flip is a memory cue, not a lesson one,
    // and Launch is not launch. An unknown name is dropped before a player is made.
    test::runTask(service->playLessonCue("flip"));
    test::runTask(service->playLessonCue("Launch"));
    test::runTask(service->playMemoryCue("boom"));
    test::runTask(service->playQuandraCue("flip"));
    test::runTask(service->playFactoryCue("boom", 40));
    EXPECT_TRUE(maker.made.empty());
    EXPECT_EQ(service->lastEffectsPlayer(), nullptr);

    test::runTask(service->playLessonCue("launch"));
    ASSERT_EQ(maker.made.size(), 1u);
    EXPECT_TRUE(maker.made[0]->opened.first().endsWith("assets/sounds/memory_match/flip.wav"));
    EXPECT_EQ(maker.made[0]->volumes, QList<double>{24});
}

TEST_F(AudioServiceTest, FactoryCueVolumesAndDisposal) {
    // Volume 0 doesn't even make a player, and 150 is cut down to 100.
    test::runTask(service->playFactoryCue("press", 0));
    EXPECT_TRUE(maker.made.empty());
    test::runTask(service->playFactoryCue("press", 150));
    ASSERT_EQ(maker.made.size(), 1u);
    EXPECT_EQ(maker.made[0]->volumes, QList<double>{100});
    EXPECT_EQ(maker.made[0]->mpv().property("volume").toDouble(), 100.0);

    test::runTask(service->prepareFactoryAudio());
    test::runTask(service->playFactoryMusic());
    ASSERT_NE(service->musicPlayer(), nullptr);
    EXPECT_EQ(service->currentMusicArea(), u"factory");
    test::runTask(service->disposeFactoryAudio());
    const size_t made = maker.made.size();
    for (const auto& p : maker.made)
        EXPECT_EQ(p->nativeHandle(), 0u) << "every player released";

    // After disposal the factory calls do nothing, so the number of players stays at made.
    test::runTask(service->playFactoryCue("success", 40));
    test::runTask(service->playFactoryMusic());
    test::runTask(service->prepareFactoryAudio());
    EXPECT_EQ(maker.made.size(), made);
    EXPECT_EQ(service->musicPlayer(), nullptr);
}

TEST_F(AudioServiceTest, CacheCopiesOfAnotherLengthAreRewritten) {
    const QString key = QStringLiteral("assets/sounds/memory_match/match.wav");
    const QString cached = service->cachePathFor(key);
    EXPECT_TRUE(cached.startsWith(support + QStringLiteral("/audio_cache/assets/sounds/")));
    test::writeFile(cached, "stale and short");
    test::runTask(service->playMemoryCue("match"));
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {cached, asset(key)});
    ASSERT_TRUE(cmp.waitForFinished(5000));
    EXPECT_EQ(cmp.exitCode(), 0) << cmp.readAllStandardOutput().toStdString();

    // A copy of the same length is taken as it is, by a new service as on a later run.
    const QString other = QStringLiteral("assets/sounds/memory_match/miss.wav");
    // The length alone decides: these x bytes aren't a sound, yet the copy stays because its size
    // fits, while the 15 bytes written above did not.
    QByteArray same(test::readFile(asset(other)).size(), 'x');
    test::writeFile(service->cachePathFor(other), same);
    ArcadeAudioService later(maker.maker(), support);
    test::runTask(later.playMemoryCue("miss"));
    EXPECT_EQ(test::readFile(later.cachePathFor(other)), same);
    test::runTask(later.dispose());
}

TEST_F(AudioServiceTest, AMissingAssetIsLoggedOnceAndFailsSilently) {
    test::LogCapture log;
    // Each asset is asked for twice but logged once. The missing file is dealt with before the
    // general failure path, so no playMusic failure is logged, and the area stays empty as no
    // music began.
    test::runTask(service->playMemoryMatchMusic());
    test::runTask(service->playMemoryMatchMusic());
    test::runTask(service->playQuandraCue("retry"));
    test::runTask(service->playQuandraCue("retry"));
    EXPECT_EQ(log.count("Arcade audio asset missing from bundle: "
                        "assets/sounds/memory_match/garden_loop.wav"),
              1);
    EXPECT_EQ(log.count("Arcade audio asset missing from bundle: "
                        "assets/sounds/quandra_words/retry.wav"),
              1);
    EXPECT_EQ(log.count("Arcade audio playMusic failed"), 0);
    EXPECT_TRUE(service->currentMusicArea().isEmpty());
}
