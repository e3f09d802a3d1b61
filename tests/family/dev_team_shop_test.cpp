/*
 * Exercises the development back end's team shop through direct calls to its request handler and
 * checks what a guardian and a child player each see and may do. DevShop builds a new shop for a
 * test and gives it short calls for both sides. Commands from either side act on one shared Raviz
 * record, so a test sees their effect by fetching the shop again or by reading that record. The
 * tests cover the seeded state and access, a table of commands whose rows build on one another,
 * and repeated requests together with order paging.
 */
#include "app/features/family_team_shop/team_shop_controller.h"
#include "tools/dev_backend/dev_team_shop.h"

#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

using Json = DevTeamShop::Json;

const QString kFamilyShop = QStringLiteral("/v1/families/family-naidoo/team-shop");
const QString kPlayerShop = QStringLiteral("/v1/player/team-shop");

// A family whose allowance is large enough for several stock purchases.
std::shared_ptr<DevFamilyRaviz> richFamily() {
    auto raviz = std::make_shared<DevFamilyRaviz>();
    // The sums below start here: three ice creams at 20 each leave 60, two leave 80, and three
    // park trips cost more than 120, so they are refused.
    raviz->allowance = 120;
    return raviz;
}

struct DevShop {
    // Must stay declared before shop: members are initialised in declaration order and shop's
    // options take this pointer. The test keeps its own share so that it can read the record after
    // commands have changed it.
    std::shared_ptr<DevFamilyRaviz> raviz = richFamily();
    // The lambda decides who counts as the family's guardian. It reads uid with an empty default,
    // so an account without a uid, such as the player's below, gives false and not an exception.
    DevTeamShop shop{DevTeamShop::Options{
        QStringLiteral("family-naidoo"),
        [](const Json& c) { return c.value("uid", "") == "guardian"; }, raviz}};
    Json guardian{{"uid", "guardian"}, {"role", "guardian"}};
    Json kiran{{"role", "player"}, {"loginMode", "player-pairing"}, {"playerId", "kiran-naidoo"}};

    // Fixes path and account together, as child does for the player, so a table row needs to say
    // only which side sends its body.
    DevTeamShop::Answer parent(const Json& body) {
        return shop.handle(QStringLiteral("POST"), kFamilyShop + QStringLiteral("/commands"), {},
                           body, guardian);
    }
    DevTeamShop::Answer child(const Json& body) {
        return shop.handle(QStringLiteral("POST"), kPlayerShop + QStringLiteral("/commands"), {},
                           body, kiran);
    }
    Json childShop() { return shop.handle(QStringLiteral("GET"), kPlayerShop, {}, {}, kiran).body; }
    // The query carries the paging cursor under "after"; with the default empty query the first
    // page of orders comes back.
    Json familyShop(const QUrlQuery& q = {}) {
        return shop.handle(QStringLiteral("GET"), kFamilyShop, q, {}, guardian).body;
    }
};

TEST(DevTeamShop, SeedAndAccess) {
    DevShop d;
    const Json kid = d.childShop();
    EXPECT_EQ(kid["version"], "team-shop-v1");
    // Balance is available plus reserved, here 30 + 10 = 40. The 10 is held by the one seeded
    // order, which still waits for review.
    EXPECT_EQ(kid["available"], 30);
    EXPECT_EQ(kid["reserved"], 10);
    EXPECT_EQ(kid["balance"], 40);
    EXPECT_EQ(kid["orders"].size(), 1u);
    EXPECT_EQ(kid["items"].size(), 3u); // the hidden one is not shown to children
    const Json family = d.familyShop();
    EXPECT_EQ(family["items"].size(), 4u);
    EXPECT_EQ(family["stockCatalogue"]["items"].size(), 10u);
    EXPECT_EQ(family["allowance"]["balance"], 120);
    EXPECT_EQ(family["purchaseMode"], "review");
    // What the back-end serves passes the shop's own checks.
    EXPECT_NO_THROW(family::TeamShopController::verifyAnswer(kid, false));
    EXPECT_EQ(family::TeamShopController::verifyAnswer(family, true).size(), 10);

    // No account at all gives 401. An account in the wrong place gives 403, both for a player on
    // the family path and for the guardian on another family's path.
    EXPECT_EQ(d.shop.handle(QStringLiteral("GET"), kPlayerShop, {}, {}, std::nullopt).status, 401);
    EXPECT_EQ(d.shop.handle(QStringLiteral("GET"), kFamilyShop, {}, {}, d.kiran).status, 403);
    EXPECT_EQ(d.shop
                  .handle(QStringLiteral("GET"), QStringLiteral("/v1/families/other/team-shop"), {},
                          {}, d.guardian)
                  .status,
              403);
}

TEST(DevTeamShop, CommandsAndRefusalCodes) {
    DevShop d;
    struct Row {
        const char* name;
        bool parent;
        Json body;
        int status;
        const char* code; // "" for none
    };
    // The rows run in order against one shop, so moving or removing one changes what later rows
    // meet. Buying the movie night for 30 uses up all that is available, which is why the bike
    // ride at 25 is then refused. The decline of order_1 is refused only because the row before it
    // approved that order. An expected price of 29 against the real 30 counts as a changed offer.
    const Row rows[] = {
        {"stocked reward not used up", true,
         Json{{"requestId", "r1"},
              {"kind", "stock"},
              {"catalogueId", "offer_movie_night"},
              {"catalogueVersion", 1},
              {"quantity", 1}},
         409, "TEAM_STOCK_LIMIT"},
        {"old collection", true,
         Json{{"requestId", "r2"},
              {"kind", "stock"},
              {"catalogueId", "offer_ice_cream"},
              {"catalogueVersion", 2},
              {"quantity", 1}},
         409, "TEAM_CATALOGUE_CHANGED"},
        {"over the allowance", true,
         Json{{"requestId", "r3"},
              {"kind", "stock"},
              {"catalogueId", "offer_park_trip"},
              {"catalogueVersion", 1},
              {"quantity", 3}},
         409, "ZOVU_ALLOWANCE_INSUFFICIENT"},
        {"stock 3 ice cream", true,
         Json{{"requestId", "r4"},
              {"kind", "stock"},
              {"catalogueId", "offer_ice_cream"},
              {"catalogueVersion", 1},
              {"quantity", 3}},
         200, ""},
        {"already requested", false,
         Json{{"requestId", "r5"},
              {"kind", "buy"},
              {"itemId", "item_board_game"},
              {"expectedPrice", 10},
              {"expectedVersion", 1}},
         409, "TEAM_ORDER_PENDING"},
        {"too dear", false,
         Json{{"requestId", "r6"},
              {"kind", "buy"},
              {"itemId", "item_movie_night"},
              {"expectedPrice", 29},
              {"expectedVersion", 1}},
         409, "TEAM_OFFER_CHANGED"},
        {"buy movie night", false,
         Json{{"requestId", "r7"},
              {"kind", "buy"},
              {"itemId", "item_movie_night"},
              {"expectedPrice", 30},
              {"expectedVersion", 1}},
         200, ""},
        {"nothing left to spend", false,
         Json{{"requestId", "r8"},
              {"kind", "buy"},
              {"itemId", "item_bike_ride"},
              {"expectedPrice", 25},
              {"expectedVersion", 1}},
         409, "ZOVU_BALANCE_INSUFFICIENT"},
        {"a child cannot stock", false,
         Json{{"requestId", "r9"}, {"kind", "archive"}, {"itemId", "item_bike_ride"}}, 403,
         "TEAM_FORBIDDEN"},
        {"approve", true,
         Json{{"requestId", "r10"},
              {"kind", "review"},
              {"orderId", "order_1"},
              {"decision", "approve"}},
         200, ""},
        {"reviewed twice", true,
         Json{{"requestId", "r11"},
              {"kind", "review"},
              {"orderId", "order_1"},
              {"decision", "decline"}},
         409, "TEAM_ORDER_CLOSED"},
        {"save a new reward", true,
         Json{{"requestId", "r12"},
              {"kind", "save"},
              {"itemId", "new-1"},
              {"title", "Zoo"},
              {"description", ""},
              {"price", 50},
              {"stock", nullptr},
              {"visualId", "reward_zoo"}},
         200, ""},
        {"save price 1001", true,
         Json{{"requestId", "r13"},
              {"kind", "save"},
              {"itemId", "new-2"},
              {"title", "Zoo"},
              {"description", ""},
              {"price", 1001},
              {"stock", nullptr},
              {"visualId", "x"}},
         400, "TEAM_ITEM_INVALID"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DevTeamShop::Answer a = row.parent ? d.parent(row.body) : d.child(row.body);
        EXPECT_EQ(a.status, row.status) << a.body.dump();
        // A missing code reads as an empty string, so a success row also checks that the answer
        // carries no code. The value is a std::string, so the comparison goes by content, not by
        // pointer.
        EXPECT_EQ(a.body.value("code", ""), row.code);
    }
    const Json kid = d.childShop();
    EXPECT_EQ(kid["balance"], 30); // 40 less the approved 10
    // The movie night moved 30 from available to reserved, giving 0 and 40. Approving order_1 then
    // took its 10 off both reserved and balance, which leaves 30 and 30.
    EXPECT_EQ(kid["reserved"], 30);
    EXPECT_EQ(kid["available"], 0);
    EXPECT_NO_THROW(family::TeamShopController::verifyAnswer(kid, false));
    // 120 less three ice creams at 20. The refused stock rows took nothing, nor did the child's
    // purchase or the review.
    EXPECT_EQ(d.familyShop()["allowance"]["balance"], 60);
    // The allowance and the earned Raviz are the family's, which the missions hub reads too.
    EXPECT_EQ(d.raviz->allowance, 60);
    EXPECT_EQ(d.raviz->earned.value(QStringLiteral("kiran-naidoo")), 30);
}

TEST(DevTeamShop, RepeatedRequestGetsItsFirstAnswerAndOrdersPage) {
    DevShop d;
    const Json stock{{"requestId", "same"},
                     {"kind", "stock"},
                     {"catalogueId", "offer_ice_cream"},
                     {"catalogueVersion", 1},
                     {"quantity", 2}};
    const DevTeamShop::Answer first = d.parent(stock);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["charged"], 40);
    // The repeat must give back the first body unchanged. Had it run again, the allowance would
    // stand at 40 and not at 80.
    const DevTeamShop::Answer again = d.parent(stock);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(d.familyShop()["allowance"]["balance"], 80); // charged once

    // Twelve orders: one page of ten, then two more after the cursor.
    for (int i = 0; i < 11; ++i) {
        // Each turn needs its own requestIds, s0 and b0 up to s10 and b10, because a repeated one
        // would get the earlier answer and add no order. The item ids differ too, as an item with
        // a pending order cannot be requested again.
        const Json save{{"requestId", "s" + std::to_string(i)},
                        {"kind", "save"},
                        {"itemId", "cheap-" + std::to_string(i)},
                        {"title", "Sticker"},
                        {"description", ""},
                        {"price", 1},
                        {"stock", nullptr},
                        {"visualId", "reward_star"}};
        ASSERT_EQ(d.parent(save).status, 200);
        const Json buy{{"requestId", "b" + std::to_string(i)},
                       {"kind", "buy"},
                       {"itemId", "cheap-" + std::to_string(i)},
                       {"expectedPrice", 1},
                       {"expectedVersion", 1}};
        // Eleven purchases at 1 fit into the 30 available, so none fails for lack of balance. The
        // seeded order makes the twelfth.
        ASSERT_EQ(d.child(buy).status, 200);
    }
    const Json page1 = d.familyShop();
    EXPECT_EQ(page1["orders"].size(), 10u);
    // Has to be an ASSERT: the cursor is read just below, and operator[] on a const Json must not
    // be used with a missing key.
    ASSERT_TRUE(page1.contains("nextCursor"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("after"),
                   QString::fromStdString(page1["nextCursor"].get<std::string>()));
    const Json page2 = d.familyShop(q);
    EXPECT_EQ(page2["orders"].size(), 2u);
    EXPECT_FALSE(page2.contains("nextCursor"));
}

} // namespace
} // namespace tessaly::devbackend
