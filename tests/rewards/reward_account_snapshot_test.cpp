/*
 * Feeds reward account documents to RewardAccountSnapshot::fromJson and checks which it accepts,
 * with which message it refuses the others, and what an accepted one becomes. Most of the work is
 * one table: each case changes a valid document, and the loop compares the outcome with the
 * expected message. Accepted documents are also sent through toJson and back, which must give the
 * same text. Two further tests pin the normalised text with the values read from it, and the form
 * of a home player's id.
 */
#include "app/core/json.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"
#include "tests/support/reward_documents.h"

#include <gtest/gtest.h>

using namespace tessaly;
using gamification::RewardAccountSnapshot;
using test::hex64;

namespace {

const std::string kHome = "home_" + hex64('e');

// Adds store items 100.. as free scheme purchases, so they are owned and the sums still hold.
void addStoreItems(Json& doc, int count) {
    // Numbers from 100 up keep clear of the items the document already has. An item must be owned
    // to be listed, hence a purchase for each, and at price 0 the spent sum stays 2000. The
    // document lists one item itself, so 499 more make the limit of 500.
    for (int i = 0; i < count; ++i) {
        const std::string id = test::storeItemId(100 + i);
        doc["account"]["schemePurchases"].push_back(Json{{"id", id}, {"priceUnits", 0}});
        doc["storeItems"].push_back(test::storeItem(id));
    }
}

// Counts down, so a count of 3 with prefix c gives c3, c2, c1: all distinct, as a repeated look is
// refused, and not in ascending order.
Json ids(int count, const char* prefix) {
    Json list = Json::array();
    for (int i = count; i > 0; --i)
        list.push_back(prefix + std::to_string(i));
    return list;
}

struct Case {
    const char* name;
    std::function<void(Json&)> change;
    // Empty: accepted.
    QString failure;
    // Used twice: to build the document and as the learner it is requested for.
    std::string learner = "ana";
};

} // namespace

TEST(RewardAccountSnapshot, VerifiesTheWholeDocument) {
    const QString bad = RewardAccountSnapshot::kUnverified;
    // 2^53 - 1, up to which a double holds every whole number exactly. A revision past it is
    // refused, and so is one written as 5.0, though its value is whole.
    const auto max = Json(9007199254740991ULL);
    // In the valid document the parts add up: XP 100 + 20 = 120, purchases 500 + 1500 = 2000
    // spent, and 5000 earned - 2000 = 3000 balance. A case that alters one of these figures alone
    // breaks a sum.
    const std::vector<Case> cases = {
        {"valid", [](Json&) {}, {}},
        {"xp total one above the parts", [](Json& d) { d["account"]["xp"]["total"] = 121; }, bad},
        {"family redemption breaks the spent sum",
         [](Json& d) { d["account"]["familyRedeemedRazurUnits"] = 1; }, bad},
        {"family redemption completes the spent sum",
         [](Json& d) {
             // All three figures are needed: 500 + 1500 + 1 redeemed = 2001 spent, and 5000 - 2001
             // = 2999.
             d["account"]["familyRedeemedRazurUnits"] = 1;
             d["account"]["spentRazurUnits"] = 2001;
             d["account"]["balanceRazurUnits"] = 2999;
         },
         {}},
        {"balance not earned minus spent",
         [](Json& d) { d["account"]["balanceRazurUnits"] = 2999; }, bad},
        {"a purchase of a carried look",
         [](Json& d) { d["account"]["schemePurchases"][1]["id"] = "zeta_look"; }, bad},
        {"a carried look twice",
         [](Json& d) { d["account"]["carriedCosmeticIds"].push_back("zeta_look"); }, bad},
        {"a store item nobody owns",
         [](Json& d) { d["storeItems"].push_back(test::storeItem(test::storeItemId(9))); }, bad},
        {"one store item twice", [](Json& d) { d["storeItems"].push_back(d["storeItems"][0]); },
         bad},
        {"a store item breaking its own rules", [](Json& d) { d["storeItems"][0]["price"] = 2.5; },
         QStringLiteral("Invalid store item.")},
        {"a discovery state breaking its own rules",
         [](Json& d) {
             // The message expected here is the discovery state's own, not the general one; a
             // broken store item has its own as well.
             d["lumarok"] = Json{{"schemaVersion", 2}, {"unlocks", Json::array()}};
         },
         QStringLiteral("Invalid discovery state.")},
        {"a home player with a centre", [](Json& d) { d["account"]["scope"]["centreId"] = "c1"; },
         bad, kHome},
        {"a home player", [](Json&) {}, {}, kHome},
        {"a home player under another student id",
         [](Json& d) { d["account"]["scope"]["studentId"] = "someone"; }, bad, kHome},
        {"a centre learner whose canonical id is a home id",
         [](Json& d) { d["account"]["scope"]["studentId"] = kHome; }, bad},
        {"a centre learner without a centre",
         [](Json& d) { d["account"]["scope"].erase("centreId"); }, bad},
        {"another tenant", [](Json& d) { d["account"]["scope"]["tenantId"] = "t2"; }, bad},
        {"policy null", [](Json& d) { d["policy"] = nullptr; }, bad},
        {"policy absent", [](Json& d) { d.erase("policy"); }, {}},
        {"policy fingerprint in capitals",
         [](Json& d) { d["policy"]["fingerprint"] = std::string(64, 'D'); }, bad},
        {"progress null", [](Json& d) { d["progress"] = nullptr; }, bad},
        {"progress absent", [](Json& d) { d.erase("progress"); }, {}},
        {"store items null", [](Json& d) { d["storeItems"] = nullptr; }, {}},
        {"store items absent", [](Json& d) { d.erase("storeItems"); }, {}},
        {"20 equipped",
         [](Json& d) {
             // The document already fills avatar and frame, so 18 more slots make the 20 allowed,
             // and the 19 of the next case make 21. One look may sit in many slots.
             for (int i = 0; i < 18; ++i)
                 d["equipped"]["slot" + std::to_string(i)] = "alpha_look";
         },
         {}},
        {"21 equipped",
         [](Json& d) {
             for (int i = 0; i < 19; ++i)
                 d["equipped"]["slot" + std::to_string(i)] = "alpha_look";
         },
         bad},
        {"an equipped slot that is no identifier",
         [](Json& d) { d["equipped"]["_slot"] = "alpha_look"; }, bad},
        {"500 store items", [](Json& d) { addStoreItems(d, 499); }, {}},
        {"501 store items", [](Json& d) { addStoreItems(d, 500); }, bad},
        {"10000 carried",
         [](Json& d) { d["account"]["carriedCosmeticIds"] = ids(10000, "c"); },
         {}},
        {"10001 carried", [](Json& d) { d["account"]["carriedCosmeticIds"] = ids(10001, "c"); },
         bad},
        {"10000 achievements",
         [](Json& d) { d["progress"]["achievements"] = ids(10000, "A"); },
         {}},
        {"10001 achievements", [](Json& d) { d["progress"]["achievements"] = ids(10001, "A"); },
         bad},
        {"revision 2^53 - 1", [max](Json& d) { d["revision"] = max; }, {}},
        {"revision 2^53", [](Json& d) { d["revision"] = 9007199254740992ULL; }, bad},
        {"revision as a fraction", [](Json& d) { d["revision"] = 5.0; }, bad},
        {"prices summing past 2^53 - 1",
         [max](Json& d) {
             // This price alone is the limit, so adding the other purchase goes past it.
             d["account"]["schemePurchases"][0]["priceUnits"] = max;
             d["account"]["spentRazurUnits"] = max;
         },
         bad},
        {"a migration id that is no digest", [](Json& d) { d["account"]["migrationId"] = "m1"; },
         bad},
        // The kind of document and the learner come before every other rule, even one with a
        // message of its own.
        {"schema 2 with a bad discovery state",
         [](Json& d) {
             d["schemaVersion"] = 2;
             d["lumarok"] = 7;
         },
         bad},
        {"status other than active with a bad discovery state",
         [](Json& d) {
             d["status"] = "blocked";
             d["lumarok"] = 7;
         },
         bad},
        {"another learner's account with a bad discovery state",
         [](Json& d) {
             d["requestedStudentId"] = "ben";
             d["lumarok"] = 7;
         },
         bad},
    };
    for (const Case& c : cases) {
        // A new document each time, since the change edits it in place.
        Json doc = test::rewardAccountDocument(c.learner);
        c.change(doc);
        try {
            const auto snapshot = RewardAccountSnapshot::fromJson(
                doc, QString::fromStdString(c.learner), QStringLiteral("t1"));
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_TRUE(c.failure.isEmpty()) << c.name << ": accepted";
            // The normalised text reads back to itself.
            const auto again = RewardAccountSnapshot::fromJson(
                snapshot.toJson(), QString::fromStdString(c.learner), QStringLiteral("t1"));
            // If the normalised text were refused on the way back, the catch below would compare
            // that message with an empty failure and report it.
            EXPECT_EQ(json::dump(again.toJson()), json::dump(snapshot.toJson())) << c.name;
        } catch (const TessalyException& e) {
            EXPECT_EQ(e.message(), c.failure) << c.name;
        }
    }
}

TEST(RewardAccountSnapshot, NormalisesInOneOrderAndReadsItsValues) {
    Json doc = test::rewardAccountDocument();
    const auto s =
        RewardAccountSnapshot::fromJson(doc, QStringLiteral("ana"), QStringLiteral("t1"));
    const std::string item = test::storeItemId(1);
    const Json expected =
        Json::parse(R"({"status":"active","schemaVersion":1,)"
                    R"("requestedStudentId":"ana","accountId":")" +
                    hex64('a') +
                    R"(","revision":5,"account":{"scope":{"tenantId":"t1",)"
                    R"("centreId":"c1","studentId":"stu-ana"},)"
                    R"("schemeId":"scheme-1","migrationId":")" +
                    hex64('b') +
                    R"(","xp":{"total":120,"lesson":100,"arcade":20},)"
                    R"("earnedRazurUnits":5000,"spentRazurUnits":2000,)"
                    R"("balanceRazurUnits":3000,)"
                    R"("carriedCosmeticIds":["alpha_look","zeta_look"],)"
                    R"("schemePurchases":[{"id":"frame_orbit","priceUnits":500},)"
                    R"({"id":")" +
                    item +
                    R"(","priceUnits":1500}]},)"
                    R"("equipped":{"avatar":"alpha_look","frame":"frame_orbit"},)"
                    R"("storeItems":[{"sortOrder":2,"id":")" +
                    item +
                    R"(","name":"Comet trail","description":"A bright tail.",)"
                    R"("kind":"frame","price":1500,"assetPath":"/store/assets/)" +
                    hex64('c') +
                    R"(.png","accentColor":"#A1b2C3","available":true}],)"
                    R"("capabilities":{"earn":true,"purchase":true,"equip":true},)"
                    R"("policy":{"id":"policy-1","fingerprint":")" +
                    hex64('d') +
                    R"("},"progress":{"dayStreak":3,)"
                    R"("achievements":["FIRST_LESSON","XP_1000"]}})");
    // Text against text, so the order of lists and the form of numbers count: 5.0 for 5 would
    // fail.
    EXPECT_EQ(json::dump(s.toJson()), json::dump(expected));

    EXPECT_EQ(s.accountId(), QString::fromStdString(hex64('a')));
    EXPECT_EQ(s.revision(), 5);
    // The id in the account's scope, which differs from ana, the id the document was requested
    // under.
    EXPECT_EQ(s.canonicalStudentId(), u"stu-ana");
    EXPECT_EQ(s.tenantId(), u"t1");
    EXPECT_EQ(s.totalXp(), 120);
    EXPECT_EQ(s.balanceRazurUnits(), 3000);
    EXPECT_TRUE(s.hasPolicy());
    EXPECT_EQ(s.dayStreak(), 3);
    EXPECT_EQ(s.achievements(), (QSet<QString>{"FIRST_LESSON", "XP_1000"}));
    // Carried looks and scheme purchases together, two of each here.
    EXPECT_EQ(s.ownedCosmeticIds(), (QSet<QString>{"alpha_look", "zeta_look", "frame_orbit",
                                                   QString::fromStdString(item)}));
    EXPECT_EQ(s.equipped().value(QStringLiteral("avatar")), u"alpha_look");
    ASSERT_EQ(s.storeItems().size(), 1);
    // The text #A1b2C3, in mixed case, becomes a number with an opaque alpha, FF, in its top byte.
    EXPECT_EQ(s.storeItems()[0].accentColor, 0xFFA1B2C3u);
    EXPECT_TRUE(s.lumarokUnlocks().isEmpty());

    // A copy the caller may change leaves the snapshot as it was.
    Json copy = s.toJson();
    copy["revision"] = 99;
    EXPECT_EQ(s.revision(), 5);

    // These three parts are optional, and leaving them out must give defaults. A null is not the
    // same: the cases above refuse it for policy and progress and accept it for storeItems.
    doc.erase("policy");
    doc.erase("progress");
    doc.erase("storeItems");
    const auto bare =
        RewardAccountSnapshot::fromJson(doc, QStringLiteral("ana"), QStringLiteral("t1"));
    EXPECT_FALSE(bare.hasPolicy());
    EXPECT_FALSE(bare.policyFingerprint());
    EXPECT_EQ(bare.dayStreak(), 0);
    EXPECT_TRUE(bare.achievements().isEmpty());
    // An absent list stays absent in the text and is not turned into an empty one, although the
    // accessor returns an empty list for it.
    EXPECT_FALSE(bare.toJson().contains("storeItems"));
    EXPECT_TRUE(bare.storeItems().isEmpty());
}

TEST(RewardPlayers, HomePlayersAreHomeAndTheRestCentreLearners) {
    EXPECT_TRUE(gamification::isHomeRewardPlayer(QString::fromStdString(kHome)));
    // The form is strict: 64 lowercase hex digits right after home_, with nothing in front.
    // Capitals, 63 digits or a leading x each make it the id of a centre learner.
    for (const std::string& id : {"home_" + hex64('E'), "home_" + std::string(63, 'e'),
                                  std::string("ana"), std::string("x") + kHome})
        EXPECT_FALSE(gamification::isHomeRewardPlayer(QString::fromStdString(id))) << id;
}
