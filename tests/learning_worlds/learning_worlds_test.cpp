/*
 * Tests the list of learning worlds from the gateway's JSON up to the screen and its connect
 * dialog. The first tests call the row parser and the failure text function directly; the others
 * build a DirectoryFixture, which runs the real service against a fake server and waits for the
 * cards. From there a test clicks a row, fills in the dialog and submits, then checks the requests
 * sent, the tokens written and the navigator's depth. Server answers have to be registered before
 * the step that triggers the request. LogCapture records the log output so that a test can search
 * it for credentials.
 */
#include "app/api/api_errors.h"
#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/public/learning_world_directory.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/screens/learning_worlds/parent_tenant_directory_screen.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::parent;
using learning_worlds::LearningWorldConnectDialog;
using learning_worlds::ParentTenantDirectoryScreen;
using test::FakeResponse;

namespace {

// UTF-8 matters here because the expected texts contain characters such as "·", "ê" and "…".
QString qs(const char* text) {
    return QString::fromUtf8(text);
}

// The four worlds cover the flag combinations: both flags, connectable only, connected only, and a
// canConnect that is the text "true" instead of a boolean. The markup in the second name shows
// whether a label would interpret it.
const Json kWorlds = Json::array({
    Json{{"id", "riverside"}, {"name", "Riverside"}, {"connected", true}, {"canConnect", true}},
    Json{{"id", "vessa-dravek"}, {"name", "Vessa Dravek <b>Centre</b>"}, {"canConnect", true}},
    Json{{"id", "hillcrest"}, {"name", "Hillcrest"}, {"connected", true}, {"canConnect", false}},
    Json{{"id", "north"}, {"name", "North"}, {"canConnect", "true"}},
});

// The tenantId has to match the world being connected; a test below changes it to "riverside" and
// expects the answer to be refused.
const Json kConnected = {{"tessalyJwt", "new.jwt.token"},
                         {"userSlug", "parent-9"},
                         {"centreId", "vessa-dravek-centre"},
                         {"tenantId", "vessa-dravek"}};

const char* kConnectPath = "/v1/auth/tenants/vessa-dravek/connect";

// The page over a real service and a fake gateway, on a navigator above a base page.
struct DirectoryFixture : test::ApiFixture {
    // prefs comes from the base class, which is constructed before the members, so it can be used
    // here.
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<SessionStorage> sessions = std::make_shared<SessionStorage>();
    std::shared_ptr<ParentTenantService> service;
    // The route factory returns null because the tests push their widgets directly. nav, scope and
    // ui each use the one before, so their declaration order has to stay.
    app::Navigator* nav = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    ui::TessalyLanguageScope* scope =
        new ui::TessalyLanguageScope(nav, {QStringLiteral("en"), nullptr});
    test::WidgetHarness ui{scope, QSize(1280, 720)};
    std::optional<app::RouteHandle> handle;
    // Turns null by itself when the page is destroyed, so the wait in the constructor can test it
    // at any moment.
    QPointer<ParentTenantDirectoryScreen> page;

    // The order matters: the token, the service and the server's answer must be in place before
    // the page is pushed, because the page loads its directory without being asked.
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
        // With this base page below it, the directory page sits at depth 2, and a successful
        // connect that closes it leaves depth 1.
        nav->push([] { return new QWidget; });
        handle = nav->push([this] {
            page = new ParentTenantDirectoryScreen(service);
            return page.data();
        });
        // Waits for the first card, so tests can use the cards straight away. An empty or
        // non-array directory may show none and passes as well, though the wait still runs first.
        // EXPECT is used because the ASSERT macros can't be used in a constructor.
        EXPECT_TRUE(test::waitUntil(
                        [this] { return page && page->findChild<QWidget*>(qs("world-card")); }) ||
                    directory.empty() || !directory.is_array());
    }

    QList<QWidget*> cards() const { return page->findChildren<QWidget*>(qs("world-card")); }
    // Gives null for an unknown id, which openDialog doesn't check, so callers there must pass the
    // id of a shown card.
    QWidget* card(const QString& id) const {
        for (QWidget* c : cards())
            if (c->property("worldId").toString() == id)
                return c;
        return nullptr;
    }
    LearningWorldConnectDialog* openDialog(const QString& id) {
        // The cast fails when the row isn't a button, which is how a world that can't be connected
        // is told apart; the caller then gets null without a click.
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
    // isVisibleTo asks whether the label would show if the dialog did, so the result doesn't
    // depend on the dialog being on screen. A hidden label gives an empty string even if it still
    // holds an old text.
    static QString errorOf(LearningWorldConnectDialog* d) {
        auto* label = d->findChild<QLabel*>(qs("world-connect-error"));
        return label->isVisibleTo(d) ? label->text() : QString();
    }
};

// Every line the app logs and every Qt message while it lives.
struct LogCapture {
    // Qt takes a plain function pointer as message handler, which can't capture an object, so the
    // handler reaches the list through this static. That allows one live LogCapture at a time.
    static inline QStringList* lines = nullptr;
    QStringList captured;
    QtMessageHandler previous;
    LogCapture() {
        // Must be set before the handler is installed, because the handler dereferences it without
        // a check.
        lines = &captured;
        setDebugLogSink([this](const QString& line) { captured << line; });
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { *lines << m; });
    }
    // The old handler comes back before lines is cleared, so no later message meets a null
    // pointer. The sink is reset because its lambda holds this object.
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
    // canConnect decides first: hillcrest is connected but not connectable, and its subtitle says
    // not available.
    struct Case {
        const char* id;
        bool connected, canConnect;
        const char* subtitle;
    } cases[] = {{"riverside", true, true, "worlds.connected"},
                 {"vessa-dravek", false, true, "worlds.existing"},
                 {"hillcrest", true, false, "worlds.notAvailable"},
                 {"north", false, false, "worlds.notAvailable"}}; // only the value true counts
    // Stops the test on a wrong size, since the loop indexes rows without a check.
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].id, qs(cases[i].id));
        EXPECT_EQ(rows[i].connected, cases[i].connected) << cases[i].id;
        EXPECT_EQ(rows[i].canConnect, cases[i].canConnect) << cases[i].id;
        EXPECT_EQ(rows[i].subtitleKey(), qs(cases[i].subtitle)) << cases[i].id;
    }
    EXPECT_TRUE(rows[1].isVessaDravek());

    // The list may also come wrapped in an object, under "items" or "data".
    for (const Json& wrapped : {Json{{"items", kWorlds}}, Json{{"data", kWorlds}}})
        EXPECT_EQ(learningWorldRows(wrapped).size(), 4) << wrapped.dump();
    // Answers of an unusable shape give an empty list instead of an exception.
    for (const Json& none : {Json::object(), Json{{"items", "x"}}, Json(nullptr), Json(3)})
        EXPECT_TRUE(learningWorldRows(none).isEmpty()) << none.dump();
    // The entry that isn't an object is skipped, the numeric id 7 becomes the text "7", and the
    // missing name stays empty.
    const auto mixed = learningWorldRows(Json::array({1, Json{{"id", 7}}}));
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].id, qs("7"));
    EXPECT_EQ(mixed[0].name, QString());
}

// The user sees the server's words only when the body is a JSON object with an "error" text. The
// other cases get the fallback, including the service's own refusal, whose internal message must
// not surface.
TEST(LearningWorldDirectory, ConnectFailureTexts) {
    const QString fallback = qs("Could not connect. Please try again.");
    // make_exception_ptr builds each failure without throwing, so they fit in one table.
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
        // The chevron marks a row that can be opened, so it must be missing where canConnect isn't
        // true.
        EXPECT_EQ(card->findChild<QWidget*>(qs("world-chevron")) != nullptr, c.chevron) << c.id;
        EXPECT_EQ(card->findChild<QWidget*>(qs("world-promo")) != nullptr,
                  qs(c.id) == qs("vessa-dravek"))
            << c.id;
        // Checked twice: openDialog gives null for a row that isn't a button, and the simulated
        // mouse press shows that the widget doesn't react in another way.
        if (!c.chevron) {
            EXPECT_FALSE(f.openDialog(qs(c.id))) << c.id << " reacts to a tap";
            QTest::mouseClick(card->findChild<QWidget*>(qs("world-row")), Qt::LeftButton);
            EXPECT_FALSE(f.page->connectDialog()) << c.id;
        }
    }
    auto* name = f.card(qs("vessa-dravek"))->findChild<QLabel*>(qs("world-name"));
    // As plain text, the <b> in the name is displayed literally; rich text would let a server's
    // name format the page.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(f.ui.visibleText().contains(qs("Connect your first Vadevera Varuv")));
}

// The contrast ratio between the darkest and the lightest colour drawn in a label's box: its
// text against the ground it stands on.
double drawnContrast(const QImage& image, const QRect& box) {
    // The bounds start the wrong way round, so the first pixel sets both of them.
    double low = 1, high = 0;
    // QRect::bottom() and right() are the last row and column inside the box, hence <= and not <.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Undoes the sRGB curve, because luminance has to be summed from linear channel
            // values.
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            const double l = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                             0.0722 * channel(c.blueF());
            low = std::min(low, l);
            high = std::max(high, l);
        }
    // The WCAG ratio: black on white gives 1.05 / 0.05 = 21, and a box of a single colour gives 1.
    return (high + 0.05) / (low + 0.05);
}

TEST(LearningWorldDirectoryScreen, EveryTextIsReadableAndFollowsALanguageSwitch) {
    DirectoryFixture f;
    for (const QSize size : {QSize(1600, 900), QSize(900, 720)}) {
        SCOPED_TRACE(size.width());
        f.ui.resize(size);
        test::pump(0);
        // Widget positions are used as pixel positions in this image, which holds at a device
        // pixel ratio of 1.
        const QImage shot = f.page->grab().toImage();
        int checked = 0;
        for (QLabel* label : f.page->findChildren<QLabel*>()) {
            // Labels that are hidden, blank or fully clipped have no drawn text to measure.
            if (!label->isVisible() || label->text().trimmed().isEmpty() ||
                !label->visibleRegion().boundingRect().isValid())
                continue;
            const QRect box(label->mapTo(f.page.data(), QPoint(0, 0)), label->size());
            // A box that reaches outside the image would make drawnContrast read pixels that don't
            // exist.
            if (!shot.rect().contains(box))
                continue;
            ++checked;
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(drawnContrast(shot, box), 4.5)
                << label->objectName().toStdString() << " " << label->text().toStdString();
        }
        // Keeps the test from passing because the conditions above skipped nearly every label.
        EXPECT_GE(checked, 8);
    }

    // Switched while open, every text of the page is Afrikaans, the cards' too.
    auto select = f.scope->select(QStringLiteral("af"));
    test::pump(0);
    EXPECT_EQ(f.page->findChild<QLabel*>(qs("tessaly-shell-title"))->text(), qs("Leerwêrelde"));
    EXPECT_EQ(f.page->findChild<QLabel*>(qs("worlds-directory-text"))->text(),
              qs("Koppel jou eerste Leerwêreld of verken meer instansies. Reeds ingeskryf? Meld "
                 "met jou rekening by die instansie aan."));
    EXPECT_EQ(f.page->findChild<QWidget*>(qs("worlds-refresh"))->toolTip(), qs("Verfris"));
    QStringList subtitles;
    for (QWidget* card : f.cards())
        subtitles << card->findChild<QLabel*>(qs("world-subtitle"))->text();
    // The order is that of kWorlds, so this also shows that the switch leaves the cards in place.
    EXPECT_EQ(subtitles, (QStringList{qs("Gekoppel · gebruik jou bestaande rekening"),
                                      qs("Gebruik jou bestaande rekening"),
                                      qs("Aanlyn koppeling is nog nie beskikbaar nie"),
                                      qs("Aanlyn koppeling is nog nie beskikbaar nie")}));
    // Switching back shows that the texts follow the language in both directions.
    auto back = f.scope->select(QStringLiteral("en"));
    test::pump(0);
    EXPECT_EQ(f.page->findChild<QLabel*>(qs("tessaly-shell-title"))->text(), qs("Learning Worlds"));
}

TEST(LearningWorldDirectoryScreen, EmptyAndFailedDirectories) {
    DirectoryFixture empty(Json{{"items", Json::array()}});
    ASSERT_TRUE(test::waitUntil([&] {
        return empty.ui.visibleText().contains(qs("No Learning Worlds are available yet."));
    }));

    // The fixture first loads an answer without worlds; the 500 is registered afterwards and
    // reload() fetches again, so the error has to replace a page that had already loaded.
    DirectoryFixture failing(Json::object());
    failing.server.on("GET", "/v1/auth/tenants", FakeResponse::json(500, Json::object()));
    failing.page->reload();
    ASSERT_TRUE(test::waitUntil([&] {
        return failing.ui.visibleText().contains(
            qs("We could not load Learning Worlds. Please try again."));
    }));
    // Registering the same path again replaces the 500, so the retry button alone has to bring the
    // four cards back.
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

    // An email of blanks counts as empty. A password is refused only when it has no characters at
    // all, which the next step confirms with three blanks.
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
    // The refusals above must happen in the dialog, before a request is made.
    EXPECT_EQ(f.server.count("POST", kConnectPath), 0);

    // A password of blanks goes out as typed; the server's refusal is shown as it came.
    DirectoryFixture::fill(d, qs("  mum@example.org "), qs("   "));
    DirectoryFixture::submit(d);
    // The message from the last local refusal may still be showing, so the wait also requires that
    // text to be gone.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !d->busy() && !DirectoryFixture::errorOf(d).contains(qs("Enter")); }));
    EXPECT_EQ(DirectoryFixture::errorOf(d), qs("Wrong password."));
    const auto sent = f.server.requestsTo(qs(kConnectPath));
    ASSERT_EQ(sent.size(), 1);
    // The email is trimmed but the password isn't, since blanks can be part of a password.
    EXPECT_EQ(sent[0].json()["password"], "   ");
    EXPECT_EQ(sent[0].json()["email"], "mum@example.org");
    // The base page and the directory make 2; the dialog doesn't count as a route.
    EXPECT_EQ(f.nav->depth(), 2) << "a refusal keeps the page and the dialog";
    EXPECT_TRUE(d->isVisible());

    // Cancelling closes the dialog, releases its fields and leaves the page open.
    d->findChild<QPushButton*>(qs("world-connect-cancel"))->click();
    // A QPointer turns null on destruction, so the wait proves that the dialog and its fields are
    // gone, not merely hidden.
    QPointer<LearningWorldConnectDialog> gone = d;
    ASSERT_TRUE(test::waitUntil([&] { return !gone; }));
    EXPECT_EQ(f.nav->depth(), 2);
    EXPECT_FALSE(f.page->connectDialog());
}

TEST(LearningWorldDirectoryScreen, ConnectingPopsTrueAndNeverLogsThePassword) {
    // Declared before the fixture, so what is logged while the fixture is being built is captured
    // too.
    LogCapture log;
    DirectoryFixture f;
    Json otherWorld = kConnected;
    otherWorld["tenantId"] = "riverside";
    FakeResponse slow = FakeResponse::json(200, otherWorld);
    // The delay keeps the request open long enough to observe the busy state.
    slow.delayMs = 200;
    // The queued answer serves the first POST; the second falls through to the standing one
    // registered below.
    f.server.queue("POST", kConnectPath, slow);
    f.server.on("POST", kConnectPath, FakeResponse::json(200, kConnected));

    LearningWorldConnectDialog* d = f.openDialog(qs("vessa-dravek"));
    ASSERT_TRUE(d);
    const QString password = qs("S3cret-Pa55word");
    DirectoryFixture::fill(d, qs("mum@example.org"), password);
    DirectoryFixture::submit(d);
    // Checked without pumping events, so the dialog has to turn busy within the click itself.
    EXPECT_TRUE(d->busy());
    EXPECT_EQ(d->findChild<QPushButton*>(qs("world-connect-submit"))->text(), qs("Connecting…"));
    // Another world's answer is refused with the plain failure text.
    ASSERT_TRUE(test::waitUntil([&] { return !d->busy(); }));
    EXPECT_EQ(DirectoryFixture::errorOf(d), qs("Could not connect. Please try again."));
    // The refused answer carried a token too, and it must not be stored.
    EXPECT_TRUE(f.tokens->writes.isEmpty());
    EXPECT_EQ(f.nav->depth(), 2);

    // The fields aren't filled again, so they have to survive the failed attempt.
    DirectoryFixture::submit(d);
    const QVariant result = test::runTask(f.handle->result());
    // toBool() is also true for a nonzero number, so the type is checked separately.
    EXPECT_EQ(result.typeId(), QMetaType::Bool);
    EXPECT_TRUE(result.toBool());
    EXPECT_EQ(f.nav->depth(), 1);
    // The same new token replaces the main one and is stored as the node token, in this order.
    EXPECT_EQ(f.tokens->writes, (QStringList{"main=new.jwt.token", "node=new.jwt.token"}));
    EXPECT_EQ(f.server.count("POST", kConnectPath), 2);

    // Covers both attempts, the refused one and the successful one.
    EXPECT_FALSE(log.all().contains(password)) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(qs("mum@example.org"))) << "the body never reaches the log";
}
