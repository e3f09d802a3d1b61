/*
 * Checks the spelling bee's value types: how typed spellings are folded before they are compared,
 * how a selection turns into a key and a label, how a round scores itself, and which rounds are
 * refused. The helpers word, round and roundJson build the input, and the tests then bend one
 * thing in it. A round can be judged by two routes, BeeRound::fromJson for its saved form and
 * validated() for one in memory, and the last test runs both on the same changes so that they
 * cannot drift apart.
 */
#include "app/core/utf8_text.h"
#include "app/features/spelling_bee/bee_models.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tessaly;
using namespace tessaly::spelling_bee;

namespace {

BeeWord word(const char* text, QStringList alternatives = {}) {
    BeeWord w;
    w.text = s(text);
    w.alternatives = std::move(alternatives);
    return w;
}

// A round of `count` words with answers right (true) or wrong in order.
BeeRound round(int count, const QList<bool>& right, bool newRewards = false) {
    QList<BeeWord> words;
    for (int i = 0; i < count; ++i)
        words.append(word(QStringLiteral("word%1").arg(i).toUtf8().constData()));
    QList<BeeAnswer> answers;
    // right may be shorter than count but never longer, since words[i] is read for each right
    // answer.
    for (int i = 0; i < right.size(); ++i)
        answers.append({right[i] ? words[i].text : s("nope"), right[i], false});
    // The index equals the number of answers, so round(3, {true, false}) stands on word2 with that
    // word still unanswered.
    return BeeRound(s("bee:1"), newRewards, s("owner"), BeeSelection{}, words, answers, {}, 0,
                    int(right.size()));
}

// Takes the word, index and answer counts separately, so it can describe rounds that round() never
// builds, such as index 5 with 3 answers. It starts from a real saved round to keep the other keys
// valid.
Json roundJson(int words, int index, int answers) {
    Json j = round(10, {}).toJson();
    j["words"] = Json::array();
    for (int i = 0; i < words; ++i)
        j["words"].push_back(Json{{"text", "w" + std::to_string(i)}});
    j["answers"] = Json::array();
    for (int i = 0; i < answers; ++i)
        j["answers"].push_back(Json{{"input", "w" + std::to_string(i)}});
    j["index"] = index;
    return j;
}

} // namespace

TEST(BeeModels, SpellingIsNormalisedOnlyAsListed) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Don\u2019t  Stop\t NOW ", "don't stop now"},
        {"\xEF\xBB\xBF"
         "cat",
         "cat"},
        {"ca\u02BCt \u2018x", "ca't 'x"},
        {"well\u2013known", "well-known"},
        {"Ree\u0308ls", "reëls"},
        {"e\u0302 i\u0302 o\u0302 u\u0302 a\u0302", "ê î ô û â"},
        {"a\u0301 e\u0301 i\u0301 o\u0301 u\u0301", "á é í ó ú"},
        {"e\u0300 a\u0300 c\u0327 n\u0303", "è à ç ñ"},
        {"A\u0308 E\u0308 I\u0308 O\u0308 U\u0308", "ä ë ï ö ü"},
        // Pairs not on the list stay decomposed, unlike full NFC.
        {"y\u0308", "y\u0308"},
        {"o\u0303", "o\u0303"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeBeeSpelling(s(c.in)), s(c.out)) << c.in;
    // Full NFC would join y and U+0308 into one character, so the results differ here, while for
    // the listed e and U+0308 they agree.
    const QString ydiaeresis = s("y\u0308");
    EXPECT_NE(normalizeBeeSpelling(ydiaeresis),
              ydiaeresis.normalized(QString::NormalizationForm_C));
    const QString listed = s("e\u0308");
    EXPECT_EQ(normalizeBeeSpelling(listed), listed.normalized(QString::NormalizationForm_C));

    const BeeWord reels = word("Don't stop reëls", {s("do not stop reels")});
    // The input folds to don't stop reëls, and the capital in the word's own text does not count
    // against it. The next spelling passes only because it is listed as an alternative.
    EXPECT_TRUE(reels.accepts(s(" DON\u2019T  stop ree\u0308ls")));
    EXPECT_TRUE(reels.accepts(s("do not stop reels")));
    // Folding changes how a mark is written but does not drop it, so a missing apostrophe,
    // diaeresis or hyphen is still a mistake.
    EXPECT_FALSE(reels.accepts(s("dont stop reëls")));
    EXPECT_FALSE(word("reëls").accepts(s("reels")));
    EXPECT_FALSE(word("well-known").accepts(s("wellknown")));
}

TEST(BeeModels, SelectionsHaveKeysAndLabels) {
    // Expert takes the place of the level, so level 3 does not show in the second key, and a
    // selection without a story ends in all.
    EXPECT_EQ((BeeSelection{s("en-ZA"), 3, std::nullopt, false}).key(), s("en-ZA|3|all"));
    EXPECT_EQ((BeeSelection{s("af-ZA"), 3, std::nullopt, true}).key(), s("af-ZA|expert|all"));
    EXPECT_EQ((BeeSelection{s("en-ZA"), 2, s("assets/LEVEL2/TOM.SPL"), false}).key(),
              s("en-ZA|2|assets/LEVEL2/TOM.SPL"));
    EXPECT_EQ((BeeSelection{s("af-ZA"), 4, std::nullopt, false}).label(), s("Vlak 4"));
    EXPECT_EQ((BeeSelection{s("en-ZA"), 4, std::nullopt, true}).label(), s("Expert hive"));
    EXPECT_EQ((BeeSelection{s("af-ZA"), 4, std::nullopt, true}).label(), s("Meesterby"));
    // Reading a selection mends instead of throwing: the language af becomes en-ZA, 2.9 is cut to
    // 2, a story that is a number is dropped, and the text true does not switch expert on.
    const BeeSelection read = BeeSelection::fromJson(
        Json{{"language", "af"}, {"level", 2.9}, {"story", 5}, {"expert", "true"}});
    EXPECT_EQ(read, (BeeSelection{s("en-ZA"), 2, std::nullopt, false}));
}

TEST(BeeModels, ScoresOfARound) {
    const auto right = [](int correct, int of) {
        QList<bool> r(of, false);
        for (int i = 0; i < correct; ++i)
            r[i] = true;
        return r;
    };
    // Accuracy is a rounded percentage: 2 of 3 is 66.7 and gives 67, 1 of 8 is 12.5 and gives 13.
    // An accuracy of 67 still earns one star, 70 earns two and 90 three.
    const struct {
        int correct;
        int words;
        int accuracy;
        int stars;
    } cases[] = {{7, 10, 70, 2}, {9, 10, 90, 3}, {0, 10, 0, 0},   {1, 10, 10, 1},
                 {2, 3, 67, 1},  {1, 8, 13, 1},  {10, 10, 100, 3}};
    for (const auto& c : cases) {
        const BeeRound r = round(c.words, right(c.correct, c.words));
        EXPECT_EQ(r.accuracy(), c.accuracy) << c.correct << "/" << c.words;
        EXPECT_EQ(r.stars(), c.stars) << c.correct << "/" << c.words;
        EXPECT_EQ(r.xp(), 2 * c.correct);
    }
    EXPECT_EQ(round(10, right(7, 10), true).xp(), 0);
    // The streak counts back from the latest answer to the nearest wrong one, so a wrong answer at
    // the end gives 0 whatever came before.
    EXPECT_EQ(round(4, {true, false, true, true}).streak(), 2);
    EXPECT_EQ(round(4, {true, true, false}).streak(), 0);
    // Three answers put the index at 3, past the last word; current() then stays on the last one.
    EXPECT_EQ(round(3, {true, true, true}).current().text, s("word2"));
}

TEST(BeeModels, RoundJsonIsVersionOneAndReadBackRescored) {
    BeeRound r = round(3, {true, false}, true);
    r.draft = s("wo");
    r.elapsedMs = 4200;
    r.answers[1].revealed = true;
    // The input now matches word1, so the revealed flag is the only thing that can keep this
    // answer from counting.
    r.answers[1].input = s("word1");
    const Json j = r.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // Comparing lists checks the order of the keys as well as their names, so moving a key in
    // toJson fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "session_id", "selection", "words",
                                              "answers", "index", "draft", "elapsed_ms",
                                              "new_rewards", "reward_owner"}));
    EXPECT_EQ(j["reward_owner"], "owner");
    // The helper sets an owner either way, but the saved form leaves out both keys unless the
    // round has new rewards.
    EXPECT_FALSE(round(3, {}).toJson().contains("new_rewards"));
    EXPECT_FALSE(round(3, {}).toJson().contains("reward_owner"));

    Json tampered = j;
    tampered["answers"][0]["input"] = "wrong";
    // The saved mark must not be believed: this input does not match word0, so reading has to
    // clear it.
    tampered["answers"][0]["correct"] = true;
    const BeeRound back = BeeRound::fromJson(tampered);
    EXPECT_FALSE(back.answers[0].correct);
    EXPECT_FALSE(back.answers[1].correct); // revealed, though right
    EXPECT_EQ(back.draft, s("wo"));
    EXPECT_EQ(back.elapsedMs, 4200);
    EXPECT_TRUE(back.newRewards);
    EXPECT_EQ(back.rewardOwner, s("owner"));
    EXPECT_EQ(back.words(), r.words());
    EXPECT_EQ(BeeRound::fromJson(r.toJson()).toJson(), r.toJson());
}

TEST(BeeModels, BrokenRoundsAreRefused) {
    const auto invalid = [](Json j) {
        try {
            BeeRound::fromJson(j);
        } catch (const BeeFormatError& e) {
            return e.message();
        } catch (const BeeTypeError&) {
            return s("type");
        }
        return QString();
    };
    Json caseDiffers = roundJson(3, 0, 0);
    caseDiffers["words"][1]["text"] = "W0";
    Json noId = roundJson(3, 0, 0);
    noId["session_id"] = "";
    Json blank = roundJson(3, 0, 0);
    blank["words"][2]["text"] = "   ";
    Json v2 = roundJson(3, 0, 0);
    v2["version"] = 2;
    Json wrongKind = roundJson(3, 0, 0);
    wrongKind["index"] = "0";
    Json textless = roundJson(3, 0, 0);
    textless["words"][0].erase("text");
    // A round needs 1 to 10 words, and its answers must number the index or one more, for a
    // current word that is already answered. Index 5 therefore takes 6 answers but not 3 or 7, and
    // index 10 with 10 answers is a finished round.
    const struct {
        const char* name;
        Json json;
        const char* error;
    } cases[] = {
        {"11 words", roundJson(11, 0, 0), "Invalid bee round"},
        {"two words alike but for case", caseDiffers, "Invalid bee round"},
        {"index 5 with 3 answers", roundJson(10, 5, 3), "Invalid bee round"},
        {"index 5 with 7 answers", roundJson(10, 5, 7), "Invalid bee round"},
        {"empty session id", noId, "Invalid bee round"},
        {"a blank word", blank, "Invalid bee round"},
        {"no words", roundJson(0, 0, 0), "Invalid bee round"},
        {"version 2", v2, "Unsupported bee round"},
        {"index as text", wrongKind, "type"},
        {"word without text", textless, "type"},
        {"index 5 with 6 answers", roundJson(10, 5, 6), ""},
        {"over with all answers", roundJson(10, 10, 10), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invalid(c.json), s(c.error)) << c.name;
}

namespace {

QString beeRefusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const BeeFormatError& e) {
        return e.message();
    } catch (const BeeTypeError& e) {
        return e.message();
    }
    return s("(accepted)");
}

BeeRound withWords(const BeeRound& r, QList<BeeWord> words) {
    // Each value besides the words has to be handed over here, or the changed round would lose it.
    return BeeRound(r.sessionId, r.newRewards, r.rewardOwner, r.selection, std::move(words),
                    r.answers, r.draft, r.elapsedMs, r.index);
}

void changeWord(BeeRound& r, int at, const std::function<void(BeeWord&)>& change) {
    QList<BeeWord> words = r.words();
    change(words[at]);
    r = withWords(r, std::move(words));
}

struct RoundChange {
    const char* what;
    std::function<void(BeeRound&)> change;
    const char* message; // nullptr: accepted
};

} // namespace

// The typed check gives what reading back the round's own saved form gave: the same refusal, or
// the same round, answers marked again and what the form cannot hold changed alike.
TEST(BeeModels, ValidatedAgreesWithReadingItsOwnForm) {
    const char* invalid = "Invalid bee round";
    // Two different unpaired surrogates: unequal in memory, but UTF-8 can hold neither, so both
    // turn into the same replacement character when saved.
    const QString lone1 = s("x") + QChar(0xD800);
    const QString lone2 = s("x") + QChar(0xDBFF);
    // The starting index is 2 with two answers. Setting it to 3 leaves too few answers, and
    // setting it to 0 leaves two where at most one may be ahead.
    const QList<RoundChange> cases{
        {"as played", [](BeeRound&) {}, nullptr},
        {"revealed, not right", [](BeeRound& r) { r.answers[1].revealed = true; }, nullptr},
        {"Afrikaans expert hive",
         [](BeeRound& r) {
             r.selection.language = s("af-ZA");
             r.selection.expert = true;
             r.selection.story = s("stories/moon");
         },
         nullptr},
        {"over",
         [](BeeRound& r) {
             r.answers.append({s("word2"), true, false});
             r.index = 3;
         },
         nullptr},
        {"wrong answer marked right", [](BeeRound& r) { r.answers[1].correct = true; }, nullptr},
        {"right answer marked wrong", [](BeeRound& r) { r.answers[0].correct = false; }, nullptr},
        {"revealed answer marked right", [](BeeRound& r) { r.answers[0].revealed = true; },
         nullptr},
        {"owner without new rewards", [](BeeRound& r) { r.newRewards = false; }, nullptr},
        {"another language", [](BeeRound& r) { r.selection.language = s("de-DE"); }, nullptr},
        {"audio not an object",
         [](BeeRound& r) { changeWord(r, 0, [](BeeWord& w) { w.audio = Json("word.mp3"); }); },
         nullptr},
        {"audio null", [](BeeRound& r) { changeWord(r, 0, [](BeeWord& w) { w.audio = Json(); }); },
         nullptr},
        {"audio kept",
         [](BeeRound& r) {
             changeWord(r, 0, [](BeeWord& w) { w.audio = Json{{"wordUrl", "a.mp3"}}; });
         },
         nullptr},
        {"answer that matches once saved",
         [&](BeeRound& r) {
             // The input and the alternative match only after saving, so validated() has to
             // compare them as the saved form would.
             changeWord(r, 1, [&](BeeWord& w) { w.alternatives = {lone1}; });
             r.answers[1].input = lone2;
         },
         nullptr},
        {"two words alike once saved",
         [&](BeeRound& r) {
             changeWord(r, 1, [&](BeeWord& w) { w.text = lone1; });
             changeWord(r, 2, [&](BeeWord& w) { w.text = lone2; });
         },
         invalid},
        {"empty session id", [](BeeRound& r) { r.sessionId.clear(); }, invalid},
        {"negative index", [](BeeRound& r) { r.index = -1; }, invalid},
        {"index past its answers", [](BeeRound& r) { r.index = 3; }, invalid},
        {"two answers ahead", [](BeeRound& r) { r.index = 0; }, invalid},
        {"no words", [](BeeRound& r) { r = withWords(r, {}); }, invalid},
        {"11 words",
         [](BeeRound& r) {
             QList<BeeWord> words = r.words();
             for (int i = 3; i < 11; ++i)
                 words.append(word(QStringLiteral("word%1").arg(i).toUtf8().constData()));
             r = withWords(r, words);
         },
         invalid},
        {"two words alike but for case",
         [](BeeRound& r) { changeWord(r, 2, [](BeeWord& w) { w.text = s("WORD0"); }); }, invalid},
        {"a blank word",
         [](BeeRound& r) { changeWord(r, 2, [](BeeWord& w) { w.text = s("  "); }); }, invalid},
    };
    for (const RoundChange& c : cases) {
        BeeRound r = round(3, {true, false}, true);
        c.change(r);
        // Stays empty when the route throws, so the contents are compared below just for rounds
        // that both routes accept.
        std::optional<BeeRound> reread;
        const QString before = beeRefusal([&] { reread = BeeRound::fromJson(r.toJson()); });
        std::optional<BeeRound> checked;
        const QString now = beeRefusal([&] { checked = r.validated(); });
        // The saved-form route is held to the table and validated() to that route, so a failure
        // tells which of the two moved.
        EXPECT_EQ(before, c.message ? s(c.message) : s("(accepted)")) << c.what;
        EXPECT_EQ(now, before) << c.what;
        if (checked && reread) {
            EXPECT_EQ(checked->toJson(), reread->toJson()) << c.what;
            // The owner is compared apart from the JSON because the saved form omits it without
            // new rewards, and a difference would not show there.
            EXPECT_EQ(checked->rewardOwner, reread->rewardOwner) << c.what;
            EXPECT_EQ(checked->answers, reread->answers) << c.what;
        }
    }
    // Marking again is what keeps a wrong answer from counting.
    BeeRound r = round(3, {true, false});
    r.answers[1].correct = true;
    EXPECT_EQ(r.validated().correct(), 1);
}
