/*
 * Runs the Team shop screen and its reward editor against a fake HTTP server, in the parent's view
 * and the child's. A test prepares answers for the shop path, opens the screen, waits for the
 * first load, then clicks widgets by object name and inspects the page and the commands that were
 * sent. The fixture holds the harness, the current screen and a count of change reports, and it
 * clears process-wide caches around each test. Loading, sending and card building all happen over
 * several event loop turns, so checks wait for a condition before they read the widgets.
 */
#include "app/core/detach.h"
#include "app/features/family_core/family_copy_table.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/features/family_team_shop/team_shop_wire.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/team_reward_editor.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"
#include "app/screens/family_team_shop/team_shop_screen.h"
#include "app/screens/family_team_shop/team_stock_sheet.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"
#include "app/utils/student_asset_utils.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

const QString kShopParentPath = QStringLiteral("/v1/families/family-naidoo/team-shop");
// Built from the path above, so it has to stay below it: constants in one source file are
// initialised from top to bottom.
const QString kShopParentCommands = kShopParentPath + QStringLiteral("/commands");
const QString kShopChildPath = QStringLiteral("/v1/player/team-shop");
const QString kShopChildCommands = kShopChildPath + QStringLiteral("/commands");

// Stock costs the parent 40 unless a test asks otherwise, and the child's price is 30. Against the
// parent shop's balance of 120, three pieces are just affordable.
Json screenOffer(const char* id, int stockPrice = 40) {
    return Json{{"id", id},
                {"title", "Movie-night boss"},
                {"description", "Pick a film"},
                {"visualId", "reward_team_movie_night"},
                {"catalogueVersion", 1},
                {"stockPrice", stockPrice},
                {"price", 30}};
}

// The remaining count of 2 and the stock of 5 differ on purpose for the checks: the editor has to
// show 5, while the tile's badge counts 2. There is no catalogueId, which makes it a reward of the
// parent's own that can be edited.
Json screenItem(const char* id, int price = 30) {
    return Json{{"id", id},       {"title", "Ice cream"}, {"description", "One scoop"},
                {"price", price}, {"available", true},    {"remaining", 2},
                {"version", 3},   {"stock", 5},           {"visualId", "reward_ice_cream"}};
}

// The status decides which buttons the order's card carries. While it is PENDING a parent gets
// approve and decline, and a child gets cancel.
Json screenOrder(const char* id, const char* itemId, const char* status) {
    return Json{
        {"id", id},         {"itemId", itemId},      {"title", "Ice cream"},          {"price", 30},
        {"status", status}, {"playerName", "Kiran"}, {"visualId", "reward_ice_cream"}};
}

// A shop with one of each thing: a reward, an order waiting for that reward and an offer in the
// collection. Tests copy this answer and change one field, so a row differs from the ready state
// only in what it is about.
Json screenParentShop() {
    return Json{
        {"version", "team-shop-v1"},
        {"items", Json::array({screenItem("ice")})},
        {"orders", Json::array({screenOrder("o1", "ice", "PENDING")})},
        {"canManage", true},
        {"purchaseMode", "review"},
        {"stockCatalogue", Json{{"version", 1}, {"items", Json::array({screenOffer("movie")})}}},
        {"allowance", Json{{"balance", 120}}}};
}

// The available 30 is the balance of 40 less the 10 reserved, and equals the reward's price of 30.
// The child can just afford it, so any smaller amount crosses the limit.
Json screenChildShop() {
    return Json{{"version", "team-shop-v1"},
                {"items", Json::array({screenItem("ice")})},
                {"orders", Json::array()},
                {"canManage", false},
                {"purchaseMode", "review"},
                {"balance", 40},
                {"reserved", 10},
                {"available", 30}};
}

// The WCAG contrast of two colours, from 1 (the same) to 21 (black on white).
double contrast(QColor a, QColor b) {
    // Screen colours are stored on a curve, so each channel is made linear before the three are
    // weighted and added. Green counts most and blue least, as the eye sees them.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. The 0.05
    // keeps black from dividing by zero and sets the upper end: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far the strongest ink inside `area` of a drawing stands out from its commonest colour, the
// ground the text is written on.
double inkContrast(const QImage& image, QRect area) {
    QHash<QRgb, int> counts;
    // Clips the area to the drawing, so that pixel() is never asked for a point outside it. An
    // area that misses the drawing leaves no counts, and the result is then 1, no contrast at all.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    // Text edges are smoothed into shades between ink and ground, so an average would understate
    // the ink. Taking the greatest contrast finds the solid middle of the strokes.
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, contrast(QColor(ground), QColor(it.key())));
    return best;
}

// The screen pointer is bare and belongs with the current harness: openScreen replaces both, so
// pointers to widgets of an earlier screen must not be used after it.
class TeamShopScreenTest : public test::FamilyClientTest {
protected:
    std::unique_ptr<test::WidgetHarness> harness;
    TeamShopScreen* screen = nullptr;
    int changedCalls = 0;

    void SetUp() override {
        FamilyClientTest::SetUp();
        utils::AssetManifestCache::setBundleFolder(test::sourceDir());
        // The presentation cache and the pending command are reached through static calls and
        // outlive a screen. Left alone, a shop shown or a buy left unconfirmed in one test could
        // turn up in the next.
        ZovuPresentationCache::resetForTests();
        TeamShopController::forgetPendingForTests();
    }
    void TearDown() override {
        // The screen goes first, while the things its repository works with are still there, and
        // only then are the caches cleared and the base fixture taken down.
        harness.reset();
        ZovuPresentationCache::resetForTests();
        TeamShopController::forgetPendingForTests();
        FamilyClientTest::TearDown();
    }

    // Sets up one of the two views. The repository's base and the path together form the address
    // the server must answer: "/player" with "/team-shop" leads to kShopChildPath, and the
    // parent's pair leads to kShopParentPath.
    TeamShopScreenArguments arguments(bool parent) {
        TeamShopScreenArguments a;
        a.repository = std::make_shared<FamilyRepository>(
            options(parent ? QStringLiteral("/families") : QStringLiteral("/player")));
        a.path = parent ? TeamShopController::parentPath(QStringLiteral("family-naidoo"))
                        : QStringLiteral("/team-shop");
        a.parent = parent;
        a.child = !parent;
        a.ownsRepository = true;
        // Counts how often the screen reports a change to its caller, which the buy test reads
        // afterwards.
        a.onChanged = [this] { ++changedCalls; };
        return a;
    }

    // Opens the screen and waits for its first load to end.
    void openScreen(TeamShopScreenArguments a, const QString& language = QStringLiteral("en"),
                    QSize size = QSize(1280, 720)) {
        // Drops the earlier screen before the new one is made, so a test that opens a screen for
        // each table row never has two at once.
        harness.reset();
        screen = new TeamShopScreen(std::move(a), language);
        harness = std::make_unique<test::WidgetHarness>(screen, size);
        ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().loading(); }));
        // The end of the load is not the end of the page's work, so the event loop gets a little
        // time to put the answer on the page.
        test::pump(20);
    }

    template <class T = QWidget> T* find(const QString& name) const {
        return screen->findChild<T*>(name);
    }
    QString textOf(const QString& name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // False for a missing button as well as for a disabled one. A test that means disabled has to
    // check separately that the button exists.
    bool enabled(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        return button && button->isEnabled();
    }
    QString buttonText(const QString& name) const {
        auto* button = find<QAbstractButton>(name);
        return button ? button->text() : QStringLiteral("<none>");
    }
    // Searches from the window and not the screen, because the editor is opened over the page.
    // Null means that no editor is open.
    TeamRewardEditor* editor() const { return screen->window()->findChild<TeamRewardEditor*>(); }
};

TEST(TeamRewardEditorForm, ChecksEveryFieldWhenSavingAndSavesTrimmedValues) {
    // An empty error text stands for a valid field. The saved stock is JSON null where the amount
    // is unlimited, and the saved price is filled in only for rows that get as far as saving.
    struct Row {
        const char* name;
        QString title, price, stock;
        QString nameError, priceError, stockError; // empty: valid
        Json savedStock;
        qint64 savedPrice = 0;
    };
    const QString price = QStringLiteral("Choose 1–1000 Raviz");
    const QString stock = QStringLiteral("Choose 0–10000 or leave blank");
    const QString name = QStringLiteral("Add a name");
    // The rows stand on each side of the limits: 0 and 1001 fail for the price while 1 and 1000
    // pass, and -1 and 10001 fail for the stock while 0 and 10000 pass. An empty stock means
    // unlimited, but spaces are an error. The last row shows that every field reports its own
    // error at once instead of stopping at the first.
    const Row rows[] = {
        {"price 0", "Park", "0", "", {}, price, {}, nullptr},
        {"price 1", "Park", "1", "", {}, {}, {}, nullptr, 1},
        {"price 1000", "Park", "1000", "", {}, {}, {}, nullptr, 1000},
        {"price 1001", "Park", "1001", "", {}, price, {}, nullptr},
        {"price not a number", "Park", "ten", "", {}, price, {}, nullptr},
        {"stock empty is unlimited", "Park", "10", "", {}, {}, {}, nullptr, 10},
        {"stock 0", "Park", "10", "0", {}, {}, {}, 0, 10},
        {"stock 10000", "Park", "10", "10000", {}, {}, {}, 10000, 10},
        {"stock 10001", "Park", "10", "10001", {}, {}, stock, nullptr},
        {"stock -1", "Park", "10", "-1", {}, {}, stock, nullptr},
        {"stock of spaces", "Park", "10", "  ", {}, {}, stock, nullptr},
        {"name of spaces", "   ", "10", "", name, {}, {}, nullptr},
        {"all three wrong", "", "0", "-1", name, price, stock, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<Json> saved;
        TeamRewardEditorInput input;
        // An editor without canSave keeps its save button disabled, so the form needs this before
        // the click below can work.
        input.canSave = [] { return true; };
        input.onSave = [&saved](Json result) { saved = std::move(result); };
        auto* editor = new TeamRewardEditor(input);
        test::WidgetHarness h(editor, QSize(600, 700));
        editor->nameField()->setText(row.title);
        editor->descriptionField()->setText(QStringLiteral("  Snacks included  "));
        editor->priceField()->setText(row.price);
        editor->stockField()->setText(row.stock);
        // Nothing is checked while typing.
        EXPECT_FALSE(h.find<QLabel>("team-reward-price-error")->isVisible());
        ASSERT_TRUE(h.click(QStringLiteral("save-team-reward")));
        EXPECT_EQ(h.find<QLabel>("team-reward-name-error")->text(), row.nameError);
        EXPECT_EQ(h.find<QLabel>("team-reward-price-error")->text(), row.priceError);
        EXPECT_EQ(h.find<QLabel>("team-reward-stock-error")->text(), row.stockError);
        const bool valid =
            row.nameError.isEmpty() && row.priceError.isEmpty() && row.stockError.isEmpty();
        // One wrong field is enough to hold back the whole save, so onSave must not have run.
        ASSERT_EQ(saved.has_value(), valid);
        if (!valid)
            continue;
        // The name and the description arrive without their outer spaces, and an untouched picture
        // is saved as the default one. Comparing the whole object also catches a field too many.
        EXPECT_EQ(*saved, (Json{{"title", json::str(row.title.trimmed())},
                                {"description", "Snacks included"},
                                {"price", row.savedPrice},
                                {"stock", row.savedStock},
                                {"visualId", "reward_ice_cream"}}));
    }
}

TEST(TeamRewardEditorForm, StartsFromTheRewardOrTheNewRewardDefaults) {
    TeamRewardEditor fresh(TeamRewardEditorInput{});
    EXPECT_EQ(fresh.priceField()->text(), QStringLiteral("10"));
    EXPECT_EQ(fresh.stockField()->text(), QString());
    EXPECT_EQ(fresh.visual(), QStringLiteral("reward_ice_cream"));
    EXPECT_EQ(fresh.nameField()->maxLength(), 80);
    EXPECT_EQ(fresh.descriptionField()->maxLength(), 500);
    EXPECT_FALSE(fresh.saveButton()->isEnabled()) << "no canSave: nothing to save into";

    TeamRewardEditorInput input;
    // A null stock in the reward becomes an empty field, the same as the default for a new reward,
    // so unlimited stock survives opening and saving.
    input.reward = TeamRewardFields::fromJson(Json{{"id", "ice"},
                                                   {"title", "Ice cream"},
                                                   {"description", "One scoop"},
                                                   {"price", 25},
                                                   {"stock", nullptr},
                                                   {"visualId", "reward_pizza"}});
    TeamRewardEditor edited(input);
    EXPECT_EQ(edited.nameField()->text(), QStringLiteral("Ice cream"));
    EXPECT_EQ(edited.priceField()->text(), QStringLiteral("25"));
    EXPECT_EQ(edited.stockField()->text(), QString());
    EXPECT_EQ(edited.visual(), QStringLiteral("reward_pizza"));
}

TEST_F(TeamShopScreenTest, EditorSavesTheItemsOwnIdAndWaitsForTheShop) {
    server.on(QStringLiteral("GET"), kShopParentPath,
              test::FakeResponse::json(200, screenParentShop()));
    server.on(QStringLiteral("POST"), kShopParentCommands,
              test::FakeResponse::json(200, Json::object()));
    openScreen(arguments(true));
    ASSERT_TRUE(harness->click(QStringLiteral("edit-ice")));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    TeamRewardEditor* e = editor();
    EXPECT_EQ(e->nameField()->text(), QStringLiteral("Ice cream"));
    // Shows the reward's stock of 5, not the 2 that remain.
    EXPECT_EQ(e->stockField()->text(), QStringLiteral("5"));
    EXPECT_TRUE(e->saveButton()->isEnabled());

    // A refresh while editing: saving waits for it, typing goes on.
    server.queue(QStringLiteral("GET"), kShopParentPath, [] {
        auto r = test::FakeResponse::json(200, screenParentShop());
        r.delayMs = 400;
        return r;
    }());
    // Detached, so the test goes on while the load runs. Waiting for the task here would skip the
    // very state that is checked next.
    async::detach(QStringLiteral("test.reload"), screen->controller().load());
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().loading(); }));
    EXPECT_FALSE(e->saveButton()->isEnabled());
    auto* blocked = e->findChild<QLabel*>(QStringLiteral("team-reward-blocked"));
    EXPECT_EQ(blocked->text(), QStringLiteral("Checking your Team shop… You can keep editing."));
    e->nameField()->setText(QStringLiteral("  Two scoops "));
    // The save button comes back by itself when the load ends, and the text typed meanwhile must
    // still be there, as the sent title proves below.
    ASSERT_TRUE(test::waitUntil([&] { return e->saveButton()->isEnabled(); }));
    EXPECT_TRUE(blocked->isHidden());

    e->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return server.count(QStringLiteral("POST"), kShopParentCommands) == 1; }));
    const Json sent = server.requestsTo(kShopParentCommands).at(0).json();
    EXPECT_EQ(sent["kind"], "save");
    // Editing keeps the reward's own id, so the save changes that reward and does not add a second
    // one.
    EXPECT_EQ(sent["itemId"], "ice");
    EXPECT_EQ(sent["title"], "Two scoops");
    EXPECT_EQ(sent["stock"], 5);
    EXPECT_EQ(sent["visualId"], "reward_ice_cream");
}

TEST_F(TeamShopScreenTest, EditorOfAnItemThatLeftTheShopCannotSave) {
    // The queued answer is used up by the first load, which shows the reward. Any load after it
    // gets the standing answer, where the reward is gone.
    server.queue(QStringLiteral("GET"), kShopParentPath,
                 test::FakeResponse::json(200, screenParentShop()));
    Json without = screenParentShop();
    without["items"] = Json::array();
    server.on(QStringLiteral("GET"), kShopParentPath, test::FakeResponse::json(200, without));
    openScreen(arguments(true));
    ASSERT_TRUE(harness->click(QStringLiteral("edit-ice")));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    test::runTask(screen->controller().load());
    test::pump(20);
    // The editor stays open when its reward disappears, but it has nothing left to save into. It
    // tells the parent to refresh instead of closing over typed text.
    EXPECT_FALSE(editor()->saveButton()->isEnabled());
    EXPECT_EQ(editor()->findChild<QLabel*>(QStringLiteral("team-reward-blocked"))->text(),
              QStringLiteral("Refresh your Team shop before saving."));
}

// The editor opens over a refresh of the shop; only its save waits for the load to end.
TEST_F(TeamShopScreenTest, EditorOpensWhileTheShopRefreshes) {
    server.on(QStringLiteral("GET"), kShopParentPath,
              test::FakeResponse::json(200, screenParentShop()));
    openScreen(arguments(true));
    // Queued only after the screen has opened, so the slow answer goes to the refresh and not to
    // the first load.
    server.queue(QStringLiteral("GET"), kShopParentPath, [] {
        auto r = test::FakeResponse::json(200, screenParentShop());
        r.delayMs = 400;
        return r;
    }());
    ASSERT_TRUE(harness->click(QStringLiteral("team-shop-refresh")));
    ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("team-shop-updating")); }));
    test::pump(30);
    ASSERT_TRUE(harness->click(QStringLiteral("add-team-reward")));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    EXPECT_FALSE(editor()->saveButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return editor()->saveButton()->isEnabled(); }));
}

TEST_F(TeamShopScreenTest, TemplateWithoutIdOpensOnceAndSavesAsANewReward) {
    server.on(QStringLiteral("GET"), kShopParentPath,
              test::FakeResponse::json(200, screenParentShop()));
    server.on(QStringLiteral("POST"), kShopParentCommands,
              test::FakeResponse::json(200, Json::object()));
    TeamShopScreenArguments a = arguments(true);
    a.openEditor = true;
    // The template has a name, a price and a picture but no id and no stock. The missing id makes
    // it a new reward, and the missing stock is sent as null.
    a.templateReward = Json{{"title", "Park trip"}, {"price", 25}, {"visualId", "reward_park"}};
    openScreen(std::move(a));
    ASSERT_TRUE(test::waitUntil([&] { return editor() != nullptr; }));
    EXPECT_EQ(editor()->nameField()->text(), QStringLiteral("Park trip"));
    editor()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return server.count(QStringLiteral("POST"), kShopParentCommands) == 1; }));
    const Json sent = server.requestsTo(kShopParentCommands).at(0).json();
    // A new reward gets a random UUID made on this side. It must differ from the request's id,
    // since one names the reward and the other the command.
    const QUuid id = QUuid::fromString(json::toQString(sent["itemId"]));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.version(), QUuid::Random);
    EXPECT_NE(sent["itemId"], sent["requestId"]);
    EXPECT_EQ(sent["price"], 25);
    EXPECT_EQ(sent["stock"], nullptr);
    // The reload after the save does not open it again.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().loading(); }));
    test::pump(50);
    // The arguments still ask for the editor after the reload, so the screen has to remember that
    // it has already opened it once.
    EXPECT_EQ(editor(), nullptr);
}

// What the page shows and enables in each state of the shop, in both views.
TEST_F(TeamShopScreenTest, BlocksFollowTheShopStateInBothViews) {
    // A row serves the first answer, opens the screen, may act on it, and then lists what must be
    // visible, absent, enabled and disabled. A null act means that the first load alone leads to
    // the state.
    struct Row {
        const char* name;
        bool parent;
        std::function<void(test::FakeHttpServer&)> serve;
        std::function<void()> act; // after the first load
        QStringList shown;
        QStringList absent;
        QStringList enabledButtons;
        QStringList disabledButtons;
        QList<QPair<QString, QString>> labels; // object name, text
    };
    // The returned function runs much later, in the loop below, so it keeps copies of the path and
    // the body and no references to them.
    const auto answer = [](const QString& path, Json body, int status = 200) {
        return [path, body, status](test::FakeHttpServer& s) {
            s.on(QStringLiteral("GET"), path, test::FakeResponse::json(status, body));
        };
    };
    // Replaces the standing answer and waits for a second load, which is how a row gets from a
    // good shop to a failed refresh.
    const auto reloadWith = [this](const QString& path, Json body, int status) {
        return [this, path, body, status] {
            server.on(QStringLiteral("GET"), path, test::FakeResponse::json(status, body));
            test::runTask(screen->controller().load());
            test::pump(20);
        };
    };
    // Each variant is a copy with one thing changed. The order matters for the pair without
    // rewards: emptyNoOffers starts from emptyWithOffers and then empties the collection too.
    Json emptyWithOffers = screenParentShop();
    emptyWithOffers["items"] = Json::array();
    Json emptyNoOffers = emptyWithOffers;
    emptyNoOffers["stockCatalogue"]["items"] = Json::array();
    Json paged = screenParentShop();
    paged["nextCursor"] = "c2";
    Json hidden = screenParentShop();
    hidden["items"][0]["available"] = false;
    Json soldOut = screenChildShop();
    soldOut["items"][0]["remaining"] = 0;
    Json requested = screenChildShop();
    // An order that is still waiting for the same reward blocks another buy, although the child's
    // balance would allow it.
    requested["orders"] = Json::array({screenOrder("o1", "ice", "PENDING")});
    Json poor = screenChildShop();
    // With 20 free against a price of 30 the buy is refused for want of Raviz alone, since the
    // reward is still in the shop.
    poor["available"] = 20;
    poor["reserved"] = 20;
    Json unlimited = screenChildShop();
    // A reward that does not state how many remain counts as unlimited, unlike one that states 0,
    // which is sold out.
    unlimited["items"][0].erase("remaining");
    Json gone = screenParentShop();
    // The reward names the offer "movie", but the collection now holds only "other". It is a
    // ready-made reward, so it has add-stock in place of edit, and with its offer gone that button
    // is disabled.
    gone["stockCatalogue"]["items"] = Json::array({screenOffer("other")});
    gone["items"][0]["catalogueId"] = "movie";

    // The two failed refreshes differ on purpose: after a 503 the old cards stay, marked as stale,
    // and only opening the editor is still allowed, while a 404 takes the cards and the balance
    // away. An empty shop also opens on the collection by itself when there is something in it, so
    // the row about the empty shelf has to click back first.
    const Row rows[] = {
        {"parent ready",
         true,
         answer(kShopParentPath, screenParentShop()),
         {},
         {"shop-item-ice", "order-o1", "in-shop-tab", "stock-up-tab"},
         {"team-shop-error", "team-shop-retry", "team-shop-stale", "team-shop-more-orders",
          "stock-tile-movie", "team-shop-razur-store"},
         {"add-team-reward", "edit-ice", "hide-ice", "approve-o1", "decline-o1",
          "team-shop-refresh"},
         {},
         {{"team-shop-budget", "120 Raviz to reward with"},
          {"order-status-o1", "Waiting for approval"}}},
        {"parent first load of an empty shop opens the collection",
         true,
         answer(kShopParentPath, emptyWithOffers),
         {},
         {"stock-tile-movie"},
         {"team-shop-empty", "shop-item-ice"},
         {"stock-movie"},
         {},
         {}},
        {"parent back in the empty shop is offered the collection",
         true,
         answer(kShopParentPath, emptyWithOffers),
         [this] { ASSERT_TRUE(harness->click(QStringLiteral("in-shop-tab"))); },
         {"team-shop-empty", "explore-rewards"},
         {"stock-tile-movie"},
         {},
         {},
         {}},
        {"parent empty shop and empty collection",
         true,
         answer(kShopParentPath, emptyNoOffers),
         {},
         {"team-shop-empty"},
         {"explore-rewards"},
         {},
         {},
         {}},
        {"parent hidden reward",
         true,
         answer(kShopParentPath, hidden),
         {},
         {"show-ice"},
         {"hide-ice"},
         {"show-ice"},
         {},
         {}},
        {"ready-made item whose offer left the collection",
         true,
         answer(kShopParentPath, gone),
         {},
         {"add-stock-ice"},
         {"edit-ice"},
         {},
         {"add-stock-ice"},
         {}},
        {"a further page of orders",
         true,
         answer(kShopParentPath, paged),
         {},
         {"team-shop-more-orders"},
         {},
         {"team-shop-more-orders"},
         {},
         {}},
        {"parent refresh failed over data",
         true,
         answer(kShopParentPath, screenParentShop()),
         reloadWith(kShopParentPath, Json::object(), 503),
         {"team-shop-error", "team-shop-stale", "shop-item-ice", "order-o1"},
         {"team-shop-retry"},
         {"edit-ice", "add-team-reward"},
         {"hide-ice", "approve-o1", "decline-o1"},
         {}},
        {"parent refused with 404 keeps nothing",
         true,
         answer(kShopParentPath, screenParentShop()),
         reloadWith(kShopParentPath, Json::object(), 404),
         {"team-shop-error", "team-shop-no-orders"},
         {"shop-item-ice", "order-o1", "team-shop-stale"},
         {},
         {"add-team-reward"},
         {{"team-shop-budget", "— Raviz to reward with"}}},
        {"scope change",
         true,
         answer(kShopParentPath, screenParentShop()),
         [] {
             SessionScopeChanges::sessionChanged(true);
             test::pump(20);
         },
         {"team-shop-error"},
         {"shop-item-ice", "order-o1"},
         {},
         {"team-shop-refresh", "add-team-reward", "stock-up-tab"},
         {{"team-shop-error", "Your account changed. Reopen your Team shop."}}},
        {"child ready",
         false,
         answer(kShopChildPath, screenChildShop()),
         {},
         {"shop-item-ice", "filter-All goodies", "team-shop-no-orders", "kid-shop-wallets",
          "kid-cosmic-shelf-razur", "kid-cosmic-shelf-xp"},
         {"in-shop-tab", "add-team-reward", "hide-ice"},
         {"buy-ice"},
         {},
         {}},
        {"child sold out",
         false,
         answer(kShopChildPath, soldOut),
         {},
         {"shop-item-ice"},
         {},
         {},
         {"buy-ice"},
         {}},
        {"child with a waiting request",
         false,
         answer(kShopChildPath, requested),
         {},
         {"order-o1"},
         {"approve-o1"},
         {"cancel-o1"},
         {"buy-ice"},
         {{"order-status-o1", "Waiting for approval"}}},
        {"child short of Raviz",
         false,
         answer(kShopChildPath, poor),
         {},
         {},
         {},
         {},
         {"buy-ice"},
         {}},
        {"child unlimited reward",
         false,
         answer(kShopChildPath, unlimited),
         {},
         {},
         {},
         {"buy-ice"},
         {},
         {}},
        {"child filter Razur looks hides the treats",
         false,
         answer(kShopChildPath, screenChildShop()),
         [this] { ASSERT_TRUE(harness->click(QStringLiteral("filter-Razur looks"))); },
         {"kid-cosmic-shelf-razur", "team-shop-no-orders"},
         {"shop-item-ice", "kid-cosmic-shelf-xp"},
         {},
         {},
         {}},
        {"child filter XP discoveries",
         false,
         answer(kShopChildPath, screenChildShop()),
         [this] { ASSERT_TRUE(harness->click(QStringLiteral("filter-XP discoveries"))); },
         {"kid-cosmic-shelf-xp"},
         {"shop-item-ice", "kid-cosmic-shelf-razur"},
         {},
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole table, so the static state is cleared for each row here.
        // Otherwise the scope change row and the shops already shown would reach into the rows
        // after them.
        SessionScopeChanges::resetForTests();
        ZovuPresentationCache::resetForTests();
        row.serve(server);
        openScreen(arguments(row.parent));
        if (row.act)
            row.act();
        test::pump(30);
        for (const QString& name : row.shown) {
            // isVisibleTo asks whether the widget would show if the screen did, so cards below the
            // visible part of the page count as shown.
            QWidget* w = find(name);
            EXPECT_TRUE(w && w->isVisibleTo(screen)) << name.toStdString();
        }
        for (const QString& name : row.absent) {
            // A block may be absent in either way, never made or made and hidden, and both are
            // accepted.
            QWidget* w = find(name);
            EXPECT_TRUE(!w || !w->isVisibleTo(screen)) << name.toStdString();
        }
        for (const QString& name : row.enabledButtons)
            EXPECT_TRUE(enabled(name)) << name.toStdString();
        for (const QString& name : row.disabledButtons) {
            // Needed because enabled() is false for a missing button too, and a row would pass
            // without the button ever being made.
            EXPECT_NE(find<QAbstractButton>(name), nullptr) << name.toStdString();
            EXPECT_FALSE(enabled(name)) << name.toStdString();
        }
        for (const auto& [name, text] : row.labels)
            EXPECT_EQ(textOf(name), text) << name.toStdString();
    }
}

TEST_F(TeamShopScreenTest, ChildButtonReadsTheStateOfItsItem) {
    const Json shop = screenChildShop();
    struct Row {
        const char* name;
        bool loading;
        bool requested;
        qint64 available;
        QString label;
    };
    // The rows also fix which state wins. Loading comes before all else: with a request waiting
    // and nothing available the label is still "View reward". A waiting request comes before the
    // price, and an available 29 against 30 turns the offer to buy into "Keep saving".
    const Row rows[] = {
        {"affordable", false, false, 30, "Buy for 30 Raviz"},
        {"short", false, false, 29, "Keep saving"},
        {"requested", false, true, 30, "Request sent"},
        {"loading", true, true, 0, "View reward"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json s = shop;
        s["available"] = row.available;
        EXPECT_EQ(TeamShopScreen::childButtonLabel(readTeamShopItem(screenItem("ice")),
                                                   *readTeamShopShelf(s).available, row.loading,
                                                   row.requested),
                  row.label);
    }
    // Each known status has its own line, and one that the screen does not know, here "LOST", asks
    // the child to check instead of showing the raw word.
    for (const auto& [status, line] :
         {std::pair{"PENDING", "Waiting for approval"},
          std::pair{"APPROVED", "Purchased · enjoy your reward"},
          std::pair{"DECLINED", "Declined · Raviz released"},
          std::pair{"CANCELLED", "Cancelled · Raviz released"}, std::pair{"LOST", "Check status"}})
        EXPECT_EQ(TeamShopScreen::orderStatusLine(QString::fromUtf8(status)),
                  QString::fromUtf8(line));
}

// A refresh over data keeps the tiles browsable; a buy that times out leaves only the retry.
TEST_F(TeamShopScreenTest, UnconfirmedBuyLeavesTheRetryAndItSendsTheSameBody) {
    server.on(QStringLiteral("GET"), kShopChildPath,
              test::FakeResponse::json(200, screenChildShop()));
    // The first buy never gets an answer, so the client can't tell whether the order was placed.
    server.queue(QStringLiteral("POST"), kShopChildCommands, test::FakeResponse::hang());
    openScreen(arguments(false));

    // Refreshing over data: the line, and the button lets the child open the dialog.
    server.queue(QStringLiteral("GET"), kShopChildPath, [] {
        auto r = test::FakeResponse::json(200, screenChildShop());
        r.delayMs = 300;
        return r;
    }());
    ASSERT_TRUE(harness->click(QStringLiteral("team-shop-refresh")));
    ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("team-shop-updating")); }));
    test::pump(30);
    // During a refresh the tile's button stays usable but promises no price, because it only opens
    // the dialog. The check against fresh data moves to the dialog's own button.
    EXPECT_EQ(buttonText(QStringLiteral("buy-ice")), QStringLiteral("View reward"));
    EXPECT_TRUE(enabled(QStringLiteral("buy-ice")));
    EXPECT_FALSE(enabled(QStringLiteral("team-shop-refresh")));
    ASSERT_TRUE(harness->click(QStringLiteral("buy-ice")));
    // Looks the button up anew at each use and gives null until the dialog is there, so the waits
    // below can poll it.
    const auto buyYes = [&] {
        return screen->window()->findChild<QPushButton*>(
            QStringLiteral("team-shop-buy-dialog-yes"));
    };
    ASSERT_TRUE(test::waitUntil([&] { return buyYes() != nullptr; }));
    EXPECT_FALSE(buyYes()->isEnabled()) << "waits for fresh data";
    ASSERT_TRUE(test::waitUntil([&] { return buyYes()->isEnabled(); }));
    EXPECT_EQ(buyYes()->text(), QStringLiteral("Buy for 30 Raviz"));
    // Shortens the wait for the hung request. It is set after the refresh, whose answer takes 300
    // ms by itself.
    shortenedTo = std::chrono::milliseconds(300);
    buyYes()->click();

    ASSERT_TRUE(
        test::waitUntil([&] { return find(QStringLiteral("team-shop-retry")) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().sending(); }));
    test::pump(30);
    EXPECT_TRUE(enabled(QStringLiteral("team-shop-retry")));
    // While the outcome is unknown no second buy can start, which could otherwise order the same
    // reward twice. Refreshing and filtering change nothing in the shop and stay enabled.
    EXPECT_FALSE(enabled(QStringLiteral("buy-ice")));
    EXPECT_TRUE(enabled(QStringLiteral("team-shop-refresh")));
    EXPECT_TRUE(enabled(QStringLiteral("filter-Razur looks")));
    // The caller hears of a change even without an answer, because the order may have been placed
    // all the same.
    EXPECT_EQ(changedCalls, 1);

    server.queue(QStringLiteral("POST"), kShopChildCommands,
                 test::FakeResponse::json(200, Json{{"order", Json{{"status", "PENDING"}}}}));
    ASSERT_TRUE(harness->click(QStringLiteral("team-shop-retry")));
    ASSERT_TRUE(
        test::waitUntil([&] { return find(QStringLiteral("team-shop-notice")) != nullptr; }));
    const auto sent = server.requestsTo(kShopChildCommands);
    ASSERT_EQ(sent.size(), 2);
    // Equal bodies mean that the retry repeats the same command, with any ids inside it, and does
    // not make up a new one.
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(textOf(QStringLiteral("team-shop-notice")),
              QStringLiteral("Request sent to your parent."));
    EXPECT_EQ(find(QStringLiteral("team-shop-retry")), nullptr);
}

TEST_F(TeamShopScreenTest, ParentStocksApprovesAndHidesThroughItsDialogs) {
    server.on(QStringLiteral("GET"), kShopParentPath,
              test::FakeResponse::json(200, screenParentShop()));
    // Only the first command gets this answer. The standing answer for the later ones is set after
    // the stock has been bought.
    server.queue(QStringLiteral("POST"), kShopParentCommands,
                 test::FakeResponse::json(200, Json{{"charged", 120},
                                                    {"quantity", 3},
                                                    {"item", Json{{"catalogueId", "movie"}}}}));
    openScreen(arguments(true), QStringLiteral("af"));
    EXPECT_EQ(textOf(QStringLiteral("team-shop-budget")),
              familyFormat(QStringLiteral("{amount} Raviz to reward with"),
                           {{QStringLiteral("amount"), QStringLiteral("120")}}, true));
    // The offers sit behind the second tab when the shop already has rewards, so the tab must be
    // opened before the offer's button can be clicked.
    ASSERT_TRUE(harness->click(QStringLiteral("stock-up-tab")));
    test::pump(30);
    ASSERT_TRUE(harness->click(QStringLiteral("stock-movie")));
    TeamStockSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (sheet = screen->window()->findChild<TeamStockSheet*>()) != nullptr; }));
    // Three pieces at 40 use up the whole balance of 120, which is still allowed.
    sheet->setQuantity(3);
    ASSERT_TRUE(sheet->confirmButton()->isEnabled());
    sheet->confirmButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return find(QStringLiteral("team-shop-notice")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("team-shop-notice")),
              familyFormat(QStringLiteral("Stock added · {amount} parent Raviz used"),
                           {{QStringLiteral("amount"), QStringLiteral("120")}}, true));
    Json stock = server.requestsTo(kShopParentCommands).at(0).json();
    EXPECT_EQ(stock["quantity"], 3);
    EXPECT_EQ(stock["catalogueId"], "movie");
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().loading(); }));
    test::pump(30);
    // A finished purchase brings the parent back to the shelves, and the approve and hide clicks
    // below rely on finding their cards there.
    EXPECT_FALSE(screen->controller().stockUp()) << "back on the shelves";

    server.on(QStringLiteral("POST"), kShopParentCommands,
              test::FakeResponse::json(200, Json::object()));
    // Approving sends its command at once, while hiding asks in a dialog first. The number of
    // commands therefore goes to two straight after this click.
    ASSERT_TRUE(harness->click(QStringLiteral("approve-o1")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return server.count(QStringLiteral("POST"), kShopParentCommands) == 2; }));
    EXPECT_EQ(server.requestsTo(kShopParentCommands).at(1).json()["decision"], "approve");
    // Each command is followed by work during which the shop takes no other. The hide button would
    // still be disabled if the test did not wait here.
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller().canAct(); }));
    test::pump(30);

    ASSERT_TRUE(harness->click(QStringLiteral("hide-ice")));
    QPushButton* hideYes = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (hideYes = screen->window()->findChild<QPushButton*>(
                    QStringLiteral("team-shop-hide-dialog-yes"))) != nullptr;
    }));
    EXPECT_EQ(hideYes->text(), familyText(QStringLiteral("Hide reward"), true));
    hideYes->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return server.count(QStringLiteral("POST"), kShopParentCommands) == 3; }));
    // Hiding a reward is sent as "archive", with the id of the reward and no other change to it.
    EXPECT_EQ(server.requestsTo(kShopParentCommands).at(2).json()["kind"], "archive");
    EXPECT_EQ(server.requestsTo(kShopParentCommands).at(2).json()["itemId"], "ice");
}

// The next widget a Tab press reaches from `from` on the screen.
QWidget* nextTabStop(QWidget* from, QWidget* screen) {
    // The focus chain is a ring, so the walk ends when it comes back to its start. Hidden widgets
    // and those that do not take focus by Tab are passed over, and null means that there is no
    // other stop.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(screen))
            return w;
    return nullptr;
}

// A load that changes one order, drops one reward and adds another keeps every other card as
// it was; the changed ones take their places on the page and in the tab order.
TEST_F(TeamShopScreenTest, ARefreshRemakesOnlyTheCardsThatChanged) {
    Json before = screenParentShop();
    before["items"] = Json::array({screenItem("a"), screenItem("b"), screenItem("c")});
    before["orders"] =
        Json::array({screenOrder("o1", "a", "PENDING"), screenOrder("o2", "b", "PENDING"),
                     screenOrder("o3", "c", "PENDING")});
    server.on(QStringLiteral("GET"), kShopParentPath, test::FakeResponse::json(200, before));
    openScreen(arguments(true));
    ASSERT_TRUE(test::waitUntil([&] { return screen->settled(); }));
    QWidget* tileA = find(QStringLiteral("shop-item-a"));
    QWidget* tileC = find(QStringLiteral("shop-item-c"));
    QWidget* order1 = find(QStringLiteral("order-o1"));
    QWidget* order2 = find(QStringLiteral("order-o2"));
    QWidget* order3 = find(QStringLiteral("order-o3"));
    ASSERT_TRUE(tileA && tileC && order1 && order2 && order3);
    // A QPointer turns null when its widget is deleted, so it can tell a removed card from one
    // that is only hidden. The plain pointers serve for cards that must stay the same object.
    QPointer<QWidget> tileB = find(QStringLiteral("shop-item-b"));
    QPointer<QWidget> oldOrder2 = order2;

    // While a refresh runs, the kept cards' buttons follow it in place.
    Json after = before;
    // The new reward takes the place of the dropped one in the middle, with a neighbour on each
    // side, so a card added at the end would be noticed. The order in the middle keeps its id and
    // changes only its title.
    after["items"][1] = screenItem("d");
    after["items"][1]["title"] = "Pizza";
    after["orders"][1]["title"] = "Two scoops";
    server.queue(QStringLiteral("GET"), kShopParentPath, [&] {
        auto r = test::FakeResponse::json(200, after);
        r.delayMs = 300;
        return r;
    }());
    ASSERT_TRUE(harness->click(QStringLiteral("team-shop-refresh")));
    ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("team-shop-updating")); }));
    test::pump(20);
    EXPECT_EQ(find(QStringLiteral("shop-item-a")), tileA);
    EXPECT_EQ(find(QStringLiteral("order-o1")), order1);
    // The cards are kept but their buttons are not frozen: those that send a command are disabled
    // during the load, and edit stays enabled because it only opens the editor.
    EXPECT_FALSE(enabled(QStringLiteral("hide-a")));
    EXPECT_FALSE(enabled(QStringLiteral("approve-o1")));
    EXPECT_TRUE(enabled(QStringLiteral("edit-a")));

    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller().loading(); }));
    // Cards are made over several turns, so the end of the load does not mean that the page is
    // complete.
    ASSERT_TRUE(test::waitUntil([&] { return screen->settled(); }));
    test::pump(20);
    EXPECT_EQ(find(QStringLiteral("shop-item-a")), tileA);
    EXPECT_EQ(find(QStringLiteral("shop-item-c")), tileC);
    EXPECT_EQ(find(QStringLiteral("order-o1")), order1);
    EXPECT_EQ(find(QStringLiteral("order-o3")), order3);
    EXPECT_TRUE(tileB.isNull()) << "the dropped reward's tile goes";
    EXPECT_TRUE(oldOrder2.isNull()) << "the changed order's card is made again";
    EXPECT_TRUE(enabled(QStringLiteral("hide-a")));
    EXPECT_TRUE(enabled(QStringLiteral("approve-o1")));

    auto* grid = find<TeamRewardGrid>(QStringLiteral("team-shop-items"));
    QWidget* tileD = find(QStringLiteral("shop-item-d"));
    ASSERT_TRUE(grid && tileD);
    EXPECT_EQ(grid->tiles(), (std::vector<QWidget*>{tileA, tileD, tileC}));
    // At this width the tiles share a row, so equal tops and a greater left edge put the new tile
    // directly beside the first.
    EXPECT_EQ(tileD->geometry().top(), tileA->geometry().top()) << "in the place of the old one";
    EXPECT_LT(tileA->geometry().left(), tileD->geometry().left());
    EXPECT_EQ(tileD->findChild<QLabel*>(QStringLiteral("team-reward-title"))->text(),
              QStringLiteral("Pizza"));

    QWidget* newOrder2 = find(QStringLiteral("order-o2"));
    ASSERT_NE(newOrder2, nullptr);
    EXPECT_TRUE(newOrder2->isVisibleTo(screen));
    EXPECT_LT(order1->geometry().top(), newOrder2->geometry().top());
    EXPECT_LT(newOrder2->geometry().top(), order3->geometry().top());
    QStringList titles;
    for (QLabel* label : newOrder2->findChildren<QLabel*>())
        titles << label->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Two scoops"))) << titles.join(u'|').toStdString();
    // In an order's card decline comes before approve, so leaving one card by Tab must land on the
    // decline button of the next. The remade card would come last in the chain if it were only
    // inserted on the page and not in the tab order.
    EXPECT_EQ(nextTabStop(find(QStringLiteral("approve-o1")), screen),
              find(QStringLiteral("decline-o2")));
    EXPECT_EQ(nextTabStop(find(QStringLiteral("approve-o2")), screen),
              find(QStringLiteral("decline-o3")));
    EXPECT_EQ(nextTabStop(find(QStringLiteral("hide-a")), screen), find(QStringLiteral("edit-d")));
    EXPECT_EQ(nextTabStop(find(QStringLiteral("hide-d")), screen), find(QStringLiteral("edit-c")));
}

// A shop longer than a batch shows its top first and every card, once each and in the
// answer's order, when the page has settled; cards far from the view follow a refresh a few
// turns later, and a language change makes them all again.
TEST_F(TeamShopScreenTest, ALongShopFillsInFromTheTopAndKeepsItsOrder) {
    // Each number makes one reward and one order, so the page needs 2 * count cards, more than
    // four full batches. The 5 extra leave a last batch that is not full.
    const int count = 2 * TeamShopScreen::kCardBatch + 5;
    Json shop = screenChildShop();
    shop["items"] = Json::array();
    shop["orders"] = Json::array();
    for (int n = 0; n < count; ++n) {
        const std::string id = "i" + std::to_string(n);
        shop["items"].push_back(screenItem(id.c_str()));
        // The orders are already approved, so none of them counts as a waiting request and every
        // reward can still be bought.
        shop["orders"].push_back(
            screenOrder(("o" + std::to_string(n)).c_str(), id.c_str(), "APPROVED"));
    }
    server.on(QStringLiteral("GET"), kShopChildPath, test::FakeResponse::json(200, shop));
    // Built by hand and not through openScreen, since the page has to be caught before it is
    // complete and the screen has to sit inside a language scope.
    screen = new TeamShopScreen(arguments(false), QStringLiteral("en"));
    auto* scope = new ui::TessalyLanguageScope(screen, {QStringLiteral("en"), nullptr});
    harness = std::make_unique<test::WidgetHarness>(scope, QSize(1280, 720));
    ASSERT_TRUE(test::waitUntil([&] { return screen->cardsShown() > 0; }));
    EXPECT_LT(screen->cardsShown(), 2 * count) << "the first turn makes one batch";
    EXPECT_NE(find(QStringLiteral("shop-item-i0")), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return screen->settled(); }));
    EXPECT_EQ(screen->cardsShown(), 2 * count);

    // Goes through the rewards and orders by number and asks for exactly one widget of each name,
    // which rules out both gaps and doubles. Order cards must lie lower and lower on the page, and
    // the start at -1 lets the first one sit at the very top.
    const auto check = [&] {
        auto* grid = find<TeamRewardGrid>(QStringLiteral("team-shop-items"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(int(grid->tiles().size()), count);
        int lastOrderTop = -1;
        for (int n = 0; n < count; ++n) {
            const QString id = QString::number(n);
            EXPECT_EQ(grid->tiles()[size_t(n)]->objectName(), QStringLiteral("shop-item-i") + id);
            EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("shop-item-i") + id).size(), 1);
            const auto orders = screen->findChildren<QWidget*>(QStringLiteral("order-o") + id);
            ASSERT_EQ(orders.size(), 1) << n;
            EXPECT_TRUE(orders[0]->isVisibleTo(screen)) << n;
            EXPECT_GT(orders[0]->geometry().top(), lastOrderTop) << n;
            lastOrderTop = orders[0]->geometry().top();
        }
    };
    check();

    // Cards far below the view follow a refresh too, a few turns later.
    const auto labels = [&] {
        QSet<QString> seen;
        for (int n = 0; n < count; ++n)
            seen.insert(buttonText(QStringLiteral("buy-i") + QString::number(n)));
        return seen;
    };
    server.queue(QStringLiteral("GET"), kShopChildPath, [&] {
        auto r = test::FakeResponse::json(200, shop);
        r.delayMs = 400;
        return r;
    }());
    ASSERT_TRUE(harness->click(QStringLiteral("team-shop-refresh")));
    // Waits for both at once: settled speaks of the cards and not of the load, so the page can be
    // settled while the answer is still on its way. The delay of 400 ms leaves time for the far
    // cards to catch up first.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->controller().loading() && screen->settled(); }));
    EXPECT_EQ(labels(), QSet<QString>{QStringLiteral("View reward")});
    ASSERT_TRUE(
        test::waitUntil([&] { return !screen->controller().loading() && screen->settled(); }));
    EXPECT_EQ(labels(), QSet<QString>{QStringLiteral("Buy for 30 Raviz")});
    check();

    // Kept to prove that the language change really deletes the old card and does not just give it
    // new words.
    QPointer<QWidget> first = find(QStringLiteral("shop-item-i0"));
    test::runTask(scope->select(QStringLiteral("af")));
    ASSERT_TRUE(test::waitUntil([&] { return screen->settled(); }));
    test::pump(20);
    EXPECT_TRUE(first.isNull());
    check();
    auto* badge = find(QStringLiteral("shop-item-i0"))
                      ->findChild<QLabel*>(QStringLiteral("team-reward-badge"));
    ASSERT_NE(badge, nullptr);
    // The number is the remaining count of 2, now in the Afrikaans wording.
    EXPECT_EQ(badge->text(), QStringLiteral("2 beskikbaar"));
}

// The quantity box and its open list read as text on their ground, under the application's
// light field style as under the family look alone.
TEST(TeamStockSheetLook, TheQuantityListIsReadable) {
    utils::AssetManifestCache::setBundleFolder(test::sourceDir());
    // The style sheet and the palette belong to the whole application, so they are kept here and
    // put back at the end for the tests that follow.
    const QString style = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    for (const bool applicationTheme : {true, false}) {
        SCOPED_TRACE(applicationTheme ? "application theme" : "family look alone");
        // Both are set before the page is made, so the widgets are built under the look that is
        // being tested.
        qApp->setStyleSheet(applicationTheme ? ui::applicationStyleSheet({}) : QString());
        QApplication::setPalette(applicationTheme ? ui::applicationPalette() : palette);
        auto* page = new QWidget;
        ZovuLook::applyTo(page);
        test::WidgetHarness harness(page, QSize(900, 900));
        TeamStockSheetInput input;
        input.offer.title = QStringLiteral("Movie-night boss");
        input.offer.visualId = QStringLiteral("reward_team_movie_night");
        input.offer.stockPrice = 40;
        input.offer.price = 30;
        input.budget = 120;
        input.canStock = true;
        auto* body = new TeamStockSheet(std::move(input), page);
        TeamStockSheet::open(page, body)->open();
        test::pump(20);
        auto* box = body->findChild<QComboBox*>(QStringLiteral("team-stock-quantity"));
        ASSERT_TRUE(box && box->isVisible());
        const QImage closed = box->grab().toImage();
        // Only the left half is measured, where the number stands, so that the arrow on the right
        // can't lend its contrast to the text. WCAG asks for at least 4.5 for text of normal size.
        EXPECT_GE(inkContrast(closed, QRect(0, 0, closed.width() / 2, closed.height())), 4.5);

        box->showPopup();
        test::pump(20);
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(list->isVisible());
        // Takes the viewport and not the whole list, because visualRect gives places in the
        // viewport's coordinates.
        const QImage rows = list->viewport()->grab().toImage();
        // The chosen row and one beside it.
        for (const int row : {0, 1}) {
            const QRect place = list->visualRect(list->model()->index(row, 0));
            EXPECT_GE(inkContrast(rows, place), 4.5) << row;
        }
        // The popup is a window of its own, so it is closed before the page goes and the next look
        // is set.
        box->hidePopup();
        test::pump(10);
    }
    qApp->setStyleSheet(style);
    QApplication::setPalette(palette);
}

} // namespace
} // namespace tessaly::family
