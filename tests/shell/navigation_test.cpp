/*
 * Starts the real application root offscreen for each test and checks what navigation leaves
 * behind: the stack of route names, the page on top, the results given back to whoever pushed, and
 * the debug log. Most tests go through one fixture that holds the navigator key, the services and
 * the window, and push, pop or click through that key's navigator. The helpers that move the
 * application as a whole are run against a fake session link, which has to be in place before the
 * window is built. Where work may finish later, the test pumps the event loop before it judges the
 * outcome.
 */
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/main/app_nav.h"
#include "app/main/app_routes.h"
#include "app/main/app_screens.h"
#include "app/main/global_errors.h"
#include "app/main/my_app.h"
#include "app/screens/not_built_page.h"
#include "app/screens/shell_screens.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "tests/shell/fake_session_link.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaly;
using app::AppNav;
using app::MyApp;
using app::Navigator;
using app::NavigatorKey;

namespace {

// The sink lambda holds this, so a capture has to stay where it was built; copying it would leave
// the sink writing into the first object. The destructor installs an empty sink and does not
// restore an earlier one, so captures do not nest.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        setDebugLogSink([this](const QString& line) { lines << line; });
    }
    ~LogCapture() { setDebugLogSink({}); }
    bool contains(const QString& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& l) { return l.contains(part); });
    }
};

// The application root on its own key, shown offscreen.
struct AppFixture {
    // Declaration order matters: the key and the services are built first because the window's
    // initialiser uses both, and members go in reverse order, so the window is torn down while
    // they still exist.
    NavigatorKey key{s("test")};
    std::shared_ptr<const app::AppServices> services = app::AppServices::standard();
    test::WidgetHarness harness{new MyApp(std::nullopt, key, services)};
    // Asks the key on each call and stores no pointer. The first test asserts that the result is
    // not null; the others rely on that.
    Navigator* nav() const { return key.navigator(); }
};

// Callers drop the returned task. A QCoro task starts at once and keeps running without its
// handle, so the flag behind done has to outlive the wait for the evaluation to close.
QCoro::Task<void> evaluateThenMark(QWidget* context, bool* done) {
    co_await AppNav::toEvaluate(context, 3, QStringLiteral("s9"));
    *done = true;
}

} // namespace

TEST(Navigation, StartsOnTheLoginRouteAloneWithTheSignInScreen) {
    AppFixture f;
    ASSERT_NE(f.nav(), nullptr);
    // Comparing the whole list, not just its last entry, proves that nothing lies under the login
    // route. That is also why the page offers no back button.
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
    EXPECT_EQ(f.harness.widget()->windowTitle(), s("Tessaly"));
    EXPECT_NE(f.harness.find(s("auth-screen")), nullptr);
    EXPECT_EQ(f.harness.find(s("page-back")), nullptr);
}

TEST(Navigation, AnUnknownRouteIsLoggedAndPushesNothing) {
    AppFixture f;
    LogCapture log;
    // The name is not in the route table, so the handle comes back unpushed. The argument map is
    // there to show that arguments make no difference to that.
    const app::RouteHandle handle = f.nav()->pushNamed(s("/nowhere"), QVariantMap{{s("a"), 1}});
    EXPECT_FALSE(handle.pushed());
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
    EXPECT_TRUE(log.contains(s("no route named \"/nowhere\"")));
    // A handle that pushed nothing still answers, with an invalid QVariant. Code that awaits a
    // result without checking pushed() therefore goes on and does not hang.
    EXPECT_EQ(test::runTask(handle.result()), QVariant());
}

TEST(Navigation, PagesReadTheirRouteAndPoppingAnswersThePusher) {
    AppFixture f;
    // The rocket mission route still opens a not-built page.
    const QVariantMap arguments{{s("studentSlug"), s("kiran")}, {s("playerName"), s("Kiran")}};
    app::RouteHandle handle = f.nav()->pushNamed(s("/rocketMission"), arguments);
    ASSERT_TRUE(handle.pushed());
    auto* page = qobject_cast<screens::NotBuiltPage*>(f.nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screenName(), s("RocketMissionOverviewScreen"));
    // The lookup starts from a child of the page, not the page itself, because widgets deep inside
    // a page need to find the settings of the route they sit in.
    const auto settings = Navigator::settingsOf(page->findChild<QWidget*>());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->name, s("/rocketMission"));
    EXPECT_EQ(settings->arguments, QVariant(arguments));

    auto* back = page->findChild<QPushButton*>(s("page-back"));
    ASSERT_TRUE(back && back->isVisible());
    // Pushed over another page, its only way out is back to that page.
    auto* signOut = page->findChild<QPushButton*>(s("not-built-sign-out"));
    EXPECT_TRUE(!signOut || !signOut->isVisible());
    // The real button is clicked, so this covers its connection to the navigator as well as pop()
    // itself. The page pointers taken above are not used after this point.
    QTest::mouseClick(back, Qt::LeftButton);
    // The handle is already finished when the click returns; no event loop turn is needed in
    // between.
    EXPECT_TRUE(handle.finished());
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
    EXPECT_FALSE(f.nav()->pop()); // the bottom route stays
}

TEST(Navigation, ANotBuiltPagePushedOverAScreenOffersOnlyBackAndShowsItsTitle) {
    AppFixture f;
    // Puts an ordinary page underneath, which is what makes the not-built page show "Back" in
    // place of "Sign out".
    f.nav()->pushNamed(s("/memoryLevels"));
    // signOut is asked for here and still has to stay hidden: having a page below outranks the
    // option.
    f.nav()->pushScreen(s(screens::kNotBuiltPage),
                        {{s("route"), QString()},
                         {s("screen"), s("ReportManagementWorkspace")},
                         {s("title"), s("Student reports & assessments")},
                         {s("signOut"), true}});
    auto* page = qobject_cast<screens::NotBuiltPage*>(f.nav()->currentPage());
    ASSERT_NE(page, nullptr);
    auto* title = page->findChild<QLabel*>(s("not-built-title"));
    ASSERT_TRUE(title && title->isVisible());
    EXPECT_EQ(title->text(), s("Student reports & assessments"));
    auto* back = page->findChild<QPushButton*>(s("page-back"));
    ASSERT_TRUE(back && back->isVisible());
    auto* signOut = page->findChild<QPushButton*>(s("not-built-sign-out"));
    // The button has to exist and be hidden. Its visibility follows the page's place in the stack,
    // which the second half of the test turns round.
    ASSERT_TRUE(signOut);
    EXPECT_FALSE(signOut->isVisible());

    // The same page with nothing below keeps "Sign out" as its way to the sign-in form.
    f.nav()->pushScreenAndRemoveAll(
        s(screens::kNotBuiltPage),
        {{s("screen"), s("InstitutionDashboard")}, {s("signOut"), true}});
    // Fetched again because the page held so far has just been removed from the stack.
    page = qobject_cast<screens::NotBuiltPage*>(f.nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->findChild<QPushButton*>(s("page-back"))->isVisible());
    EXPECT_TRUE(page->findChild<QPushButton*>(s("not-built-sign-out"))->isVisible());
    // No title was passed this time, so the label exists but stays hidden and leaves no empty line
    // on the page.
    EXPECT_FALSE(page->findChild<QLabel*>(s("not-built-title"))->isVisible());
}

// The page says in words, in the page's language, what is not built yet; the route and class
// names reach only the debug log, also for a name the page has no words for.
TEST(Navigation, ANotBuiltPageNamesWhatIsMissingInWordsAndNeverByItsClass) {
    AppFixture f;
    LogCapture log;
    // Each page in the loop is pushed over this one, so its back button is visible and returns
    // here.
    f.nav()->pushNamed(s("/memoryLevels"));
    auto* scope = ui::TessalyLanguageScope::of(f.nav());
    ASSERT_NE(scope, nullptr);
    // The first two rows have a sentence of their own. The third uses a made-up name to reach the
    // general sentence, which has to be translated as well.
    const struct {
        const char* route;
        const char* screen;
        const char* english;
        const char* afrikaans;
    } rows[] = {
        {"/rocketMission", "RocketMissionOverviewScreen", "The rocket mission is not built yet",
         "Die vuurpylmissie is nog nie gebou nie"},
        {"/rocket_run/game", "RRGameScreen", "Rocket Run is not built yet",
         "Rocket Run is nog nie gebou nie"},
        {"/somewhere", "SomeFutureScreen", "This part of Tessaly is not built yet",
         "Hierdie deel van Tessaly is nog nie gebou nie"},
    };
    for (const char* code : {"en", "af"}) {
        // The language changes before the pages of this round are pushed, and the pump lets queued
        // work run first, so each page is built in the language under test.
        auto select = scope->select(s(code));
        test::pump(0);
        const bool af = QByteArray(code) == "af";
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(code) + " " + row.screen);
            f.nav()->pushScreen(s(screens::kNotBuiltPage),
                                {{s("route"), s(row.route)}, {s("screen"), s(row.screen)}});
            auto* page = qobject_cast<screens::NotBuiltPage*>(f.nav()->currentPage());
            ASSERT_NE(page, nullptr);
            test::pump(0);
            QStringList shown;
            // Hidden labels are left out, since the test is about what a person can read. A
            // leftover text in an invisible label neither passes nor fails it.
            for (auto* label : page->findChildren<QLabel*>())
                if (label->isVisible())
                    shown << label->text();
            EXPECT_TRUE(shown.contains(s(af ? row.afrikaans : row.english)))
                << shown.join('|').toStdString();
            const QString all = shown.join(u'\n');
            EXPECT_FALSE(all.contains(s(row.screen)));
            // Every string contains the empty string, so a row with an empty route would fail this
            // check whatever the page showed.
            if (*row.route)
                EXPECT_FALSE(all.contains(s(row.route)));
            auto* back = page->findChild<QPushButton*>(s("page-back"));
            ASSERT_TRUE(back && back->isVisible());
            EXPECT_EQ(back->text(), af ? s("Terug") : s("Back"));
            EXPECT_TRUE(log.contains(s(row.screen)));
            // Going back after each row keeps the stack at two entries, so the next page again has
            // exactly one page to return to.
            back->click();
        }
    }
}

TEST(Navigation, EveryWaiterOnARouteGetsItsResult) {
    AppFixture f;
    const app::RouteHandle handle = f.nav()->pushNamed(s("/memoryLevels"));
    ASSERT_TRUE(handle.pushed());
    // The result is given before anyone waits for it, so the handle has to store it for waiters
    // that come later.
    f.nav()->pop(QVariantMap{{s("score"), 7}});
    const QVariant expected = QVariantMap{{s("score"), 7}};
    EXPECT_EQ(test::runTask(handle.result()), expected);
    EXPECT_EQ(test::runTask(handle.result()), expected); // asked again, not moved away
    // A copy shares the outcome of the original; it does not start out as a fresh, unanswered
    // handle.
    const app::RouteHandle copy = handle;
    EXPECT_EQ(test::runTask(copy.result()), expected);
}

TEST(Navigation, APageWhoseBuildingThrowsReachesTheGlobalHandlerAndPushesNothing) {
    AppFixture f;
    std::vector<std::exception_ptr> reported;
    // The handler is set on the same services object the window was built with, which is why the
    // fixture keeps its own pointer to it.
    f.services->errors->setHandler([&](std::exception_ptr e) { reported.push_back(e); });
    const app::RouteHandle handle =
        f.nav()->push([]() -> QWidget* { throw std::runtime_error("no page"); }, s("broken"));
    EXPECT_FALSE(handle.pushed());
    // Exactly one report: the exception from the page builder is caught inside push(), does not
    // reach the caller, and is not passed on twice.
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(f.nav()->routeNames(), QStringList{s("/apiLogin")});
}

TEST(Navigation, ScreensNoRouteOpensArePushedByTheirRegisteredName) {
    AppFixture f;
    std::vector<std::exception_ptr> reported;
    f.services->errors->setHandler([&](std::exception_ptr e) { reported.push_back(e); });

    // A registered one is built with the application's services.
    app::RouteHandle pick = f.nav()->pushScreen(s("UsernamePickScreen"));
    ASSERT_TRUE(pick.pushed());
    EXPECT_EQ(f.nav()->currentPage()->objectName(), s("username-pick"));
    // One whose part is not built opens the page that says so, naming it.
    // Every pushed-only screen may be built; a route's unbuilt screen pushed by name is the same.
    const QStringList& unbuiltPushed = app::notBuiltPushedScreens();
    // first() needs a list with an entry. The list of pushed-only screens may run empty as screens
    // get built, so the route table's unbuilt screens stand in; that second list has to hold at
    // least one name.
    const QString unbuilt =
        unbuiltPushed.isEmpty() ? app::notBuiltScreens().first() : unbuiltPushed.first();
    f.nav()->pushScreen(unbuilt);
    auto* page = qobject_cast<screens::NotBuiltPage*>(f.nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screenName(), unbuilt);
    // The page was opened by screen name, so there is no route to tell, although the stack below
    // lists it under that screen name.
    EXPECT_EQ(page->routeName(), QString());
    EXPECT_EQ(f.nav()->routeNames(),
              (QStringList{s("/apiLogin"), s("UsernamePickScreen"), unbuilt}));
    // Nothing has been reported up to here, so the single report counted below can only come from
    // the unknown name.
    EXPECT_TRUE(reported.empty());

    // Any other name is a programming error: reported, nothing pushed.
    EXPECT_FALSE(f.nav()->pushScreen(s("NoSuchScreen")).pushed());
    EXPECT_EQ(reported.size(), 1u);
    f.nav()->pushScreenAndRemoveAll(unbuilt);
    EXPECT_EQ(f.nav()->routeNames(), QStringList{unbuilt});
    // Clearing the stack finishes the handles of the pages it removes, so whoever waits on the
    // first screen is not left waiting.
    EXPECT_TRUE(pick.finished());
}

TEST(Navigation, ScreensAreBuiltKnowingTheLanguageOfTheScopeTheyJoin) {
    ui::TessalyLanguageScope::Options english;
    // A fixed locale keeps the result independent of the machine that runs the test: en_ZA has to
    // give the language code "en".
    english.deviceLocale = s("en_ZA");
    english.preference = nullptr;
    NavigatorKey key{s("test")};
    test::WidgetHarness harness{
        new MyApp(std::nullopt, key, app::AppServices::standard(), english)};
    auto* root = static_cast<MyApp*>(harness.widget());
    EXPECT_EQ(root->screenContext().languageCode(), s("en"));
    test::runTask(root->languageScope()->select(s("af")));
    // The context is asked for again after the switch. It follows the scope's present language,
    // not the one the window started with.
    EXPECT_EQ(root->screenContext().languageCode(), s("af"));
}

TEST(Navigation, ToEvaluateCompletesWhenTheEvaluationIsPopped) {
    AppFixture f;
    bool done = false;
    // The call runs as far as the wait before it returns, so the evaluation route is already on
    // the stack in the next line.
    evaluateThenMark(f.nav()->currentPage(), &done);
    EXPECT_EQ(f.nav()->routeNames(), (QStringList{s("/apiLogin"), s("/evaluate")}));
    EXPECT_EQ(f.nav()->currentSettings()->arguments,
              QVariant(QVariantMap{{s("studentId"), s("s9")}, {s("grade"), 3}}));
    // Gives a helper that completes too early the chance to show itself before the flag is
    // checked.
    test::pump();
    EXPECT_FALSE(done);
    f.nav()->pop(true);
    // The waiting coroutine may resume only in a later turn of the event loop, so the flag is
    // polled and not read straight after the pop.
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
}

TEST(Navigation, ToApiLoginGlobalLeavesOnlyTheLoginOrTheReconnectScreen) {
    struct Case {
        const char* what;
        bool playerRejected;
        QStringList expected;
    } cases[] = {
        {"ordinary rejection", false, {s("/apiLogin")}},
        {"rejected player-pairing credential", true, {s("PlayerReconnectScreen")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the fixture, so the fake link is there when the window is built and goes
        // only after the window is gone.
        test::ScopedSessionLink link;
        AppFixture f;
        f.nav()->pushNamed(s("/memoryLevels"));
        f.nav()->pushNamed(s("/play"), QVariantMap{{s("slug"), s("k")}});
        link->reject(c.playerRejected);
        AppNav::toApiLoginGlobal(f.key);
        // With two pages over the login, the first call has to cut the stack to one entry, and the
        // second has to leave that entry as the only one.
        AppNav::toApiLoginGlobal(f.key); // repeated notifications end in the same place
        EXPECT_EQ(f.nav()->routeNames(), c.expected);
        // The child device's reconnect page, with its way to a grown-up's sign-in.
        EXPECT_EQ(f.nav()->currentPage()->findChild<QPushButton*>(s("player-reconnect-sign-in")) !=
                      nullptr,
                  c.playerRejected);
        // Removed pages may be deleted in a later turn of the event loop. After the pump the
        // navigator may have just one direct child, so a page that left the list but kept its
        // widget is noticed.
        test::pump();
        EXPECT_EQ(f.nav()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
    NavigatorKey empty(s("empty"));
    AppNav::toApiLoginGlobal(empty); // no navigator: nothing happens
}

TEST(Navigation, DashboardHelpersDoNothingOnceTheSessionIsRejected) {
    test::ScopedSessionLink link;
    AppFixture f;
    f.nav()->pushNamed(s("/memoryLevels"));
    app::ParentDashboardNav withCentre;
    withCentre.franchiseId = s("c1");
    AppNav::toParentDashboard(f.nav()->currentPage(), false, withCentre);
    // The dashboard took the place of "/memoryLevels" and did not go on top of it: two entries
    // before the call, two after.
    EXPECT_EQ(f.nav()->routeNames(), (QStringList{s("/apiLogin"), s("/parentDashboard")}));
    EXPECT_EQ(
        f.nav()->currentSettings()->arguments,
        QVariant(QVariantMap{{s("franchiseId"), s("c1")}, {s("showAffiliationCard"), false}}));

    // From here on both helpers have to return without touching the stack. The second one asks for
    // a cleared stack, so an unchanged list of two entries shows that it did not run either.
    link->reject(false);
    AppNav::toInstitutionDashboard(f.nav()->currentPage(), s("c1"), s("North"));
    app::ParentDashboardNav clear;
    clear.clearStack = true;
    AppNav::toParentDashboard(f.nav()->currentPage(), true, clear);
    EXPECT_EQ(f.nav()->routeNames(), (QStringList{s("/apiLogin"), s("/parentDashboard")}));
}

// The program's theme pads every button; a page that sizes a small button for itself must leave
// room for its text, or a person sees fragments of letters.
TEST(Navigation, EveryRoutePageShowsItsButtonsWholeInTheProgramsLook) {
    AppFixture f;
    for (const QString& route : app::routeNames()) {
        // The initial route is already open at the bottom of the stack; it is measured after the
        // loop.
        if (route == MyApp::kInitialRoute)
            continue;
        // No arguments are passed, so a route that needs a learner shows its message page here and
        // that page's buttons are measured.
        const app::RouteHandle handle = f.nav()->pushNamed(route);
        ASSERT_TRUE(handle.pushed()) << route.toStdString();
        // Gives layout and styling a moment of real event processing; sizes read straight after
        // the push might not be final.
        QTest::qWait(20);
        EXPECT_EQ(test::clippedButtons(f.nav()->currentPage()), QStringList())
            << route.toStdString();
        f.nav()->pop();
    }
    EXPECT_EQ(test::clippedButtons(f.nav()->currentPage()), QStringList()) << "the sign-in page";
}
