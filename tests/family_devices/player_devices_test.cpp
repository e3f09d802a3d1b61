/*
 * Drives the player devices page in a widget harness, with a real FamilyRepository talking to a
 * fake HTTP server. A click travels from the page through the repository to a handler, and the
 * tests then check the widgets, the page's state and the requests recorded. The pairing and
 * expiresAt members are read by the handlers when a request arrives, so a test has to set them
 * before the action that asks. Because the page works asynchronously, it must settle after each
 * action before anything is checked. The last test needs no page and calls the JSON readers
 * directly.
 */
#include "app/api/session_links.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/player_devices_wire.h"
#include "app/screens/family_devices/pairing_qr_painter.h"
#include "app/screens/family_devices/player_devices_screen.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly::family {
namespace {

// Ignores what the repository reports about the session and never calls for a new login, so an
// account change in these tests comes only from the scope signal a test raises.
class DevicesQuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Wraps a fixed text as a finished task for the repository's callbacks. The parameter is taken by
// value, so the coroutine frame owns it and the caller's temporary may go.
QCoro::Task<std::optional<QString>> devicesAnswer(std::optional<QString> text) {
    co_return text;
}

// The family id has a blank, which the page sends percent-encoded; the fake matches decoded.
const QString kBase = QStringLiteral("/v1/families/fam 1/players/kiran-7");

Json device(const char* session, const char* name, const char* status) {
    return Json{{"sessionId", session}, {"deviceName", name}, {"status", status}};
}

// The devices page over a fake gateway: capabilities, two pages of devices, codes, revokes.
class PlayerDevicesTest : public test::ProcessStateFixture {
protected:
    test::FakeHttpServer server;
    // Read each time capabilities are requested, so a test that wants pairing off has to change it
    // before opening the page.
    bool pairing = true;
    // Ten minutes ahead, so a code outlives a test unless the test sets another time. The
    // milliseconds matter for the code that lives only 400 ms, which whole seconds would cut
    // short.
    QString expiresAt = QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs);

    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/capabilities"),
                  [this](const test::RecordedRequest&) {
                      return test::FakeResponse::json(
                          200, Json{{"familyHub", true}, {"playerPairing", pairing}});
                  });
        server.on(
            QStringLiteral("GET"), kBase + QStringLiteral("/devices"),
            [](const test::RecordedRequest& r) {
                // Only the cursor page-2 leads to the second page, which has no nextCursor and so
                // ends the list; a request without it gets the first page again.
                if (r.query.queryItemValue(QStringLiteral("after")) == u"page-2")
                    return test::FakeResponse::json(
                        200, Json{{"items", Json::array({device("s-3", "Old phone", "revoked")})}});
                return test::FakeResponse::json(
                    200,
                    Json{{"items", Json::array({device("s-1", "Kiran's <b>tablet</b>", "active"),
                                                device("s-2", "Lounge laptop", "revoked")})},
                         {"nextCursor", "page-2"}});
            });
        // Each call returns the same id, digits and QR text; only the expiry follows the member.
        // Tests tell a second code from the first by the number of requests.
        server.on(QStringLiteral("POST"), kBase + QStringLiteral("/pairing"),
                  [this](const test::RecordedRequest&) {
                      return test::FakeResponse::json(
                          200, Json{{"id", "code-id-9"},
                                    {"code", "4821579360"},
                                    {"qr", "tessaly-player:v1:" + std::string(64, 'c')},
                                    {"expiresAt", expiresAt.toStdString()}});
                  });
        server.on(QStringLiteral("POST"), kBase + QStringLiteral("/pairing/code-id-9/revoke"),
                  test::FakeResponse::json(200, Json::object()));
        // Only s-1 can be revoked here, and the server keeps no state: the device list still calls
        // it active afterwards. Tests therefore count the reloads and do not look for a changed
        // status.
        server.on(QStringLiteral("POST"), kBase + QStringLiteral("/devices/s-1/revoke"),
                  test::FakeResponse::json(200, Json::object()));
    }

    // Scope and token are constants and blocked is false, so requests go out under one unchanging
    // account. The address callback captures the fixture, so the repository must not outlive it.
    std::shared_ptr<FamilyRepository> repository() {
        FamilyRepositoryOptions o;
        o.blocked = [] { return false; };
        o.scope = [] { return devicesAnswer(QStringLiteral(R"(["parent-1","tenant-a"])")); };
        o.token = [] { return devicesAnswer(QStringLiteral("parent.bearer")); };
        o.gate = std::make_shared<DevicesQuietGate>();
        // A QString, not a builder over the temporary address.
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        return std::make_shared<FamilyRepository>(std::move(o));
    }

    // Returns once the first load has finished. With issueCode the page also asks for a code by
    // itself, which may arrive later, so those tests wait for pairing() as well.
    std::unique_ptr<test::WidgetHarness> open(bool issueCode = false) {
        PlayerDevicesInput input;
        input.familyId = QStringLiteral("fam 1");
        input.playerId = QStringLiteral("kiran-7");
        input.playerName = QStringLiteral("Kiran");
        input.repository = repository();
        input.issueCode = issueCode;
        auto harness = std::make_unique<test::WidgetHarness>(
            new PlayerDevicesScreen(std::move(input)), QSize(1280, 720));
        settle(*harness);
        return harness;
    }

    // The cast holds only where the screen itself is the harness's widget. A test that wraps the
    // screen in another widget has to keep its own pointer and cannot use settle() or press()
    // either.
    static PlayerDevicesScreen* page(const test::WidgetHarness& h) {
        return static_cast<PlayerDevicesScreen*>(h.widget());
    }

    // Runs the event loop until the page is idle, for five seconds at most. A failed ASSERT here
    // records the failure but leaves only this function, so the calling test goes on.
    static void settle(const test::WidgetHarness& h) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page(h)->busy(); }, 5000));
        QApplication::processEvents();
    }

    // Clicks a button after the page has settled from its last action.
    static bool press(test::WidgetHarness& h, const QString& name) {
        QApplication::processEvents();
        const bool clicked = h.click(name);
        QApplication::processEvents();
        // Gives work that the click starts a little later time to mark the page busy; without the
        // pause settle() could see an idle page and return too early.
        QTest::qWait(20);
        settle(h);
        return clicked;
    }
};

TEST_F(PlayerDevicesTest, ListsDevicesAsCardsAndAppendsTheNextPage) {
    auto h = open();
    // One request for the capabilities is enough for the whole opening of the page.
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/v1/families/capabilities")), 1);
    ASSERT_EQ(page(*h)->devices().size(), 2);
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Kiran\u2019s own space.")));
    // Server names are plain text, never markup.
    auto* active = h->find<ZovuExpandableCard>(QStringLiteral("zovu-card-s-1"));
    ASSERT_NE(active, nullptr);
    auto* title = active->findChild<QLabel*>(QStringLiteral("zovu-card-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("Kiran's <b>tablet</b>"));

    // Open each card: only the active device offers "Remove device"; both warn.
    struct Row {
        const char* card;
        bool remove;
    } rows[] = {{"zovu-card-s-1", true}, {"zovu-card-s-2", false}};
    for (const Row& row : rows) {
        auto* card = h->find<ZovuExpandableCard>(QString::fromLatin1(row.card));
        ASSERT_NE(card, nullptr) << row.card;
        card->header()->click();
        QApplication::processEvents();
        // The group holds a single open id, so the second round also shows that opening s-2 takes
        // over from s-1.
        EXPECT_EQ(page(*h)->cardGroup()->openId(), card->id());
        EXPECT_NE(card->findChild<QLabel*>(QStringLiteral("player-devices-warning")), nullptr);
        // The search is limited to the card's own children, so a button in another card cannot
        // satisfy it.
        EXPECT_EQ(card->findChild<QPushButton*>(QStringLiteral("player-devices-remove")) != nullptr,
                  row.remove)
            << row.card;
    }

    ASSERT_TRUE(press(*h, QStringLiteral("player-devices-more")));
    ASSERT_EQ(page(*h)->devices().size(), 3);
    const auto pages = server.requestsTo(kBase + QStringLiteral("/devices"));
    ASSERT_EQ(pages.size(), 2);
    // Looks at the target as it was sent, because the fake server matches decoded paths and would
    // accept the blank in either form.
    EXPECT_TRUE(pages.first().rawTarget.startsWith(
        QStringLiteral("/v1/families/fam%201/players/kiran-7/devices")));
    EXPECT_EQ(pages.last().query.queryItemValue(QStringLiteral("after")), u"page-2");
    // The second page carried no cursor, so there is nothing left to load and the button has to
    // go.
    EXPECT_EQ(h->find<QPushButton>(QStringLiteral("player-devices-more")), nullptr);

    // "Refresh devices" starts again from the first page.
    ASSERT_TRUE(press(*h, QStringLiteral("player-devices-refresh")));
    // Back from three to two: a refresh replaces the list, where loading more appends to it.
    EXPECT_EQ(page(*h)->devices().size(), 2);
    EXPECT_FALSE(server.requestsTo(kBase + QStringLiteral("/devices"))
                     .last()
                     .query.hasQueryItem(QStringLiteral("after")));
}

TEST_F(PlayerDevicesTest, AnAfrikaansPageSaysTheKnownStatusesInAfrikaans) {
    PlayerDevicesInput input;
    input.familyId = QStringLiteral("fam 1");
    input.playerId = QStringLiteral("kiran-7");
    input.playerName = QStringLiteral("Kiran");
    input.repository = repository();
    // Built by hand because the language scope becomes the harness's widget and the screen sits
    // inside it; this pointer takes the place of page().
    auto* devices = new PlayerDevicesScreen(std::move(input));
    test::WidgetHarness h(new ui::TessalyLanguageScope(devices, {QStringLiteral("af"), nullptr}),
                          QSize(1280, 720));
    // An idle page alone is not proof of a finished load, since it may not have begun; the filled
    // list shows that it has.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !devices->busy() && !devices->devices().isEmpty(); }, 5000));
    QApplication::processEvents();
    const struct {
        const char* card;
        const char* status;
    } rows[] = {{"zovu-card-s-1", "aktief"}, {"zovu-card-s-2", "herroep"}};
    for (const auto& row : rows) {
        auto* card = h.find<ZovuExpandableCard>(QString::fromLatin1(row.card));
        ASSERT_NE(card, nullptr) << row.card;
        auto* status = card->findChild<QLabel*>(QStringLiteral("zovu-card-status"));
        ASSERT_NE(status, nullptr) << row.card;
        EXPECT_EQ(status->text(), QString::fromLatin1(row.status)) << row.card;
    }
    // What the page does still follows the status as the service gave it.
    h.find<ZovuExpandableCard>(QStringLiteral("zovu-card-s-1"))->header()->click();
    QApplication::processEvents();
    // The card now reads aktief, yet the button is offered, so the choice cannot rest on the
    // translated word.
    EXPECT_NE(h.find<QPushButton>(QStringLiteral("player-devices-remove")), nullptr);
}

TEST_F(PlayerDevicesTest, WithoutThePairingCapabilityThereIsNoCodeEvenWhenAsked) {
    pairing = false;
    auto h = open(/*issueCode=*/true);
    // Leaves time for an unwanted code request to reach the server; without it the count of zero
    // below could pass too early.
    QTest::qWait(50);
    EXPECT_FALSE(page(*h)->pairingEnabled());
    EXPECT_EQ(h->find<QPushButton>(QStringLiteral("player-devices-create")), nullptr);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kBase + QStringLiteral("/pairing")), 0);
    EXPECT_FALSE(page(*h)->pairing());
}

TEST_F(PlayerDevicesTest, ACodeShowsUntilItExpiresAndHidesWhileTheAppIsInactive) {
    auto h = open(/*issueCode=*/true);
    // Waits for the code itself first, because the page can be idle for a moment between its first
    // load and the request for the code.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(*h)->pairing().has_value(); }, 5000));
    settle(*h);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kBase + QStringLiteral("/pairing")), 1);
    auto* digits = h->find<QLabel>(QStringLiteral("player-devices-code"));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->text(), u"4821579360");
    auto* qr = h->find<PairingQrView>(QStringLiteral("pairing-qr"));
    ASSERT_NE(qr, nullptr);
    // The picture holds the server's QR text and not the ten digits shown beside it.
    EXPECT_EQ(qr->painter().text(), QStringLiteral("tessaly-player:v1:") + QString(64, u'c'));
    EXPECT_LE(qr->width(), 240);
    EXPECT_EQ(qr->width(), qr->height());

    // Leaving the foreground hides the code; coming back shows it while still valid.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    QApplication::processEvents();
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("player-devices-code-panel")), nullptr);
    // Only the panel goes; the code is kept. Returning can therefore show it again without asking,
    // which the count of two further down confirms: one code from opening and one from the button.
    EXPECT_TRUE(page(*h)->pairing().has_value());
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    QApplication::processEvents();
    EXPECT_NE(h->find<QWidget>(QStringLiteral("player-devices-code-panel")), nullptr);

    // A code already past its expiry goes at once.
    expiresAt = QDateTime::currentDateTimeUtc().addSecs(-5).toString(Qt::ISODateWithMs);
    ASSERT_TRUE(press(*h, QStringLiteral("player-devices-create")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page(*h)->pairing().has_value(); }, 1000));
    QApplication::processEvents();
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("player-devices-code-panel")), nullptr);
    EXPECT_EQ(server.count(QStringLiteral("POST"), kBase + QStringLiteral("/pairing")), 2);

    // One that expires shortly stays until then and goes by itself, asking nothing more.
    expiresAt = QDateTime::currentDateTimeUtc().addMSecs(400).toString(Qt::ISODateWithMs);
    ASSERT_TRUE(press(*h, QStringLiteral("player-devices-create")));
    EXPECT_TRUE(page(*h)->pairing().has_value());
    // Counts requests of every kind, so a reload at the moment of expiry would show up as well as
    // a request for a new code.
    const int asked = int(server.requests().size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page(*h)->pairing().has_value(); }, 3000));
    EXPECT_EQ(int(server.requests().size()), asked);
}

TEST_F(PlayerDevicesTest, WithdrawingSendsTheCodesIdNotItsDigits) {
    auto h = open(/*issueCode=*/true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(*h)->pairing().has_value(); }, 5000));
    settle(*h);
    ASSERT_TRUE(press(*h, QStringLiteral("player-devices-cancel-code")));
    const auto revokes = server.requestsTo(kBase + QStringLiteral("/pairing/code-id-9/revoke"));
    ASSERT_EQ(revokes.size(), 1);
    EXPECT_EQ(revokes.first().method, u"POST");
    EXPECT_EQ(revokes.first().json(), Json::object());
    // The digits are what a device redeems, so they must not appear in a request target; the id
    // code-id-9 names the code instead.
    EXPECT_FALSE(revokes.first().rawTarget.contains(QStringLiteral("4821579360")));
    EXPECT_FALSE(page(*h)->pairing().has_value());
}

TEST_F(PlayerDevicesTest, RemovingAsksFirstThenRevokesTheSessionAndReloads) {
    auto h = open();
    auto* card = h->find<ZovuExpandableCard>(QStringLiteral("zovu-card-s-1"));
    ASSERT_NE(card, nullptr);
    // The remove button belongs to the open card, so the card has to be opened before the loop can
    // press it.
    card->header()->click();
    QApplication::processEvents();

    // Both numbers are running totals, because the server's record is not cleared between rounds.
    // Opening the page is the first load; cancelling adds nothing, and confirming adds one revoke
    // and one reload.
    struct Answer {
        const char* button;
        int revokes;
        int loads;
    } answers[] = {{"remove-device-cancel", 0, 1}, {"remove-device-confirm", 1, 2}};
    // The second round presses the remove button without opening the card again, so cancelling
    // must leave the card as it was.
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.button);
        ASSERT_TRUE(press(*h, QStringLiteral("player-devices-remove")));
        auto* text = h->find<QLabel>(QStringLiteral("remove-device-text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("Only Kiran's <b>tablet</b> will lose access. "
                                               "Other devices stay signed in."));
        ASSERT_TRUE(press(*h, QString::fromLatin1(a.button)));
        // The reload follows the revoke, so this pause lets it start before settle() checks
        // whether the page is idle.
        QTest::qWait(30);
        settle(*h);
        EXPECT_EQ(
            server.count(QStringLiteral("POST"), kBase + QStringLiteral("/devices/s-1/revoke")),
            a.revokes);
        EXPECT_EQ(server.count(QStringLiteral("GET"), kBase + QStringLiteral("/devices")), a.loads);
    }
    // Stands after the loop because first() needs a recorded request, and only the confirming
    // round sends one.
    EXPECT_EQ(server.requestsTo(kBase + QStringLiteral("/devices/s-1/revoke")).first().json(),
              Json::object());
}

TEST_F(PlayerDevicesTest, AScopeChangeLeavesOnlyTheFinalPanel) {
    auto h = open(/*issueCode=*/true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(*h)->pairing().has_value(); }, 5000));
    settle(*h);
    // Raised with a code on show and devices listed, so the checks below prove that both are
    // dropped and not merely that the page was empty.
    SessionScopeChanges::sessionChanged(true);
    QApplication::processEvents();
    EXPECT_TRUE(page(*h)->accountChanged());
    EXPECT_FALSE(page(*h)->pairing().has_value());
    EXPECT_TRUE(page(*h)->devices().isEmpty());
    EXPECT_EQ(page(*h)->error(), QStringLiteral("Your account changed. Reopen My Family."));
    EXPECT_NE(h->find<QWidget>(QStringLiteral("player-devices-changed")), nullptr);
    // Searches for any QWidget with these names, so a leftover of another widget type would be
    // found too.
    for (const char* gone :
         {"player-devices-heading", "player-devices-create", "player-devices-refresh",
          "player-devices-code-panel", "zovu-card-s-1"})
        EXPECT_EQ(h->find<QWidget>(QString::fromLatin1(gone)), nullptr) << gone;
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Reopen Family after signing in.")));
    // Nothing further is asked of the server.
    const int before = int(server.requests().size());
    // Runs the event loop for a while, so that a late reload or timer would have the chance to
    // send something before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(int(server.requests().size()), before);
}

// The page lists only object entries; a number reads as its digits and a null as "", as the
// card showed them, and pairing is on only for a literal true.
TEST(PlayerDeviceRecords, ReadOnlyTextAndObjects) {
    // Three entries become two: the bare string is skipped, while the object with the number 3 as
    // its id stays and reads as "3". The blank cursor counts as no further page.
    const PlayerDevicePage page = readPlayerDevicePage(Json{
        {"items",
         Json::array({Json{{"sessionId", "s-1"}, {"deviceName", "Tablet"}, {"status", "active"}},
                      "s-2", Json{{"sessionId", 3}, {"deviceName", nullptr}}})},
        {"nextCursor", "  "}});
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].sessionId, "s-1");
    EXPECT_EQ(page.items[0].deviceName, "Tablet");
    EXPECT_EQ(page.items[0].status, "active");
    EXPECT_EQ(page.items[1].sessionId, "3");
    EXPECT_EQ(page.items[1].deviceName, "");
    EXPECT_FALSE(page.nextCursor) << "a blank cursor ends the list";
    // An items value that is no list does not stop the cursor from being read, and " c2 " is
    // trimmed to c2.
    EXPECT_EQ(readPlayerDevicePage(Json{{"items", "x"}, {"nextCursor", " c2 "}}).nextCursor,
              QStringLiteral("c2"));

    // The numeric code comes out as the text 123456 and the null expiry as an empty string, so a
    // reader of this record has to cope with an empty expiry.
    const PlayerPairingCode code = readPlayerPairingCode(
        Json{{"id", "p-1"}, {"code", 123456}, {"qr", "tessaly://pair"}, {"expiresAt", nullptr}});
    EXPECT_EQ(code.id, "p-1");
    EXPECT_EQ(code.code, "123456");
    EXPECT_EQ(code.qr, "tessaly://pair");
    EXPECT_EQ(code.expiresAt, "");

    // The text "true" and the number 1 both leave pairing off, and so do a missing key and a null
    // document, which must not throw.
    for (const auto& [caps, on] : {std::pair{Json{{"playerPairing", true}}, true},
                                   std::pair{Json{{"playerPairing", "true"}}, false},
                                   std::pair{Json{{"playerPairing", 1}}, false},
                                   std::pair{Json::object(), false}, std::pair{Json(), false}})
        EXPECT_EQ(playerPairingEnabled(caps), on) << caps.dump();
}

} // namespace
} // namespace tessaly::family
