/*
 * Checks when the audio controller calls its cue, start and stop callbacks and what it stores,
 * with a recorder standing in for the player. Actions::make builds a controller whose callbacks
 * append to one list, so the order of the entries is the order in which the work ran. The tests
 * rely on load() coming first: it reads the stored switches and brings the player in line with
 * them. After close() the controller takes no further orders.
 */
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/features/play/game_audio_controller.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;

namespace {

// Records the actions in the order they run; a start may be made slow.
struct Actions {
    // A start leaves two entries, "start" and "started"; anything that ran during a slow start
    // would stand between them.
    QStringList calls;
    std::chrono::milliseconds startTakes{0};

    // The callbacks point back to this object, so it must outlive the controller. The tests
    // declare it first for that reason.
    std::unique_ptr<GameAudioController> make(const QString& key, bool musicDefault,
                                              std::shared_ptr<Preferences> prefs) {
        return std::make_unique<GameAudioController>(
            [this](QString cue) -> QCoro::Task<void> {
                calls.append(u"cue:" + cue);
                co_return;
            },
            [this]() -> QCoro::Task<void> {
                calls.append(QStringLiteral("start"));
                // With the default of 0 the start runs straight through, without a wait between
                // its two entries.
                if (startTakes.count() > 0)
                    co_await async::delay(startTakes);
                calls.append(QStringLiteral("started"));
            },
            key,
            [this]() -> QCoro::Task<void> {
                calls.append(QStringLiteral("stop"));
                co_return;
            },
            std::move(prefs), musicDefault);
    }
};

} // namespace

// Before load() cues and toggles are dropped, not saved up: nothing is played and no key is
// written.
TEST(GameAudioController, SilentAndInertBeforeLoad) {
    Actions a;
    auto prefs = makeMemoryPreferences();
    auto c = a.make("lesson_audio", false, prefs);
    c->cue("launch");
    test::runTask(c->toggleMusic());
    test::runTask(c->toggleEffects());
    test::pump(20);
    EXPECT_TRUE(a.calls.isEmpty());
    EXPECT_TRUE(prefs->keys().isEmpty());
    EXPECT_TRUE(c->musicOn()); // unchanged until load reads the switches
}

// The switches are stored as the key plus ".music" and ".effects". A stored value wins; without
// one music takes the caller's default and effects are on.
TEST(GameAudioController, DefaultsAndStoredSwitches) {
    struct Case {
        const char* key;
        bool musicDefault;
        std::optional<bool> storedMusic;
        std::optional<bool> storedEffects;
        bool music;
        bool effects;
        const char* firstAction;
    };
    const Case cases[] = {
        {"lesson_audio", false, {}, {}, false, true, "stop"},
        {"arcade.audio", true, {}, {}, true, true, "start"},
        {"lesson_audio", false, true, false, true, false, "start"},
        {"arcade.m10.audio", false, {}, {}, false, true, "stop"},
        {"quandra.audio", true, false, {}, false, true, "stop"},
    };
    for (const Case& c : cases) {
        auto prefs = makeMemoryPreferences();
        const QString key = QString::fromLatin1(c.key);
        if (c.storedMusic)
            test::runTask(prefs->setBool(key + ".music", *c.storedMusic));
        if (c.storedEffects)
            test::runTask(prefs->setBool(key + ".effects", *c.storedEffects));
        Actions a;
        auto controller = a.make(key, c.musicDefault, prefs);
        // Loading ends with one sync of the player: a start if music is on, otherwise a stop.
        test::runTask(controller->load());
        EXPECT_EQ(controller->musicOn(), c.music) << c.key;
        EXPECT_EQ(controller->effectsOn(), c.effects) << c.key;
        ASSERT_FALSE(a.calls.isEmpty()) << c.key;
        EXPECT_EQ(a.calls.first(), QString::fromLatin1(c.firstAction)) << c.key;
        controller->cue("flip");
        // The cue is not awaited by the caller, so the event loop must run before the list is
        // read.
        test::pump(10);
        EXPECT_EQ(a.calls.contains("cue:flip"), c.effects) << c.key;
    }
}

TEST(GameAudioController, ActiveTogglesAndWrites) {
    Actions a;
    auto prefs = makeMemoryPreferences();
    auto c = a.make("arcade.audio", true, prefs);
    test::runTask(c->load());
    // Drops what the load recorded, so that the lists below hold just the steps under test.
    a.calls.clear();

    test::runTask(c->setActive(true)); // unchanged: no sync
    EXPECT_TRUE(a.calls.isEmpty());
    test::runTask(c->setActive(false));
    EXPECT_EQ(a.calls, QStringList{"stop"});
    c->cue("flip"); // inactive: no cue
    test::runTask(c->setActive(true));
    test::pump(10);
    // One list for the whole sequence: "cue:flip" would appear in it if the cue given while
    // inactive had been kept for later.
    EXPECT_EQ(a.calls, (QStringList{"stop", "start", "started"}));

    int changes = 0;
    // Connected only now, so the count covers the effects toggle alone.
    QObject::connect(c.get(), &GameAudioController::changed, [&] { ++changes; });
    test::runTask(c->toggleEffects());
    EXPECT_FALSE(c->effectsOn());
    EXPECT_EQ(prefs->getBool("arcade.audio.effects"), false);
    EXPECT_EQ(changes, 1);
}

TEST(GameAudioController, TwoQuickMusicTogglesRunInOrder) {
    Actions a;
    a.startTakes = 60ms;
    auto prefs = makeMemoryPreferences();
    auto c = a.make("lesson_audio", false, prefs);
    test::runTask(c->load());
    a.calls.clear();

    auto first = c->toggleMusic(); // on: the start runs slowly
    // The second toggle must come while the start is running. Without this wait both could be
    // queued before the first one acts, which is the burst tested further down.
    ASSERT_TRUE(test::waitUntil([&] { return a.calls.contains("start"); }));
    auto second = c->toggleMusic(); // off again while the start still runs
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    // The stop waits for "started": a step does not overtake the one before it.
    EXPECT_EQ(a.calls, (QStringList{"start", "started", "stop"}));
    EXPECT_FALSE(c->musicOn());
    EXPECT_EQ(prefs->getBool("lesson_audio.music"), false);

    // A burst queued before any step runs ends in the last state only.
    a.calls.clear();
    // From off, three toggles leave the switch on, off and on again.
    auto t1 = c->toggleMusic();
    auto t2 = c->toggleMusic();
    auto t3 = c->toggleMusic();
    test::runTask(std::move(t1));
    test::runTask(std::move(t2));
    test::runTask(std::move(t3));
    EXPECT_TRUE(c->musicOn());
    // Each queued step acts on the switch as it stands when the step runs. All three find it on,
    // so there are three starts and no stop for the middle toggle.
    EXPECT_EQ(a.calls, (QStringList{"start", "started", "start", "started", "start", "started"}));
}

TEST(GameAudioController, CloseTwiceStopsOnceAndEndsEverything) {
    Actions a;
    auto prefs = makeMemoryPreferences();
    auto c = a.make("arcade.audio", true, prefs);
    test::runTask(c->load());
    a.calls.clear();

    // Both calls are made before either is awaited, so the second meets a close that has not been
    // waited for.
    auto first = c->close();
    auto second = c->close();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(a.calls, QStringList{"stop"});

    c->cue("flip");
    test::runTask(c->load());
    test::runTask(c->setActive(false));
    test::runTask(c->toggleMusic());
    test::pump(10);
    EXPECT_EQ(a.calls, QStringList{"stop"});
    // Closing stops the player but leaves the switch as it was; the toggle after it was ignored
    // too.
    EXPECT_TRUE(c->musicOn());
}
