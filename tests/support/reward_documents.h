/*
 * Builds the JSON documents of the reward tests: a store item, an account that both offers and
 * owns one, and the receipt of a store command. The builders keep no state, so equal arguments
 * give equal documents. An id from storeItemId goes into storeItem and the account document, and
 * storeReceipt then copies identity, balance and XP out of such an account. That account must
 * already show the state after the command, since its balance and revision pass into the receipt
 * unchanged.
 */
#pragma once

#include "app/core/json.h"

#include <string>

namespace tessaly::test {

inline std::string hex64(char c) {
    return std::string(64, c);
}

// A store item id store_ + 32 hexadecimal digits, from a small number.
inline std::string storeItemId(int n) {
    // 32 digits and the terminating null; the zero padding keeps the length fixed, so 10 ends in
    // "0a" after thirty zeros.
    char digits[33];
    std::snprintf(digits, sizeof digits, "%032x", n);
    return std::string("store_") + digits;
}

inline Json storeItem(const std::string& id, int price = 1500) {
    return Json{{"id", id},
                {"name", "Comet trail"},
                {"description", "A bright tail."},
                {"kind", "frame"},
                {"price", price},
                {"available", true},
                {"currency", "RAZUR"},
                {"assetPath", "/store/assets/" + hex64('c') + ".png"},
                {"accentColor", "#A1b2C3"},
                {"sortOrder", 2},
                {"ignored", "dropped"}};
}

// A valid rewards account: 120 XP (100 lesson, 20 arcade), 5000 earned, 2000 spent on two
// purchases (one a store item, which the document offers), 3000 balance, two carried looks.
// A home player id gives a home player's scope (no centre).
inline Json rewardAccountDocument(const std::string& learner = "ana",
                                  const std::string& tenant = "t1") {
    // Only the prefix decides: "home_7" stays its own studentId, while "ana" becomes "stu-ana" and
    // gets the centre c1 as well.
    const bool home = learner.rfind("home_", 0) == 0;
    Json scope{{"tenantId", tenant}, {"studentId", home ? learner : "stu-" + learner}};
    if (!home)
        scope["centreId"] = "c1";
    // One id serves the first purchase and the offered item, so the two must change together. The
    // amounts hang together too: 1500 + 500 = 2000 spent and 5000 - 2000 = 3000 left. Both
    // equipped looks are owned, the frame by purchase and the avatar as a carried look.
    const std::string item = storeItemId(1);
    return Json{
        {"status", "active"},
        {"schemaVersion", 1},
        {"requestedStudentId", learner},
        {"accountId", hex64('a')},
        {"revision", 5},
        {"account",
         {{"scope", scope},
          {"schemeId", "scheme-1"},
          {"migrationId", hex64('b')},
          {"xp", {{"total", 120}, {"lesson", 100}, {"arcade", 20}}},
          {"earnedRazurUnits", 5000},
          {"spentRazurUnits", 2000},
          {"balanceRazurUnits", 3000},
          {"carriedCosmeticIds", Json::array({"zeta_look", "alpha_look"})},
          {"schemePurchases", Json::array({Json{{"id", item}, {"priceUnits", 1500}, {"at", "x"}},
                                           Json{{"id", "frame_orbit"}, {"priceUnits", 500}}})}}},
        {"equipped", {{"frame", "frame_orbit"}, {"avatar", "alpha_look"}}},
        {"storeItems", Json::array({storeItem(item)})},
        {"capabilities", {{"earn", true}, {"purchase", true}, {"equip", true}}},
        {"policy", {{"id", "policy-1"}, {"fingerprint", hex64('d')}}},
        {"progress",
         {{"dayStreak", 3}, {"achievements", Json::array({"XP_1000", "FIRST_LESSON"})}}},
        {"extra", "dropped"}};
}

// The receipt of a store command, matching the account document it comes with.
inline Json storeReceipt(const Json& command, const Json& account, const std::string& reason,
                         std::int64_t spent) {
    // The account and the command are read through const references, where operator[] cannot add a
    // missing key, so each key read here has to be present. The spent amount is the caller's and
    // is not checked against the balance.
    const Json& a = account["account"];
    return Json{{"schemaVersion", 1},
                {"eventId", command["eventId"]},
                {"kind", command["kind"]},
                {"source", "cosmetic"},
                {"referenceId", command["itemId"]},
                {"accountId", account["accountId"]},
                {"schemeId", a["schemeId"]},
                {"migrationId", a["migrationId"]},
                {"policyId", account["policy"]["id"]},
                {"policyFingerprint", command["policyFingerprint"]},
                {"xpAwarded", 0},
                {"razurProposedUnits", 0},
                {"rudovIzuzoveDaded", 0},
                {"razurSpentUnits", spent},
                {"balanceRazurUnits", a["balanceRazurUnits"]},
                {"totalXp", a["xp"]["total"]},
                {"lessonXp", a["xp"]["lesson"]},
                {"arcadeXp", a["xp"]["arcade"]},
                {"accountRevision", account["revision"]},
                {"dayStreak", 0},
                {"reason", reason},
                {"day", "2024-05-01"},
                {"month", "2024-05"},
                {"earnedAchievements", Json::array()}};
}

} // namespace tessaly::test
