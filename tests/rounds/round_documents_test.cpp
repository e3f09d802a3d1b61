/*
 * Feeds hand-built round documents, finish answers and saved turns to the parsers and rule classes
 * of word, Memory and mission rounds, and compares the failure text with the expected one, where
 * an empty text means accepted. The document tables build a fresh document for each case, let the
 * case change it, and then parse it. Word and mission documents carry a fingerprint over their
 * selection and content, so a case that edits either has to recompute it unless the stale
 * fingerprint is the point. Finish answers are parsed against the cached account and a session
 * parsed earlier in the same test.
 */
#include "app/features/gamification/arcade/arcade_mission_trial.h"
#include "app/features/gamification/arcade/arcade_mission_trial_json.h"
#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "app/features/gamification/rounds/arcade_reward_session.h"
#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/word_reward_session.h"
#include "app/features/memory/memory_timed_challenge.h"
#include "tests/rounds/round_fixtures.h"

#include <gtest/gtest.h>

using namespace tessaly;
using gamification::ArcadeRewardResult;
using gamification::ArcadeRewardSession;
using gamification::MemoryRewardResult;
using gamification::MemoryRewardSession;
using gamification::WordRewardResult;
using gamification::WordRewardSession;
using memory::MemoryMoveHistory;
using memory::MemoryTimedChallenge;
using test::failureText;

namespace {

// The owner scope is itself JSON text, hence the raw string with its inner quotes. A parsed
// session stores it unchanged as the last member of its JSON form, which IssuedRoundChecks reads
// back.
const QString kOwner = QStringLiteral(R"(["u1","t1","c1"])");

// The roundMode member alone turns the single-word game into a stage: without it a round must have
// one word, with it ten.
Json quandraSelection(bool stage = false) {
    Json s{{"game", "quandra"},
           {"contentVersion", "arcade-quandra-v1"},
           {"language", "en"},
           {"band", 2}};
    if (stage)
        s["roundMode"] = "stage-10-v1";
    return s;
}

// The letter suffix keeps the texts distinct, which a stage round requires: ten words run from
// "worda" to "wordj". Past 26 the suffix would leave the alphabet.
Json words(int count, const std::string& stem = "word") {
    Json w = Json::array();
    for (int i = 0; i < count; ++i)
        w.push_back(test::issuedWord(stem + std::string(1, char('a' + i))));
    return w;
}

// The same selection serves as the one issued and the one asked for, so the two match by
// construction.
WordRewardSession stageSession() {
    const Json sel = quandraSelection(true);
    return WordRewardSession::parse(test::wordRound(sel, words(10)), test::cachedAccount(), kOwner,
                                    sel, QStringLiteral("s1"));
}

} // namespace

TEST(ArcadeRules, CognitivePatternsStepsTrialsAndBindings) {
    // The number is the count of cells, or -1 for a refused text. One and four cells are accepted,
    // two are not. In the first place 5 passes and 6 fails, in the second 1 passes and 2 fails; a
    // trailing semicolon or a capital prefix is refused.
    const std::vector<std::pair<QString, int>> tracks = {
        {QStringLiteral("cg2:5,1,3,2"), 1},
        {QStringLiteral("cg2: 1 ,+0,2,1"), 1},
        {QStringLiteral("cg2:0,0,0,0;1,1,1,1;2,0,2,2;3,1,3,0"), 4},
        {QStringLiteral("cg2:6,0,0,0"), -1},
        {QStringLiteral("cg2:0,2,0,0"), -1},
        {QStringLiteral("cg2:0,0,0"), -1},
        {QStringLiteral("cg2:0,0,0,0;"), -1},
        {QStringLiteral("cg2:"), -1},
        {QStringLiteral("cg2:0,0,0,0;1,1,1,1"), -1},
        {QStringLiteral("CG2:0,0,0,0"), -1},
        {QStringLiteral("cg2:-1,0,0,0"), -1},
        {QStringLiteral("cg2:a,0,0,0"), -1},
    };
    for (const auto& [track, cells] : tracks) {
        const auto parsed = arcade::CognitivePattern::parse(track);
        // Uses -1 rather than 0 for a refusal, so that an accepted pattern with no cells would
        // show up as a mismatch.
        EXPECT_EQ(parsed ? int(parsed->size()) : -1, cells) << track.toStdString();
    }
    // Spaces around a number and a leading plus sign are dropped in reading: " 1 " becomes 1 and
    // "+0" becomes 0.
    EXPECT_EQ(arcade::CognitivePattern::parse(QStringLiteral("cg2: 1 ,+0,2,1"))->front(),
              (QList<int>{1, 0, 2, 1}));

    // Steps number five levels per track in one run, (track - 1) * 5 + level: track 2 level 3
    // gives 5 + 3 = 8, and track 5 level 5 gives the last one, 25.
    EXPECT_EQ(arcade::CognitiveChallenge::stepFor(1, 1), 1);
    EXPECT_EQ(arcade::CognitiveChallenge::stepFor(2, 3), 8);
    EXPECT_EQ(arcade::CognitiveChallenge::stepFor(5, 5), 25);
    // A level out of range gives the same text as a track out of range.
    for (const auto& [track, level] : std::vector<std::pair<int, int>>{{0, 3}, {3, 6}})
        EXPECT_EQ(failureText([&] { arcade::CognitiveChallenge::stepFor(track, level); }),
                  QStringLiteral("Invalid cognitive track"));

    // A null answer must read as no answer and null flankers as an empty list. The frameInk value
    // is 2^32 - 1, too large for a signed 32-bit integer, so it shows that the field isn't
    // narrowed on the way.
    const auto trial = arcade::missionTrialFromJson(Json{{"trialId", "trial_0"},
                                                         {"prompt", "cg2:1,1,1,1"},
                                                         {"options", {"a", "b"}},
                                                         {"answer", nullptr},
                                                         {"sequence", Json::array()},
                                                         {"target", true},
                                                         {"frameInk", 4294967295LL},
                                                         {"responseWindowMs", 900},
                                                         {"flankers", nullptr}});
    EXPECT_EQ(trial.prompt, QStringLiteral("cg2:1,1,1,1"));
    EXPECT_EQ(trial.options, (QStringList{"a", "b"}));
    EXPECT_FALSE(trial.answer);
    EXPECT_EQ(trial.target, true);
    EXPECT_EQ(trial.frameInk, 4294967295LL);
    EXPECT_EQ(trial.responseWindowMs, 900);
    EXPECT_TRUE(trial.flankers.isEmpty());

    const Json binding =
        arcade::arcadeStageBinding(arcade::ArcadeStage{2, 3}, QStringLiteral("memory_match"), 4);
    // Compares text, so the order of the members counts as well as their values. The comma at the
    // end shows that further members follow the stage.
    EXPECT_TRUE(json::dump(binding).startsWith(
        R"({"track":4,"version":"arcade-stages-v3","game":"memory_match","level":2,"stage":3,)"));
    EXPECT_EQ(binding["stage"], 3);
    EXPECT_EQ(binding["policyFingerprint"].get<std::string>().size(), 64u);
}

TEST(WordRounds, IssuedRoundChecks) {
    const Json bee{
        {"game", "bee"}, {"language", "en"}, {"level", 3}, {"story", "s"}, {"expert", false}};
    struct Case {
        const char* name;
        Json selection;
        std::function<void(Json& doc, Json& expected)> change;
        QString text; // empty: accepted
    };
    // Recomputes the fingerprint after a case has edited the selection or the words. Without this
    // the round could be refused for its stale fingerprint and the case would say nothing about
    // the rule it names.
    const auto refit = [](Json& doc) {
        doc["contentFingerprint"] = json::canonicalFingerprint(Json{{"selection", doc["selection"]},
                                                                    {"words", doc["words"]}})
                                        .toStdString();
    };
    // The expiry rows show that the two times are compared with each other and not with the clock:
    // 1000 equals the issue time and is refused, while 1001 is accepted although that moment is
    // long past.
    const std::vector<Case> cases = {
        {"as issued", bee, [](Json&, Json&) {}, {}},
        {"selection in another key order",
         bee,
         [](Json& d, Json&) {
             // No refit here: the fingerprint computed for the original order still holds, and the
             // selection still equals the one asked for, so key order matters to neither check.
             d["selection"] = Json{{"level", 3},
                                   {"expert", false},
                                   {"story", "s"},
                                   {"language", "en"},
                                   {"game", "bee"}};
         },
         {}},
        {"level 3.0 against 3", bee,
         [&](Json& d, Json&) {
             // The fingerprint is refitted, so it can't be the cause of the refusal: a level
             // written as 3.0 isn't taken for the 3 that was asked for, although the numbers are
             // equal.
             d["selection"]["level"] = 3.0;
             refit(d);
         },
         WordRewardSession::kUnverified},
        {"another session id", bee, [](Json& d, Json&) { d["sessionId"] = "s2"; },
         WordRewardSession::kUnverified},
        {"another policy", bee, [](Json& d, Json&) { d["policyFingerprint"] = test::hex64('e'); },
         WordRewardSession::kUnverified},
        {"expiry equal to issue", bee, [](Json& d, Json&) { d["expiresAtMs"] = 1000; },
         WordRewardSession::kUnverified},
        {"expired long ago but after issue",
         bee,
         [](Json& d, Json&) { d["expiresAtMs"] = 1001; },
         {}},
        {"bee of 11 words", bee,
         [&](Json& d, Json&) {
             d["words"] = words(11);
             refit(d);
         },
         WordRewardSession::kUnverified},
        {"single word round of 2", quandraSelection(),
         [&](Json& d, Json&) {
             d["words"] = words(2);
             refit(d);
         },
         WordRewardSession::kUnverified},
        {"stage of 9", quandraSelection(true),
         [&](Json& d, Json&) {
             d["words"] = words(9);
             refit(d);
         },
         WordRewardSession::kUnverified},
        {"stage with a repeated text", quandraSelection(true),
         [&](Json& d, Json&) {
             // Overwrites the last text with the first, so there are still ten words and the
             // repetition is what gets refused.
             d["words"][9]["text"] = d["words"][0]["text"];
             refit(d);
         },
         WordRewardSession::kUnverified},
        {"a text of 81 characters", bee,
         [&](Json& d, Json&) {
             // Together with the next case this fixes the limit: 80 characters pass, 81 do not.
             // Faults inside a word have their own text, kInvalidWord, apart from kUnverified for
             // the round as a whole.
             d["words"][0]["text"] = std::string(81, 'x');
             refit(d);
         },
         WordRewardSession::kInvalidWord},
        {"a text of 80 characters",
         bee,
         [&](Json& d, Json&) {
             d["words"][0]["text"] = std::string(80, 'x');
             refit(d);
         },
         {}},
        {"an alternative that is a number", bee,
         [&](Json& d, Json&) {
             // One entry of the wrong type is enough to refuse the round, even next to a valid
             // alternative.
             d["words"][1]["alternatives"] = Json::array({"ok", 7});
             refit(d);
         },
         WordRewardSession::kInvalidWord},
        {"words changed after issue", bee, [](Json& d, Json&) { d["words"][0]["clue"] = "new"; },
         WordRewardSession::kContentChanged},
    };
    for (const Case& c : cases) {
        // Decides how many words the unchanged document needs: one for quandra without a
        // roundMode, ten for bee and for the stage. Cases that test the count replace the words
        // afterwards.
        const bool single = c.selection["game"] == "quandra" && !c.selection.contains("roundMode");
        Json doc = test::wordRound(c.selection, words(single ? 1 : 10));
        Json expected = c.selection;
        c.change(doc, expected);
        EXPECT_EQ(failureText([&] {
                      WordRewardSession::parse(doc, test::cachedAccount(), kOwner, expected,
                                               QStringLiteral("s1"));
                  }),
                  c.text)
            << c.name;
    }

    // The stored form: the document as issued, the owner scope last, an old one dropped.
    Json doc = test::wordRound(quandraSelection(), words(1));
    doc["ownerScope"] = "stale";
    const auto session = WordRewardSession::parse(doc, test::cachedAccount(), kOwner,
                                                  quandraSelection(), QStringLiteral("s1"));
    EXPECT_EQ(session.toJson().back(), kOwner.toStdString());
    // The limit grows with the number of words: 86 moves for one word, and 10 * 86 = 860 for a
    // stage of ten.
    EXPECT_EQ(session.maximumMoves(), 86);
    EXPECT_EQ(stageSession().maximumMoves(), 860);
    // For a single word the moves are plain letters and go into the evidence as they are; a stage
    // needs moves that also name their word.
    EXPECT_EQ(session.evidence(Json::array({"a", "b"})),
              (Json{{"game", "quandra"}, {"guesses", {"a", "b"}}}));
}

TEST(WordRounds, StageEvidenceFollowsTheWords) {
    const auto session = stageSession();
    const auto move = [](int word, const char* letter) {
        return Json{{"word", word}, {"letter", letter}};
    };
    // Words 0 and 1 get two letters each and words 2 to 9 one each, so all ten are covered in
    // order. The evidence then groups the letters by word, under a game name of its own.
    Json ordered = Json::array({move(0, "a"), move(0, "b"), move(1, "c"), move(1, "d")});
    for (int w = 2; w <= 9; ++w)
        ordered.push_back(move(w, "e"));
    const Json evidence = session.evidence(ordered);
    EXPECT_EQ(evidence["game"], "quandra-stage");
    EXPECT_EQ(evidence["rounds"][0], Json::array({"a", "b"}));
    EXPECT_EQ(evidence["rounds"][9], Json::array({"e"}));

    // Going back to an earlier word, skipping one, an index past 9 and an index given as text all
    // break the stage. The last row differs: words 1 and 2 follow each other, so it is refused for
    // not finishing ten words instead.
    const std::vector<std::pair<Json, QString>> refused = {
        {Json::array({move(0, "a"), move(1, "b"), move(0, "c")}), WordRewardSession::kInvalidStage},
        {Json::array({move(0, "a"), move(2, "b")}), WordRewardSession::kInvalidStage},
        {Json::array({move(10, "a")}), WordRewardSession::kInvalidStage},
        {Json::array({Json{{"word", "0"}, {"letter", "a"}}}), WordRewardSession::kInvalidStage},
        {Json::array({move(1, "a"), move(2, "b")}), WordRewardSession::kFinishTen},
    };
    for (const auto& [moves, text] : refused)
        EXPECT_EQ(failureText([&] { session.evidence(moves); }), text) << moves.dump();
}

TEST(WordRounds, FinishReceiptChecks) {
    const Json sel = quandraSelection();
    const auto session = WordRewardSession::parse(
        test::wordRound(sel, words(1)), test::cachedAccount(), kOwner, sel, QStringLiteral("s1"));
    struct Case {
        const char* name;
        std::function<void(Json& receipt, Json& answer)> change;
        bool accepted;
    };
    // The base answer awards 12 XP and 3000 units for word_s1. A proposal may not be lower than
    // the award, so 100 against 3000 is refused. The receipt also has to name this session and the
    // game that was played.
    const std::vector<Case> cases = {
        {"as sent", [](Json&, Json&) {}, true},
        {"41 XP", [](Json& r, Json&) { r["xpAwarded"] = 41; }, false},
        {"20001 units", [](Json& r, Json&) { r["rudovIzuzoveDaded"] = 20001; }, false},
        {"25001 proposed", [](Json& r, Json&) { r["razurProposedUnits"] = 25001; }, false},
        {"proposed below awarded", [](Json& r, Json&) { r["razurProposedUnits"] = 100; }, false},
        {"1 unit spent", [](Json& r, Json&) { r["razurSpentUnits"] = 1; }, false},
        {"another reference", [](Json& r, Json&) { r["referenceId"] = "word_s2"; }, false},
        {"a bee receipt for the word game", [](Json& r, Json&) { r["source"] = "bee"; }, false},
        {"an unknown reason", [](Json& r, Json&) { r["reason"] = "lucky"; }, false},
        {"a totals mismatch at the same revision",
         [](Json& r, Json&) { r["balanceRazurUnits"] = 1; }, false},
        {"an older revision skips the totals",
         [](Json& r, Json&) {
             // Totals are compared just when the receipt has the same revision as the new account,
             // here 6. At revision 5 the balance of 1 is let through, while the row before, with
             // that same balance at the current revision, is refused.
             r["accountRevision"] = 5;
             r["balanceRazurUnits"] = 1;
         },
         true},
        {"XP as text", [](Json& r, Json&) { r["xpAwarded"] = "12"; }, false},
        {"no replayed flag", [](Json&, Json& a) { a.erase("replayed"); }, false},
        {"another policy on the new account",
         [](Json&, Json& a) { a["rewardAccount"]["policy"]["fingerprint"] = test::hex64('e'); },
         false},
    };
    for (const Case& c : cases) {
        Json answer = test::finishAnswer("word_s1", "quandra", 12, 3000);
        c.change(answer["receipt"], answer);
        // The three value checks sit inside the callback, so they run just for answers that parse;
        // a refused one leaves at parse() and hands its text to the comparison below.
        const QString text = failureText([&] {
            const auto result = WordRewardResult::parse(answer, test::cachedAccount(), session,
                                                        QStringLiteral("ana"));
            EXPECT_EQ(result.xp(), 12);
            EXPECT_EQ(result.razurUnits(), 3000);
            EXPECT_EQ(result.rewardAccount().revision(), 6);
        });
        EXPECT_EQ(text, c.accepted ? QString() : WordRewardResult::kUnverified) << c.name;
    }
}

namespace {

// Lays the faces out forwards and then backwards, so each occurs exactly twice: 4 pairs give
// 0,1,2,3,3,2,1,0.
Json memoryBoard(int pairs) {
    Json board = Json::array();
    for (int i = 0; i < pairs; ++i)
        board.push_back(i);
    for (int i = pairs - 1; i >= 0; --i)
        board.push_back(i);
    return board;
}

// Takes the pairs, the challenge member and the stage binding from the same arguments, so the
// document agrees with itself until a case changes it. With no stage the challenge is built for
// stage 1, but the binding leaves the member out.
Json timedBoard(const QString& version, int track, int level, std::optional<int> stage) {
    const auto challenge = MemoryTimedChallenge::forTrack(track, level, version, stage.value_or(1));
    Json doc = test::issuedBase("m1");
    doc["level"] = level;
    doc["cardMode"] = "symbols";
    doc["board"] = memoryBoard(challenge.pairs());
    doc["challengeVersion"] = version.toStdString();
    doc["challenge"] = challenge.toJson();
    Json symbols = Json::array();
    // Writes the index as digits with bases 6, 2, 4 and 3, so the first 144 symbols are all
    // different and each digit stays within its range. For i = 13 the digits are 1, 0, 1, 0,
    // giving "cg2:1,0,1,0".
    for (int i = 0; i < challenge.pairs(); ++i)
        symbols.push_back("cg2:" + std::to_string(i % 6) + "," + std::to_string(i / 6 % 2) + "," +
                          std::to_string(i / 12 % 4) + "," + std::to_string(i / 48 % 3));
    doc["symbols"] = symbols;
    Json binding{{"version", "arcade-stages-v3"},
                 {"game", "memory_match"},
                 {"track", track},
                 {"level", level}};
    if (stage)
        binding["stage"] = *stage;
    doc["arcadeStage"] = binding;
    return doc;
}

} // namespace

TEST(MemoryRounds, IssuedBoardChecks) {
    const QString v1 = QStringLiteral("memory-timed-v1");
    const QString v3 = QStringLiteral("memory-timed-v3");
    // Must use the same track, level and stage as the timedBoard() call in the loop, since parse()
    // is told to expect this number of pairs.
    const int pairs = MemoryTimedChallenge::forTrack(2, 3, v3, 2).pairs();
    struct Case {
        const char* name;
        std::optional<QString> version; // none: an untimed board of 4 pairs
        std::function<void(Json&)> change;
        QString text;
    };
    // The texts tell the faults apart: kUnexpectedTimed for timed content in an untimed answer,
    // kInvalidTimedSession for a wrong version or stage binding, kInvalidTimedBoard for bad
    // symbols or challenge values, and kUnverified for the general checks. Version 2 is valid in
    // itself but refused here because v3 was asked for.
    const std::vector<Case> cases = {
        {"untimed as issued", std::nullopt, [](Json&) {}, {}},
        {"symbols in an untimed answer", std::nullopt,
         [](Json& d) { d["symbols"] = Json::array({"cg2:0,0,0,0"}); },
         MemoryRewardSession::kUnexpectedTimed},
        {"a face three times", std::nullopt,
         [](Json& d) {
             // Still eight cards, so the length is right; face 0 occurs three times and face 1
             // once, which breaks the pairing.
             d["board"] = Json::array({0, 0, 0, 1, 2, 2, 3, 3});
         },
         MemoryRewardSession::kUnverified},
        {"a face beyond the pairs", std::nullopt, [](Json& d) { d["board"][0] = 4; },
         MemoryRewardSession::kUnverified},
        {"expiry equal to issue", std::nullopt, [](Json& d) { d["expiresAtMs"] = 1000; },
         MemoryRewardSession::kUnverified},
        {"another card mode", std::nullopt, [](Json& d) { d["cardMode"] = "pictures"; },
         MemoryRewardSession::kUnverified},
        {"timed v3 as issued", v3, [](Json&) {}, {}},
        {"track 6", v3, [](Json& d) { d["arcadeStage"]["track"] = 6; },
         MemoryRewardSession::kInvalidTimedSession},
        {"v3 without a stage", v3, [](Json& d) { d["arcadeStage"].erase("stage"); },
         MemoryRewardSession::kInvalidTimedSession},
        {"another version", v3, [](Json& d) { d["challengeVersion"] = "memory-timed-v2"; },
         MemoryRewardSession::kInvalidTimedSession},
        {"a repeated face", v3, [](Json& d) { d["symbols"][1] = d["symbols"][0]; },
         MemoryRewardSession::kInvalidTimedBoard},
        {"a four-cell symbol", v3,
         [](Json& d) { d["symbols"][0] = "cg2:0,0,0,0;1,1,1,1;2,0,2,2;3,1,3,0"; },
         MemoryRewardSession::kInvalidTimedBoard},
        {"a number as symbol", v3, [](Json& d) { d["symbols"][0] = 3; },
         MemoryRewardSession::kInvalidTimedBoard},
        {"another target time", v3, [](Json& d) { d["challenge"]["targetMs"] = 1; },
         MemoryRewardSession::kInvalidTimedBoard},
    };
    for (const Case& c : cases) {
        Json doc;
        // An untimed board has a fixed 4 pairs, while a timed one has as many as its challenge
        // says. The case's change comes after this, so the expected count stays that of the
        // unchanged document.
        int boardPairs = 4;
        if (c.version) {
            doc = timedBoard(*c.version, 2, 3, 2);
            boardPairs = pairs;
        } else {
            doc = test::issuedBase("m1");
            doc["level"] = 3;
            doc["cardMode"] = "symbols";
            doc["board"] = memoryBoard(4);
        }
        c.change(doc);
        EXPECT_EQ(failureText([&] {
                      MemoryRewardSession::parse(doc, test::cachedAccount(),
                                                 QStringLiteral("symbols"), c.version, 3, kOwner,
                                                 boardPairs, QStringLiteral("m1"));
                  }),
                  c.text)
            << c.name;
    }
    // v1 needs no stage and does not grow by phase.
    const Json v1Board = timedBoard(v1, 1, 3, std::nullopt);
    // The binding in this document has no stage, which v3 refuses and v1 accepts. The expected
    // pairs come from the same track, level and version that built the board.
    const auto v1Session = MemoryRewardSession::parse(
        v1Board, test::cachedAccount(), QStringLiteral("symbols"), v1, 3, kOwner,
        MemoryTimedChallenge::forTrack(1, 3, v1).pairs(), QStringLiteral("m1"));
    EXPECT_FALSE(v1Session.challenge()->toJson().contains("phase"));
    EXPECT_EQ(v1Session.maximumMoves(), 4096);
}

TEST(MemoryRounds, TimedReceiptChecks) {
    const QString v2 = QStringLiteral("memory-timed-v2");
    // The pair count is written as 2 because the cases below rely on it: 2 moves are the fewest
    // possible on such a board. The assertion after it states the same for the challenge.
    const auto session = MemoryRewardSession::parse(
        timedBoard(v2, 1, 1, std::nullopt), test::cachedAccount(), QStringLiteral("symbols"), v2, 1,
        kOwner, 2, QStringLiteral("m1"));
    const auto challenge = *session.challenge();
    ASSERT_EQ(challenge.pairs(), 2);
    struct Case {
        const char* name;
        int xp;
        int units;
        std::function<void(Json& receipt, Json& timed)> change;
        bool accepted;
    };
    // The base result, 2 moves in 1000 ms, earns three stars. One star is accepted with no reward
    // and refused with 5 XP. Proposals may go higher than for words: 30000 passes here with 20000
    // awarded, while a word receipt with 25001 is refused.
    const std::vector<Case> cases = {
        {"three stars", 10, 2000, [](Json&, Json&) {}, true},
        {"one star with 5 XP", 5, 0,
         [&](Json&, Json& t) {
             // Two pairs in three turns is a share of two thirds, which is worth one star.
             t["moves"] = 3;
             t["stars"] = 1;
         },
         false},
        {"one star with nothing", 0, 0,
         [&](Json&, Json& t) {
             t["moves"] = 3;
             t["stars"] = 1;
         },
         true},
        {"no stars faster than a tenth of a second a turn", 0, 0,
         [&](Json&, Json& t) {
             // 40 moves in the base time of 1000 ms is 25 ms a turn, under the 100 ms minimum, so
             // no stars is the right result and the answer is accepted.
             t["moves"] = 40;
             t["stars"] = 0;
         },
         true},
        {"stars not the table's", 10, 2000, [](Json&, Json& t) { t["stars"] = 2; }, false},
        {"elapsed one past a day", 0, 0,
         [](Json&, Json& t) {
             t["elapsedMs"] = 86400001;
             t["stars"] = 1;
         },
         false},
        {"fewer moves than pairs", 10, 2000, [](Json&, Json& t) { t["moves"] = 1; }, false},
        {"another policy", 10, 2000,
         [](Json&, Json& t) { t["policyFingerprint"] = test::hex64('0'); }, false},
        {"30000 proposed over 20000", 10, 20000,
         [](Json& r, Json&) { r["razurProposedUnits"] = 30000; }, true},
        {"an unreviewed loss", 10, 2000, [](Json& r, Json&) { r["reason"] = "unreviewed_loss"; },
         false},
    };
    for (const Case& c : cases) {
        Json answer = test::finishAnswer("memory_m1", "memory", c.xp, c.units);
        Json timed{{"version", "memory-timed-v2"},
                   {"policyFingerprint", challenge.policyFingerprint().toStdString()},
                   {"step", 1},
                   {"elapsedMs", 1000},
                   {"moves", 2},
                   {"stars", 3}};
        c.change(answer["receipt"], timed);
        // Has to come after the change, because the assignment copies the object: an edit made to
        // `timed` later would not reach the answer.
        answer["memoryChallenge"] = timed;
        std::optional<qint64> elapsed;
        const QString text = failureText([&] {
            elapsed = MemoryRewardResult::parse(answer, test::cachedAccount(), session,
                                                QStringLiteral("ana"))
                          .elapsedMs();
        });
        EXPECT_EQ(text, c.accepted ? QString() : MemoryRewardResult::kUnverified) << c.name;
        // A refused answer leaves `elapsed` empty, so just an accepted one can be compared with
        // the time that was sent.
        if (c.accepted)
            EXPECT_EQ(elapsed, timed["elapsedMs"].get<qint64>()) << c.name;
    }
}

TEST(MemoryRules, MoveHistoryAndTheTimedTable) {
    // Cards 0 and 2 form one pair, cards 1 and 3 the other; the turns below are indexes into this
    // list, not faces.
    const QList<int> board{0, 1, 0, 1};
    struct Case {
        const char* name;
        Json turns;
        QString text;
        int matched;
    };
    // `matched` counts cards, not turns: a miss adds nothing and two pairs give 4. Turns of the
    // wrong shape or type give one text, while well-formed turns that can't happen on this board
    // give the other, such as [2,1] after [0,2] has already taken card 2.
    const std::vector<Case> cases = {
        {"a miss then both pairs", Json::parse("[[0,1],[0,2],[1,3]]"), {}, 4},
        {"one pair", Json::parse("[[1,3]]"), {}, 2},
        {"three indexes", Json::parse("[[0,1,2]]"), QStringLiteral("Invalid saved move."), 0},
        {"a text index", Json::parse(R"([[0,"1"]])"), QStringLiteral("Invalid saved move."), 0},
        {"the same card", Json::parse("[[2,2]]"), QStringLiteral("Invalid saved board history."),
         0},
        {"off the board", Json::parse("[[0,4]]"), QStringLiteral("Invalid saved board history."),
         0},
        {"a matched card again", Json::parse("[[0,2],[2,1]]"),
         QStringLiteral("Invalid saved board history."), 0},
    };
    for (const Case& c : cases) {
        // Stays 0 when the constructor throws before the assignment, which is why the refused rows
        // expect 0.
        int matched = 0;
        EXPECT_EQ(
            failureText([&] { matched = int(MemoryMoveHistory(board, c.turns).matched().size()); }),
            c.text)
            << c.name;
        EXPECT_EQ(matched, c.matched) << c.name;
    }
    EXPECT_TRUE(MemoryMoveHistory(board, Json::parse("[[0,2],[1,3]]")).complete());

    // Every row of the table makes a board of whole pairs from 2 x 2 to 8 x 8, and grids never
    // shrink as steps (and v3 phases) go up.
    int previous = 0;
    for (const auto& row : memory_rules::kTimedBoards) {
        EXPECT_EQ(row.rows * row.columns % 2, 0);
        EXPECT_GE(row.rows, 2);
        EXPECT_LE(row.columns, 8);
        EXPECT_LT(row.masterMs, row.targetMs);
        // Step 1 in phase 1 begins a new run of steps in the table, so the size comparison starts
        // afresh there instead of measuring a small first board against the largest one of the run
        // before.
        if (row.step == 1 && row.phase == 1)
            previous = 0;
        // Just the rows of phase 1 are compared with one another, and equal sizes are allowed.
        // Growth by phase is checked further down for step 10.
        if (row.phase == 1) {
            EXPECT_GE(row.rows * row.columns, previous);
            previous = row.rows * row.columns;
        }
    }
    const auto first = MemoryTimedChallenge(QStringLiteral("memory-timed-v1"), 1);
    const auto last = MemoryTimedChallenge(QStringLiteral("memory-timed-v3"), 25, 3);
    EXPECT_EQ(first.rows() * first.columns(), 4);
    EXPECT_EQ(last.rows() * last.columns(), 64);
    // Track 2 level 5 is step (2 - 1) * 5 + 5 = 10, so both ways of building the challenge must
    // agree on the board.
    EXPECT_EQ(MemoryTimedChallenge(QStringLiteral("memory-timed-v3"), 10, 3).pairs(),
              MemoryTimedChallenge::forTrack(2, 5, QStringLiteral("memory-timed-v3"), 3).pairs());
    EXPECT_GT(MemoryTimedChallenge(QStringLiteral("memory-timed-v3"), 10, 3).pairs(),
              MemoryTimedChallenge(QStringLiteral("memory-timed-v3"), 10, 1).pairs());
    EXPECT_NE(first.policyFingerprint(), last.policyFingerprint());
    EXPECT_EQ(first.policyFingerprint().size(), 64);

    // Stars on 2 pairs (master 4800 ms, target 8000 ms in v2): none faster than 100 ms a turn
    // or past target + 2 s; then by the share of turns that found a pair.
    const auto v2 = MemoryTimedChallenge(QStringLiteral("memory-timed-v2"), 1);
    // Three turns need at least 300 ms, so 299 gives none, while two turns in exactly 200 ms pass.
    // The master time also has 2 s of grace: 4800 + 2000 = 6800 still gives three stars and 6801
    // gives two. At 4800 ms, 2 pairs in 3 turns give one star and 2 pairs in 4 turns none.
    const std::vector<std::tuple<int, int, int>> stars = {
        {2, 0, 0},    {3, 299, 0},  {2, 200, 3},   {2, 6800, 3}, {2, 6801, 2},
        {3, 4800, 1}, {4, 4800, 0}, {2, 10000, 2}, {2, 10001, 0}};
    for (const auto& [moves, elapsed, expected] : stars)
        EXPECT_EQ(v2.stars(moves, elapsed), expected) << moves << " " << elapsed;
    // One move can't clear two pairs, and time can't be negative; both are thrown out as invalid
    // input rather than scored as 0 stars.
    EXPECT_EQ(failureText([&] { v2.stars(1, 0); }), QStringLiteral("Invalid completed challenge"));
    EXPECT_EQ(failureText([&] { v2.stars(2, -1); }), QStringLiteral("Invalid completed challenge"));
    // An unknown version, step 26 where 25 is the last, and phase 4 where 3 is the last. Any
    // failure text will do here, as the three are not held to one wording.
    for (const auto& bad : std::vector<std::tuple<const char*, int, int>>{
             {"memory-timed-v4", 1, 1}, {"memory-timed-v1", 26, 1}, {"memory-timed-v3", 1, 4}})
        EXPECT_FALSE(failureText([&] {
                         MemoryTimedChallenge(QString::fromLatin1(std::get<0>(bad)),
                                              std::get<1>(bad), std::get<2>(bad));
                     }).isEmpty());
    EXPECT_EQ(failureText(
                  [] { MemoryTimedChallenge::forTrack(6, 1, QStringLiteral("memory-timed-v1")); }),
              QStringLiteral("Invalid Memory difficulty track"));
}

namespace {

// The defaults fit the plain trials; the cognitive cases override all three, because their band
// has to suit the track and level.
Json missionSelection(const char* game = "word_rocket", const char* version = "arcade-missions-v1",
                      int band = 2) {
    return Json{{"game", game}, {"language", "en"}, {"band", band}, {"contentVersion", version}};
}

// The ids have to count up from trial_0 in list order, so callers pass the position. The answer is
// one of the options, as the parser demands.
Json trial(int i) {
    return Json{{"trialId", "trial_" + std::to_string(i)},
                {"prompt", "Which word?"},
                {"options", {"cat", "dog"}},
                {"answer", "cat"},
                {"sequence", Json::array()}};
}

// Carries the sequence, reference, preview and flankers together, so one builder can serve scan,
// recall and colour games; members that a game has no use for don't get the mission refused.
Json cognitiveTrial(int i, int step) {
    return Json{{"trialId", "trial_" + std::to_string(i)},
                {"prompt", "cg2:1,1,1,1"},
                {"options", {"cg2:1,1,1,1", "cg2:2,0,1,1"}},
                {"answer", "cg2:1,1,1,1"},
                {"sequence", {"cg2:0,0,0,0"}},
                {"cognitiveStep", step},
                {"responseWindowMs", 4000},
                {"previewMs", 1500},
                {"reference", "cg2:1,1,1,1"},
                {"flankers", {"red", "blue"}}};
}

Json mission(const Json& selection, Json trials) {
    Json doc = test::issuedBase("r1");
    doc["producerPolicyFingerprint"] =
        gamification::missionProducerPolicyFingerprint().toStdString();
    doc["selection"] = selection;
    doc["trials"] = std::move(trials);
    // Reads the trials back from the document, because the parameter was moved into it above and
    // must not be used again.
    doc["contentFingerprint"] =
        json::canonicalFingerprint(Json{{"selection", selection}, {"trials", doc["trials"]}})
            .toStdString();
    return doc;
}

// Covers the same two members as mission() does. A case that edits trials calls it last, after all
// its edits, or the mission would be refused for the fingerprint alone.
void refitMission(Json& d) {
    d["contentFingerprint"] =
        json::canonicalFingerprint(Json{{"selection", d["selection"]}, {"trials", d["trials"]}})
            .toStdString();
}

} // namespace

TEST(MissionRounds, IssuedMissionChecks) {
    struct Case {
        const char* name;
        std::function<Json()> build; // the document and, in "expected", the selection asked for
        bool accepted;
    };
    // Returns a builder instead of a document, so each mission is made when the loop reaches its
    // case. The change is captured by value because the parameter is gone by then.
    const auto plain = [](std::function<void(Json&)> change) {
        return [change] {
            Json trials = Json::array();
            for (int i = 0; i < 8; ++i)
                trials.push_back(trial(i));
            Json d = mission(missionSelection(), trials);
            change(d);
            return d;
        };
    };
    const auto cognitive = [](const char* game, int track, int level, int band,
                              std::function<void(Json&)> change) {
        return [=] {
            // Puts the step that belongs to the track and level into each trial: track 2 level 3
            // gives 5 + 3 = 8. The stage binding below holds the same track and level, and the
            // parser checks one against the other.
            const int step = (track - 1) * 5 + level;
            Json trials = Json::array();
            for (int i = 0; i < 8; ++i)
                trials.push_back(cognitiveTrial(i, step));
            Json d = mission(missionSelection(game, "arcade-cognitive-v2", band), trials);
            d["arcadeStage"] = Json{{"version", "arcade-stages-v3"},
                                    {"game", game},
                                    {"track", track},
                                    {"level", level},
                                    {"stage", 1}};
            change(d);
            return d;
        };
    };
    const auto none = [](Json&) {};
    // The band is tied to track and level too: 2 and 3 go with band 4, while 4 and 3 go with 5,
    // where it is clamped, and band 4 is refused there. Cognitive content is also limited by game:
    // the scan is accepted, and the maths game with the same values is not.
    const std::vector<Case> cases = {
        {"eight plain trials", plain(none), true},
        {"seven trials", plain([](Json& d) {
             d["trials"].erase(7);
             refitMission(d);
         }),
         false},
        {"a wrong last trial id", plain([](Json& d) {
             // The eight ids end at trial_7, so this one has the right form but the wrong number
             // for its place.
             d["trials"][7]["trialId"] = "trial_8";
             refitMission(d);
         }),
         false},
        {"21 options", plain([](Json& d) {
             d["trials"][0]["options"] = Json::array();
             for (int i = 0; i < 21; ++i)
                 d["trials"][0]["options"].push_back(std::to_string(i));
             // The old answer is not among the new options, so it is replaced to leave the count
             // of 21 as the reason for the refusal.
             d["trials"][0]["answer"] = "0";
             refitMission(d);
         }),
         false},
        {"an answer not among the options", plain([](Json& d) {
             d["trials"][2]["answer"] = "cow";
             refitMission(d);
         }),
         false},
        {"expiry equal to issue", plain([](Json& d) { d["expiresAtMs"] = 1000; }), false},
        {"another session id", plain([](Json& d) { d["sessionId"] = "r2"; }), false},
        {"another producer policy",
         plain([](Json& d) { d["producerPolicyFingerprint"] = test::hex64('0'); }), false},
        {"a trial changed after issue", plain([](Json& d) { d["trials"][3]["prompt"] = "?"; }),
         false},
        {"radar without answer but with a target",
         [] {
             // For the radar game a target flag can stand in for the answer. The next case makes
             // the same swap in one word_rocket trial and is refused.
             Json trials = Json::array();
             for (int i = 0; i < 8; ++i) {
                 Json t = trial(i);
                 t.erase("answer");
                 t["target"] = true;
                 trials.push_back(t);
             }
             return mission(missionSelection("space_radar"), trials);
         },
         true},
        {"a rocket trial without answer", plain([](Json& d) {
             d["trials"][0].erase("answer");
             d["trials"][0]["target"] = true;
             refitMission(d);
         }),
         false},
        {"cognitive scan", cognitive("space_scan", 2, 3, 4, none), true},
        {"cognitive maths", cognitive("meteor_maths", 2, 3, 4, none), false},
        {"step 7 where track 2 level 3 give 8",
         cognitive("space_scan", 2, 3, 4,
                   [](Json& d) {
                       // All eight trials agree with one another, so what fails is the comparison
                       // with step 8 from the stage binding.
                       for (auto& t : d["trials"])
                           t["cognitiveStep"] = 7;
                       refitMission(d);
                   }),
         false},
        {"band 5 from track 4 level 3, clamped", cognitive("cargo_recall", 4, 3, 5, none), true},
        {"band 4 where 5 is due", cognitive("cargo_recall", 4, 3, 4, none), false},
        {"a response window of 499",
         cognitive("space_scan", 1, 1, 1,
                   [](Json& d) {
                       // Just below what is allowed; the next case tries 30001 at the upper end,
                       // while the 4000 ms from the builder is accepted. Changing one trial of the
                       // eight is enough to refuse the mission.
                       d["trials"][0]["responseWindowMs"] = 499;
                       refitMission(d);
                   }),
         false},
        {"a response window of 30001",
         cognitive("space_scan", 1, 1, 1,
                   [](Json& d) {
                       d["trials"][0]["responseWindowMs"] = 30001;
                       refitMission(d);
                   }),
         false},
        {"a preview of 999",
         cognitive("space_scan", 1, 1, 1,
                   [](Json& d) {
                       // The builder's preview of 1500 ms passes in the accepted scan case; 999 is
                       // too short.
                       d["trials"][0]["previewMs"] = 999;
                       refitMission(d);
                   }),
         false},
        {"one flanker",
         cognitive("colour_clash", 1, 1, 1,
                   [](Json& d) {
                       d["trials"][0]["flankers"] = {"red"};
                       refitMission(d);
                   }),
         false},
        {"a scan option that is no pattern",
         cognitive("space_scan", 1, 1, 1,
                   [](Json& d) {
                       // The answer is still the first option and still valid, so the refusal is
                       // about the second option, which can't be read as a pattern.
                       d["trials"][0]["options"][1] = "blue";
                       refitMission(d);
                   }),
         false},
    };
    for (const Case& c : cases) {
        const Json doc = c.build();
        const QString text = failureText([&] {
            // The selection asked for is taken from the document itself, so it matches in each
            // case and a refusal has to come from something else in the mission.
            const auto s = ArcadeRewardSession::parse(doc, test::cachedAccount(), kOwner,
                                                      doc["selection"], QStringLiteral("r1"));
            EXPECT_EQ(s.issuedTrials().size(), 8);
        });
        EXPECT_EQ(text, c.accepted ? QString() : ArcadeRewardSession::kUnverified) << c.name;
    }
}

TEST(MissionRounds, ReceiptChecks) {
    Json trials = Json::array();
    for (int i = 0; i < 8; ++i)
        trials.push_back(trial(i));
    const Json doc = mission(missionSelection(), trials);
    // Parsed once and shared by all the cases, as they change the answer and not the session. Its
    // id r1 is the one the base receipt names in mission_r1.
    const auto session = ArcadeRewardSession::parse(doc, test::cachedAccount(), kOwner,
                                                    missionSelection(), QStringLiteral("r1"));
    struct Case {
        const char* name;
        int xp;
        int units;
        std::function<void(Json& receipt, Json& answer)> change;
        bool accepted;
    };
    // The award may not exceed the proposal, so 6000 against 5000 is refused. Missions have
    // tighter limits than words: 5 XP and a proposal of 9500 are refused here, while a word
    // receipt with 12 XP passes.
    const std::vector<Case> cases = {
        {"as sent", 4, 2000, [](Json&, Json&) {}, true},
        {"5 XP", 5, 2000, [](Json&, Json&) {}, false},
        {"9500 proposed", 4, 2000, [](Json& r, Json&) { r["razurProposedUnits"] = 9500; }, false},
        {"1 unit spent", 4, 2000, [](Json& r, Json&) { r["razurSpentUnits"] = 1; }, false},
        {"6000 over 5000 proposed", 4, 6000, [](Json& r, Json&) { r["razurProposedUnits"] = 5000; },
         false},
        {"another session's event", 4, 2000, [](Json& r, Json&) { r["eventId"] = "mission_r2"; },
         false},
        {"a replay of an older revision", 4, 2000,
         [](Json& r, Json&) {
             // A receipt from an older revision may show older totals, here 80 + 20 = 100 XP, and
             // is still accepted. The next case keeps the current revision and changes just the
             // balance, which is refused.
             r["accountRevision"] = 5;
             r["totalXp"] = 100;
             r["lessonXp"] = 80;
             r["arcadeXp"] = 20;
         },
         true},
        {"the same revision with another balance", 4, 2000,
         [](Json& r, Json&) { r["balanceRazurUnits"] = 4000; }, false},
        {"an account that does not verify", 4, 2000,
         [](Json&, Json& a) { a["rewardAccount"]["accountId"] = "nope"; }, false},
    };
    for (const Case& c : cases) {
        Json answer = test::finishAnswer("mission_r1", "arcade_mission_v1", c.xp, c.units);
        c.change(answer["receipt"], answer);
        const QString text = failureText([&] {
            ArcadeRewardResult::parse(answer, test::cachedAccount(), session,
                                      QStringLiteral("ana"));
        });
        // One text covers all the refusals, including an account that fails its own check, so the
        // case name is what tells them apart when a row fails.
        EXPECT_EQ(text, c.accepted ? QString() : ArcadeRewardResult::kUnverified) << c.name;
    }
}
