/*
 * Builds the account snapshot and JSON documents that round tests feed in or compare with. The
 * issued session and the finish receipt repeat the same account, scheme, migration and policy
 * values, so a change to one of them has to be made in both places. The finish answer starts from
 * the shared account document and moves it one award forward, while failureText turns a thrown
 * error into text a test can compare.
 */
#pragma once

#include "app/core/canonical_json.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "tests/support/reward_documents.h"

#include <functional>

namespace tessaly::test {

// The account of test::rewardAccountDocument as the cache holds it.
inline gamification::RewardAccountSnapshot cachedAccount() {
    return gamification::RewardAccountSnapshot::fromJson(
        rewardAccountDocument(), QStringLiteral("ana"), QStringLiteral("t1"));
}

// The fields an issued session shares with the cached account.
inline Json issuedBase(const std::string& sessionId) {
    return Json{
        {"sessionId", sessionId},    {"accountId", hex64('a')},         {"schemeId", "scheme-1"},
        {"migrationId", hex64('b')}, {"policyFingerprint", hex64('d')}, {"issuedAtMs", 1000},
        {"expiresAtMs", 2000}};
}

inline Json issuedWord(const std::string& text) {
    return Json{{"text", text},
                {"source", "list"},
                {"sentence", "A " + text + " here."},
                {"clue", "a clue"},
                {"alternatives", Json::array()}};
}

inline Json wordRound(const Json& selection, const Json& words,
                      const std::string& sessionId = "s1") {
    Json doc = issuedBase(sessionId);
    doc["selection"] = selection;
    doc["words"] = words;
    // The fingerprint covers the selection and words alone. Another session id leaves it valid,
    // but a test that edits the words afterwards has to recompute it.
    doc["contentFingerprint"] =
        json::canonicalFingerprint(Json{{"selection", selection}, {"words", words}}).toStdString();
    return doc;
}

// A finish answer whose receipt awards xp and units on the cached account (revision 5 -> 6).
inline Json finishAnswer(const std::string& eventId, const std::string& source, int xp, int units) {
    Json account = rewardAccountDocument();
    account["revision"] = 6;
    Json& a = account["account"];
    // The total stays the sum of its parts: with xp 12 it is 132, made of 100 lesson and 32
    // arcade. The receipt below must repeat these sums.
    a["xp"] = Json{{"total", 120 + xp}, {"lesson", 100}, {"arcade", 20 + xp}};
    a["earnedRazurUnits"] = 5000 + units;
    a["balanceRazurUnits"] = 3000 + units;
    const Json receipt{{"eventId", eventId},
                       {"referenceId", eventId},
                       {"schemaVersion", 1},
                       {"kind", "award"},
                       {"source", source},
                       {"accountId", hex64('a')},
                       {"schemeId", "scheme-1"},
                       {"migrationId", hex64('b')},
                       {"policyId", "policy-1"},
                       {"policyFingerprint", hex64('d')},
                       {"xpAwarded", xp},
                       {"rudovIzuzoveDaded", units},
                       {"razurProposedUnits", units},
                       {"razurSpentUnits", 0},
                       {"accountRevision", 6},
                       {"balanceRazurUnits", 3000 + units},
                       {"totalXp", 120 + xp},
                       {"lessonXp", 100},
                       {"arcadeXp", 20 + xp},
                       {"reason", "eligible"}};
    return Json{{"receipt", receipt}, {"rewardAccount", account}, {"replayed", false}};
}

// The text a call fails with; empty when it succeeds.
inline QString failureText(const std::function<void()>& call) {
    // Other exception types pass through to the test. A TessalyException with an empty message
    // would read as success.
    try {
        call();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return {};
}

} // namespace tessaly::test
