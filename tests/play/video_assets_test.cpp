/*
 * Checks how a bundled clip becomes a playing video: its name is resolved, its bytes are copied to
 * a cache folder, and a controller is built over a player from the plug-in. The fixture gives each
 * test its own temporary bundle and support folders, and a tracking plug-in that lets a test look
 * at players it did not create itself. Tests that need a real player first wait for libmpv and
 * skip when it cannot be loaded, while those on names and failed copies run without that check.
 * Controllers are disposed through a task, which has to be run to its end before the player's
 * state is checked.
 */
#include "app/utils/student_asset_utils.h"
#include "app/widgets/video_assets.h"
#include "host/plugins/mpv_video_view.h"
#include "plugins/media_library.h"
#include "tests/play/media_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"

#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QOpenGLContext>

using namespace tessaly;
using namespace tessaly::shared;

namespace {

// The video plug-in over libmpv, keeping each player it makes for the test to look at.
class TrackingPlayback : public plugins::VideoPlaybackPlugin {
public:
    // The inner task is kept in a local and then awaited, and the finished player is noted before
    // it is handed on. A test that sees an entry in players therefore knows that creation has
    // completed.
    QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> createPlayer() override {
        auto made = inner.createPlayer();
        std::shared_ptr<plugins::MediaPlayer> player = co_await std::move(made);
        players.push_back(player);
        co_return player;
    }
    QWidget* createView(std::shared_ptr<plugins::MediaPlayer> player, QWidget* parent) override {
        return inner.createView(std::move(player), parent);
    }
    plugins::MpvVideoPlaybackPlugin inner;
    // Weak pointers keep this list from prolonging a player's life. A lock that gives null means
    // that the last owner has let go.
    std::vector<std::weak_ptr<plugins::MediaPlayer>> players;
};

class VideoAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = root.path() + QStringLiteral("/bundle");
        support = root.path() + QStringLiteral("/support");
        clip = test::readFile(test::sourceDir() + QStringLiteral("/assets/png/happy_cow.mp4"));
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so no test runs on an
        // empty clip.
        ASSERT_FALSE(clip.isEmpty());
        test::writeFile(bundle + QStringLiteral("/assets/png/happy_cow.mp4"), clip);
        // The bundle folder is state shared by the whole process, so TearDown resets it and the
        // next test does not look into a deleted folder.
        utils::AssetManifestCache::setBundleFolder(bundle);
        playback = std::make_shared<TrackingPlayback>();
        factory = std::make_unique<VideoAssetControllerFactory>(playback, support);
    }
    void TearDown() override { utils::AssetManifestCache::resetForTests(); }
    bool haveLibrary() { return test::runTask(waitForLibrary()); }
    // True needs both a reported version and a loaded function table. The future is held in a
    // local so that it lives across the suspension.
    static QCoro::Task<bool> waitForLibrary() {
        QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
        const auto version = co_await loaded;
        co_return version.has_value() && plugins::loadedMpvApi() != nullptr;
    }
    // The cache repeats the asset's path below video_cache, with the letter case of the bundled
    // name and not that of the request.
    QString cached() const {
        return support + QStringLiteral("/video_cache/assets/png/happy_cow.mp4");
    }

    // Declared first and so destroyed last: the folder is removed after the factory and the
    // plug-in that use it are gone.
    QTemporaryDir root;
    QString bundle;
    QString support;
    QByteArray clip;
    std::shared_ptr<TrackingPlayback> playback;
    std::unique_ptr<VideoAssetControllerFactory> factory;
};

} // namespace

// The first name is found in the bundle and comes back in the bundle's spelling. The second
// matches nothing there, so it comes back just as it was asked for, capitals included.
TEST_F(VideoAssetsTest, NamesResolveWhateverTheirLetterCase) {
    EXPECT_EQ(test::runTask(factory->resolveAssetPath("assets/png/HAPPY_COW.MP4")),
              u"assets/png/happy_cow.mp4");
    EXPECT_EQ(test::runTask(factory->resolveAssetPath("assets/png/Sad_Horse.mp4")),
              u"assets/png/Sad_Horse.mp4");
}

TEST_F(VideoAssetsTest, OneCopyPerAssetAndRunSharedByConcurrentRequests) {
    if (!haveLibrary())
        GTEST_SKIP() << "libmpv is not on this machine";
    // Both tasks exist before either is waited for, so the second request meets the first one's
    // copy under way. The differing letter case shows that sharing goes by the resolved name.
    auto first = factory->createInitializedController("assets/png/HAPPY_COW.MP4");
    auto second = factory->createInitializedController("assets/png/happy_cow.mp4");
    auto a = test::runTask(std::move(first));
    auto b = test::runTask(std::move(second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(factory->files().writes(), 1);
    EXPECT_EQ(test::readFile(cached()), clip);
    test::runTask(a->dispose());
    test::runTask(b->dispose());
    EXPECT_TRUE(a->disposed());

    // A later run finds a copy of the right length and writes nothing; another length is
    // written again.
    VideoAssetControllerFactory later(playback, support);
    auto reused = test::runTask(later.createInitializedController("assets/png/happy_cow.mp4"));
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(later.files().writes(), 0);
    test::runTask(reused->dispose());
    // The cut copy must differ in length from the clip to be noticed, which holds as long as the
    // clip is longer than 100 bytes.
    test::writeFile(cached(), clip.left(100));
    VideoAssetControllerFactory third(playback, support);
    auto rewritten = test::runTask(third.createInitializedController("assets/png/happy_cow.mp4"));
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(third.files().writes(), 1);
    EXPECT_EQ(test::readFile(cached()), clip);
    test::runTask(rewritten->dispose());
}

TEST_F(VideoAssetsTest, AFailedCopyStaysNoneForTheRun) {
    // The capture has to be in place before the first request, whose failure writes the one
    // expected log line. SetUp puts just happy_cow into the bundle, so this asset is missing.
    test::LogCapture log;
    const QString asset = QStringLiteral("assets/png/unhappy_cow.mp4");
    EXPECT_EQ(test::runTask(factory->createInitializedController(asset)), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("\u26A0\uFE0F Video init failed for ") + asset +
                        QStringLiteral(" on linux: ")),
              1);
    // The asset appearing later in the run changes nothing until the next start.
    test::writeFile(bundle + u'/' + asset, clip);
    EXPECT_EQ(test::runTask(factory->createInitializedController(asset)), nullptr);
    EXPECT_FALSE(QFileInfo::exists(support + QStringLiteral("/video_cache/") + asset));
}

TEST_F(VideoAssetsTest, APanelClosedWhilePreparingDisposesItsController) {
    if (!haveLibrary())
        GTEST_SKIP() << "libmpv is not on this machine";
    auto* panel = new AssetVideoPanel(*factory, "assets/png/happy_cow.mp4");
    delete panel; // closed before its player is ready
    // The panel is already gone, yet a player still appears, because the preparation runs on
    // without it. Waiting for this entry also makes front() valid below.
    ASSERT_TRUE(test::waitUntil([&] { return !playback->players.empty(); }));
    // Either outcome counts as released: the player object is destroyed, or it still exists but
    // its native handle is back to 0.
    ASSERT_TRUE(test::waitUntil([&] {
        auto p = playback->players.front().lock();
        return !p || p->nativeHandle() == 0;
    }));

    // Left open, the panel holds a playing controller and lets it go when it closes.
    auto* open = new AssetVideoPanel(*factory, "assets/png/happy_cow.mp4");
    bool ready = false;
    QObject::connect(open, &AssetVideoPanel::prepared, [&](bool ok) { ready = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return ready; }));
    // This shared pointer keeps the player object alive past the panel, so its handle can still be
    // read after the delete.
    auto player = open->controller()->player();
    delete open;
    test::pump(10);
    EXPECT_EQ(player->nativeHandle(), 0u);
}

TEST_F(VideoAssetsTest, WithoutLoopingAClipReachesItsEndOnce) {
    if (!haveLibrary())
        GTEST_SKIP() << "libmpv is not on this machine";
    auto controller =
        test::runTask(factory->createInitializedController("assets/png/happy_cow.mp4"));
    ASSERT_NE(controller, nullptr);
    int ends = 0;
    QObject::connect(controller->player().get(), &plugins::MediaPlayer::endReached,
                     [&] { ++ends; });
    // Looping is turned off before play starts, since a looping clip would not come to rest at its
    // end.
    controller->setLooping(false);
    test::runTask(controller->play());
    test::runTask(controller->player()->ended(), 15000);
    // The extra wait leaves room for a second end signal, which would make the count 2.
    test::pump(700);
    EXPECT_EQ(ends, 1);
    auto* mpv = dynamic_cast<plugins::MpvPlayer*>(controller->player().get());
    ASSERT_NE(mpv, nullptr);
    // The property is read after the wait, so it shows that the player still rests at the end and
    // has not started over.
    EXPECT_EQ(mpv->property("eof-reached"), u"yes");
    test::runTask(controller->dispose());
}

// Under a display with OpenGL (xvfb-run, QT_QPA_PLATFORM=xcb) the result panels' happy and
// unhappy clips are drawn and played to their end; with TESSALY_SCREENSHOT_DIR set a frame of
// each is saved for a person to look at.
TEST_F(VideoAssetsTest, TheViewDrawsTheClipsToTheirEnd) {
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "no OpenGL offscreen";
    if (!haveLibrary())
        GTEST_SKIP() << "libmpv is not on this machine";
    for (const char* name : {"happy_cow", "unhappy_cow"}) {
        const QString asset = QStringLiteral("assets/png/%1.mp4").arg(QLatin1String(name));
        // SetUp copies just the happy clip, so each clip is written into the bundle here before it
        // is asked for.
        test::writeFile(bundle + u'/' + asset, test::readFile(test::sourceDir() + u'/' + asset));
        auto controller = test::runTask(factory->createInitializedController(asset));
        ASSERT_NE(controller, nullptr) << name;
        QWidget window;
        window.resize(480, 360);
        // The static cast relies on the tracking plug-in passing createView on to the libmpv
        // plug-in. Another kind of view would make the calls on it undefined.
        auto* view = static_cast<plugins::MpvVideoView*>(controller->buildView(&window));
        ASSERT_NE(view, nullptr) << name;
        view->setGeometry(0, 0, 480, 360);
        window.show();
        int ends = 0;
        QObject::connect(controller->player().get(), &plugins::MediaPlayer::endReached,
                         [&] { ++ends; });
        controller->setLooping(false);
        test::runTask(controller->play());
        // Waiting for more than 5 drawn frames makes sure that the grab below takes place while
        // the clip is being shown.
        ASSERT_TRUE(test::waitUntil([&] { return view->framesDrawn() > 5; }, 15000)) << name;
        const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        const QImage frame = view->grabFramebuffer();
        EXPECT_FALSE(frame.isNull()) << name;
        if (!folder.isEmpty())
            frame.save(QDir(folder).filePath(QStringLiteral("lesson_video_%1.png").arg(name)));
        test::runTask(controller->player()->ended(), 15000);
        test::pump(300);
        EXPECT_EQ(ends, 1) << name;
        auto* mpv = dynamic_cast<plugins::MpvPlayer*>(controller->player().get());
        ASSERT_NE(mpv, nullptr);
        EXPECT_EQ(mpv->property("eof-reached"), u"yes") << name;
        // 45 frames over 3 s: more than half reach the view even on a busy machine.
        EXPECT_GT(view->framesDrawn(), 22) << name;
        test::runTask(controller->dispose());
    }
}
