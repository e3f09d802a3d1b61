/*
 * Drives the shared-phone screens the way a user would: a test builds a small window, clicks and
 * reads widgets found by object name, and pumps the event loop until the page stack, the dialogs
 * and the vault reach the expected state. The fixture keeps the navigator, boundary and notice
 * host of the current window, and wraps the enter and unlock calls so that the page stack at the
 * moment of each call can be checked. Stored state has to be set before build(), which ends by
 * refreshing the boundary. Loops whose cases change that state run TearDown and SetUp by hand, so
 * that a case starts fresh.
 */
#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kid_mode/shared_phone_boundary.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/family_kid_mode/kid_mode_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using family::SharedPhoneBoundary;
using family::SharedPhoneSession;

const QString kUnlockRoute = QStringLiteral("/v1/player/adult-unlock");

// The application in small: a navigator inside the boundary, a notice host over the window.
class KidModeScreensTest : public KidModeTest {
protected:
    // Undoes the UI overrides before the base class cleans up, so that reduced motion set by one
    // test does not reach the next. Some tests also call this by hand between cases, so it has to
    // bear running several times for one fixture.
    void TearDown() override {
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        KidModeTest::TearDown();
    }
    // Order matters: the navigator exists before the boundary that wraps it, a first page is
    // pushed so that page() has something to return, and the refresh comes last, so tests can
    // check boundary->active() right after this returns.
    void build(std::optional<QString> language = std::nullopt) {
        auto* root = new QWidget;
        root->setObjectName(QStringLiteral("kid-mode-root"));
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        // Both builders return plain labels that show the route or screen name, so navigation is
        // tested without the real pages. The first serves named routes, the second serves screens
        // that are opened with options.
        navigator = new app::Navigator(
            [](const app::RouteSettings& s) -> QWidget* { return new QLabel(s.name); },
            [this](const QString& screen, const QVariantMap& options) -> QWidget* {
                // Keeps the options of the last screen built, which lets a test check what the
                // launch passed on to the child's home.
                screenOptions = options;
                return new QLabel(screen);
            },
            &key);
        boundary = new SharedPhoneBoundary(key, navigator);
        // With a language the scope wraps the boundary and takes its place in the layout. Without
        // one, scope is not set, so only a test that passes a language may use it.
        if (language) {
            ui::TessalyLanguageScope::Options o;
            o.deviceLocale = *language;
            scope = new ui::TessalyLanguageScope(boundary, o);
            layout->addWidget(scope);
        } else {
            layout->addWidget(boundary);
        }
        // The host hangs on the root, outside the boundary, so notice() can be read whatever the
        // boundary shows.
        notices = new ui::SnackBarHost(root);
        navigator->pushNamed(QStringLiteral("/parentDashboard"));
        harness = std::make_unique<WidgetHarness>(root);
        runTask(boundary->refresh());
    }
    QWidget* page() const { return navigator->currentPage(); }
    QString notice() const { return notices->currentText(); }
    QPushButton* parentMode() const {
        return harness->find<QPushButton>(QStringLiteral("kid-mode-parent-mode"));
    }
    // False both when no such widget exists and when it or one of its ancestors is hidden, so a
    // test can ask about a dialog that has not been created yet.
    bool shown(const char* name) const {
        QWidget* w = harness->find(QString::fromLatin1(name));
        return w && w->isVisible();
    }
    // Types into the PIN dialog once it is open and presses its confirming button.
    bool answerPin(const QString& pin, std::optional<QString> confirm = std::nullopt) {
        // The dialog opens from a coroutine some time after the click that asks for it, hence the
        // wait. False means that it never opened or that the button could not be clicked.
        if (!waitUntil([this] { return shown("parent-pin-dialog"); }))
            return false;
        harness->type(QStringLiteral("parent-pin-field"), pin);
        // The second field is shown only when a PIN is being set up, so callers pass confirm just
        // for that.
        if (confirm)
            harness->type(QStringLiteral("parent-pin-confirm"), *confirm);
        return harness->click(QStringLiteral("parent-pin-confirm-button"));
    }
    // Answers the protection dialog by the object name of one of its buttons, after waiting for
    // the dialog as answerPin() does.
    bool choose(const char* button) {
        if (!waitUntil([this] { return shown("kid-mode-protection-dialog"); }))
            return false;
        return harness->click(QString::fromLatin1(button));
    }
    // Runs the real session entry against the fixture's options and records what was asked for.
    // The lambda has no co_await or co_return of its own, so it is a plain function that hands the
    // task on: the recording happens at the call itself, before anything is awaited.
    family::StartSharedPhoneOptions realEntry() {
        family::StartSharedPhoneOptions o;
        o.enter = [this](QString familyId, QString playerId,
                         family::SharedPhoneEnterOptions chosen) -> QCoro::Task<void> {
            auto options = enterOptions(chosen.useParentPin);
            // The fixture's options know only whether a PIN is used; the PIN typed in the dialog
            // has to be carried over separately.
            options.pin = chosen.pin;
            entries.append(chosen);
            routesAtCall.append(navigator->routeNames());
            return SharedPhoneSession::enter(std::move(familyId), std::move(playerId),
                                             std::move(options));
        };
        return o;
    }
    // Counterpart of realEntry() for the way back: the real unlock runs and the page stack is
    // recorded first, while reloading the session is replaced by a counter.
    family::ExitSharedPhoneOptions realReturn() {
        family::ExitSharedPhoneOptions o;
        o.unlock = [this](std::optional<QString> pin) -> QCoro::Task<void> {
            routesAtCall.append(navigator->routeNames());
            return SharedPhoneSession::unlock(std::move(pin), unlockOptions());
        };
        o.reinitialiseSession = [this]() -> QCoro::Task<void> {
            ++sessionReloads;
            co_return;
        };
        return o;
    }

    // The navigator is given the address of this key, so the key has to outlive it. Being declared
    // ahead of harness, it is destroyed after it.
    app::NavigatorKey key{QStringLiteral("kidModeTest")};
    // Each build() overwrites these pointers, so one copied from an earlier case no longer points
    // at the widgets under test.
    app::Navigator* navigator = nullptr;
    SharedPhoneBoundary* boundary = nullptr;
    ui::TessalyLanguageScope* scope = nullptr;
    ui::SnackBarHost* notices = nullptr;
    std::unique_ptr<WidgetHarness> harness;
    QList<family::SharedPhoneEnterOptions> entries;
    // The pages under way when entry or return was asked for: the rocket scene on top.
    QList<QStringList> routesAtCall;
    QVariantMap screenOptions;
    // Like entries and routesAtCall, this is not reset by TearDown or build(); a looping test has
    // to clear it for each case.
    int sessionReloads = 0;
};

// Route names of the two rocket scenes, as they appear in the page stack while an entry or a
// return is under way.
const QString kLaunchScene = QStringLiteral("/family/kid-launch");
const QString kReturnScene = QStringLiteral("/family/parent-return");

TEST_F(KidModeScreensTest, TheBarAndTheCoverFollowThePhone) {
    struct Case {
        const char* name;
        bool kidMode;
        bool useParentPin;
        bool pending;
        const char* line; // nullptr: no bar
        bool cover;
    };
    // The pending flag counts only in kid mode: the second case sets it for a signed-in parent and
    // expects neither bar nor cover, while the last sets it in kid mode and expects both.
    const Case cases[] = {
        {"parent mode", false, true, false, nullptr, false},
        {"parent mode with a stray pending flag", false, true, true, nullptr, false},
        {"kid mode with the PIN", true, true, false, "PIN protected", false},
        {"kid mode with one tap", true, false, false, "One-tap return", false},
        {"an unfinished return", true, true, true, "PIN protected", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the test body, so each round first tears
        // down what is there. The last round's state is left to the framework's own TearDown.
        TearDown();
        SetUp();
        if (c.kidMode)
            enterKidMode(c.useParentPin);
        else
            signInParent();
        // Set before build(), so that the refresh there already meets the flag.
        SessionScopeChanges::setProtectedReturnPending(c.pending);
        build();
        EXPECT_EQ(boundary->active(), c.kidMode);
        // The page looks the scope up from its own place in the widget tree, and its answer has to
        // agree with the boundary's.
        EXPECT_EQ(family::SharedPhoneReturnScope::visibleOf(page()), c.kidMode);
        EXPECT_EQ(shown("kid-mode-bar"), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(harness->find<QLabel>(QStringLiteral("kid-mode-bar-protection"))->text(),
                      QString::fromUtf8(c.line));
            EXPECT_EQ(parentMode()->text(), QStringLiteral("Parent Mode"));
        }
        EXPECT_EQ(shown("kid-mode-return-cover"), c.cover);
        if (c.cover)
            EXPECT_TRUE(
                harness->visibleText().contains(QStringLiteral("Finish returning to Parent Mode")));
        // Lets go of this case's window before the next TearDown changes the state beneath it;
        // otherwise the old harness would stay until build() replaces it.
        harness.reset();
    }
}

TEST_F(KidModeScreensTest, TheBarAndTheDialogsSpeakTheChosenLanguage) {
    enterKidMode(false);
    build(QStringLiteral("af_ZA"));
    // Joins title, protection line and button text with bars, so that one comparison covers the
    // three and shows at once which was left untranslated.
    const auto bar = [this]() -> QString {
        return harness->find<QLabel>(QStringLiteral("kid-mode-bar-title"))->text() + u'|' +
               harness->find<QLabel>(QStringLiteral("kid-mode-bar-protection"))->text() + u'|' +
               parentMode()->text();
    };
    EXPECT_EQ(bar(), QStringLiteral("Kindermodus|Terug met een tik|Ouermodus"));
    // Two layers of optional: the outer one is empty until the dialog has closed, the inner one is
    // empty when it was cancelled. A plain optional could not tell "still open" from "cancelled".
    // The shared pointer keeps the slot alive for the detached coroutine even if an assertion ends
    // the test early.
    auto answer = std::make_shared<std::optional<std::optional<bool>>>();
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // its parameters into its own frame but reaches captures through the lambda object, which may
    // be gone when it resumes.
    auto ask = [](QWidget* page, decltype(answer) out) -> QCoro::Task<void> {
        auto dialog = family::kidModeProtectionDialog(page);
        *out = co_await std::move(dialog);
    };
    async::detach(QStringLiteral("protection dialog"), ask(page(), answer));
    ASSERT_TRUE(waitUntil([this] { return shown("kid-mode-protection-dialog"); }));
    EXPECT_EQ(harness->find<QLabel>(QStringLiteral("kid-mode-protection-title"))->text(),
              QStringLiteral("Speel as kind"));
    ASSERT_TRUE(harness->click(QStringLiteral("kid-mode-protection-cancel")));
    ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));

    // The widgets stay as they are and only the language changes, so this proves that a bar
    // already on screen is retranslated.
    runTask(scope->select(QStringLiteral("en")));
    EXPECT_EQ(bar(), QStringLiteral("Kid Mode|One-tap return|Parent Mode"));
}

TEST_F(KidModeScreensTest, TwoTapsMakeOneReturnAndTheCoverStepsAside) {
    enterKidMode(true);
    SessionScopeChanges::setProtectedReturnPending(true);
    build();
    ASSERT_TRUE(shown("kid-mode-return-cover"));
    // The gate holds the return open for as long as the test needs to look at the state in
    // between.
    auto release = std::make_shared<async::Gate>();
    int returns = 0;
    boundary->setReturnAction([&returns, release](QWidget*) -> QCoro::Task<void> {
        ++returns;
        co_await release->wait();
    });

    EXPECT_TRUE(harness->click(QStringLiteral("kid-mode-parent-mode")));
    pump(20);
    // The first click has disabled the button, so the harness reports that it could not click.
    EXPECT_FALSE(harness->click(QStringLiteral("kid-mode-parent-mode")));
    // Goes past the harness to Qt's own click(), which does nothing on a disabled button. The
    // count therefore stays at one by either path.
    parentMode()->click();
    pump(20);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(parentMode()->text(), QStringLiteral("Returning…"));
    EXPECT_FALSE(parentMode()->isEnabled());
    EXPECT_FALSE(shown("kid-mode-return-cover"));

    release->open();
    // The action finished without ending kid mode and the pending flag is still set, so the button
    // is enabled again and the cover has to come back.
    ASSERT_TRUE(waitUntil([this] { return !boundary->returning(); }));
    EXPECT_EQ(parentMode()->text(), QStringLiteral("Parent Mode"));
    EXPECT_TRUE(parentMode()->isEnabled());
    EXPECT_TRUE(shown("kid-mode-return-cover"));
}

// The cover lies over the content only, at any size and however often it steps aside and back:
// the bar's Parent Mode stays clear of it.
TEST_F(KidModeScreensTest, TheCoverLiesOverTheContentOnlyAtEverySize) {
    enterKidMode(true);
    SessionScopeChanges::setProtectedReturnPending(true);
    build();
    auto release = std::make_shared<async::Gate>();
    boundary->setReturnAction(
        [release](QWidget*) -> QCoro::Task<void> { co_await release->wait(); });
    // Both pointers are looked up once and used through all the resizes, so the test relies on the
    // boundary hiding and showing the same cover rather than building a new one.
    QWidget* cover = harness->find(QStringLiteral("kid-mode-return-cover"));
    QWidget* bar = harness->find(QStringLiteral("kid-mode-bar"));
    ASSERT_TRUE(cover && bar);
    for (const QSize size : {QSize(1280, 720), QSize(360, 640), QSize(320, 480)}) {
        SCOPED_TRACE(size.width());
        harness->resize(size);
        pump(20);
        ASSERT_TRUE(cover->isVisible());
        EXPECT_EQ(cover->geometry(), navigator->geometry());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a bar 48
        // pixels high at the top, bottom() is 47, and in a 360 by 640 window the cover starts at
        // row 48 and is 592 high.
        EXPECT_EQ(cover->geometry(), QRect(0, bar->geometry().bottom() + 1, size.width(),
                                           size.height() - bar->height()));
        // At 320 pixels the bar is at its tightest, and the button must still not be cut off.
        EXPECT_TRUE(shownWhole(parentMode()));
    }
    // Resized while it steps aside for a return, it comes back where the content is now.
    parentMode()->click();
    pump(20);
    ASSERT_FALSE(cover->isVisible());
    // The loop left the window 320 wide. A cover that kept its geometry from before it was hidden
    // would return with that width instead of 900.
    harness->resize(QSize(900, 600));
    pump(20);
    release->open();
    ASSERT_TRUE(waitUntil([this] { return !boundary->returning(); }));
    ASSERT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->geometry(), navigator->geometry());
    EXPECT_EQ(cover->width(), 900);
}

TEST_F(KidModeScreensTest, SignInAgainClearsTheVaultAndOpensTheLogin) {
    enterKidMode(true);
    SessionScopeChanges::setProtectedReturnPending(true);
    build();
    ASSERT_TRUE(harness->click(QStringLiteral("kid-mode-cover-sign-in")));
    ASSERT_TRUE(waitUntil(
        [this] { return navigator->routeNames() == QStringList{QStringLiteral("/apiLogin")}; }));
    // Signing in again must leave nothing in the vault: no stored session to read and no lock that
    // would put the phone back into kid mode.
    EXPECT_EQ(runTask(SharedPhoneVault::read()), std::nullopt);
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    // The boundary learns of the cleared vault on its own, possibly after the login page is up, so
    // this waits instead of checking at once.
    ASSERT_TRUE(waitUntil([this] { return !boundary->active(); }));
    EXPECT_FALSE(shown("kid-mode-bar"));
}

TEST_F(KidModeScreensTest, ThePinDialogKeepsItsDigitsHiddenAndChecksThem) {
    struct Case {
        const char* name;
        bool setup;
        const char* pin;
        const char* confirm;
        const char* error; // nullptr: the dialog closes with the PIN
    };
    // "24681a" has six characters, so a check of length alone would let it pass. The last two
    // setup cases differ only in kind: the five digits match each other but are too few, while the
    // six digits that match are accepted. Setup gives one message for a mismatch and for a wrong
    // length.
    const Case cases[] = {
        {"five digits", false, "24681", nullptr, "Enter six digits."},
        {"a letter", false, "24681a", nullptr, "Enter six digits."},
        {"six digits", false, "246810", nullptr, nullptr},
        {"setup with two PINs", true, "246810", "246811", "Enter matching six-digit PINs."},
        {"setup with five digits twice", true, "24681", "24681", "Enter matching six-digit PINs."},
        {"setup matching", true, "135790", "135790", nullptr},
    };
    // One window serves all the cases, so each must end with its dialog closed before the next one
    // opens.
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = std::make_shared<std::optional<std::optional<QString>>>();
        auto ask = [](QWidget* page, bool setup, decltype(answer) out) -> QCoro::Task<void> {
            auto dialog = family::parentPinDialog(page, setup);
            *out = co_await std::move(dialog);
        };
        async::detach(QStringLiteral("pin dialog"), ask(page(), c.setup, answer));
        ASSERT_TRUE(waitUntil([this] { return shown("parent-pin-dialog"); }));
        auto* field = harness->find<QLineEdit>(QStringLiteral("parent-pin-field"));
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(field->maxLength(), 6);
        EXPECT_EQ(shown("parent-pin-confirm"), c.setup);
        EXPECT_TRUE(harness->visibleText().contains(c.setup
                                                        ? QStringLiteral("Set your parent PIN")
                                                        : QStringLiteral("Back to Parent Mode")));
        harness->type(QStringLiteral("parent-pin-field"), QString::fromLatin1(c.pin));
        if (c.confirm)
            harness->type(QStringLiteral("parent-pin-confirm"), QString::fromLatin1(c.confirm));
        ASSERT_TRUE(harness->click(QStringLiteral("parent-pin-confirm-button")));
        if (c.error) {
            pump(20);
            EXPECT_TRUE(shown("parent-pin-dialog"));
            EXPECT_EQ(harness->find<QLabel>(QStringLiteral("parent-pin-error"))->text(),
                      QString::fromUtf8(c.error));
            // A refused PIN must not end the dialog: the coroutine is still waiting, and the test
            // cancels to bring the case to its end.
            EXPECT_FALSE(answer->has_value());
            ASSERT_TRUE(harness->click(QStringLiteral("parent-pin-cancel")));
            ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
            // The first star goes through the shared pointer and the second through the outer
            // optional, which leaves the dialog's own answer: no value for a cancel.
            EXPECT_EQ(**answer, std::nullopt);
        } else {
            ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
            EXPECT_EQ(**answer, QString::fromLatin1(c.pin));
        }
        // Gives the closed dialog time to go, since the next case looks for widgets with the same
        // object names.
        pump(20);
        EXPECT_FALSE(shown("parent-pin-dialog"));
    }
}

TEST_F(KidModeScreensTest, TheProtectionDialogAnswersPinOneTapOrNothing) {
    struct Case {
        const char* button;
        std::optional<bool> answer;
    };
    // True stands for the PIN and false for one tap, so a cancel needs the third state, no value;
    // treating it as false would start kid mode unprotected.
    const Case cases[] = {{"kid-mode-protection-pin", true},
                          {"kid-mode-protection-one-tap", false},
                          {"kid-mode-protection-cancel", std::nullopt}};
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        auto ask = [](QWidget* page, decltype(answer) out) -> QCoro::Task<void> {
            auto dialog = family::kidModeProtectionDialog(page);
            *out = co_await std::move(dialog);
        };
        async::detach(QStringLiteral("protection dialog"), ask(page(), answer));
        ASSERT_TRUE(waitUntil([this] { return shown("kid-mode-protection-dialog"); }));
        EXPECT_LE(harness->find(QStringLiteral("kid-mode-protection-dialog"))->width(), 420);
        // The dialog stands on the still, compact rocket scene.
        auto* backdrop =
            harness->find<family::KidRocketLaunch>(QStringLiteral("kid-mode-protection-backdrop"));
        ASSERT_TRUE(backdrop && backdrop->isVisible());
        EXPECT_TRUE(backdrop->frame().compact);
        EXPECT_FALSE(backdrop->launched());
        ASSERT_TRUE(choose(c.button));
        ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, c.answer);
        pump(20);
    }
}

TEST_F(KidModeScreensTest, PlayAsKidSetsTheMissingPinThenEnters) {
    signInParent();
    build();
    // The first entry is refused because the parent has no PIN yet. That answer makes
    // startSharedPhone() ask for a new PIN and enter a second time with it.
    server.on(QStringLiteral("POST"), kEntryPath,
              FakeResponse::json(409, Json{{"code", "PARENT_PIN_REQUIRED"},
                                           {"message", "Set a parent PIN first."}}));
    // The coroutine writes here through a pointer to this local, which is why the test waits for
    // it before reading the results.
    bool done = false;
    auto run = [](QWidget* page, family::StartSharedPhoneOptions o,
                  bool* end) -> QCoro::Task<void> {
        auto start =
            family::startSharedPhone(page, QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                     QStringLiteral("Kiran"), std::move(o));
        co_await std::move(start);
        *end = true;
    };
    family::StartSharedPhoneOptions entry = realEntry();
    family::ChildLearningIntent lesson;
    lesson.assignmentId = QStringLiteral("asg-7");
    entry.learningIntent = lesson;
    async::detach(QStringLiteral("play as kid"), run(page(), entry, &done));
    ASSERT_TRUE(choose("kid-mode-protection-pin"));
    ASSERT_TRUE(waitUntil([this] { return shown("parent-pin-dialog"); }));
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Set your parent PIN")));
    // The setup asks over the parent's page: the first scene has gone.
    EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("/parentDashboard")});
    // The setup dialog is open, so the first request has already had its 409. Changing the answer
    // now affects only the second request.
    answerEntry(entryAnswer(child, "pin"));
    ASSERT_TRUE(answerPin(QStringLiteral("135790"), QStringLiteral("135790")));
    ASSERT_TRUE(waitUntil([&] { return done; }));

    // The first attempt goes out without a PIN, since none was known, and the second carries the
    // one just set.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].pin, std::nullopt);
    EXPECT_EQ(entries[1].pin, QStringLiteral("135790"));
    EXPECT_TRUE(entries[1].useParentPin);
    EXPECT_EQ(json::toQString(server.requestsTo(kEntryPath).last().json()["pin"]),
              QStringLiteral("135790"));
    // The home replaces the whole stack, dashboard included, so going back from it cannot lead to
    // the parent's pages.
    EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("PlayerModeScreen")});
    const QStringList underScene{QStringLiteral("/parentDashboard"), kLaunchScene};
    // Both attempts were made with the scene on top of the dashboard, so the scene was put up
    // again after the PIN setup had removed it.
    EXPECT_EQ(routesAtCall, (QList<QStringList>{underScene, underScene}));
    EXPECT_EQ(family::kidModeHomeIntent(screenOptions), lesson);
    EXPECT_EQ(screenOptions.value(QStringLiteral("name")).toString(), QStringLiteral("Kiran"));
    // The home fades in under the scene, which launches as it fades and then goes.
    QWidget* fade = harness->find(QStringLiteral("kid-mode-fade-in"));
    ASSERT_TRUE(fade);
    // The start counts as done while the fade is still running, which is why the scene can still
    // be found here; the wait below then sees it go.
    auto* scene = fade->findChild<family::KidRocketLaunch*>();
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->launched());
    EXPECT_EQ(scene->captionTitle(), QStringLiteral("Blast off!"));
    EXPECT_TRUE(waitUntil([this] { return !harness->find(QStringLiteral("kid-mode-fade-in")); }));
    EXPECT_TRUE(runTask(SharedPhoneVault::locked()));
    ASSERT_TRUE(waitUntil([this] { return boundary->active(); }));
    EXPECT_EQ(harness->find<QLabel>(QStringLiteral("kid-mode-bar-protection"))->text(),
              QStringLiteral("PIN protected"));
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("135790")));
}

TEST_F(KidModeScreensTest, WithReducedMotionTheHomeReplacesTheSceneWithoutATransition) {
    // Set before the launch, which has to choose between fading and replacing the page. TearDown
    // takes the override back.
    platform::overrideUiSettings(std::nullopt, true);
    signInParent();
    build();
    answerEntry(entryAnswer(child, "none"));
    bool done = false;
    auto run = [](QWidget* page, family::StartSharedPhoneOptions o,
                  bool* end) -> QCoro::Task<void> {
        auto start =
            family::startSharedPhone(page, QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                     QStringLiteral("Kiran"), std::move(o));
        co_await std::move(start);
        *end = true;
    };
    async::detach(QStringLiteral("play as kid"), run(page(), realEntry(), &done));
    ASSERT_TRUE(choose("kid-mode-protection-one-tap"));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(routesAtCall,
              (QList<QStringList>{{QStringLiteral("/parentDashboard"), kLaunchScene}}));
    EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("PlayerModeScreen")});
    // No waiting is needed: in the test with motion the fade still exists at this same point, just
    // after the start has finished.
    EXPECT_FALSE(harness->find(QStringLiteral("kid-mode-fade-in")));
    // No lesson was given to the entry, so the home must find none, rather than an empty one.
    EXPECT_FALSE(family::kidModeHomeIntent(screenOptions).has_value());
    ASSERT_TRUE(waitUntil([this] { return boundary->active(); }));
    EXPECT_EQ(harness->find<QLabel>(QStringLiteral("kid-mode-bar-protection"))->text(),
              QStringLiteral("One-tap return"));
}

TEST_F(KidModeScreensTest, AnEndedOrFailedLaunchLeavesTheParentWhereTheyWere) {
    struct Case {
        const char* name;
        const char* protection;
        bool pinRequired;
        bool cancelSetup;
        bool otherFailure;
        const char* notice;
    };
    const Case cases[] = {
        {"the protection cancelled", "kid-mode-protection-cancel", false, false, false, ""},
        {"the PIN setup cancelled", "kid-mode-protection-pin", true, true, false, ""},
        {"the service down", "kid-mode-protection-one-tap", false, false, true,
         "Could not safely enter Kid Mode. Connect and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        signInParent();
        build();
        // Taken after build(), so that whatever the first refresh changes is not blamed on the
        // launch.
        const auto before = snapshot();
        int calls = 0;
        QStringList atCall;
        family::StartSharedPhoneOptions o;
        o.enter = [&calls, &atCall, c, this](QString, QString,
                                             family::SharedPhoneEnterOptions) -> QCoro::Task<void> {
            ++calls;
            atCall = navigator->routeNames();
            // This lambda is a coroutine because of its co_return, so an exception thrown here is
            // kept in the task and reaches startSharedPhone() when it awaits the task, as a failed
            // request would.
            if (c.pinRequired)
                throw family::FamilyRequestException(QStringLiteral("Set a PIN"), 409,
                                                     QStringLiteral("PARENT_PIN_REQUIRED"));
            if (c.otherFailure)
                throw std::runtime_error("offline");
            co_return;
        };
        bool done = false;
        auto run = [](QWidget* page, family::StartSharedPhoneOptions o,
                      bool* end) -> QCoro::Task<void> {
            auto start =
                family::startSharedPhone(page, QStringLiteral("fam-1"), QStringLiteral("kiran"),
                                         QStringLiteral("Kiran"), std::move(o));
            co_await std::move(start);
            *end = true;
        };
        async::detach(QStringLiteral("play as kid"), run(page(), o, &done));
        ASSERT_TRUE(choose(c.protection));
        if (c.cancelSetup) {
            ASSERT_TRUE(waitUntil([this] { return shown("parent-pin-dialog"); }));
            ASSERT_TRUE(harness->click(QStringLiteral("parent-pin-cancel")));
        }
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // A cancelled protection dialog ends before any entry. The PIN case calls once, gets the
        // 409 and does not try again after its setup is cancelled; the failing service is also
        // called just once.
        EXPECT_EQ(calls, QString::fromLatin1(c.protection).endsWith(u"cancel") ? 0 : 1);
        if (calls > 0)
            EXPECT_EQ(atCall, (QStringList{QStringLiteral("/parentDashboard"), kLaunchScene}));
        // Cancelling is the parent's own choice and brings no notice; only the failure does.
        EXPECT_EQ(notice(), QString::fromUtf8(c.notice));
        EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("/parentDashboard")});
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(boundary->active());
        harness.reset();
    }
}

TEST_F(KidModeScreensTest, ParentModeWithThePinOrOneTapOpensTheParentDashboard) {
    struct Case {
        const char* name;
        bool useParentPin;
    };
    const Case cases[] = {{"the parent PIN", true}, {"one tap", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enterKidMode(c.useParentPin);
        build();
        // These records belong to the fixture and would otherwise still hold the previous case's
        // call.
        routesAtCall.clear();
        sessionReloads = 0;
        // build() starts on the dashboard, so the child's home is put in its place; otherwise the
        // final check for the dashboard would prove nothing.
        navigator->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen"));
        ASSERT_TRUE(boundary->active());
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/app/bootstrap"),
                  FakeResponse::json(200, Json::object()));
        server.on(QStringLiteral("POST"), kUnlockRoute,
                  FakeResponse::json(200, Json{{"unlocked", true}, {"parentSessionId", "ps-1"}}));
        boundary->setReturnAction(
            [this](QWidget* context) { return family::exitSharedPhone(context, realReturn()); });
        ASSERT_TRUE(harness->click(QStringLiteral("kid-mode-parent-mode")));
        if (c.useParentPin) {
            ASSERT_TRUE(answerPin(QStringLiteral("246810")));
        } else {
            // An absence cannot be waited for, so the loop runs for a while to give an unwanted
            // dialog the chance to appear.
            pump(50);
            EXPECT_FALSE(shown("parent-pin-dialog"));
        }
        ASSERT_TRUE(waitUntil([this] {
            return navigator->routeNames() == QStringList{QStringLiteral("/parentDashboard")};
        }));
        const Json sent = server.requestsTo(kUnlockRoute).first().json();
        // With one tap the key is left out of the request altogether, not sent as null or as an
        // empty text.
        EXPECT_EQ(sent.contains("pin"), c.useParentPin);
        EXPECT_EQ(routesAtCall,
                  (QList<QStringList>{{QStringLiteral("PlayerModeScreen"), kReturnScene}}));
        EXPECT_EQ(sessionReloads, 1);
        EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
        // The page changes before the return is fully over, so the bar is checked only once the
        // boundary has left both states.
        ASSERT_TRUE(waitUntil([this] { return !boundary->active() && !boundary->returning(); }));
        EXPECT_FALSE(shown("kid-mode-bar"));
        EXPECT_EQ(notice(), QString());
        EXPECT_TRUE(nowhereInTheClear(QStringLiteral("246810")));
        harness.reset();
    }
}

TEST_F(KidModeScreensTest, AFailedReturnLeavesTheChildInKidModeWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    };
    // A 403 and the lock code get wording of their own in place of "Forbidden" and "Locked", the
    // 401 keeps the message it came with, and an exception that is no family request error is
    // reported as a lost connection.
    const Case cases[] = {
        {"a wrong PIN",
         [] { throw family::FamilyRequestException(QStringLiteral("Forbidden"), 403); },
         "That PIN was not accepted. Try again."},
        {"too many PINs",
         [] {
             throw family::FamilyRequestException(QStringLiteral("Locked"), 429,
                                                  QStringLiteral("PARENT_PIN_LOCKED"));
         },
         "Too many attempts. Wait 15 minutes or sign in as the parent again."},
        {"the service's own refusal",
         [] {
             throw family::FamilyRequestException(
                 QStringLiteral("Sign in again to return to your parent account."), 401);
         },
         "Sign in again to return to your parent account."},
        {"no connection", [] { throw std::runtime_error("socket closed"); },
         "Connect to return to your parent account."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enterKidMode(true);
        build();
        navigator->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen"));
        const auto before = snapshot();
        QStringList pins;
        QStringList atCall;
        int reloads = 0;
        family::ExitSharedPhoneOptions o;
        // The captured references point at locals of this round, so the round must not end before
        // the return does; the wait on returning() below sees to that.
        o.unlock = [&pins, &c, &atCall, this](std::optional<QString> pin) -> QCoro::Task<void> {
            pins.append(pin.value_or(QString()));
            atCall = navigator->routeNames();
            // Throws in each case, so the co_return after it is never reached. It is still needed:
            // it makes the lambda a coroutine, which puts the exception in the task instead of
            // throwing it out of the call.
            c.fail();
            co_return;
        };
        o.reinitialiseSession = [&reloads]() -> QCoro::Task<void> {
            ++reloads;
            co_return;
        };
        boundary->setReturnAction(
            [o](QWidget* context) { return family::exitSharedPhone(context, o); });
        ASSERT_TRUE(harness->click(QStringLiteral("kid-mode-parent-mode")));
        ASSERT_TRUE(answerPin(QStringLiteral("111111")));
        // The PIN dialog was open, so the return had certainly begun, and returning() being false
        // can only mean that it has ended.
        ASSERT_TRUE(waitUntil([this] { return !boundary->returning(); }));
        EXPECT_EQ(pins, QStringList{QStringLiteral("111111")});
        EXPECT_EQ(atCall, (QStringList{QStringLiteral("PlayerModeScreen"), kReturnScene}));
        // The session may be reloaded only after a successful unlock; doing it here would disturb
        // the child's running session.
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(notice(), QString::fromUtf8(c.message));
        // The return scene was on top during the call and has to be gone again, leaving the
        // child's home alone.
        EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("PlayerModeScreen")});
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(boundary->active());
        EXPECT_TRUE(nowhereInTheClear(QStringLiteral("111111")));
        harness.reset();
    }
}

TEST_F(KidModeScreensTest, ACancelledPinDialogReturnsNothingAndSaysNothing) {
    enterKidMode(true);
    build();
    navigator->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen"));
    int unlocks = 0;
    // Only unlock is replaced, since a cancelled dialog ends the return before the session would
    // be reloaded.
    family::ExitSharedPhoneOptions o;
    o.unlock = [&unlocks](std::optional<QString>) -> QCoro::Task<void> {
        ++unlocks;
        co_return;
    };
    boundary->setReturnAction(
        [o](QWidget* context) { return family::exitSharedPhone(context, o); });
    ASSERT_TRUE(harness->click(QStringLiteral("kid-mode-parent-mode")));
    ASSERT_TRUE(waitUntil([this] { return shown("parent-pin-dialog"); }));
    ASSERT_TRUE(harness->click(QStringLiteral("parent-pin-cancel")));
    ASSERT_TRUE(waitUntil([this] { return !boundary->returning(); }));
    // The cancel must stop the return before the unlock is tried: an attempt with no PIN would be
    // a request the parent never made.
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(notice(), QString());
    EXPECT_TRUE(boundary->active());
    EXPECT_EQ(navigator->routeNames(), QStringList{QStringLiteral("PlayerModeScreen")});
}

} // namespace
} // namespace tessaly::test
