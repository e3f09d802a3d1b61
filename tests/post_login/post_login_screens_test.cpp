#include "app/api/identity_api.h"
#include "app/screens/post_login/gateway_session_bootstrap.h"
#include "app/screens/post_login/post_login_screens.h"
#include "app/services/token_store.h"
#include "app/ui/navigator.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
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

namespace {

struct ScreensFixture : test::ApiFixture {
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    std::shared_ptr<TokenStore> tokenStore = std::make_shared<TokenStore>(secure);
    QStringList navigations;
    bool rejected = false;
    std::shared_ptr<PostLoginServices> services = std::make_shared<PostLoginServices>();

    ScreensFixture() {
        secure->values.insert(token_keys::identityParentToken, "id-token");
        services->identityApi = [this] {
            api::IdentityClientOptions o;
            o.config = config();
            o.tokens = tokenStore;
            o.gate = gate;
            return std::make_shared<api::IdentityApi>(o);
        };
        services->nav.toPublicHome = [this](QWidget*) { navigations << "/apiLogin home"; };
        services->nav.toPublicLogin = [this](QWidget*, bool) { navigations << "/apiLogin"; };
        services->nav.toParentDashboard = [this](QWidget*, bool card, std::optional<QString> id,
                                                 bool) {
            navigations << QStringLiteral("/parentDashboard card=%1 id=%2")
                               .arg(card)
                               .arg(id.value_or("none"));
        };
        services->nav.toInstitutionDashboard = [this](QWidget*, QString id, QString name) {
            navigations << "/institutionDashboard " + id + " " + name;
        };
        services->fullSignOut = [this]() -> QCoro::Task<void> {
            navigations << "signOut";
            co_return;
        };
        services->clearIdentityToken = []() -> QCoro::Task<void> { co_return; };
        services->suppressAutoRestoreOnce = []() -> QCoro::Task<void> { co_return; };
        services->confirmRejection = [](QString) -> QCoro::Task<void> { co_return; };
        services->sessionRejected = [this] { return rejected; };
        services->setAffiliated = [](bool) -> QCoro::Task<void> { co_return; };
    }
};

// Screenshots for a person to look at, when TESSALY_SCREENSHOTS names a folder.
void keepScreenshot(const test::WidgetHarness& h, const char* name) {
    const QByteArray dir = qgetenv("TESSALY_SCREENSHOTS");
    if (!dir.isEmpty())
        h.grab().save(QDir(QString::fromUtf8(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

} // namespace

TEST(UsernamePickScreen, BlanksSendNothingAndATakenNameOffersChips) {
    ScreensFixture f;
    test::WidgetHarness h(new UsernamePickScreen(f.services), QSize(900, 600));
    h.type("username-field", "   ");
    h.click("username-check");
    EXPECT_TRUE(h.visibleText().contains("Enter a username"));
    h.click("username-save");
    EXPECT_TRUE(f.server.requests().isEmpty());

    f.server.on("POST", "/v1/me/username",
                FakeResponse::json(409, Json{{"suggestions", {"ann_1", "ann_2"}}}));
    h.find<QLineEdit>("username-field")->setText("ann");
    h.click("username-save");
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QPushButton>("username-suggestion-1"); }));
    EXPECT_TRUE(h.visibleText().contains("Username not available"));
    EXPECT_FALSE(h.find<QPushButton>("username-suggestion-2"));
    keepScreenshot(h, "username_pick_taken");
    h.click("username-suggestion-1");
    EXPECT_EQ(h.find<QLineEdit>("username-field")->text(), "ann_2");
    EXPECT_FALSE(h.visibleText().contains("Username not available"));
}

TEST(UsernamePickScreen, ASavedNameClosesWithTrue) {
    ScreensFixture f;
    f.server.on("POST", "/v1/me/username", FakeResponse::json(200, Json::object()));
    app::Navigator nav([](const app::RouteSettings&) { return new QWidget; });
    nav.push([] { return new QWidget; }, "router");
    nav.resize(900, 600);
    nav.show();
    std::optional<bool> result;
    auto wait = [&]() -> QCoro::Task<void> {
        result = co_await pushUsernamePick(nav.currentPage(), f.services);
    };
    auto running = wait();
    auto* screen = qobject_cast<UsernamePickScreen*>(nav.currentPage());
    ASSERT_TRUE(screen);
    screen->findChild<QLineEdit*>("username-field")->setText("ann");
    screen->findChild<QPushButton*>("username-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(f.server.requests().first().json(), (Json{{"username", "ann"}}));
}

TEST(PostLoginRouter, AnAffiliatedStudentChoosesAUsernameAGuardianGoesOn) {
    ScreensFixture f;
    f.server.queue("GET", "/v1/me",
                   FakeResponse::json(200, Json{{"roles", {"Student"}}, {"isAffiliated", true}}));
    auto* router = new PostLoginRouter("id-token", f.services);
    int asked = 0;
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

    f.server.queue(
        "GET", "/v1/me",
        FakeResponse::json(200, Json{{"roles", {" guardian "}}, {"isAffiliated", true}}));
    h.click("post-login-router-primary");
    ASSERT_TRUE(test::waitUntil([&] { return !f.navigations.isEmpty(); }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.navigations, QStringList{"/parentDashboard card=1 id=none"});
}

TEST(PostLoginRouter, AFailedLoadOffersTryAgain) {
    ScreensFixture f;
    f.server.on("GET", "/v1/me", FakeResponse::json(500, Json::object()));
    auto* router = new PostLoginRouter("id-token", f.services);
    test::WidgetHarness h(router, QSize(900, 600));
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
    ASSERT_TRUE(test::waitUntil([&] { return f.navigations.size() == 2; }));
    EXPECT_EQ(f.navigations, (QStringList{"signOut", "/apiLogin"}));
}
