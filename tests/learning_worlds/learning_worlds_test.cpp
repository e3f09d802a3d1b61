#include "app/api/api_errors.h"
#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/public/learning_world_directory.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/screens/learning_worlds/parent_tenant_directory_screen.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/navigator.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::parent;
using learning_worlds::LearningWorldConnectDialog;
using learning_worlds::ParentTenantDirectoryScreen;
using test::FakeResponse;

namespace {

QString qs(const char* text) {
    return QString::fromUtf8(text);
}

const Json kWorlds = Json::array({
    Json{{"id", "riverside"}, {"name", "Riverside"}, {"connected", true}, {"canConnect", true}},
    Json{{"id", "vessa-dravek"}, {"name", "Vessa Dravek <b>Centre</b>"}, {"canConnect", true}},
    Json{{"id", "hillcrest"}, {"name", "Hillcrest"}, {"connected", true}, {"canConnect", false}},
    Json{{"id", "north"}, {"name", "North"}, {"canConnect", "true"}},
});

const Json kConnected = {{"tessalyJwt", "new.jwt.token"},
                         {"userSlug", "parent-9"},
                         {"centreId", "vessa-dravek-centre"},
                         {"tenantId", "vessa-dravek"}};

const char* kConnectPath = "/v1/auth/tenants/vessa-dravek/connect";

// The page over a real service and a fake gateway, on a navigator above a base page.
struct DirectoryFixture : test::ApiFixture {
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<SessionStorage> sessions = std::make_shared<SessionStorage>();
    std::shared_ptr<ParentTenantService> service;
    app::Navigator* nav = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    test::WidgetHarness ui{nav};
    std::optional<app::RouteHandle> handle;
    QPointer<ParentTenantDirectoryScreen> page;

    explicit DirectoryFixture(const Json& directory = kWorlds) {
        tokens->main = qs("old.main.token");
        api::GatewayApiClient::Options o;
        o.config = config();
        o.links = links();
        service = std::make_shared<ParentTenantService>(
            ParentTenantService::Deps{std::make_shared<api::GatewayApiClient>(o),
                                      tokens,
                                      sessions,
                                      &tenants,
                                      prefs.get(),
                                      {}});
        server.on("GET", "/v1/auth/tenants", FakeResponse::json(200, directory));
        nav->push([] { return new QWidget; });
        handle = nav->push([this] {
            page = new ParentTenantDirectoryScreen(service);
            return page.data();
        });
        EXPECT_TRUE(test::waitUntil(
                        [this] { return page && page->findChild<QWidget*>(qs("world-card")); }) ||
                    directory.empty() || !directory.is_array());
    }

    QList<QWidget*> cards() const { return page->findChildren<QWidget*>(qs("world-card")); }
    QWidget* card(const QString& id) const {
        for (QWidget* c : cards())
            if (c->property("worldId").toString() == id)
                return c;
        return nullptr;
    }
    LearningWorldConnectDialog* openDialog(const QString& id) {
        auto* row = qobject_cast<QPushButton*>(card(id)->findChild<QWidget*>(qs("world-row")));
        if (!row)
            return nullptr;
        row->click();
        test::pump(0);
        return page->connectDialog();
    }
    static void fill(LearningWorldConnectDialog* d, const QString& email, const QString& pw) {
        d->findChild<QLineEdit*>(qs("world-connect-email"))->setText(email);
        d->findChild<QLineEdit*>(qs("world-connect-password"))->setText(pw);
    }
    static void submit(LearningWorldConnectDialog* d) {
        d->findChild<QPushButton*>(qs("world-connect-submit"))->click();
    }
    static QString errorOf(LearningWorldConnectDialog* d) {
        auto* label = d->findChild<QLabel*>(qs("world-connect-error"));
        return label->isVisibleTo(d) ? label->text() : QString();
    }
};

// Every line the app logs and every Qt message while it lives.
struct LogCapture {
    static inline QStringList* lines = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    LogCapture() {
        lines = &captured;
        setDebugLogSink([this](const QString& line) { captured << line; });
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { *lines << m; });
    }
    ~LogCapture() {
        qInstallMessageHandler(previous);
        setDebugLogSink({});
        lines = nullptr;
    }
    QString all() const { return captured.join(u'\n'); }
};

} // namespace

TEST(LearningWorldDirectory, RowsFromEveryAnswerShape) {
    const QList<LearningWorldRow> rows = learningWorldRows(kWorlds);
    struct Case {
        const char* id;
        bool connected, canConnect;
        const char* subtitle;
    } cases[] = {{"riverside", true, true, "worlds.connected"},
                 {"vessa-dravek", false, true, "worlds.existing"},
                 {"hillcrest", true, false, "worlds.notAvailable"},
                 {"north", false, false, "worlds.notAvailable"}}; // only the value true counts
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].id, qs(cases[i].id));
        EXPECT_EQ(rows[i].connected, cases[i].connected) << cases[i].id;
        EXPECT_EQ(rows[i].canConnect, cases[i].canConnect) << cases[i].id;
        EXPECT_EQ(rows[i].subtitleKey(), qs(cases[i].subtitle)) << cases[i].id;
    }
    EXPECT_TRUE(rows[1].isVessaDravek());

    for (const Json& wrapped : {Json{{"items", kWorlds}}, Json{{"data", kWorlds}}})
        EXPECT_EQ(learningWorldRows(wrapped).size(), 4) << wrapped.dump();
    for (const Json& none : {Json::object(), Json{{"items", "x"}}, Json(nullptr), Json(3)})
        EXPECT_TRUE(learningWorldRows(none).isEmpty()) << none.dump();
    const auto mixed = learningWorldRows(Json::array({1, Json{{"id", 7}}}));
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].id, qs("7"));
    EXPECT_EQ(mixed[0].name, QString());
}

TEST(LearningWorldDirectory, ConnectFailureTexts) {
    const QString fallback = qs("Could not connect. Please try again.");
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString expected;
    } cases[] = {
        {"json error",
         std::make_exception_ptr(api::GatewayHttpException(
             401, qs("POST"), qs("/x"), qs(R"({"error":"Wrong <b>password</b>"})"))),
         qs("Wrong <b>password</b>")},
        {"json without error",
         std::make_exception_ptr(
             api::GatewayHttpException(500, qs("POST"), qs("/x"), qs(R"({"message":"m"})"))),
         fallback},
        {"not json",
         std::make_exception_ptr(
             api::GatewayHttpException(502, qs("POST"), qs("/x"), qs("Bad gateway"))),
         fallback},
        {"json list",
         std::make_exception_ptr(
             api::GatewayHttpException(400, qs("POST"), qs("/x"), qs(R"(["e"])"))),
         fallback},
        {"local refusal",
         std::make_exception_ptr(api::StateError(ParentTenantService::kIncomplete)), fallback},
        {"other", std::make_exception_ptr(std::runtime_error("boom")), fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectFailureText(c.failure, fallback), c.expected) << c.name;
}

TEST(LearningWorldDirectoryScreen, CardsShowTheFlagsAndOnlyConnectableRowsReact) {
    DirectoryFixture f;
    ASSERT_EQ(f.cards().size(), 4);
    struct Case {
        const char* id;
        const char* icon;
        const char* subtitle;
        bool chevron;
    } cases[] = {
        {"riverside", "world-icon-verified", "Connected · use your existing provider account",
         true},
        {"vessa-dravek", "world-icon-school", "Use your existing provider account", true},
        {"hillcrest", "world-icon-verified", "Online connection is not available yet", false},
        {"north", "world-icon-school", "Online connection is not available yet", false},
    };
    for (const auto& c : cases) {
        QWidget* card = f.card(qs(c.id));
        ASSERT_TRUE(card) << c.id;
        EXPECT_TRUE(card->findChild<QWidget*>(qs(c.icon))) << c.id;
        EXPECT_EQ(card->findChild<QLabel*>(qs("world-subtitle"))->text(), qs(c.subtitle)) << c.id;
        EXPECT_EQ(card->findChild<QWidget*>(qs("world-chevron")) != nullptr, c.chevron) << c.id;
        EXPECT_EQ(card->findChild<QWidget*>(qs("world-promo")) != nullptr,
                  qs(c.id) == qs("vessa-dravek"))
            << c.id;
        if (!c.chevron) {
            EXPECT_FALSE(f.openDialog(qs(c.id))) << c.id << " reacts to a tap";
            QTest::mouseClick(card->findChild<QWidget*>(qs("world-row")), Qt::LeftButton);
            EXPECT_FALSE(f.page->connectDialog()) << c.id;
        }
    }
    auto* name = f.card(qs("vessa-dravek"))->findChild<QLabel*>(qs("world-name"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(f.ui.visibleText().contains(qs("Connect your first Vadevera Varuv")));
}

TEST(LearningWorldDirectoryScreen, EmptyAndFailedDirectories) {
    DirectoryFixture empty(Json{{"items", Json::array()}});
    ASSERT_TRUE(test::waitUntil([&] {
        return empty.ui.visibleText().contains(qs("No Learning Worlds are available yet."));
    }));

    DirectoryFixture failing(Json::object());
    failing.server.on("GET", "/v1/auth/tenants", FakeResponse::json(500, Json::object()));
    failing.page->reload();
    ASSERT_TRUE(test::waitUntil([&] {
        return failing.ui.visibleText().contains(
            qs("We could not load Learning Worlds. Please try again."));
    }));
    failing.server.on("GET", "/v1/auth/tenants", FakeResponse::json(200, {{"items", kWorlds}}));
    ASSERT_TRUE(failing.ui.click(qs("worlds-retry")));
    EXPECT_TRUE(test::waitUntil([&] { return failing.cards().size() == 4; }));
}

TEST(LearningWorldDirectoryScreen, TheDialogChecksItsFieldsAndSendsThePasswordAsTyped) {
    DirectoryFixture f;
    f.server.on("POST", kConnectPath, FakeResponse::json(401, {{"error", "Wrong password."}}));
    LearningWorldConnectDialog* d = f.openDialog(qs("vessa-dravek"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>(qs("world-connect-title"))->text(),
              qs("Connect to Vessa Dravek <b>Centre</b>"));
    EXPECT_EQ(d->findChild<QLineEdit*>(qs("world-connect-password"))->echoMode(),
              QLineEdit::Password);

    struct Case {
        const char* email;
        const char* password;
    } refused[] = {{"   ", "secret"}, {"mum@example.org", ""}, {"", ""}};
    for (const auto& c : refused) {
        DirectoryFixture::fill(d, qs(c.email), qs(c.password));
        DirectoryFixture::submit(d);
        test::pump(0);
        EXPECT_EQ(DirectoryFixture::errorOf(d), qs("Enter your email and password.")) << c.email;
    }
    EXPECT_EQ(f.server.count("POST", kConnectPath), 0);

    // A password of blanks goes out as typed; the server's refusal is shown as it came.
    DirectoryFixture::fill(d, qs("  mum@example.org "), qs("   "));
    DirectoryFixture::submit(d);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !d->busy() && !DirectoryFixture::errorOf(d).contains(qs("Enter")); }));
    EXPECT_EQ(DirectoryFixture::errorOf(d), qs("Wrong password."));
    const auto sent = f.server.requestsTo(qs(kConnectPath));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json()["password"], "   ");
    EXPECT_EQ(sent[0].json()["email"], "mum@example.org");
    EXPECT_EQ(f.nav->depth(), 2) << "a refusal keeps the page and the dialog";
    EXPECT_TRUE(d->isVisible());

    // Cancelling closes the dialog, releases its fields and leaves the page open.
    d->findChild<QPushButton*>(qs("world-connect-cancel"))->click();
    QPointer<LearningWorldConnectDialog> gone = d;
    ASSERT_TRUE(test::waitUntil([&] { return !gone; }));
    EXPECT_EQ(f.nav->depth(), 2);
    EXPECT_FALSE(f.page->connectDialog());
}

TEST(LearningWorldDirectoryScreen, ConnectingPopsTrueAndNeverLogsThePassword) {
    LogCapture log;
    DirectoryFixture f;
    Json otherWorld = kConnected;
    otherWorld["tenantId"] = "riverside";
    FakeResponse slow = FakeResponse::json(200, otherWorld);
    slow.delayMs = 200;
    f.server.queue("POST", kConnectPath, slow);
    f.server.on("POST", kConnectPath, FakeResponse::json(200, kConnected));

    LearningWorldConnectDialog* d = f.openDialog(qs("vessa-dravek"));
    ASSERT_TRUE(d);
    const QString password = qs("S3cret-Pa55word");
    DirectoryFixture::fill(d, qs("mum@example.org"), password);
    DirectoryFixture::submit(d);
    EXPECT_TRUE(d->busy());
    EXPECT_EQ(d->findChild<QPushButton*>(qs("world-connect-submit"))->text(), qs("Connecting…"));
    // Another world's answer is refused with the plain failure text.
    ASSERT_TRUE(test::waitUntil([&] { return !d->busy(); }));
    EXPECT_EQ(DirectoryFixture::errorOf(d), qs("Could not connect. Please try again."));
    EXPECT_TRUE(f.tokens->writes.isEmpty());
    EXPECT_EQ(f.nav->depth(), 2);

    DirectoryFixture::submit(d);
    const QVariant result = test::runTask(f.handle->result());
    EXPECT_EQ(result.typeId(), QMetaType::Bool);
    EXPECT_TRUE(result.toBool());
    EXPECT_EQ(f.nav->depth(), 1);
    EXPECT_EQ(f.tokens->writes, (QStringList{"main=new.jwt.token", "node=new.jwt.token"}));
    EXPECT_EQ(f.server.count("POST", kConnectPath), 2);

    EXPECT_FALSE(log.all().contains(password)) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(qs("mum@example.org"))) << "the body never reaches the log";
}
