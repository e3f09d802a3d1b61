/*
 * Checks the rocket scene shown while the application moves between a child's space and the
 * parent's, or into a mission: its captions, animation, painting and removal. Scenes stand alone
 * in a widget harness or are opened by an overlay, either as a route on a navigator or as a cover
 * over a window. Readiness reaches a scene through a signal object or through the overlay's
 * complete(), and the tests then read the scene's state, the route names or painted pixels.
 * Session scope and UI settings are process-wide, so the fixture resets them around its tests. The
 * last test stands apart and checks the round trip of a learning intent through an options map.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/screens/family_kid_mode/kid_launch_overlay.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/route_close.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using family::KidLaunchOverlay;
using family::KidLaunchSignal;
using family::KidMissionLaunch;
using family::KidRocketLaunch;
using family::KidRocketLaunchOptions;

// The expected captions hold typographic quotes, ellipses and invisible direction marks, so they
// have to be decoded as UTF-8 before they are compared.
QString rocketText(const char* text) {
    return QString::fromUtf8(text);
}

// Tests that need routes call buildNavigator(); the others build their own harness and leave
// `navigator` null.
class RocketTest : public ::testing::Test {
protected:
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    // The widgets go first, while the settings they were built under still hold; only then is the
    // process-wide state put back, so an override made in one test does not reach the next.
    void TearDown() override {
        harness.reset();
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        SessionScopeChanges::resetForTests();
    }

    // A window with a navigator on "/parentDashboard".
    void buildNavigator() {
        auto* root = new QWidget;
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        // The factory answers any route name with a plain label, so these tests depend on the
        // stack of names and not on real pages. A second call builds a fresh window and drops the
        // former one when `harness` is reassigned below.
        navigator = new app::Navigator(
            [](const app::RouteSettings& s) -> QWidget* { return new QLabel(s.name); }, &key);
        layout->addWidget(navigator);
        navigator->pushNamed(QStringLiteral("/parentDashboard"));
        harness = std::make_unique<WidgetHarness>(root);
    }
    QStringList routes() const { return navigator->routeNames(); }

    // The navigator is given this key's address. Members are destroyed in reverse order, so the
    // key has to stay declared before `harness` to outlive the navigator inside it.
    app::NavigatorKey key{QStringLiteral("rocketTest")};
    // Not owned: it lives in the widget tree given to `harness` and dangles once that is reset,
    // until buildNavigator() runs again.
    app::Navigator* navigator = nullptr;
    std::unique_ptr<WidgetHarness> harness;
};

TEST_F(RocketTest, CaptionsFollowTheSceneAndTheLaunch) {
    struct Case {
        const char* name;
        std::optional<QString> label;
        bool returning;
        const char* waitingTitle;
        const char* waitingLine;
        const char* readyTitle;
        const char* readyLine;
    };
    // Without a label the `returning` flag picks the words, and both title and line change when
    // the signal is set. With a label the flag counts for nothing and the words stay the same:
    // "your parent mission" with returning true reads "Blast off!" before and after. U+2068 and
    // U+2069 isolate the inserted name, so its writing direction cannot reorder the sentence
    // around it.
    const Case cases[] = {
        {"entering", std::nullopt, false, "Play as kid", "Getting \u2068Kiran\u2069’s space ready…",
         "Blast off!", "Opening \u2068Kiran\u2069’s space"},
        {"returning", std::nullopt, true, "Returning to Parent Mode", "Flying back to your space…",
         "Welcome back!", "Your space is ready"},
        {"a lesson", QStringLiteral("your lesson"), false, "Blast off!",
         "Launching \u2068your lesson\u2069…", "Blast off!", "Launching \u2068your lesson\u2069…"},
        {"a label wins over returning", QStringLiteral("your parent mission"), true, "Blast off!",
         "Launching \u2068your parent mission\u2069…", "Blast off!",
         "Launching \u2068your parent mission\u2069…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is given this signal's address, so it is declared before the harness and
        // destroyed after it.
        KidLaunchSignal ready;
        KidRocketLaunchOptions o;
        o.childName = QStringLiteral("Kiran");
        o.label = c.label;
        o.returning = c.returning;
        // Keeps the scene still, so a caption can be compared straight after the signal changes
        // without waiting for a flight.
        o.reduceMotion = true;
        WidgetHarness h(new KidRocketLaunch(&ready, o));
        auto* scene = static_cast<KidRocketLaunch*>(h.widget());
        EXPECT_EQ(scene->captionTitle(), rocketText(c.waitingTitle));
        EXPECT_EQ(scene->captionLine(), rocketText(c.waitingLine));
        ready.set(true);
        EXPECT_EQ(scene->captionTitle(), rocketText(c.readyTitle));
        EXPECT_EQ(scene->captionLine(), rocketText(c.readyLine));
        // The caption is a live region: its name carries what changed.
        EXPECT_TRUE(h.find(QStringLiteral("kid-rocket-caption"))
                        ->accessibleName()
                        .contains(rocketText(c.readyLine)));
    }
}

TEST_F(RocketTest, CaptionsSpeakAfrikaansInAnAfrikaansScope) {
    KidLaunchSignal ready;
    KidRocketLaunchOptions o;
    o.childName = QStringLiteral("Kiran");
    ui::TessalyLanguageScope::Options lang;
    lang.deviceLocale = QStringLiteral("af_ZA");
    // Kept in a variable of its own because the harness's widget is the language scope here, not
    // the scene. The language comes from the scope's device locale; no option of the scene names
    // one.
    auto* scene = new KidRocketLaunch(&ready, o);
    auto* scope = new ui::TessalyLanguageScope(scene, lang);
    WidgetHarness h(scope);
    EXPECT_EQ(scene->captionTitle(), QStringLiteral("Speel as kind"));
    EXPECT_EQ(scene->captionLine(), QStringLiteral("Maak \u2068Kiran\u2069 se ruimte gereed…"));
    ready.set(true);
    EXPECT_EQ(scene->captionTitle(), QStringLiteral("Lanseer!"));
    EXPECT_EQ(scene->captionLine(), QStringLiteral("Maak \u2068Kiran\u2069 se ruimte oop"));
}

TEST_F(RocketTest, AStillSceneRepaintsNothingAndAMovingOneTicksOnlyWhileItMoves) {
    KidLaunchSignal ready;
    KidRocketLaunchOptions still;
    still.reduceMotion = true;
    {
        WidgetHarness h(new KidRocketLaunch(&ready, still));
        auto* scene = static_cast<KidRocketLaunch*>(h.widget());
        pump(30);
        // Read after a first pump, so the paints of showing the window are already counted; the
        // 120 ms that follow must add none.
        const int paints = scene->paintCount();
        pump(120);
        EXPECT_FALSE(scene->ticking());
        EXPECT_EQ(scene->paintCount(), paints);
        ready.set(true); // nothing flies with reduced motion
        EXPECT_FALSE(scene->ticking());
        EXPECT_EQ(scene->frame().flight, 0.0);
    }
    // The block above left the shared signal set. It is cleared so that the next scene starts out
    // waiting and its flight begins with the set(true) below.
    ready.set(false);
    KidRocketLaunchOptions moving;
    WidgetHarness h(new KidRocketLaunch(&ready, moving));
    auto* scene = static_cast<KidRocketLaunch*>(h.widget());
    EXPECT_TRUE(scene->ticking()); // the waiting flame flickers
    ready.set(true);
    // The flight runs on a real clock, so the test waits for the end value 1.0 and does not count
    // frames.
    ASSERT_TRUE(waitUntil([&] { return scene->frame().flight >= 1.0; }));
    EXPECT_TRUE(scene->launched());

    // A compact scene's flame grows once, then holds still.
    KidRocketLaunchOptions compact;
    // Giving the scene a child makes it compact. It has no signal to wait for, so its ticking has
    // to end by itself, with the flame's growth at 1.0.
    compact.child = new QWidget;
    WidgetHarness c(new KidRocketLaunch(nullptr, compact));
    auto* small = static_cast<KidRocketLaunch*>(c.widget());
    EXPECT_TRUE(small->ticking());
    ASSERT_TRUE(waitUntil([&] { return !small->ticking(); }, 3000));
    EXPECT_EQ(small->frame().burn, 1.0);
}

TEST_F(RocketTest, CompactContentStartsBetween70And190FromTheTop) {
    // The five cases fit height minus 520, held between 70 and 190: 620 gives 100, 400 would give
    // -120 and stays at 70, 1000 would give 480 and stays at 190.
    const std::pair<int, int> cases[] = {{400, 70}, {590, 70}, {620, 100}, {710, 190}, {1000, 190}};
    for (const auto& [height, top] : cases) {
        SCOPED_TRACE(height);
        EXPECT_EQ(family::kidLaunchCompactTop(height), top);
        auto* content = new QPushButton(QStringLiteral("inside"));
        KidRocketLaunchOptions o;
        o.child = content;
        WidgetHarness h(new KidRocketLaunch(nullptr, o), QSize(900, height));
        auto* scene = static_cast<KidRocketLaunch*>(h.widget());
        // The content takes the full width and all the height left under its top: in a window 620
        // high it starts at 100 and is 520 high.
        EXPECT_EQ(content->geometry(), QRect(0, top, 900, height - top));
        EXPECT_EQ(scene->captionTitle(), QString()); // the content stands in for the caption
        EXPECT_TRUE(scene->allowsBack());
    }
}

// Where the painter put the hull (white) and the flame's core (pale yellow), as mean heights;
// none when nothing of that colour is on the picture.
struct RocketParts {
    std::optional<double> hull;
    std::optional<double> flame;
};

// Paints one frame on black and finds the parts by colour, with no widget or clock involved. Rows
// count downwards, so a larger mean is lower on the picture. A change to the painter's hull or
// flame colours has to be matched in the two pixel tests here.
RocketParts paintedParts(const family::KidRocketFrame& frame, QSize size = QSize(380, 740)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    family::KidRocketPainter(frame).paint(p, QSizeF(size));
    p.end();
    double hullSum = 0, flameSum = 0;
    int hulls = 0, flames = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // White passes all three limits. The flame's core, 255, 245, 197, fails on blue and
            // falls to the second test, whose blue window of 186 to 204 leaves white out.
            if (qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250) {
                hullSum += y;
                ++hulls;
            } else if (qRed(c) > 250 && qGreen(c) > 240 && qBlue(c) > 185 && qBlue(c) < 205) {
                flameSum += y; // 0xFFF5C5, the inner flame
                ++flames;
            }
        }
    RocketParts parts;
    // Twenty matching pixels or fewer count as nothing painted, so a few stray bright dots are not
    // taken for a part. The check also keeps the division from meeting a zero count.
    if (hulls > 20)
        parts.hull = hullSum / hulls;
    if (flames > 20)
        parts.flame = flameSum / flames;
    return parts;
}

// The frames are set by hand, so each moment of a flight is painted exactly and no timing enters
// the result.
TEST_F(RocketTest, TheReturnFliesNoseDownAndBothFlightsLeaveTheScreen) {
    family::KidRocketFrame up;
    const RocketParts entering = paintedParts(up);
    ASSERT_TRUE(entering.hull && entering.flame);
    EXPECT_GT(*entering.flame, *entering.hull); // the flame burns below the rocket

    family::KidRocketFrame down;
    down.returning = true;
    const RocketParts returning = paintedParts(down);
    ASSERT_TRUE(returning.hull && returning.flame);
    EXPECT_LT(*returning.flame, *returning.hull); // upside down: the flame above

    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "returning" : "entering");
        // At flight 1.0 the hull must be off the picture in both directions. The copy at 0.5 shows
        // which way it went: a smaller mean row than at rest when entering, a larger one when
        // returning.
        family::KidRocketFrame gone;
        gone.returning = back;
        gone.flight = 1.0;
        const RocketParts after = paintedParts(gone);
        EXPECT_FALSE(after.hull.has_value());
        // Half way the rocket has moved the way it flies.
        family::KidRocketFrame half = gone;
        half.flight = 0.5;
        const RocketParts mid = paintedParts(half);
        ASSERT_TRUE(mid.hull.has_value());
        if (back)
            EXPECT_GT(*mid.hull, *returning.hull);
        else
            EXPECT_LT(*mid.hull, *entering.hull);
    }
    // With reduced motion the clocks count for nothing.
    family::KidRocketFrame frozen;
    // The same flight of 1.0 that emptied the picture above must leave the hull in place here.
    frozen.reduceMotion = true;
    frozen.flight = 1.0;
    frozen.burn = 0.5;
    EXPECT_TRUE(paintedParts(frozen).hull.has_value());
}

TEST_F(RocketTest, WithReducedMotionCompleteRemovesTheEnterPageAtOnce) {
    buildNavigator();
    auto overlay = KidLaunchOverlay::show(navigator, QStringLiteral("Kiran"), true);
    EXPECT_EQ(routes(), (QStringList{QStringLiteral("/parentDashboard"),
                                     QStringLiteral("/family/kid-launch")}));
    ASSERT_TRUE(overlay->scene());
    EXPECT_EQ(overlay->scene()->captionTitle(), QStringLiteral("Play as kid"));
    EXPECT_FALSE(overlay->scene()->ticking());
    overlay->complete();
    // Read before the event loop runs again: the scene has to survive complete() itself, and the
    // page must be gone after the one pump that follows.
    EXPECT_EQ(overlay->scene()->captionTitle(), QStringLiteral("Blast off!"));
    pump();
    EXPECT_TRUE(overlay->closed());
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/parentDashboard")});
}

TEST_F(RocketTest, CompleteLaunchesTheRocketAndRemovesThePageAfterTheFlight) {
    buildNavigator();
    auto overlay = KidLaunchOverlay::show(navigator, QStringLiteral("Kiran"), false);
    pump(150); // the fade-in
    ASSERT_TRUE(overlay->scene());
    // A guarded pointer, since the page and its scene are deleted later in this test while the
    // variable is still in scope.
    QPointer<KidRocketLaunch> scene = overlay->scene();
    EXPECT_TRUE(scene->ticking());
    overlay->complete();
    EXPECT_EQ(scene->captionTitle(), QStringLiteral("Blast off!"));
    EXPECT_EQ(scene->captionLine(), rocketText("Opening \u2068Kiran\u2069’s space"));
    // With motion on, complete() changes the caption at once but leaves the page to a timer, so
    // both routes are still there while the rocket flies.
    EXPECT_TRUE(overlay->closeTimerActive());
    EXPECT_EQ(routes().size(), 2);
    // The caller may let go of its handle: the page still goes.
    std::weak_ptr<KidLaunchOverlay> weak = overlay;
    // This was the test's only strong handle. The pending close must work without it, and nothing
    // may hold the overlay once the page has gone, which the expired weak pointer shows.
    overlay.reset();
    ASSERT_TRUE(waitUntil([&] { return routes().size() == 1; }, 3000));
    EXPECT_TRUE(weak.expired());
}

TEST_F(RocketTest, CloseIsSafeTwiceAfterCompleteAndAfterOthersNavigated) {
    struct Case {
        const char* name;
        std::function<void(KidLaunchOverlay&, app::Navigator&)> act;
        QStringList after;
    };
    const QStringList dashboard{QStringLiteral("/parentDashboard")};
    const Case cases[] = {
        {"twice",
         [](KidLaunchOverlay& o, app::Navigator&) {
             o.close();
             o.close();
         },
         dashboard},
        {"complete then close before the timer",
         [](KidLaunchOverlay& o, app::Navigator&) {
             // complete() starts the close timer; close() must stop it, or it would fire later for
             // a page already removed.
             o.complete();
             o.close();
             EXPECT_FALSE(o.closeTimerActive());
         },
         dashboard},
        {"after the stack was replaced",
         [](KidLaunchOverlay& o, app::Navigator& n) {
             // Replacing the stack takes the launch page away from outside. The overlay's later
             // calls must then leave "/home" alone and not pop whatever is on top.
             n.pushNamedAndRemoveAll(QStringLiteral("/home"));
             o.close();
             o.complete();
         },
         {QStringLiteral("/home")}},
        {"under another page",
         [](KidLaunchOverlay& o, app::Navigator& n) {
             // Closing under another page takes nothing off the stack: all three routes stay,
             // though the overlay reports itself closed.
             n.pushNamed(QStringLiteral("/above"));
             o.close();
         },
         {QStringLiteral("/parentDashboard"), QStringLiteral("/family/kid-launch"),
          QStringLiteral("/above")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildNavigator();
        // The handle is local to the loop, so it is released before the next buildNavigator()
        // destroys the navigator it was shown on.
        auto overlay = KidLaunchOverlay::show(navigator, QStringLiteral("Kiran"), false);
        c.act(*overlay, *navigator);
        pump(500);
        EXPECT_TRUE(overlay->closed());
        EXPECT_EQ(routes(), c.after);
        // Nothing later moves the navigator again.
        overlay->complete();
        overlay->close();
        pump(450);
        EXPECT_EQ(routes(), c.after);
    }
}

TEST_F(RocketTest, TheEnterAndReturnScenesRefuseTheBackKey) {
    for (bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "return" : "enter");
        buildNavigator();
        auto overlay = KidLaunchOverlay::show(navigator, QStringLiteral("Kiran"), true, returning);
        EXPECT_EQ(routes().last(), returning ? QStringLiteral("/family/parent-return")
                                             : QStringLiteral("/family/kid-launch"));
        EXPECT_FALSE(overlay->scene()->allowsBack());
        // Two ways back are tried: a close request to the navigator, and below it an Escape sent
        // straight to the scene. Qt passes an ignored key on to the parent widget, so the key has
        // to be accepted as well as leave the routes unchanged.
        EXPECT_FALSE(app::requestRouteClose(*navigator));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay->scene(), &escape);
        EXPECT_TRUE(escape.isAccepted());
        EXPECT_EQ(routes().size(), 2);
        overlay->close();
        EXPECT_EQ(routes().size(), 1);
    }
    // A labelled scene is a mission launch and may be left with back, unlike the enter and return
    // scenes above. It needs neither a signal nor a window for this answer.
    KidRocketLaunchOptions mission;
    mission.label = QStringLiteral("your lesson");
    KidRocketLaunch scene(nullptr, mission);
    EXPECT_TRUE(scene.allowsBack());
}

TEST_F(RocketTest, AMissionLaunchCoversTheWindowUntilClosedOrTheScopeChanges) {
    for (bool byScope : {false, true}) {
        SCOPED_TRACE(byScope ? "a scope change" : "the caller");
        auto* root = new QWidget;
        auto* below = new QPushButton(QStringLiteral("Below"), root);
        below->setGeometry(10, 10, 200, 60);
        int clicks = 0;
        QObject::connect(below, &QPushButton::clicked, [&clicks] { ++clicks; });
        harness = std::make_unique<WidgetHarness>(root);
        // The button is only the anchor: the cover must fill the whole window around it, as the
        // geometry check shows.
        auto launch = KidMissionLaunch::show(below, QStringLiteral("your lesson"));
        ASSERT_FALSE(launch->closed());
        QWidget* entry = harness->find(QStringLiteral("kid-mission-launch"));
        ASSERT_TRUE(entry && entry->isVisible());
        EXPECT_EQ(entry->geometry(), root->rect());
        EXPECT_EQ(launch->scene()->captionLine(), rocketText("Launching \u2068your lesson\u2069…"));
        EXPECT_TRUE(launch->scene()->frame().mission);
        // The point (50, 30) lies inside the button's rectangle, but childAt() gives the topmost
        // widget there, so the press goes where a person's would.
        QTest::mouseClick(root->childAt(50, 30), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(clicks, 0); // the scene takes every press
        harness->resize(QSize(900, 600));
        EXPECT_EQ(entry->geometry(), QRect(0, 0, 900, 600));
        if (byScope)
            SessionScopeChanges::sessionChanged(false);
        else
            launch->close();
        EXPECT_TRUE(launch->closed());
        // The cover must be hidden as soon as it closes but deleted only by the event loop:
        // `entry` is a plain pointer and is still read here, before the pump.
        EXPECT_FALSE(entry->isVisible());
        pump();
        EXPECT_FALSE(harness->find(QStringLiteral("kid-mission-launch")));
        launch->close(); // the caller's own close after the scope removed it
        // The same button now takes the click, which shows that nothing invisible is left over it.
        QTest::mouseClick(below, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        // The button's handler holds a reference to `clicks`, so the window is destroyed before
        // that variable leaves scope. `launch` is released after its window, already closed.
        harness.reset();
    }
}

TEST_F(RocketTest, AMissionLaunchTakesReducedMotionFromThePlatform) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        // Set before show(), which takes no motion argument; the scene's frame then has to carry
        // the platform's value. TearDown clears the override.
        platform::overrideUiSettings(std::nullopt, reduce);
        harness = std::make_unique<WidgetHarness>(new QWidget);
        auto launch = KidMissionLaunch::show(harness->widget(), QStringLiteral("your lesson"));
        EXPECT_EQ(launch->scene()->frame().reduceMotion, reduce);
        EXPECT_EQ(launch->scene()->ticking(), !reduce);
        // Here no close() is called: releasing the last handle has to remove the cover, so a
        // caller must keep the handle for as long as the scene should show.
        launch.reset(); // letting go closes it
        pump();
        EXPECT_FALSE(harness->find(QStringLiteral("kid-mission-launch")));
        harness.reset();
    }
}

// The options carry the intent twice: as a typed value that comes back equal, and as flat keys
// such as "target" and "difficulty". A field left unset, here the assignment id, gets no key, and
// without an intent neither form is present.
TEST(KidModeHomeOptions, CarryTheLearningIntentTyped) {
    family::ChildLearningIntent game;
    game.target = family::ChildLearningDestination::game;
    game.gameId = QStringLiteral("word-rain");
    game.language = QStringLiteral("af");
    game.difficulty = 3;
    const QVariantMap options = family::kidModeHomeOptions(
        QStringLiteral("fam-1"), QStringLiteral("kiran"), QStringLiteral("Kiran"), game);
    EXPECT_EQ(options.value(QStringLiteral("playerId")).toString(), QStringLiteral("kiran"));
    EXPECT_EQ(family::kidModeHomeIntent(options), game);
    // The plain keys a reader of the flat options takes.
    EXPECT_EQ(options.value(QStringLiteral("target")).toString(), QStringLiteral("game"));
    EXPECT_EQ(options.value(QStringLiteral("gameId")).toString(), QStringLiteral("word-rain"));
    EXPECT_EQ(options.value(QStringLiteral("language")).toString(), QStringLiteral("af"));
    EXPECT_EQ(options.value(QStringLiteral("difficulty")).toInt(), 3);
    EXPECT_FALSE(options.contains(QStringLiteral("assignmentId")));
    const QVariantMap none = family::kidModeHomeOptions(
        QStringLiteral("fam-1"), QStringLiteral("kiran"), QStringLiteral("Kiran"), std::nullopt);
    EXPECT_FALSE(none.contains(family::kKidHomeIntentKey));
    EXPECT_FALSE(none.contains(QStringLiteral("target")));
    EXPECT_EQ(family::kidModeHomeIntent(none), std::nullopt);
    // A map where the intent should be is not taken for one.
    EXPECT_EQ(family::kidModeHomeIntent(
                  {{family::kKidHomeIntentKey,
                    QVariantMap{{QStringLiteral("target"), QStringLiteral("lesson")}}}}),
              std::nullopt);
}

} // namespace
} // namespace tessaly::test
