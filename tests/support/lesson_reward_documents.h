/*
 * Builds the JSON documents for a lesson's reward flow: the manifest, the server session issued
 * for it, and the finish answer with its receipt. The session copies its ids and policy
 * fingerprint from an account document, and the receipt takes its revision, balance and totals
 * from the account returned beside it. Use the same account for both when a session and its finish
 * answer should belong together.
 */
#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"
#include "tests/support/reward_documents.h"

#include <string>

namespace tessaly::test {

// An English level 3 lesson on the story "KITE" with the given sections.
inline Json lessonManifest(const QStringList& sections,
                           const QString& story = QStringLiteral("KITE"),
                           const std::optional<QString>& ticketGroup = std::nullopt) {
    return gamification::lessonRewardManifest(QStringLiteral("English"), 3, QStringLiteral("ML51"),
                                              std::nullopt, std::nullopt, sections, story,
                                              ticketGroup);
}

// A server session for the account of rewardAccountDocument(), with one assessment of
// `questions` questions per assessable section.
inline Json serverLessonSession(const Json& manifest, const std::string& sessionId = "s1",
                                int questions = 10, const Json& account = rewardAccountDocument()) {
    // Starting as an object makes a manifest without assessable sections yield {} and not null.
    Json assessments = Json::object();
    for (const Json& s : manifest["sections"]) {
        const QString module = json::toQString(s);
        if (!gamification::isAssessableLessonModule(module))
            continue;
        // Keyed by the section's own string, so a section listed twice leaves one entry. A ticket
        // has 6 questions whatever the caller asks for: with the default, a ticket gets 6 and
        // another assessable section 10.
        assessments[s.get<std::string>()] =
            Json{{"assetPath", json::toStd(gamification::lessonAssetPath(manifest, module))},
                 {"assetSha256", hex64('1')},
                 {"contentHash", hex64('2')},
                 {"questionCount", module == QLatin1String("ticket") ? 6 : questions}};
    }
    return Json{{"sessionId", sessionId},
                {"assignmentId", nullptr},
                {"manifest", manifest},
                {"accountId", account["accountId"]},
                {"schemeId", account["account"]["schemeId"]},
                {"migrationId", account["account"]["migrationId"]},
                {"policyFingerprint", account["policy"]["fingerprint"]},
                {"issuedAtMs", 1000},
                {"expiresAtMs", 2000},
                {"assessments", assessments}};
}

// A finish answer for the claim that matches the account it comes with.
inline Json lessonFinishAnswer(const Json& account, const QString& eventId, qint64 xp, qint64 units,
                               bool replayed = false) {
    // Lookups on a const Json need the key to be present, so the account passed in must have its
    // nested account, xp and policy objects.
    const Json& a = account["account"];
    // The award is not added to the totals: the account must already be in its state after the
    // award. With xp 50 and an account total of 350, the receipt says 50 awarded and totalXp 350.
    const Json receipt{{"xpAwarded", xp},
                       {"rudovIzuzoveDaded", units},
                       {"razurProposedUnits", units},
                       {"accountRevision", account["revision"]},
                       {"balanceRazurUnits", a["balanceRazurUnits"]},
                       {"totalXp", a["xp"]["total"]},
                       {"lessonXp", a["xp"]["lesson"]},
                       {"arcadeXp", a["xp"]["arcade"]},
                       {"razurSpentUnits", 0},
                       {"dayStreak", 3},
                       {"earnedAchievements", Json::array()},
                       {"eventId", json::toStd(eventId)},
                       {"referenceId", json::toStd(eventId)},
                       {"schemaVersion", 1},
                       {"kind", "award"},
                       {"source", "journey"},
                       {"accountId", account["accountId"]},
                       {"schemeId", a["schemeId"]},
                       {"migrationId", a["migrationId"]},
                       {"policyId", account["policy"]["id"]},
                       {"policyFingerprint", account["policy"]["fingerprint"]},
                       {"reason", "eligible"}};
    return Json{{"receipt", receipt}, {"replayed", replayed}, {"rewardAccount", account}};
}

} // namespace tessaly::test
