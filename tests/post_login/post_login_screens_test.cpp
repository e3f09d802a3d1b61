/*
 * Runs the username step, the post-login router and the error screen as real widgets against the
 * fake server. Each test sets up its server replies first, then acts by clicks, by text or by
 * opening a page. Requests finish in coroutines, so waitUntil comes before the checks that depend
 * on a reply. Results are read from the visible text, from the router's state and from the
 * navigations the fixture records. Two tests use a full Navigator with the screen registry,
 * because there one page opens above another.
 */
#include "app/api/identity_api.h"
#include "app/auth/token_store.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/screens/sign_in/post_login_screens.h"
#include "app/session/session_notifier.h"
#include "app/ui/navigator.h"
#include "tests/post_login/post_login_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::screens;
using test::FakeResponse;
using test::ScreensFixture;

namespace {

// Screenshots for a person to look at, when TESSALY_SCREENSHOTS names a folder.
void keepScreenshot(const test::WidgetHarness& h, const char* name) {
    // An unset variable and an empty one both give an empty array, so an ordinary run writes no
    // pictures.
    const QByteArray dir = qgetenv("TESSALY_SCREENSHOTS");
    if (!dir.isEmpty())
        h.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

} // namespace

TEST(UsernamePickScreen, BlanksSendNothingAndATakenNameOffersChips) {
    ScreensFixture f;
    test::WidgetHarness h(new UsernamePickScreen(f.services), QSize(900, 600));
    // Three spaces are text to the field but blank as a name. Both the check and the save button
    // have to stop them, which is why the request list is read after both clicks.
    h.type("username-field", "   ");
    h.click("username-check");
    EXPECT_TRUE(h.visibleText().contains("Enter a username"));
    h.click("username-save");
    EXPECT_TRUE(f.server.requests().isEmpty());

    // The reply names two suggestions and the chips count from 0, so suggestion-1 is the last one
    // and suggestion-2 must not exist.
    f.server.on("POST", "/v1/me/username",
                FakeResponse::json(409, Json{{"suggestions", {"ann_1", "ann_2"}}}));
    // setText replaces the three spaces typed earlier, where more typing could have added to them.
    h.find<QLineEdit>("username-field")->setText("ann");
    h.click("username-save");
    ASSERT_TRUE(test::waitUntil([&] {
        auto* chip = h.find<QPushButton>("username-suggestion-1");
        return chip && chip->isVisible();
    }));
    EXPECT_TRUE(h.visibleText().contains("Username not available"));
    EXPECT_FALSE(h.find<QPushButton>("username-suggestion-2"));
    keepScreenshot(h, "username_pick_taken");
    // Choosing a chip puts its name in the field and takes the error away. Nothing here saves the
    // name; that would take another click on save.
    ASSERT_TRUE(h.click("username-suggestion-1"));
    EXPECT_EQ(h.find<QLineEdit>("username-field")->text(), "ann_2");
    EXPECT_FALSE(h.visibleText().contains("Username not available"));
}

TEST(UsernamePickScreen, ASavedNameClosesWithTrue) {
    ScreensFixture f;
    f.server.on("POST", "/v1/me/username", FakeResponse::json(200, Json::object()));
    // pushUsernamePick opens its page through the navigator, so the registry, the services and the
    // context have to be in place. They are declared before the navigator, which refers to them,
    // and so are destroyed after it.
    ui::ScreenRegistry registry;
    registerPostLoginScreens(registry);
    ui::ScreenServices services;
    services.put(kPostLoginServices, f.services);
    const ui::ScreenContext context{nullptr, nullptr, &services};
    app::Navigator nav([](const app::RouteSettings&) { return new QWidget; },
                       [&](const QString& screen, const QVariantMap& options) {
                           return (*registry.find(screen))(context, options);
                       });
    // A plain page lies underneath, so a closed username page leaves a depth of 1.
    nav.push([] { return new QWidget; }, "router");
    nav.resize(900, 600);
    nav.show();
    std::optional<bool> result;
    // The lambda has a name because a coroutine reaches its captures through the lambda object. A
    // temporary would be gone by the time the username page answers.
    auto wait = [&]() -> QCoro::Task<void> {
        result = co_await pushUsernamePick(nav.currentPage());
    };
    auto running = wait();
    // The task runs at once up to its first wait, so the username page is already on top here.
    auto* screen = qobject_cast<UsernamePickScreen*>(nav.currentPage());
    ASSERT_TRUE(screen);
    screen->findChild<QLineEdit*>("username-field")->setText("ann");
    screen->findChild<QPushButton*>("username-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // The page closed its own route after the save; the test never pops it.
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(f.server.requests().first().json(), (Json{{"username", "ann"}}));
}

TEST(PostLoginRouter, AnAffiliatedStudentChoosesAUsernameAGuardianGoesOn) {
    ScreensFixture f;
    // The role is written "Student" here and "student" in a later test; both must lead to the
    // username step.
    f.server.queue("GET", "/v1/me",
                   FakeResponse::json(200, Json{{"roles", {"Student"}}, {"isAffiliated", true}}));
    auto* router = new PostLoginRouter("id-token", f.services);
    int asked = 0;
    // Stands in for the username page and answers false, as if it was closed without a saved name.
    // The counter shows how often the router asks.
    router->pickUsername = [&](PostLoginRouter*) -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    };
    test::WidgetHarness h(router, QSize(900, 600));
    ASSERT_TRUE(test::waitUntil([&] { return router->needsUsername(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router->error(), "Choose a username to finish setting up your account.");
    EXPECT_TRUE(h.visibleText().contains("Choose username"));
    EXPECT_TRUE(h.visibleText().contains("Your account needs a username."));
    EXPECT_TRUE(f.navigations.isEmpty());
    keepScreenshot(h, "post_login_router_username");

    // The second answer keeps isAffiliated true and changes only the role, so the role is what
    // lets this account through. The spaces around "guardian" must not matter.
    f.server.queue(
        "GET", "/v1/me",
        FakeResponse::json(200, Json{{"roles", {" guardian "}}, {"isAffiliated", true}}));
    // The primary button loads the account again. asked stays at 1 afterwards, since a guardian is
    // not asked for a username.
    h.click("post-login-router-primary");
    ASSERT_TRUE(test::waitUntil([&] { return !f.navigations.isEmpty(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.navigations, QStringList{"/parentDashboard card=1 id=none"});
}

// The real username step: the choice opens above the router, and leaving it unsaved comes back
// to the router's prompt.
TEST(PostLoginRouter, TheUsernameChoiceOpensAboveTheRouterAndClosingItUnsavedAsksAgain) {
    ScreensFixture f;
    f.server.on("GET", "/v1/me",
                FakeResponse::json(200, Json{{"roles", {"student"}}, {"isAffiliated", true}}));
    ui::ScreenRegistry registry;
    registerPostLoginScreens(registry);
    ui::ScreenServices services;
    services.put(kPostLoginServices, f.services);
    const ui::ScreenContext context{nullptr, nullptr, &services};
    app::Navigator nav([](const app::RouteSettings&) { return new QWidget; },
                       [&](const QString& screen, const QVariantMap& options) {
                           return (*registry.find(screen))(context, options);
                       });
    nav.resize(900, 600);
    // The registered builder takes the token from the option named restoredToken, where the other
    // tests pass it to the constructor.
    nav.pushScreen("PostLoginRouter", {{"restoredToken", "id-token"}});
    nav.show();
    // Depth 2 means the router opened the username page by itself, with no click.
    ASSERT_TRUE(test::waitUntil([&] { return nav.depth() == 2; }));
    EXPECT_TRUE(qobject_cast<UsernamePickScreen*>(nav.currentPage()));
    nav.pop();
    // The cast gives null while another page is on top, so this one wait covers both the return to
    // the router and its new state.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* router = qobject_cast<PostLoginRouter*>(nav.currentPage());
        return router && router->needsUsername();
    }));
    auto* router = qobject_cast<PostLoginRouter*>(nav.currentPage());
    EXPECT_EQ(router->error(), "Choose a username to finish setting up your account.");
    EXPECT_TRUE(f.navigations.isEmpty());
}

TEST(PostLoginRouter, AFailedLoadOffersTryAgain) {
    ScreensFixture f;
    f.server.on("GET", "/v1/me", FakeResponse::json(500, Json::object()));
    auto* router = new PostLoginRouter("id-token", f.services);
    test::WidgetHarness h(router, QSize(900, 600));
    // The error is an optional that stays empty until the load has failed, so its presence marks
    // the end of the request.
    ASSERT_TRUE(test::waitUntil([&] { return router->error().has_value(); }));
    EXPECT_EQ(router->error(), "Could not load your account. Check your connection and try again.");
    EXPECT_TRUE(h.visibleText().contains("Try again"));
    EXPECT_TRUE(h.visibleText().contains("We could not finish signing you in."));
    keepScreenshot(h, "post_login_router_error");
}

TEST(PostLoginErrorScreen, ShowsTheMessageAndItsThreeActions) {
    ScreensFixture f;
    int retries = 0;
    test::WidgetHarness h(new PostLoginErrorScreen(
                              PostLoginErrorScreen::kFatalMessage, [&] { ++retries; }, f.services),
                          QSize(900, 600));
    EXPECT_TRUE(h.visibleText().contains("We could not finish loading your session."));
    EXPECT_TRUE(h.visibleText().contains(PostLoginErrorScreen::kFatalMessage));
    keepScreenshot(h, "post_login_error");
    h.click("post-login-retry");
    EXPECT_EQ(retries, 1);
    h.click("post-login-reset");
    // Reset signs out first and goes to the login page second. Waiting for two entries lets the
    // comparison check that order as well.
    ASSERT_TRUE(test::waitUntil([&] { return f.navigations.size() == 2; }));
    EXPECT_EQ(f.navigations, (QStringList{"signOut", "/apiLogin"}));

    // The longest message wraps inside a narrow window instead of being cut.
    test::WidgetHarness narrow(new PostLoginErrorScreen(
                                   StartupRecovery::kSecureConnection, [] {}, f.services),
                               QSize(420, 560));
    EXPECT_TRUE(narrow.visibleText().contains(StartupRecovery::kSecureConnection));
    // The window is 420 wide, so a label that kept its text on one long line would show up here as
    // wider than that.
    for (const QLabel* l : narrow.widget()->findChildren<QLabel*>())
        EXPECT_LE(l->width(), 420) << l->text().toStdString();
    keepScreenshot(narrow, "post_login_error_narrow");
}
