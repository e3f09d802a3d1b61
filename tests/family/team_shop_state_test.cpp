/*
 * Drives a TeamShopController against a scripted HTTP server and checks what it shows, caches,
 * sends and keeps pending. A test usually sets up the server's answers, runs load() and then a
 * command coroutine to its end, and reads the controller's state beside the recorded requests. Two
 * stores outlive a controller, the presentation cache and the unconfirmed command, so the fixture
 * clears both before and after a test. The closing tests need no server: they call the path
 * helpers and JSON readers directly and pin how missing or wrongly typed members are read.
 */
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/features/family_team_shop/team_shop_wire.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"

#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

namespace t = team_shop_text;

// Full paths as the server records them. The controller is given shorter ones: the repository base
// "/families" or "/player" supplies the part between "/v1" and the controller's own path.
const QString kParentPath = QStringLiteral("/v1/families/family-naidoo/team-shop");
const QString kParentCommands = kParentPath + QStringLiteral("/commands");
const QString kChildPath = QStringLiteral("/v1/player/team-shop");
const QString kChildCommands = kChildPath + QStringLiteral("/commands");

// The defaults form an acceptable offer. The version has to equal the stockCatalogue version in
// parentShop(), which is 1, and the stock price of 40 gives the charges used below: 3 pieces cost
// 120, 2 pieces cost 80.
Json shopOffer(const char* id, int stockPrice = 40, int price = 30, int version = 1) {
    return Json{{"id", id},
                {"title", "Movie night"},
                {"description", "Pick a film"},
                {"visualId", "reward_movie"},
                {"catalogueVersion", version},
                {"stockPrice", stockPrice},
                {"price", price}};
}

// Price 30 and version 3 are repeated as expectedPrice and expectedVersion in the buy commands, so
// change them together.
Json shopItem(const char* id, int price = 30) {
    return Json{{"id", id},       {"title", "Ice cream"}, {"description", "One scoop"},
                {"price", price}, {"available", true},    {"remaining", 2},
                {"version", 3}};
}

// The three amounts depend on each other: available 30 + reserved 10 = balance 40, and an answer
// that breaks the sum is refused. The 30 available is also exactly the price of one item, so a
// single Raviz less makes it unaffordable.
Json childShop() {
    return Json{{"version", "team-shop-v1"},
                {"items", Json::array({shopItem("ice")})},
                {"orders", Json::array()},
                {"canManage", false},
                {"purchaseMode", "review"},
                {"balance", 40},
                {"reserved", 10},
                {"available", 30}};
}

// The parent's answer carries a stock catalogue and an allowance instead of the wallet amounts.
// The two belong together: a catalogue without an allowance is refused. The allowance of 120
// covers exactly three pieces at 40.
Json parentShop() {
    return Json{
        {"version", "team-shop-v1"},
        {"items", Json::array({shopItem("ice")})},
        {"orders", Json::array()},
        {"canManage", true},
        {"purchaseMode", "review"},
        {"stockCatalogue", Json{{"version", 1}, {"items", Json::array({shopOffer("movie")})}}},
        {"allowance", Json{{"balance", 120}}}};
}

// Base for the tests that need a server. Controllers made here call back into the fixture, so they
// must be destroyed before it; as locals of a test body they are.
class TeamShopStateTest : public test::FamilyClientTest {
protected:
    // Counts onChanged calls. Tests note the value before a command and check the difference, so
    // calls made while loading don't matter.
    int changedCalls = 0;
    // Holds the argument of each editReward call, so a test can check both how often the editor
    // opened and with which reward.
    QList<std::optional<Json>> editorCalls;

    // The base fixture comes first; then the process-wide state is emptied, so that the first
    // controller starts with no cached shop and nothing to retry.
    void SetUp() override {
        FamilyClientTest::SetUp();
        ZovuPresentationCache::resetForTests();
        TeamShopController::forgetPendingForTests();
    }
    // Undoes SetUp in reverse: the static state goes first, while the base fixture still stands.
    void TearDown() override {
        ZovuPresentationCache::resetForTests();
        TeamShopController::forgetPendingForTests();
        FamilyClientTest::TearDown();
    }

    // Builds a controller without loading it, which lets a test look at what comes from the cache
    // or the pending store before any request. The role picks the repository base and the path
    // together; mixing them would miss the paths the server answers on.
    std::unique_ptr<TeamShopController> open(bool parent, bool openEditor = false) {
        TeamShopOptions o;
        o.repository = std::make_shared<FamilyRepository>(
            options(parent ? QStringLiteral("/families") : QStringLiteral("/player")));
        o.path = parent ? TeamShopController::parentPath(QStringLiteral("family-naidoo"))
                        : QStringLiteral("/team-shop");
        o.parent = parent;
        o.child = !parent;
        o.ownsRepository = true;
        o.openEditor = openEditor;
        // The reward the editor must receive when openEditor makes it open by itself.
        o.templateReward = Json{{"title", "Park trip"}};
        o.onChanged = [this] { ++changedCalls; };
        // This callback and editReward finish at once with nothing chosen, so no test waits for a
        // dialog. Tests that need a real choice set up their own options.
        o.confirmBuy = [](Json item) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        o.editReward = [this](std::optional<Json> reward) -> QCoro::Task<std::optional<Json>> {
            editorCalls.append(reward);
            co_return std::nullopt;
        };
        return std::make_unique<TeamShopController>(std::move(o));
    }

    // Opens a shop and completes its first load with the given answer. The answer is queued before
    // load() runs, and it serves one request, so a later load needs its own.
    std::unique_ptr<TeamShopController> loaded(bool parent, const Json& answer) {
        server.queue(QStringLiteral("GET"), parent ? kParentPath : kChildPath,
                     test::FakeResponse::json(200, answer));
        auto shop = open(parent);
        test::runTask(shop->load());
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // can't be used in a function that returns one.
        EXPECT_FALSE(shop->error()) << shop->error().value_or(QString()).toStdString();
        return shop;
    }

    static Json buyCommand() {
        return Json{
            {"kind", "buy"}, {"itemId", "ice"}, {"expectedPrice", 30}, {"expectedVersion", 3}};
    }
};

// Each row loads a good answer first and then a changed one. A refused change must set the row's
// error yet leave the good answer in place: it can still be browsed, but no action is allowed on
// it.
TEST_F(TeamShopStateTest, AnswerChecksRefuseAndKeepThePreviousAnswer) {
    struct Row {
        const char* name;
        bool parent;
        std::function<void(Json&)> change;
        QString error; // empty: accepted
    };
    // The inner lambda captures by value because the three numbers are parameters of the outer one
    // and are gone by the time the row is run.
    const auto offerWith = [](int stockPrice, int price, int version) {
        return [=](Json& a) {
            a["stockCatalogue"]["items"] =
                Json::array({shopOffer("movie", stockPrice, price, version)});
        };
    };
    // The error tells which level failed: the shop's own members, the frame of the collection (its
    // version and allowance), or a single offer in it. The price rows mark the limits: 1 and 1000
    // pass, while a stock price of 0 and a price of 1001 do not.
    const Row rows[] = {
        {"wrong version", false, [](Json& a) { a["version"] = "team-shop-v2"; },
         t::kShopUnverified},
        {"items not a list", false, [](Json& a) { a["items"] = Json::object(); },
         t::kShopUnverified},
        {"orders not a list", true, [](Json& a) { a.erase("orders"); }, t::kShopUnverified},
        {"spent -1", false, [](Json& a) { a["spent"] = -1; }, t::kShopUnverified},
        {"spent 0", false, [](Json& a) { a["spent"] = 0; }, QString()},
        {"available + reserved != balance", false, [](Json& a) { a["reserved"] = 11; },
         t::kShopUnverified},
        {"available negative", false,
         [](Json& a) {
             // -1 + 41 is still the balance of 40, so the sum check passes and the negative amount
             // alone has to cause the refusal.
             a["available"] = -1;
             a["reserved"] = 41;
         },
         t::kShopUnverified},
        {"collection without allowance", true, [](Json& a) { a.erase("allowance"); },
         t::kCollectionUnverified},
        {"collection version 0", true, [](Json& a) { a["stockCatalogue"]["version"] = 0; },
         t::kCollectionUnverified},
        {"stock price 0", true, offerWith(0, 30, 1), t::kConnect},
        {"stock price 1", true, offerWith(1, 1, 1), QString()},
        {"stock price 1000", true, offerWith(1000, 1000, 1), QString()},
        {"price 1001", true, offerWith(40, 1001, 1), t::kConnect},
        {"catalogue version off", true, offerWith(40, 30, 2), t::kConnect},
        {"entry not an object", true,
         [](Json& a) { a["stockCatalogue"]["items"] = Json::array({"movie"}); }, t::kConnect},
        {"duplicate offer", true,
         [](Json& a) { a["stockCatalogue"]["items"].push_back(shopOffer("movie")); }, t::kConnect},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Json good = row.parent ? parentShop() : childShop();
        auto shop = loaded(row.parent, good);
        Json bad = good;
        bad["items"] = good["items"];
        row.change(bad);
        server.queue(QStringLiteral("GET"), row.parent ? kParentPath : kChildPath,
                     test::FakeResponse::json(200, bad));
        test::runTask(shop->load());
        // An accepted change must replace the earlier answer completely, so the shop is compared
        // with the changed JSON rather than with the good one.
        if (row.error.isEmpty()) {
            EXPECT_FALSE(shop->error());
            EXPECT_EQ(*shop->shop(), bad);
            continue;
        }
        EXPECT_EQ(shop->error().value_or(QString()), row.error);
        ASSERT_TRUE(shop->shop());
        EXPECT_EQ(*shop->shop(), good);
        // The kept parent answer has its one offer; a child's answer has no stock catalogue and so
        // yields none.
        EXPECT_EQ(shop->offers().size(), row.parent ? 1 : 0);
        EXPECT_FALSE(shop->canAct());
        EXPECT_TRUE(shop->canBrowse());
    }
}

// Follows one stock command through three sends: two that get no answer and one that gets a
// definite refusal. With no answer the command may have been carried out, so it stays pending and
// is repeated byte for byte; the 409 settles it and clears it.
TEST_F(TeamShopStateTest, TimedOutCommandIsRetriedIdenticallyThenAConflictDropsIt) {
    auto shop = loaded(true, parentShop());
    // The server will hang on the command, so the time limit is cut to 300 ms to let the test
    // reach the timeout quickly.
    shortenedTo = std::chrono::milliseconds(300);
    const QString key = shop->cacheKey();
    ASSERT_TRUE(ZovuPresentationCache::read(key));
    // Samples the cache at the moment a POST arrives. This proves that the cached shop is dropped
    // before the command is sent, not just once its answer is in.
    QList<bool> cachedAtSend;
    server.on(QStringLiteral("POST"), kParentCommands, [&](const test::RecordedRequest&) {
        cachedAtSend.append(ZovuPresentationCache::read(key).has_value());
        return test::FakeResponse::hang();
    });
    const int before = changedCalls;
    TeamStockChoice choice{shop->offers()[0], 3};
    Json command{{"kind", "stock"},
                 {"catalogueId", "movie"},
                 {"catalogueVersion", 1},
                 {"quantity", choice.quantity}};
    test::runTask(shop->send(command));
    ASSERT_TRUE(shop->pending());
    // The opener is told although the outcome is unknown, since the server may already have
    // changed the shop.
    EXPECT_EQ(changedCalls, before + 1);
    EXPECT_FALSE(shop->canBrowse());
    EXPECT_TRUE(shop->error());
    const Json first = server.requestsTo(kParentCommands).at(0).json();
    // This relies on Json keeping insertion order. With sorted keys, catalogueId would come first
    // and requestId last.
    EXPECT_EQ(first.begin().key(), "requestId");
    EXPECT_EQ(std::next(first.begin()).key(), "kind");
    EXPECT_EQ(QUuid::fromString(json::toQString(first["requestId"])).version(), QUuid::Random);

    // Another action cannot slip in: the argument is ignored while one is pending.
    test::runTask(shop->restore(QStringLiteral("ice")));
    // A count of 1 also shows that restore() did not resend the pending command in place of its
    // own.
    EXPECT_EQ(server.count(QStringLiteral("POST"), kParentCommands), 1);

    // The first send emptied the cache. Without filling it again, the second sample would be false
    // whatever retry() did.
    ZovuPresentationCache::remember(key, parentShop());
    test::runTask(shop->retry());
    ASSERT_EQ(server.requestsTo(kParentCommands).size(), 2);
    // Comparing raw bodies covers the requestId as well: a new id would make the retry look like a
    // second order for stock.
    EXPECT_EQ(server.requestsTo(kParentCommands).at(1).body,
              server.requestsTo(kParentCommands).at(0).body);
    ASSERT_TRUE(shop->pending());

    // A queued answer is used ahead of the hanging handler. The third POST therefore never reaches
    // that handler, and cachedAtSend ends with two samples for three requests.
    server.queue(QStringLiteral("POST"), kParentCommands,
                 test::FakeResponse::json(409, Json{{"code", "TEAM_STOCK_LIMIT"}}));
    // Filled once more so that the final check shows the third send dropping the cache too.
    ZovuPresentationCache::remember(key, parentShop());
    test::runTask(shop->retry());
    EXPECT_EQ(server.requestsTo(kParentCommands).at(2).body,
              server.requestsTo(kParentCommands).at(0).body);
    EXPECT_FALSE(shop->pending());
    // The text is worded from the code in the 409 body.
    EXPECT_EQ(shop->error().value_or(QString()),
              QStringLiteral("Use the existing stock before adding more of this reward."));
    EXPECT_EQ(cachedAtSend, (QList<bool>{false, false}));
    EXPECT_FALSE(ZovuPresentationCache::read(key));
}

// A 200 status alone does not confirm a stock command. The answer must also match what was asked:
// 3 pieces at 40 make a charge of 120, for the same catalogueId. Otherwise the command stays
// pending, just as after a 503.
TEST_F(TeamShopStateTest, UnknownOutcomesKeepTheCommandAndTellTheOpener) {
    struct Row {
        const char* name;
        test::FakeResponse answer;
        // Empty here means that some error must be shown but its wording is not checked, unlike in
        // the table of refused answers above, where empty means accepted.
        QString error;
    };
    const Row rows[] = {
        {"503", test::FakeResponse::json(503, Json::object()), QString()},
        {"wrong charged",
         test::FakeResponse::json(
             200, Json{{"charged", 80}, {"quantity", 3}, {"item", Json{{"catalogueId", "movie"}}}}),
         t::kStockUnconfirmed},
        {"wrong item",
         test::FakeResponse::json(
             200, Json{{"charged", 120}, {"quantity", 3}, {"item", Json{{"catalogueId", "x"}}}}),
         t::kStockUnconfirmed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The unconfirmed command of the previous row is kept outside its controller. Left there,
        // it would be pending in the next one, which would then ignore the new command.
        TeamShopController::forgetPendingForTests();
        auto shop = loaded(true, parentShop());
        server.queue(QStringLiteral("POST"), kParentCommands, row.answer);
        const int before = changedCalls;
        test::runTask(shop->send(Json{{"kind", "stock"},
                                      {"catalogueId", "movie"},
                                      {"catalogueVersion", 1},
                                      {"quantity", 3}}));
        EXPECT_TRUE(shop->pending());
        EXPECT_EQ(changedCalls, before + 1);
        ASSERT_TRUE(shop->error());
        if (!row.error.isEmpty())
            EXPECT_EQ(*shop->error(), row.error);
        EXPECT_FALSE(shop->notice());
    }

    // The matching answer confirms it, words the notice and reloads.
    TeamShopController::forgetPendingForTests();
    auto shop = loaded(true, parentShop());
    server.queue(QStringLiteral("POST"), kParentCommands,
                 test::FakeResponse::json(200, Json{{"charged", 120},
                                                    {"quantity", 3},
                                                    {"item", Json{{"catalogueId", "movie"}}}}));
    // The first load has used up its own answer, so this one is for the reload that follows a
    // confirmed command.
    server.queue(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, parentShop()));
    bool scrolled = false;
    QObject::connect(shop.get(), &TeamShopController::scrollToTop, [&] { scrolled = true; });
    const int gets = server.count(QStringLiteral("GET"), kParentPath);
    test::runTask(shop->send(Json{
        {"kind", "stock"}, {"catalogueId", "movie"}, {"catalogueVersion", 1}, {"quantity", 3}}));
    EXPECT_FALSE(shop->pending());
    EXPECT_FALSE(shop->error());
    EXPECT_EQ(shop->notice().value_or(QString()),
              QStringLiteral("Stock added · 120 parent Raviz used"));
    EXPECT_EQ(server.count(QStringLiteral("GET"), kParentPath), gets + 1);
    // The signal may come after send() has finished, so the event loop is given time to deliver
    // it.
    EXPECT_TRUE(test::waitUntil([&] { return scrolled; }));
}

// Covers how a further page is merged and when an answer is thrown away. Orders from a further
// page are added to those shown, while the other members come from the newest answer.
TEST_F(TeamShopStateTest, MoreOrdersAppendAndRefusedLoadsDropTheCache) {
    Json page1 = parentShop();
    page1["orders"] = Json::array({Json{{"id", "o1"}, {"itemId", "ice"}, {"status", "PENDING"}}});
    page1["nextCursor"] = "c2";
    auto shop = loaded(true, page1);
    Json page2 = parentShop();
    // No items on the second page makes it visible that items are replaced and only orders are
    // joined.
    page2["items"] = Json::array();
    page2["orders"] = Json::array({Json{{"id", "o2"}, {"itemId", "ice"}, {"status", "APPROVED"}}});
    server.queue(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, page2));
    // Passing true asks for the next page; the cursor "c2" saved from the first answer goes out as
    // the "after" parameter.
    test::runTask(shop->load(true));
    const auto gets = server.requestsTo(kParentPath);
    EXPECT_EQ(gets.last().query.queryItemValue(QStringLiteral("after")), QStringLiteral("c2"));
    EXPECT_EQ((*shop->shop())["orders"].size(), 2u);
    EXPECT_EQ((*shop->shop())["orders"][1]["id"], "o2");
    EXPECT_TRUE((*shop->shop())["items"].empty());
    // The second page brings no cursor, so the old one has to go. Kept, it would fetch the same
    // page again and show o2 twice.
    EXPECT_FALSE(shop->shop()->contains("nextCursor"));
    EXPECT_FALSE(shop->stockUp()); // a later load never switches views
    // The cache holds the merged answer with both orders, not just the last page received.
    EXPECT_EQ(ZovuPresentationCache::read(shop->cacheKey()), shop->shop());

    // Asked for more without a cursor, the first page replaces the orders, never repeats them.
    server.queue(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, page2));
    test::runTask(shop->load(true));
    EXPECT_FALSE(server.requestsTo(kParentPath).last().query.hasQueryItem(QStringLiteral("after")));
    // One order, not three: without a cursor the request is for the first page, whose orders
    // replace the two already held.
    EXPECT_EQ((*shop->shop())["orders"].size(), 1u);

    // A 401 is treated more strictly than an answer that fails its checks: the shown shop, the
    // offers and the cache entry all go, so nothing is left to browse or to show on reopening.
    server.queue(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(401, Json::object()));
    test::runTask(shop->load());
    EXPECT_FALSE(shop->shop());
    EXPECT_TRUE(shop->offers().isEmpty());
    EXPECT_TRUE(shop->error());
    EXPECT_FALSE(ZovuPresentationCache::read(shop->cacheKey()));
}

TEST_F(TeamShopStateTest, FirstEmptyParentShopOpensStockUpAndCacheShowsAtOnce) {
    Json empty = parentShop();
    empty["items"] = Json::array();
    auto shop = loaded(true, empty);
    // The first parent answer lists no items, so the shop starts on the stock view instead of an
    // empty shelf.
    EXPECT_TRUE(shop->stockUp());
    shop.reset();
    // No request is run after this point. All that the reopened shop shows comes from the cache
    // entry left by the first controller, including the choice of the stock view.
    auto reopened = open(true);
    ASSERT_TRUE(reopened->shop());
    EXPECT_TRUE(reopened->shown());
    EXPECT_TRUE(reopened->stockUp());
    EXPECT_EQ(reopened->offers().size(), 1);
    EXPECT_TRUE(reopened->canBrowse());
    EXPECT_FALSE(reopened->canAct()); // the first load has not ended
}

// openEditor is a wish that waits for a load after which actions are possible. The failed first
// load must not use it up, and later loads must not open the editor again.
TEST_F(TeamShopStateTest, EditorOpensOnceAfterTheFirstActionableLoad) {
    // The queued 503 answers the first load; the standing answer below then serves the later ones.
    server.queue(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(503, Json::object()));
    server.on(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, parentShop()));
    auto shop = open(true, true);
    test::runTask(shop->load());
    // The editor does not have to open within load() itself. Running the event loop for a while
    // gives a wrongly opened one the chance to show up before the check.
    test::pump(50);
    EXPECT_TRUE(editorCalls.isEmpty());
    test::runTask(shop->load());
    ASSERT_TRUE(test::waitUntil([&] { return editorCalls.size() == 1; }));
    EXPECT_EQ(editorCalls[0], (Json{{"title", "Park trip"}}));
    test::runTask(shop->load());
    test::pump(50);
    EXPECT_EQ(editorCalls.size(), 1);
}

// The unconfirmed command belongs to the signed-in account, not to one controller. It must outlive
// a closed shop, so that the same request can be retried, but must be gone once the account
// changes.
TEST_F(TeamShopStateTest, PendingCommandSurvivesCloseAndReopenButNotAScopeChange) {
    shortenedTo = std::chrono::milliseconds(300);
    server.on(QStringLiteral("POST"), kChildCommands, test::FakeResponse::hang());
    auto shop = loaded(false, childShop());
    test::runTask(shop->send(buyCommand()));
    ASSERT_TRUE(shop->pending());
    // Kept for comparison, because the retry will come from a different controller.
    const QByteArray firstBody = server.requestsTo(kChildCommands).at(0).body;
    shop.reset();

    server.queue(QStringLiteral("GET"), kChildPath, test::FakeResponse::json(200, childShop()));
    auto reopened = open(false);
    // Checked before any load: the command is taken over on construction.
    ASSERT_TRUE(reopened->pending());
    test::runTask(reopened->load());
    EXPECT_FALSE(reopened->canBrowse());
    EXPECT_TRUE(reopened->pending()); // a refresh does not clear it
    // An order that still waits for approval confirms the buy command all the same; "PENDING"
    // describes the order, not the request.
    server.queue(QStringLiteral("POST"), kChildCommands,
                 test::FakeResponse::json(200, Json{{"order", Json{{"status", "PENDING"}}}}));
    server.queue(QStringLiteral("GET"), kChildPath, test::FakeResponse::json(200, childShop()));
    test::runTask(reopened->retry());
    EXPECT_EQ(server.requestsTo(kChildCommands).last().body, firstBody);
    EXPECT_FALSE(reopened->pending());
    EXPECT_EQ(reopened->notice().value_or(QString()), t::kRequestSent);
    reopened.reset();
    // A fresh controller proves that the stored copy was cleared too, not just the state of the
    // one that retried.
    EXPECT_FALSE(open(false)->pending());

    // Left unconfirmed, then the account changes: a reopened shop has nothing to retry.
    server.queue(QStringLiteral("GET"), kChildPath, test::FakeResponse::json(200, childShop()));
    // The hanging handler set at the top still stands, so this buy times out again and leaves a
    // command behind.
    auto again = open(false);
    test::runTask(again->load());
    test::runTask(again->send(buyCommand()));
    ASSERT_TRUE(again->pending());
    // No event loop runs between this call and the checks, so the controller has to drop its shop
    // and report the change within the call itself.
    SessionScopeChanges::sessionChanged(true);
    EXPECT_EQ(again->error().value_or(QString()), t::kAccountChanged);
    EXPECT_FALSE(again->shop());
    EXPECT_FALSE(again->current());
    again.reset();
    EXPECT_FALSE(open(false)->pending());
}

// The dialog is handed the same good item in each row, so a refusal can come only from looking the
// item up in the answer now loaded. This covers a tile drawn earlier whose item has since been
// hidden, sold out or removed.
TEST_F(TeamShopStateTest, BuyDialogDecidesFromTheCurrentAnswer) {
    struct Row {
        const char* name;
        std::function<void(Json&)> change;
        bool canBuy;
    };
    // A missing "remaining" means unlimited stock, while 0 means sold out, so the two must not be
    // read alike.
    const Row rows[] = {
        {"ready", [](Json&) {}, true},
        {"hidden", [](Json& a) { a["items"][0]["available"] = false; }, false},
        {"sold out", [](Json& a) { a["items"][0]["remaining"] = 0; }, false},
        {"unlimited", [](Json& a) { a["items"][0].erase("remaining"); }, true},
        {"order pending",
         [](Json& a) {
             a["orders"] =
                 Json::array({Json{{"id", "o"}, {"itemId", "ice"}, {"status", "PENDING"}}});
         },
         false},
        {"too few Raviz",
         [](Json& a) {
             // 29 + 11 keeps the balance of 40, so the answer is accepted on loading. The purchase
             // then fails on price alone: 29 available against 30.
             a["available"] = 29;
             a["reserved"] = 11;
         },
         false},
        {"gone from the shop", [](Json& a) { a["items"] = Json::array(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Json answer = childShop();
        row.change(answer);
        auto shop = loaded(false, answer);
        const TeamShopBuyDialog d = shop->buyDialog(shopItem("ice"));
        EXPECT_EQ(d.canBuy, row.canBuy);
        EXPECT_EQ(d.title, QStringLiteral("Buy Ice cream?"));
        EXPECT_EQ(d.buyLabel, QStringLiteral("Buy for 30 Raviz"));
        // The note is there exactly when buying is blocked; title and label stay the same in both
        // cases.
        EXPECT_EQ(d.note.isEmpty(), row.canBuy);
        if (!row.canBuy)
            EXPECT_EQ(d.note, QStringLiteral("This reward is not available to request right now."));
    }
    Json instant = childShop();
    instant["purchaseMode"] = "instant";
    auto shop = loaded(false, instant);
    const TeamShopBuyDialog d = shop->buyDialog(shopItem("ice"));
    // The command carries the price and version the buyer was shown.
    EXPECT_EQ(d.command, (Json{{"kind", "buy"},
                               {"purchaseMode", "instant"},
                               {"itemId", "ice"},
                               {"expectedPrice", 30},
                               {"expectedVersion", 3}}));
    EXPECT_TRUE(
        d.text.startsWith(QStringLiteral("30 Raviz will come from your earned Zovu wallet.")));
}

// Returns the keys in the order they were sent, so a test can check the layout of a body as well
// as its contents.
std::vector<std::string> shopBodyKeys(const test::RecordedRequest& r) {
    std::vector<std::string> keys;
    const Json body = r.json();
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Runs the actions that open a sheet or dialog first, with callbacks that really choose something.
// The options are built here because those of the fixture answer with nothing.
TEST_F(TeamShopStateTest, SheetsAndDialogsSendTheirCommandsInOrder) {
    server.on(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, parentShop()));
    // All commands in this test get this one answer. It fits the stock command, 2 pieces at 40
    // making 80, and the others are not held to it.
    server.on(
        QStringLiteral("POST"), kParentCommands,
        test::FakeResponse::json(
            200, Json{{"charged", 80}, {"quantity", 2}, {"item", Json{{"catalogueId", "movie"}}}}));
    TeamShopOptions o;
    o.repository = std::make_shared<FamilyRepository>(options());
    o.path = TeamShopController::parentPath(QStringLiteral("family-naidoo"));
    o.parent = true;
    // Declared before the controller because the confirmation callback refers to it and must not
    // outlive it.
    bool hide = false;
    o.chooseStock = [](TeamRewardOffer offer) -> QCoro::Task<std::optional<TeamStockChoice>> {
        co_return TeamStockChoice{offer, 2};
    };
    o.confirmArchive = [&hide](Json) -> QCoro::Task<bool> { co_return hide; };
    o.editReward = [](std::optional<Json>) -> QCoro::Task<std::optional<Json>> {
        co_return Json{{"itemId", "new"}, {"title", "Zoo"},   {"description", ""},
                       {"price", 50},     {"stock", nullptr}, {"visualId", "reward_zoo"}};
    };
    TeamShopController shop(std::move(o));
    test::runTask(shop.load());

    const TeamShopStockSheet sheet = shop.stockSheet(shop.offers()[0]);
    // The budget is the allowance balance from the loaded answer.
    EXPECT_EQ(sheet.budget, 120);
    EXPECT_TRUE(sheet.canStock);
    test::runTask(shop.stock(shop.offers()[0]));
    auto sent = server.requestsTo(kParentCommands);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(shopBodyKeys(sent[0]), (std::vector<std::string>{"requestId", "kind", "catalogueId",
                                                               "catalogueVersion", "quantity"}));
    EXPECT_EQ(sent[0].json()["quantity"], 2);
    const QString notice = shop.notice().value_or(QString());
    EXPECT_EQ(notice, QStringLiteral("Stock added · 80 parent Raviz used"));

    test::runTask(shop.archive(Json{{"id", "ice"}}));
    EXPECT_EQ(server.requestsTo(kParentCommands).size(), 1); // "Not now" sends nothing
    hide = true;
    test::runTask(shop.archive(Json{{"id", "ice"}}));
    test::runTask(shop.edit());
    test::runTask(shop.review(QStringLiteral("o1"), true));
    sent = server.requestsTo(kParentCommands);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[1].json()["kind"], "archive");
    // The editor's result is sent with requestId and kind put in front. A null stock still goes
    // out as a member instead of being left out.
    EXPECT_EQ(shopBodyKeys(sent[2]),
              (std::vector<std::string>{"requestId", "kind", "itemId", "title", "description",
                                        "price", "stock", "visualId"}));
    // The random requestId is compared with itself, which leaves it out of the check while the
    // rest must match exactly.
    EXPECT_EQ(sent[3].json(), (Json{{"requestId", sent[3].json()["requestId"]},
                                    {"kind", "review"},
                                    {"orderId", "o1"},
                                    {"decision", "approve"}}));
    // A set drops repeated ids, so a size of 4 means that all four differ.
    QSet<QString> ids;
    for (const auto& r : sent)
        ids.insert(json::toQString(r.json()["requestId"]));
    EXPECT_EQ(ids.size(), 4);                             // one requestId per action
    EXPECT_EQ(shop.notice().value_or(QString()), notice); // left as it was

    // A sheet over an unconfirmed command or in the child view cannot stock.
    Json withoutManage = parentShop();
    withoutManage["canManage"] = false;
    // Replaces the standing answer from the top of the test. The offers are still there, so
    // canManage alone decides that stocking is refused.
    server.on(QStringLiteral("GET"), kParentPath, test::FakeResponse::json(200, withoutManage));
    test::runTask(shop.load());
    EXPECT_FALSE(shop.stockSheet(shop.offers()[0]).canStock);
    test::runTask(shop.stock(shop.offers()[0]));
    // stock() checks the permission itself: the chooser would have returned a quantity of 2, yet
    // no fifth command is sent.
    EXPECT_EQ(server.requestsTo(kParentCommands).size(), 4);
}

TEST(TeamShopPaths, FamilyIdIsOneEncodedSegment) {
    EXPECT_EQ(TeamShopController::parentPath(QStringLiteral("family-naidoo")),
              QStringLiteral("/family-naidoo/team-shop"));
    // Slashes and the question mark are escaped, so the id can neither add path segments nor start
    // a query. The dots stay as they are, harmless inside a single segment.
    EXPECT_EQ(TeamShopController::parentPath(QStringLiteral("a/../b?x")),
              QStringLiteral("/a%2F..%2Fb%3Fx/team-shop"));
    // Base, path and role all go into the key, so the parent's and the child's view of a shop
    // don't share a cache entry.
    EXPECT_EQ(TeamShopController::cacheKeyFor(QStringLiteral("/families"),
                                              QStringLiteral("/f/team-shop"), true),
              QStringLiteral("team-shop:/families:/f/team-shop:true"));
}

// The screen draws these fields only; a member of the wrong type must read as the tile
// showed it before: not ready-made, hidden, no price, stock not counted.
TEST(TeamShopShelf, ReadsObjectRowsAndTakesOnlyTheRightTypes) {
    const Json answer{
        {"items", Json::array({Json{{"id", "ice"},
                                    {"catalogueId", "team_ice"},
                                    {"available", true},
                                    {"title", "Ice cream"},
                                    {"visualId", "reward_ice_cream"},
                                    {"price", 30},
                                    {"remaining", 2}},
                               "not a row",
                               Json{{"id", 7},
                                    {"catalogueId", 5},
                                    {"available", "true"},
                                    {"visualId", nullptr},
                                    {"price", 1.5},
                                    {"remaining", nullptr}},
                               Json{{"id", "park"}, {"price", 18446744073709551615ull}}})},
        {"orders", Json::array({Json{{"id", "o1"},
                                     {"itemId", "ice"},
                                     {"status", "PENDING"},
                                     {"title", "Ice cream"},
                                     {"playerName", "Kiran"},
                                     {"price", 30}},
                                42, Json{{"id", "o2"}, {"visualId", 3}, {"price", "30"}}})},
        {"available", 40},
        {"spent", -1.0},
        {"nextCursor", 12}};
    const TeamShopShelf shelf = readTeamShopShelf(answer);
    // Four entries give three items: the text is skipped, so "park", fourth in the JSON, becomes
    // items[2]. The number 42 among the orders is dropped in the same way.
    ASSERT_EQ(shelf.items.size(), 3);
    const TeamShopItem& ice = shelf.items[0];
    EXPECT_EQ(ice.id, "ice");
    EXPECT_EQ(ice.catalogueId, QStringLiteral("team_ice"));
    EXPECT_TRUE(ice.available);
    EXPECT_EQ(ice.visualId, QStringLiteral("reward_ice_cream"));
    EXPECT_EQ(ice.price, 30);
    EXPECT_TRUE(ice.counted);
    EXPECT_EQ(ice.remaining, 2);
    // The row's JSON is kept whole, including members that have no field of their own.
    EXPECT_EQ(ice.row, answer["items"][0]);
    const TeamShopItem& odd = shelf.items[1];
    EXPECT_EQ(odd.id, "");
    EXPECT_FALSE(odd.catalogueId);
    EXPECT_FALSE(odd.available);
    EXPECT_FALSE(odd.visualId);
    EXPECT_EQ(odd.price, 0);
    EXPECT_TRUE(odd.counted) << "a null stock still counts";
    EXPECT_FALSE(odd.remaining);
    // Without a "remaining" member the stock is not counted at all, unlike the null in the row
    // before it.
    EXPECT_FALSE(shelf.items[2].counted);
    EXPECT_EQ(shelf.items[2].price, 0) << "beyond the signed range";

    ASSERT_EQ(shelf.orders.size(), 2);
    EXPECT_EQ(shelf.orders[0].itemId, "ice");
    EXPECT_EQ(shelf.orders[0].status, "PENDING");
    EXPECT_EQ(shelf.orders[0].playerName, "Kiran");
    EXPECT_EQ(shelf.orders[0].price, 30);
    EXPECT_FALSE(shelf.orders[1].visualId);
    EXPECT_EQ(shelf.orders[1].price, 0);

    EXPECT_EQ(shelf.available, 40);
    // A value of the wrong kind reads as absent, the same as the "reserved" amount that was never
    // sent, and not as 0.
    EXPECT_FALSE(shelf.spent);
    EXPECT_FALSE(shelf.reserved);
    EXPECT_FALSE(shelf.moreOrders) << "a cursor that is no text";
    EXPECT_TRUE(readTeamShopShelf(Json{{"nextCursor", "c2"}}).moreOrders);
    // An answer that is not an object gives an empty shelf instead of an exception.
    EXPECT_TRUE(readTeamShopShelf(Json::array()).items.isEmpty());
}

// "priced" says whether a price was given at all, and "price" whether it could be read. The text
// "25" therefore gives priced with no price, while null counts as not given. Stock has no such
// flag: 2.5 and null both read as none, but 0 stays 0.
TEST(TeamRewardFields, AMissingPriceDiffersFromOneThatIsNoNumber) {
    const struct {
        const char* name;
        Json reward;
        bool priced;
        std::optional<qint64> price;
        std::optional<qint64> stock;
    } rows[] = {
        {"none", Json::object(), false, std::nullopt, std::nullopt},
        {"null price", Json{{"price", nullptr}, {"stock", nullptr}}, false, std::nullopt,
         std::nullopt},
        {"text price", Json{{"price", "25"}, {"stock", 2.5}}, true, std::nullopt, std::nullopt},
        {"whole", Json{{"price", 25}, {"stock", 0}}, true, 25, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TeamRewardFields fields = TeamRewardFields::fromJson(row.reward);
        EXPECT_EQ(fields.priced, row.priced);
        EXPECT_EQ(fields.price, row.price);
        EXPECT_EQ(fields.stock, row.stock);
    }
    // Optional fields become empty on a wrong type, while title and description are plain text, so
    // a null description reads as "".
    const TeamRewardFields item = TeamRewardFields::fromJson(
        Json{{"id", "ice"}, {"title", "Ice"}, {"visualId", 4}, {"description", nullptr}});
    EXPECT_EQ(item.id, QStringLiteral("ice"));
    EXPECT_EQ(item.title, "Ice");
    EXPECT_FALSE(item.visualId);
    EXPECT_EQ(item.description, "");
    // A numeric id is not turned into text; the reward then counts as having no id.
    EXPECT_FALSE(TeamRewardFields::fromJson(Json{{"id", 9}}).id);
}

} // namespace
} // namespace tessaly::family
