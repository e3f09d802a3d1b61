/*
 * Checks three steps of a lesson's rewards in turn: building the manifest of what a lesson asks,
 * accepting a session document against that manifest, and accepting the answer that finishes a
 * section or the whole lesson. Each parse gets the account and what was requested, and a refusal
 * is a TessalyException with a fixed message. The tables start from a valid document, change one
 * thing and compare the message, with the empty string standing for acceptance. The result tests
 * need a parsed session first, because it settles which sections may be paid.
 */
#include "app/core/json.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"
#include "tests/support/lesson_reward_documents.h"
#include "tests/support/printers.h"
#include "tests/support/reward_owner_key.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LessonRewardResult;
using gamification::LessonRewardSession;
using gamification::RewardAccountSnapshot;
using test::hex64;

namespace {

// The default argument is evaluated at each call, so every caller without an argument gets a fresh
// standard account.
RewardAccountSnapshot account(const Json& doc = test::rewardAccountDocument()) {
    return RewardAccountSnapshot::fromJson(doc, QStringLiteral("ana"), QStringLiteral("t1"));
}

// Turns a refusal into its message so that tables can compare it, and returns an empty string when
// nothing is thrown. Other exception types pass through and fail the test.
QString failureOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return {};
}

// Without a file argument sha256sum reads standard input until it is closed, then prints the
// digest, spaces and a dash; the first field is the digest.
QString sha256Outside(const QByteArray& text) {
    QProcess p;
    p.start(QStringLiteral("sha256sum"));
    p.write(text);
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

} // namespace

TEST(LessonRewardManifest, NormalisesWhatTheLessonAsks) {
    const QString bad = LessonRewardSession::kLessonNeedsVerification;
    auto build = [](const QString& language, qint64 level, const QStringList& sections,
                    const QString& story = QStringLiteral("KITE"),
                    std::optional<QString> spelling = std::nullopt,
                    std::optional<QString> adv = std::nullopt) {
        // The lambda takes the plain spelling list before the advanced one, while
        // lessonRewardManifest takes the advanced one first. Keep this crossing in mind when
        // changing either order, as both have the same type and a swap would still compile.
        return gamification::lessonRewardManifest(language, level, QStringLiteral("ML52"), adv,
                                                  spelling, sections, story, std::nullopt);
    };
    const QString en = QStringLiteral("English");
    // Refused in turn: a repeated section, no section, an unknown one, levels 0 and 101, a
    // language in the wrong case, and a story of nothing but spaces. They share one message, so
    // the message alone does not tell which rule was broken.
    EXPECT_EQ(failureOf([&] { build(en, 3, {"reading", "spelling", "reading"}); }), bad);
    EXPECT_EQ(failureOf([&] { build(en, 3, {}); }), bad);
    EXPECT_EQ(failureOf([&] { build(en, 3, {"painting"}); }), bad);
    EXPECT_EQ(failureOf([&] { build(en, 0, {"reading"}); }), bad);
    EXPECT_EQ(failureOf([&] { build(en, 101, {"reading"}); }), bad);
    EXPECT_EQ(failureOf([&] { build(QStringLiteral("english"), 3, {"reading"}); }), bad);
    EXPECT_EQ(failureOf([&] { build(en, 3, {"reading"}, QStringLiteral("  ")); }), bad);
    // Called directly because build fixes the reading file to ML52, and here the file name itself
    // is what must be refused.
    EXPECT_EQ(failureOf([&] {
                  gamification::lessonRewardManifest(en, 3, QStringLiteral("ML54"), {}, {},
                                                     {"reading"}, "KITE", {});
              }),
              bad);

    // The dumped text is compared instead of the Json value, which also pins the order of the
    // keys. Spelling and reading come out as reading, spelling. The perceptual reading file is
    // kept although that section was not asked for, while the spelling list and ticket keys are
    // absent.
    EXPECT_EQ(
        json::dump(build(en, 3, {"spelling", "reading"})),
        R"({"sections":["reading","spelling"],"language":"English","level":3,"story":"KITE","perceptReadingFile":"ML52"})");
    // Only sections present get their file; the advanced list falls back to the plain one.
    EXPECT_FALSE(build(en, 3, {"perceptual_spelling"}, "KITE", "DA2", "DE3")
                     .contains("perceptSpellingAdvFile"));
    // Just the plain list DA3 was given, so it also serves the advanced section. With neither list
    // given, the next check gets DA1, and a ticket without a group gets group 1.
    EXPECT_EQ(build(en, 3, {"perceptual_spelling_adv"}, "KITE", "DA3")["perceptSpellingAdvFile"],
              "DA3");
    EXPECT_EQ(build(en, 3, {"perceptual_spelling", "ticket"})["perceptSpellingFile"], "DA1");
    EXPECT_EQ(build(en, 3, {"ticket"})["ticketGroup"], "1");
}

TEST(LessonRewardSession, VerifiesIssuedSessions) {
    // Three modules with questions and one without, eye kinetics, so that coverage can be tested
    // in both directions: an assessment that is missing and one that should not exist.
    const Json manifest =
        test::lessonManifest({"reading", "spelling", "perceptual_spelling", "eye_kinetics"});
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        QString failure; // empty: accepted
    };
    // Identity and validity come first: session, assignment, account, migration and policy must
    // match what the caller holds. Expiry must lie after issue, yet 1001 ms after the epoch is
    // accepted, so parsing does not compare it with the present time. A stored session can
    // therefore still be read after it has expired.
    const std::vector<Case> cases = {
        {"valid", [](Json&) {}, {}},
        {"another session id", [](Json& d) { d["sessionId"] = "s2"; },
         LessonRewardSession::kUnverified},
        {"an assignment nobody asked for", [](Json& d) { d["assignmentId"] = "home-1"; },
         LessonRewardSession::kUnverified},
        {"another account", [](Json& d) { d["accountId"] = hex64('9'); },
         LessonRewardSession::kUnverified},
        {"another migration", [](Json& d) { d["migrationId"] = hex64('9'); },
         LessonRewardSession::kUnverified},
        {"another policy", [](Json& d) { d["policyFingerprint"] = hex64('9'); },
         LessonRewardSession::kUnverified},
        {"expiry not after issue", [](Json& d) { d["expiresAtMs"] = 1000; },
         LessonRewardSession::kUnverified},
        {"expiry long past still parses", [](Json& d) { d["expiresAtMs"] = 1001; }, {}},
        {"no manifest", [](Json& d) { d.erase("manifest"); }, LessonRewardSession::kUnverified},
        {"sections in another order",
         [](Json& d) {
             // The received manifest is normalised before it is compared, so another order or a
             // left-out default makes no difference. A manifest that breaks the rules gives the
             // manifest's own message, while a valid one for another story is reported as a
             // changed lesson.
             d["manifest"]["sections"] =
                 Json::array({"spelling", "eye_kinetics", "reading", "perceptual_spelling"});
         },
         {}},
        {"defaults filled before comparing",
         [](Json& d) { d["manifest"].erase("perceptSpellingFile"); },
         {}},
        {"another story", [](Json& d) { d["manifest"]["story"] = "HEN"; },
         LessonRewardSession::kLessonChanged},
        {"manifest against its rules", [](Json& d) { d["manifest"]["level"] = 0; },
         LessonRewardSession::kLessonNeedsVerification},
        {"a server session lacks an assessment", [](Json& d) { d["assessments"].erase("reading"); },
         LessonRewardSession::kCoverage},
        {"an assessment of a module without questions",
         [](Json& d) { d["assessments"]["eye_kinetics"] = d["assessments"]["reading"]; },
         LessonRewardSession::kCoverage},
        {"an extra key", [](Json& d) { d["assessments"]["reading"]["extra"] = 1; },
         LessonRewardSession::kInvalidAssessment},
        {"an upper-case digest",
         [](Json& d) { d["assessments"]["reading"]["assetSha256"] = hex64('A'); },
         LessonRewardSession::kInvalidAssessment},
        {"no question", [](Json& d) { d["assessments"]["reading"]["questionCount"] = 0; },
         LessonRewardSession::kInvalidAssessment},
        {"201 questions", [](Json& d) { d["assessments"]["reading"]["questionCount"] = 201; },
         LessonRewardSession::kInvalidAssessment},
        {"another asset",
         [](Json& d) { d["assessments"]["spelling"]["assetPath"] = "assets/LEVEL3/HEN.SPL"; },
         LessonRewardSession::kInvalidAssessment},
        {"a server session's unavailable list does not count",
         [](Json& d) {
             // An unavailable list excuses a missing assessment just in a session prepared on the
             // device. Here the local mark is absent, so reading still counts as missing.
             d["assessments"].erase("reading");
             d["unavailableAssessments"] = Json::array({"reading"});
         },
         LessonRewardSession::kCoverage},
    };
    for (const Case& c : cases) {
        // A new document for each case, so one change cannot leak into the next.
        Json doc = test::serverLessonSession(manifest);
        c.change(doc);
        EXPECT_EQ(failureOf([&] {
                      LessonRewardSession::parse(doc, account(), std::nullopt, manifest, kKey,
                                                 QStringLiteral("s1"));
                  }),
                  c.failure)
            << c.name;
    }

    // The stored form: the normalised manifest in place, the owner scope last, never taken in.
    Json doc = test::serverLessonSession(manifest);
    // The sections are shuffled and a foreign owner scope is planted, to show that neither
    // survives parsing.
    doc["manifest"]["sections"] =
        Json::array({"spelling", "reading", "perceptual_spelling", "eye_kinetics"});
    doc["ownerScope"] = "[\"someone\",\"else\",null]";
    const LessonRewardSession s =
        LessonRewardSession::parse(doc, account(), std::nullopt, manifest, kKey, "s1");
    // The parsed document holds the manifest in normal order, and the planted scope is gone from
    // it. toJson then appends the key that the caller passed to parse, so ownership comes from the
    // caller and not from the received document.
    EXPECT_EQ(s.document()["manifest"], manifest);
    EXPECT_FALSE(s.document().contains("ownerScope"));
    const Json stored = s.toJson();
    EXPECT_EQ(stored.back(), kKey.toStdString());
    EXPECT_EQ(std::prev(stored.end()).key(), "ownerScope");
    EXPECT_FALSE(s.isLocallyPrepared());
    EXPECT_EQ(s.sections(),
              (QStringList{"eye_kinetics", "perceptual_spelling", "reading", "spelling"}));
    EXPECT_EQ(s.spelling()->at("questionCount"), 10);
    // Eye kinetics is among the sections but has no questions, so the lookup by name comes back
    // empty. Callers must test the result before using it, as a listed section need not have an
    // assessment.
    EXPECT_FALSE(s.assessment(QStringLiteral("eye_kinetics")));
}

TEST(LessonRewardSession, ChecksTheDevicesOwnParts) {
    const Json manifest = test::lessonManifest({"reading", "ticket"}, "KITE", QStringLiteral("6"));
    // A valid session as the device prepares it: the server form plus the local mark, the
    // unavailable list and the answer keys. Ticket group 6 also has to carry its letters in the
    // assessment, and the ticket's answer key repeats them.
    auto local = [&] {
        Json d = test::serverLessonSession(manifest);
        d["localPreparation"] = "lesson-offline-v1";
        d["assessments"]["ticket"]["ticketLetters"] = Json::array({"a", "b", "c", "d", "e", "f"});
        d["unavailableAssessments"] = Json::array();
        d["localAnswerKeys"] = Json{{"reading", Json(std::vector<std::string>(10, "A"))},
                                    {"ticket", Json::array({"a", "b", "c", "d", "e", "f"})}};
        return d;
    };
    const std::vector<std::pair<std::function<void(Json&)>, QString>> cases = {
        {[](Json&) {}, {}},
        {[](Json& d) {
             // These three edits belong together: a module that could not be built leaves both the
             // assessments and the answer keys and is named as unavailable. The next case makes
             // the last edit alone, so reading would be both assessed and unavailable, which is
             // refused as a coverage failure.
             d["assessments"].erase("reading");
             d["localAnswerKeys"].erase("reading");
             d["unavailableAssessments"] = Json::array({"reading"});
         },
         {}},
        {[](Json& d) { d["unavailableAssessments"] = Json::array({"reading"}); },
         LessonRewardSession::kCoverage},
        {[](Json& d) { d["assessments"]["ticket"]["ticketLetters"][5] = "a"; },
         LessonRewardSession::kInvalidTicket},
        {[](Json& d) { d["assessments"]["ticket"]["ticketLetters"][5] = "G"; },
         LessonRewardSession::kInvalidTicket},
        {[](Json& d) { d["assessments"]["ticket"].erase("ticketLetters"); },
         LessonRewardSession::kInvalidAssessment},
        {[](Json& d) { d["localAnswerKeys"]["reading"].erase(0); },
         LessonRewardSession::kInvalidEstimate},
        {[](Json& d) { d.erase("localAnswerKeys"); }, LessonRewardSession::kInvalidEstimate},
    };
    int i = 0;
    for (const auto& [change, failure] : cases) {
        Json doc = local();
        change(doc);
        EXPECT_EQ(failureOf([&] {
                      LessonRewardSession::parse(doc, account(), std::nullopt, manifest, kKey,
                                                 "s1");
                  }),
                  failure)
            << "case " << i++;
    }
}

TEST(LessonRewardResult, VerifiesReceiptsWithinTheSectionsCaps) {
    const Json manifest = test::lessonManifest({"eye_kinetics", "reading", "spelling"});
    const LessonRewardSession session = LessonRewardSession::parse(
        test::serverLessonSession(manifest), account(), std::nullopt, manifest, kKey, "s1");
    // The id is section_ followed by the SHA-256 of the compact JSON array of session id and
    // section, so the same pair gives the same id on a retry. The whole lesson, with no section,
    // uses the session id unhashed.
    const QString readingEvent = gamification::lessonRewardEventId("s1", QStringLiteral("reading"));
    EXPECT_EQ(readingEvent,
              QStringLiteral("section_") + sha256Outside(QByteArrayLiteral(R"(["s1","reading"])")));
    EXPECT_EQ(gamification::lessonRewardEventId("s1", std::nullopt), u"lesson_s1");

    // The account moved on after the event: a newer revision with other sums.
    Json later = test::rewardAccountDocument();
    // The sums have to stay consistent within the account: 117 from lessons and 20 from the arcade
    // make the total of 137.
    later["revision"] = 6;
    later["account"]["xp"] = Json{{"total", 137}, {"lesson", 117}, {"arcade", 20}};

    // One finished section, or the whole lesson when section is empty, with the amounts awarded.
    // An empty change leaves the answer as the helper built it.
    struct Case {
        const char* name;
        std::optional<QString> section;
        qint64 xp;
        qint64 units;
        std::function<void(Json&)> change;
        bool accepted;
    };
    // Caps are tried at the limit and one above it: reading takes 17 XP and 12500 units but not 18
    // or 12501. The lesson's 20000 units are 12500 + 2500 + 5000 from its three sections, while
    // its 28 XP exceed the 25 those rows add up to, so the lesson's XP is not held to that sum.
    const std::vector<Case> cases = {
        {"17 XP for one reading section", "reading", 17, 12500, {}, true},
        {"18 XP for one reading section", "reading", 18, 12500, {}, false},
        {"12501 units for one reading section", "reading", 17, 12501, {}, false},
        {"eye kinetics at its caps", "eye_kinetics", 1, 2500, {}, true},
        {"eye kinetics 2 XP", "eye_kinetics", 2, 2500, {}, false},
        {"eye kinetics 2501 units", "eye_kinetics", 1, 2501, {}, false},
        {"spelling at 7 XP", "spelling", 7, 5000, {}, true},
        {"a section outside the session", "writing", 1, 0, {}, false},
        {"whole lesson within the caps", std::nullopt, 28, 20000, {}, true},
        {"granted above proposed", "reading", 1, 100,
         [](Json& a) { a["receipt"]["razurProposedUnits"] = 99; }, false},
        {"spending", "reading", 1, 100, [](Json& a) { a["receipt"]["razurSpentUnits"] = 1; },
         false},
        {"another event", "reading", 1, 100, [](Json& a) { a["receipt"]["eventId"] = "section_x"; },
         false},
        {"an achievement the account lacks", "reading", 1, 100,
         [](Json& a) { a["receipt"]["earnedAchievements"] = Json::array({"NEW"}); }, false},
        {"an achievement the account has", "reading", 1, 100,
         [](Json& a) { a["receipt"]["earnedAchievements"] = Json::array({"XP_1000"}); }, true},
        {"latest event with another balance", "reading", 1, 100,
         [](Json& a) { a["receipt"]["balanceRazurUnits"] = 1; }, false},
        {"an older replayed revision", "reading", 1, 100,
         [&](Json& a) {
             // The receipt's balance of 1 is refused above while the account still stands at that
             // event. Here the account has moved on and the answer is marked as replayed, so the
             // two balances need not agree. The lambda holds later by reference, so later must
             // outlive the table.
             a["rewardAccount"] = later;
             a["replayed"] = true;
             a["receipt"]["balanceRazurUnits"] = 1;
         },
         true},
        {"a float where an integer belongs", "reading", 1, 100,
         [](Json& a) { a["receipt"]["dayStreak"] = 3.0; }, false},
        {"another reason", "reading", 1, 100, [](Json& a) { a["receipt"]["reason"] = "bonus"; },
         false},
        {"replayed not a boolean", "reading", 1, 100, [](Json& a) { a["replayed"] = "no"; }, false},
    };
    for (const Case& c : cases) {
        // The event id is derived from the section under test, so a row fails for its own reason
        // and not for a mismatched event, except where the row replaces the id itself.
        Json answer = test::lessonFinishAnswer(test::rewardAccountDocument(),
                                               gamification::lessonRewardEventId("s1", c.section),
                                               c.xp, c.units);
        // Calling an empty std::function would throw std::bad_function_call, so rows without a
        // change are skipped here.
        if (c.change)
            c.change(answer);
        const QString failure = failureOf([&] {
            const LessonRewardResult r =
                LessonRewardResult::parse(answer, account(), c.section, session, "ana");
            // Reached just when parse accepts the answer, so a refused row does not add a second
            // failure here.
            EXPECT_EQ(r.xpAwarded(), c.xp);
        });
        // Each refusal gives the same message, so the row's name is what tells one failing case
        // from another.
        EXPECT_EQ(failure, c.accepted ? QString() : LessonRewardResult::kUnverified) << c.name;
    }
}
