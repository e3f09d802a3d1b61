/*
 * Checks the strict reading of three kinds of reward document: a rule, a stored list of unlocks
 * and a store item. The first and last tests start from a valid document, let a table entry change
 * it, and compare the message of the resulting exception with the expected one, where an empty
 * string means the document must be accepted. Limits are tested from both sides, such as 500 and
 * 501, so a moved bound shows up as one named case. The last test also reads a complete item and
 * checks the values derived from it.
 */
#include "app/config/gateway_config.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/lumarok/lumarok_rule.h"
#include "app/features/gamification/reward_errors.h"
#include "tests/support/reward_documents.h"

#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LumarokProgress;
using gamification::LumarokRule;

namespace {

// A rule that must be accepted as it stands, so a refused case can be put down to its own change.
// As a WORLD rule it needs rewardId and worldId to agree, and "extra" is a member that must
// survive the round trip through json().
Json rule(const std::string& id = "r1") {
    return Json{{"id", id},
                {"rewardId", "maths"},
                {"xp", 100},
                {"order", 0},
                {"active", true},
                {"celebrate", true},
                {"rewardType", "WORLD"},
                {"worldId", "maths"},
                {"title", "Maths world"},
                {"description", ""},
                {"popupTitle", "New!"},
                {"popupMessage", "Go"},
                {"artwork", "assets/images/lumarok/maths_world.png"},
                {"extra", 1}};
}

// Ids run r0, r1, r2 and so on, so no two entries clash until a test makes them. Entries at even
// positions are seen: unlocks(2) gives r0 seen and r1 not seen.
Json unlocks(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"rule", rule("r" + std::to_string(i))}, {"seen", i % 2 == 0}});
    return Json{{"schemaVersion", 1}, {"unlocks", list}};
}

// Turns the outcome into a string the tables can compare: the message if fn throws a
// TessalyException, an empty string if it returns. Other exception types are not caught here and
// fail the test by escaping.
template <class F> QString failureOf(F fn) {
    try {
        fn();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(LumarokRule, ReadsRulesStrictly) {
    const QString bad = LumarokRule::kInvalid;
    const std::vector<std::tuple<const char*, std::function<void(Json&)>, QString>> cases = {
        {"valid world", [](Json&) {}, {}},
        {"title of 500", [](Json& r) { r["title"] = std::string(500, 't'); }, {}},
        {"title of 501", [](Json& r) { r["title"] = std::string(501, 't'); }, bad},
        {"title missing", [](Json& r) { r.erase("title"); }, bad},
        {"xp 100000000", [](Json& r) { r["xp"] = 100000000; }, {}},
        {"xp 100000001", [](Json& r) { r["xp"] = 100000001; }, bad},
        {"xp -1", [](Json& r) { r["xp"] = -1; }, bad},
        {"xp 10.0", [](Json& r) { r["xp"] = 10.0; }, bad},
        {"order 100001", [](Json& r) { r["order"] = 100001; }, bad},
        {"world whose reward is another world", [](Json& r) { r["rewardId"] = "memory"; }, bad},
        {"world without a world", [](Json& r) { r.erase("worldId"); }, bad},
        {"an unknown world on a badge",
         [](Json& r) {
             // The type and reward change as well, so the rule that ties a world to its reward no
             // longer applies and "music" is left as the cause. The next case is the same badge
             // with a null world, which is accepted.
             r["rewardType"] = "BADGE";
             r["rewardId"] = "b1";
             r["worldId"] = "music";
         },
         bad},
        {"a badge without a world",
         [](Json& r) {
             r["rewardType"] = "BADGE";
             r["rewardId"] = "b1";
             r["worldId"] = nullptr;
         },
         {}},
        {"an unknown type", [](Json& r) { r["rewardType"] = "PLANET"; }, bad},
        {"artwork with a capital",
         [](Json& r) { r["artwork"] = "assets/images/lumarok/Maths.png"; }, bad},
        {"artwork with a digit", [](Json& r) { r["artwork"] = "assets/images/lumarok/maths2.png"; },
         bad},
        {"store artwork",
         [](Json& r) { r["artwork"] = "/store/assets/" + test::hex64('a') + ".webp"; },
         {}},
        {"store artwork of 63 digits",
         [](Json& r) { r["artwork"] = "/store/assets/" + std::string(63, 'a') + ".png"; }, bad},
        {"a character id that is no identifier", [](Json& r) { r["characterId"] = "-x"; }, bad},
        {"active as text", [](Json& r) { r["active"] = "true"; }, bad},
    };
    for (const auto& [name, change, failure] : cases) {
        // A new copy for each case keeps one change from leaking into the next.
        Json r = rule();
        change(r);
        EXPECT_EQ(failureOf([&] { LumarokRule::fromJson(r); }), failure) << name;
    }
    const LumarokRule kept = LumarokRule::fromJson(rule());
    EXPECT_EQ(kept.json(), rule()); // members not listed are kept too
    EXPECT_EQ(kept.worldId(), QStringLiteral("maths"));
    EXPECT_FALSE(kept.characterId());
}

TEST(LumarokProgress, ReadsTheUnlockDocument) {
    // A null document stands for nothing stored yet and reads as an empty list, whereas an empty
    // array, refused below, has the wrong shape.
    EXPECT_TRUE(LumarokProgress::parseUnlocks(Json()).isEmpty());
    // 500 entries is the largest list accepted; 501 is among the refused documents below.
    const auto read = LumarokProgress::parseUnlocks(unlocks(500));
    ASSERT_EQ(read.size(), 500);
    EXPECT_TRUE(read[0].seen);
    EXPECT_FALSE(read[1].seen);

    Json twice = unlocks(2);
    // Both entries stay valid on their own; the repeated rule id alone makes the list fail.
    twice["unlocks"][1]["rule"]["id"] = "r0";
    Json notSeen = unlocks(1);
    notSeen["unlocks"][0].erase("seen");
    Json badRule = unlocks(1);
    // 10.0 equals a whole number but is stored as a floating-point value, which the rule reader
    // refuses. The expected message is the rule's own, so it must pass through parseUnlocks
    // unchanged.
    badRule["unlocks"][0]["rule"]["xp"] = 10.0;
    const std::vector<std::pair<Json, QString>> refused = {
        {unlocks(501), LumarokProgress::kInvalidState},
        {Json{{"schemaVersion", 2}, {"unlocks", Json::array()}}, LumarokProgress::kInvalidState},
        {Json::array(), LumarokProgress::kInvalidState},
        {notSeen, LumarokProgress::kInvalidEntry},
        {twice, LumarokProgress::kDuplicate},
        {badRule, LumarokRule::kInvalid},
    };
    for (const auto& [doc, failure] : refused)
        EXPECT_EQ(failureOf([&] { LumarokProgress::parseUnlocks(doc); }), failure) << doc.dump();
}

TEST(ArcadeCosmetic, ReadsStoreItemsStrictly) {
    const std::vector<std::tuple<const char*, std::function<void(Json&)>, QString>> cases = {
        {"valid", [](Json&) {}, {}},
        {"stock on an item that is no physical reward, otherwise invalid too",
         [](Json& i) {
             // Two faults at once fix which one is reported: the stock message has to win over the
             // general one that a price of -1 would bring.
             i["realStock"] = Json::object();
             i["price"] = -1;
         },
         "Invalid reward stock."},
        {"physical reward with stock",
         [](Json& i) {
             i["itemType"] = "physical_reward";
             i["realStock"] = Json{{"contractVersion", 1},
                                   {"remainingQuantity", 3},
                                   {"collection", "centre"},
                                   {"limitPerLearner", 1}};
         },
         {}},
        {"unlock XP 0", [](Json& i) { i["unlockXp"] = 0; }, "Invalid XP target."},
        {"unlock XP 100000001", [](Json& i) { i["unlockXp"] = 100000001; }, "Invalid XP target."},
        {"unlock XP null", [](Json& i) { i["unlockXp"] = nullptr; }, {}},
        {"an unknown acquisition", [](Json& i) { i["acquisitionMode"] = "FREE"; },
         "Invalid acquisition mode."},
        {"an unknown collection", [](Json& i) { i["collection"] = "ship"; },
         "Invalid collection type."},
        {"a gadget collection", [](Json& i) { i["collection"] = "gadget"; },
         "Mismatched collection type."},
        {"a skin frame", [](Json& i) { i["collection"] = "skin"; }, {}},
        {"price 1000000", [](Json& i) { i["price"] = 1000000; }, {}},
        {"price 1000001", [](Json& i) { i["price"] = 1000001; }, "Invalid store item."},
        {"price 2.5", [](Json& i) { i["price"] = 2.5; }, "Invalid store item."},
        {"name of 81", [](Json& i) { i["name"] = std::string(81, 'n'); }, "Invalid store item."},
        {"empty name", [](Json& i) { i["name"] = ""; }, "Invalid store item."},
        {"category of 41", [](Json& i) { i["category"] = std::string(41, 'c'); },
         "Invalid store item."},
        {"sort order 100001", [](Json& i) { i["sortOrder"] = 100001; }, "Invalid store item."},
        {"another currency", [](Json& i) { i["currency"] = "USD"; }, "Invalid store item."},
        {"asset outside the store", [](Json& i) { i["assetPath"] = "assets/x.png"; },
         "Invalid store item."},
        {"an id that is no store id", [](Json& i) { i["id"] = "frame_orbit"; },
         "Invalid store item."},
    };
    for (const auto& [name, change, failure] : cases) {
        Json item = test::storeItem(test::storeItemId(7));
        change(item);
        EXPECT_EQ(failureOf([&] { arcade::ArcadeCosmetic::fromStoreJson(item); }), failure) << name;
    }

    // The asset path in a store item is relative and gets the gateway's address in front, so the
    // base is pinned to a known value for the comparison below. The override is process-wide state
    // and is lifted again before the checks.
    config::BackendUrls urls = config::BackendUrls::fromBuild();
    urls.gatewayBaseUrl = QStringLiteral("http://127.0.0.1:4567");
    config::BackendUrls::setOverride(urls);
    Json stocked = test::storeItem(test::storeItemId(7));
    stocked["itemType"] = "physical_reward";
    // A remaining quantity of 0 is valid and must come out as 0, not as an absent value.
    stocked["realStock"] = Json{{"contractVersion", 1},
                                {"remainingQuantity", 0},
                                {"collection", "centre"},
                                {"limitPerLearner", 1}};
    const auto item = arcade::ArcadeCosmetic::fromStoreJson(stocked);
    config::BackendUrls::setOverride(std::nullopt);
    EXPECT_EQ(item.assetPath, QString(QStringLiteral("http://127.0.0.1:4567/store/assets/") +
                                      QString::fromStdString(test::hex64('c')) + ".png"));
    EXPECT_EQ(item.accentColor, 0xFFA1B2C3u);
    EXPECT_EQ(item.remainingQuantity, 0);
    EXPECT_EQ(item.kind, arcade::CosmeticKind::frame);
    EXPECT_TRUE(item.serverItem);
}
