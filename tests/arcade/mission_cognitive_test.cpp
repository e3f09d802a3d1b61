/*
 * Pins the exact output of the seeded cognitive trials, the pattern tracks they are drawn with,
 * and the wording looked up for the arcade screens. Most challenge tests ask
 * CognitiveChallenge::maps for eight raw Json trials and check their rules over several seeds, so
 * a rule has to hold for more than one lucky draw. The small helpers turn Json values into text
 * and parse tracks, which lets the tests compare patterns cell by cell instead of as strings. The
 * tests share no mutable state and can run in any order. The last test is separate: it covers copy
 * keys, placeholders and what is returned when a text is missing.
 */
#include "app/core/copy_tables.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

QString textOf(const Json& v) {
    return json::toQString(v);
}

// The parse result is dereferenced directly, so callers must pass a track that parses.
int cellCount(const Json& track) {
    return int(CognitivePattern::parse(textOf(track))->size());
}

// How many features of how many cells differ between two tracks of one size.
std::pair<int, int> difference(const Json& a, const Json& b) {
    const auto x = *CognitivePattern::parse(textOf(a));
    const auto y = *CognitivePattern::parse(textOf(b));
    int cells = 0;
    int features = 0;
    // The bounds come from the first track alone, so both must have the same number of cells.
    for (qsizetype i = 0; i < x.size(); ++i) {
        int here = 0;
        // A cell is four numbers: shape, fill, corner and bars, in the order the Describe cases
        // show. "cg2:0,0,0,0" against "cg2:1,0,1,0" differs in one cell and two features, giving
        // {1, 2}.
        for (int f = 0; f < 4; ++f)
            here += x[i][f] != y[i][f];
        cells += here > 0;
        features += here;
    }
    return {cells, features};
}

} // namespace

TEST(CognitiveChallenge, RandomSeedAndArguments) {
    CognitiveRandom random(0);
    QList<quint32> states;
    for (int i = 0; i < 4; ++i) {
        // The drawn value is ignored because only the state matters here. From 0 the expected
        // states follow x * 1664525 + 1013904223 modulo 2^32, so a bound of 1 must still advance
        // the generator by one step.
        random.next(1);
        states << random.state();
    }
    EXPECT_EQ(states, (QList<quint32>{1013904223u, 1196435762u, 3519870697u, 2868466484u}));
    // The value agrees with h * 31 + code over the characters 97, 98 and 99: 97, then 3105, then
    // 96354.
    EXPECT_EQ(CognitiveChallenge::seedOf(QStringLiteral("abc")), 96354u);
    EXPECT_EQ(CognitiveChallenge::maps("space_scan", "en", 2, 77, 12),
              CognitiveChallenge::maps("space_scan", "en", 2, 77, 12));
    // The two seeds share their low 32 bits and must give the same trials, although the parameter
    // accepts a 64-bit value.
    EXPECT_EQ(CognitiveChallenge::maps("cargo_recall", "af", 1, 5 + (quint64(1) << 32), 9),
              CognitiveChallenge::maps("cargo_recall", "af", 1, 5, 9));
    EXPECT_NE(CognitiveChallenge::maps("space_scan", "en", 1, 77, 12),
              CognitiveChallenge::maps("space_scan", "en", 1, 78, 12));
    // Below step 6 the stage changes nothing.
    EXPECT_EQ(CognitiveChallenge::maps("space_radar", "en", 1, 3, 4),
              CognitiveChallenge::maps("space_radar", "en", 3, 3, 4));
    // Each row spoils one argument and leaves the others valid. The numeric rows sit just outside
    // the accepted ranges, stages 1 to 3 and steps 1 to 25.
    for (const auto& [game, language, stage, step] :
         std::vector<std::tuple<const char*, const char*, int, int>>{{"hangman", "en", 1, 1},
                                                                     {"space_scan", "fr", 1, 1},
                                                                     {"space_scan", "en", 0, 1},
                                                                     {"space_scan", "en", 4, 1},
                                                                     {"space_scan", "en", 1, 0},
                                                                     {"space_scan", "en", 1, 26}}) {
        // The failure line is reached only when maps() returns normally. An exception of another
        // type is not caught here and fails the test through gtest.
        try {
            CognitiveChallenge::maps(QLatin1String(game), QLatin1String(language), stage, 1, step);
            ADD_FAILURE() << game;
        } catch (const ArcadeArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid cognitive selection");
        }
    }
}

TEST(CognitiveChallenge, TheLadderOfEachGame) {
    // Cells per pattern, and the general, radar and cargo windows at both ends of the ladder.
    struct Step {
        int step;
        int cells;
        int window;
        int radarWindow;
        int cargoSymbols;
        int cargoPreview;
    };
    // The rows follow simple lines. The general window is 20000 - 500 * (step - 1), so step 16
    // gives 12500. The cargo preview is symbols * (1130 - 30 * step), so five symbols at step 16
    // give 5 * 650 = 3250. The radar window loses 60 a step while the cell count stays the same,
    // but is larger for bigger patterns, hence the rise from 2060 to 4200 between steps 5 and 6.
    for (const Step& s : std::vector<Step>{{1, 1, 20000, 2300, 2, 2200},
                                           {5, 1, 18000, 2060, 3, 2940},
                                           {6, 4, 17500, 4200, 3, 2850},
                                           {16, 9, 12500, 6500, 5, 3250},
                                           {25, 9, 8000, 5960, 8, 3040}}) {
        SCOPED_TRACE(s.step);
        // The last seed is above the signed 32-bit maximum, so a signed conversion on the way
        // would be exercised too.
        for (quint64 seed : {1u, 99u, 4000000000u}) {
            const auto scan = CognitiveChallenge::maps("space_scan", "en", 2, seed, s.step);
            const auto radar = CognitiveChallenge::maps("space_radar", "en", 2, seed, s.step);
            const auto cargo = CognitiveChallenge::maps("cargo_recall", "en", 2, seed, s.step);
            int matches = 0;
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(scan[i]["trialId"], "trial_" + std::to_string(i));
                EXPECT_EQ(cellCount(scan[i]["prompt"]), s.cells);
                EXPECT_EQ(scan[i]["responseWindowMs"], s.window);
                EXPECT_EQ(radar[i]["responseWindowMs"], s.radarWindow);
                EXPECT_EQ(cargo[i]["sequence"].size(), std::size_t(s.cargoSymbols));
                EXPECT_EQ(cargo[i]["previewMs"], s.cargoPreview);
                // Radar is left out because its answer is "Scan" or null, not one pattern among
                // four.
                for (const auto* trial : {&scan[i], &cargo[i]}) {
                    const QList<Json> options((*trial)["options"].begin(),
                                              (*trial)["options"].end());
                    EXPECT_EQ(options.size(), 4);
                    // A count of exactly one proves both that the answer is offered and that no
                    // wrong option duplicates it.
                    EXPECT_EQ(options.count((*trial)["answer"]), 1);
                    for (const Json& o : options)
                        EXPECT_TRUE(CognitivePattern::supports(textOf(o)));
                }
                const bool match = radar[i]["target"].get<bool>();
                matches += match;
                // One reference serves the whole mission, so the player compares each prompt with
                // the same pattern.
                EXPECT_EQ(radar[i]["reference"], radar[0]["reference"]);
                if (match) {
                    EXPECT_EQ(radar[i]["prompt"], radar[i]["reference"]);
                    EXPECT_EQ(radar[i]["answer"], "Scan");
                } else {
                    EXPECT_TRUE(radar[i]["answer"].is_null());
                    const auto [cells, features] =
                        difference(radar[i]["prompt"], radar[i]["reference"]);
                    // A non-match is a near miss: a single cell is altered, whatever the pattern's
                    // size.
                    EXPECT_EQ(cells, 1);
                    // Below step 6 the corner moves with the shape unless it comes back round.
                    EXPECT_EQ(features, s.step < 6 && (i + 1) % 4 != 0 ? 2 : 1);
                }
            }
            // Half of the eight radar trials match for each seed; which positions they take is
            // left open.
            EXPECT_EQ(matches, 4);
        }
    }
    // Step 5 draws neither fill nor bars.
    for (const Json& t : CognitiveChallenge::maps("space_scan", "en", 1, 8, 5)) {
        const auto cells = *CognitivePattern::parse(textOf(t["prompt"]));
        for (const auto& cell : cells)
            EXPECT_TRUE(cell[1] == 0 && cell[3] == 0);
    }
    // Cargo from step 11 asks odd trials from the end: 1 from the end names the last symbol.
    for (const Json& t : CognitiveChallenge::maps("cargo_recall", "en", 1, 21, 11)) {
        const QString prompt = textOf(t["prompt"]);
        // Skips the six characters of "trial_", so "trial_3" gives 3.
        const int i = textOf(t["trialId"]).mid(6).toInt();
        EXPECT_EQ(prompt.contains("from the END"), i % 2 == 1);
        const int n = int(t["sequence"].size());
        // The first run of digits in the prompt is read as the position. Without digits the result
        // is 0, which the range assertion below rejects in both directions.
        const int asked = QRegularExpression("\\d+").match(prompt).captured().toInt();
        // Positions in the prompt count from 1. With five symbols, "2" means index 1 from the
        // start and index 5 - 2 = 3 from the end.
        const int index = i % 2 == 1 ? n - asked : asked - 1;
        ASSERT_TRUE(index >= 0 && index < n) << prompt.toStdString();
        EXPECT_EQ(t["sequence"].at(std::size_t(index)), t["answer"]) << prompt.toStdString();
    }
}

TEST(CognitiveChallenge, ColourClashRules) {
    const auto words = QStringList{"groen", "geel", "pers", "pienk"};
    // Parallel to the word list: the ink at an index is the colour named at that index. The values
    // need qint64 because they exceed the signed 32-bit range.
    const QList<qint64> inks{0xFF75E6CE, 0xFFFFD878, 0xFFB49CFF, 0xFFFF9AAD};
    for (quint64 seed : {3u, 30u, 300u}) {
        const auto early = CognitiveChallenge::maps("colour_clash", "af", 1, seed, 3);
        for (int i = 0; i < 8; ++i) {
            const int word = int(words.indexOf(textOf(early[i]["prompt"])));
            const int ink = int(inks.indexOf(early[i]["ink"].get<qint64>()));
            // At this step even trials show a word in a different ink and odd trials show it in
            // its own ink.
            EXPECT_EQ(i % 2 == 1, ink == word);
            EXPECT_EQ(early[i]["rule"], "INKKLEUR");
            EXPECT_EQ(early[i]["answer"], words[ink].toStdString());
            EXPECT_FALSE(early[i].contains("frameInk"));
        }
        // Step 16 adds a coloured frame and flankers. The frame must differ from the ink,
        // otherwise both rules would have the same answer, and two of the eight trials ask for the
        // frame.
        const auto late = CognitiveChallenge::maps("colour_clash", "en", 2, seed, 16);
        int frames = 0;
        for (const Json& t : late) {
            EXPECT_NE(t["frameInk"], t["ink"]);
            frames += t["rule"] == "FRAME COLOUR";
            EXPECT_EQ(t["flankers"].size(), 2u);
            EXPECT_EQ(t["options"].size(), 4u);
        }
        EXPECT_EQ(frames, 2);
    }
    // generate() yields typed trials where maps() yields Json, so this checks that the newer
    // members survive the conversion.
    const auto trials = CognitiveChallenge::generate("colour_clash", "en", 1, 4, 16);
    ASSERT_EQ(trials.size(), 8);
    EXPECT_EQ(trials[0].cognitiveStep, 16);
    EXPECT_EQ(trials[0].flankers.size(), 2);
    EXPECT_TRUE(trials[0].frameInk.has_value());
}

TEST(CognitivePattern, Describe) {
    // In "cg2:2,1,3,0" the numbers mean square, filled, bottom left and 0 bars; corners run
    // clockwise from 0 at top left. Text that is no track, or a shape number of 6, comes back
    // unchanged.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"cg2:0,1,2,1", "en", "1: filled circle, bottom right, 1 bars"},
        {"cg2:0,1,2,1", "en-ZA", "1: filled circle, bottom right, 1 bars"},
        {"cg2:5,0,0,2", "af", "1: omlyn ster, bo links, 2 strepe"},
        {"cg2:1,0,1,0;2,1,3,0;3,0,0,1;4,1,2,2", "en",
         "1: outline triangle, top right, 0 bars; 2: filled square, bottom left, 0 bars; "
         "3: outline diamond, top left, 1 bars; 4: filled hexagon, bottom right, 2 bars"},
        {"cg2:4,1,2,2", "af", "1: gevul seshoek, onder regs, 2 strepe"},
        {"not a track", "af", "not a track"},
        {"cg2:6,0,0,0", "en", "cg2:6,0,0,0"},
    };
    for (const auto& [track, language, text] : cases)
        EXPECT_EQ(CognitivePattern::describe(QString::fromUtf8(track), QLatin1String(language)),
                  QString::fromUtf8(text));
}

TEST(ArcadeV3Copy, KeysPlaceholdersAndFallbacks) {
    EXPECT_EQ(ArcadeV3Copy::rows().size(), 155u);
    // A set drops repeats, so its size equalling the row count proves that no key occurs twice.
    QSet<QString> keys;
    for (const ui::CopyRow& row : ArcadeV3Copy::rows()) {
        keys.insert(QString::fromUtf8(row.key));
        EXPECT_TRUE(*row.english && *row.afrikaans) << row.key;
    }
    EXPECT_EQ(keys.size(), 155);

    const ArcadeV3Copy en(false);
    const ArcadeV3Copy af = ArcadeV3Copy::forLanguage("af");
    // The language code is matched by case here, unlike in the mission engine, which accepts
    // "AF-za".
    EXPECT_FALSE(ArcadeV3Copy::forLanguage("AF").afrikaans());
    EXPECT_EQ(en.text("rounds", {{"count", "3"}, {"step", "2"}, {"language", "English"}}),
              "3 matching rounds · step 2 · English");
    // Arguments without a matching placeholder are ignored, and in the next check a placeholder
    // without an argument stays visible. An unknown key returns itself, so a gap shows on screen
    // instead of blank text.
    EXPECT_EQ(af.text("setSessions", {{"count", "4"}, {"unused", "x"}}), "4 sessies voltooi");
    EXPECT_EQ(en.text("setSessions"), "{count} sessions completed");
    EXPECT_EQ(en.text("no.such.key", {{"count", "4"}}), "no.such.key");

    const ArcadeGameDefinition& bee = *ArcadeGameRepository::byId("spelling_bee");
    // The same game can carry a different name in one section, so the section must be passed along
    // with it.
    EXPECT_EQ(en.gameInSection(bee, DevelopmentalSection::auditory), "Listen & Spell");
    EXPECT_EQ(en.gameInSection(bee, DevelopmentalSection::language), "Spelling Bee");
    EXPECT_EQ(af.gameInSection(bee, DevelopmentalSection::language), "Spelby");
    EXPECT_EQ(af.game(*ArcadeGameRepository::byId("space_radar")), "Ruimteradar");
    // This game has no translated name, so both languages fall back to the title in its
    // definition.
    const ArcadeGameDefinition& planned = *ArcadeGameRepository::byId("sight_word_dash");
    EXPECT_EQ(af.game(planned), planned.title);
    EXPECT_EQ(en.game(planned), planned.title);
    EXPECT_EQ(af.section(DevelopmentalSection::reasoning), "Patrone en dink");
    EXPECT_EQ(af.category(ArcadeCategory::wordProblems), "Woordprobleme");
    EXPECT_EQ(af.pack(*skillPackById("focus_booster")), "Fokusversterker");
    EXPECT_EQ(af.skill("Response inhibition"), "Wag voor jy reageer");
    // Skills are looked up by their English wording, and an unlisted one passes through untouched.
    EXPECT_EQ(af.skill("Juggling"), "Juggling");
    EXPECT_EQ(en.skill("Vocabulary"), "Vocabulary");

    ui::CopyCatalog catalog;
    registerArcadeV3Copy(catalog);
    EXPECT_EQ(catalog.text("arcade_v3", "game.colour_clash", true), "Kleurstryd");
}
