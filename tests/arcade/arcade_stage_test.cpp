// The stage ladder: the factory's worlds, catalogue client and digests, stages and their
// launch progress over the journal, practice grades and the server's stage content.
#include "app/api/api_errors.h"
#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/factory/factory_catalogue.h"
#include "app/features/gamification/arcade/factory/lumarok_world.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress_format.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "app/features/gamification/arcade/stages/arcade_practice_grades.h"
#include "app/features/memory/memory_level_config.h"
#include "app/features/memory/memory_timed_challenge.h"
#include "tests/api/api_fakes.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/support/fake_http_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <type_traits>

using namespace tessaly;
using namespace tessaly::arcade;
using test::runTask;

namespace {

// Turns an expected failure into text that EXPECT_EQ can compare. If nothing is thrown, the result
// is "(done)", so a missing refusal shows up in the output. Exceptions of other types are not
// caught and fail the test.
template <class F> QString refusal(F&& f) {
    try {
        f();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("(done)");
}

// Checks nothing, so tests can also ask about stages that do not exist, such as st(0, 1) or st(1,
// 4).
ArcadeStage st(int level, int stage) {
    return ArcadeStage{level, stage};
}

// Builds a star map from short literals. A key given twice keeps its last value, as QMap::insert
// replaces.
QMap<QString, int> starsOf(std::initializer_list<std::pair<const char*, int>> entries) {
    QMap<QString, int> out;
    for (const auto& [key, value] : entries)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Every stage key up to the ordinal, each with 2 stars.
QMap<QString, int> passedThrough(int ordinal) {
    QMap<QString, int> out;
    // Ordinals start at 1: passedThrough(3) holds 1:1, 1:2 and 1:3, which is all of level 1.
    for (int i = 1; i <= ordinal; ++i)
        out.insert(ArcadeStage::fromOrdinal(i).key(), 2);
    return out;
}

// A bare session for the star rules. It names no stage, so it suits completionStars and
// completionPassed but not the recording of a stage. Without an accuracy the stars must come from
// correct and attempts.
ArcadeGameSession scored(const QString& game, qint64 correct, qint64 attempts,
                         std::optional<double> accuracy = std::nullopt) {
    ArcadeGameSession s;
    s.sessionId = QStringLiteral("s1");
    s.playerId = QStringLiteral("arcade_player:7");
    s.gameId = game;
    s.correct = correct;
    s.attempts = attempts;
    s.accuracy = accuracy;
    // The version selects the star rules. The first-scheme case overwrites this value with 1.
    s.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(3));
    return s;
}

} // namespace

// ---------------------------------------------------------------- factory

TEST(ArcadeFactory, PathKeepsTheSlugOneSegment) {
    // The space becomes %20 and the slash %2F. Left as it is, the slash would split the slug into
    // two segments and address another route.
    EXPECT_EQ(FactoryCatalogueApi::path(QStringLiteral("kiran naidoo/2")),
              QStringLiteral("/arcade/students/kiran%20naidoo%2F2/factory/v1"));
    EXPECT_EQ(FactoryCatalogueApi::path(QStringLiteral("kiran-naidoo")),
              QStringLiteral("/arcade/students/kiran-naidoo/factory/v1"));
}

// The digest is taken over a canonical form: keys sorted at each depth, lists in their own order,
// no spaces. Two maps with the same content therefore share one digest in whatever order their
// keys were written.
TEST(ArcadeFactory, FrozenMapsSortKeysKeepListsAndShareOneDigest) {
    const Json one = Json::parse(R"({"b": 1, "a": {"d": 2, "c": 3}})");
    const Json two = Json::parse(R"({"a": {"c": 3, "d": 2}, "b": 1})");
    // Both digests as Python's hashlib takes them of json.dumps(sort_keys=True,
    // separators=(',', ':'), ensure_ascii=False).
    EXPECT_EQ(educationDigest(one),
              QStringLiteral("78d48859c3252943aab7306f76c80f3f07783582e05ab8f944ce0696f2dbfc67"));
    EXPECT_EQ(educationDigest(two), educationDigest(one));
    // Covers a null, a fraction, the whole number 2.0 and letters outside ASCII, where writers of
    // JSON tend to differ. The literal is split after \xBC because a hex escape runs on through
    // hex digits and would take in the "be" of "ber".
    const Json mixed = Json::parse("{\"n\":[3,1.5,\"x\",null],\"\xC3\xA9\":\"\xC3\xBC"
                                   "ber\",\"a\":true,\"z\":{\"y\":2.0}}");
    EXPECT_EQ(educationDigest(mixed),
              QStringLiteral("36783a6e76ae2f4c8a31ce9e328a65a247f7c8fbd53100f168818db299ce629b"));

    // Freezing sorts the nested map too: "c" comes before "d", though the input had them the other
    // way round.
    const FrozenMission frozen = freezeMission(one);
    EXPECT_EQ(json::dump(frozen.value()), QByteArray(R"({"a":{"c":3,"d":2},"b":1})"));
    EXPECT_EQ(json::dump(freezeMission(mixed)["n"]), QByteArray(R"([3,1.5,"x",null])"));
    // Only read access leaves a frozen map, nested maps and lists included.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(frozen.value())>>);
    static_assert(std::is_const_v<std::remove_reference_t<decltype(frozen["a"])>>);
    // A mission has to be a map at the top; a list is refused.
    EXPECT_EQ(refusal([] { freezeMission(Json::array({1})); }),
              QStringLiteral("Invalid mission map"));
}

TEST(ArcadeFactory, TabsAndGameViews) {
    EXPECT_EQ(arcadeTabText(ArcadeTab::store), QStringLiteral("ArcadeTab.store"));
    EXPECT_EQ(arcadeTabByName(QStringLiteral("store")), ArcadeTab::store);
    // An unknown name gives no tab, and neither throws nor falls back to a default.
    EXPECT_EQ(arcadeTabByName(QStringLiteral("shop")), std::nullopt);
    const EducationalGame game(Json{{"primarySkill", "phonics"}, {"languages", {"en", "af"}}}, {});
    EXPECT_EQ(game.primarySkill(), QStringLiteral("phonics"));
    EXPECT_EQ(game.languages(), (QStringList{QStringLiteral("en"), QStringLiteral("af")}));
    // A skill of the wrong type is refused and not turned into text.
    EXPECT_EQ(refusal([] {
                  EducationalGame(Json{{"primarySkill", 3}}, {}).primarySkill();
              }),
              QStringLiteral("Invalid primary skill"));
}

TEST(ArcadeFactory, WorldsOfTheRegistryAndOfDefinitions) {
    ASSERT_EQ(WorldRegistry::all().size(), 8);
    const LumarokWorld& nebula = WorldRegistry::resolve(QStringLiteral("nebula"), 1);
    EXPECT_EQ(nebula.titleAf, QStringLiteral("Newelsterrestelsel"));
    // Palette colours are 32-bit ARGB values with the alpha in the top byte, hence the leading FF.
    EXPECT_EQ(nebula.palette[3], 0xFFC8ADFFu);
    // Here the keys keep a fixed order that is not alphabetical. The colours are written as
    // unsigned decimals: 4286638335 is 0xFF80E8FF, which would come out negative as a signed
    // 32-bit number.
    EXPECT_EQ(json::dump(worldJson(WorldRegistry::moon())),
              QByteArray(R"({"id":"moon","version":1,"title":{"en":"Moon Base","af":"Maanbasis"},)"
                         R"("palette":[4279245632,4281748610,4286153893,4286638335],)"
                         R"("obstacle":"crater","environment":"stars","vehicle":"shuttle",)"
                         R"("character":"robot","collectible":"star","ambient":"starlight",)"
                         R"("usage":"neutral-public"})"));
    // A known world in an unknown version and an unknown world are told apart by their messages.
    EXPECT_EQ(refusal([] { WorldRegistry::resolve(QStringLiteral("moon"), 2); }),
              QStringLiteral("Unsupported world version"));
    EXPECT_EQ(refusal([] { WorldRegistry::resolve(QStringLiteral("mars"), 1); }),
              QStringLiteral("Unsupported world"));

    struct Case {
        const char* definition;
        const char* world; // or the failure
    };
    // Below schema 2, or with no schema, the world is ignored and the moon is used. From schema 2
    // on the world must be there, its version must be a number and its id must be known: there is
    // no fallback to the moon.
    const Case cases[] = {
        {R"({"schema":1,"world":{"id":"lava","version":1}})", "moon"},
        {R"({"world":{"id":"lava","version":1}})", "moon"},
        {R"({"schema":2,"world":{"id":"lava","version":1}})", "lava"},
        {R"({"schema":3,"world":{"id":"mars","version":1}})", "Unsupported world"},
        {R"({"schema":2,"world":{"id":"lava","version":"1"}})", "Invalid world"},
        {R"({"schema":2})", "Invalid world"},
    };
    for (const Case& c : cases) {
        // Built outside the try, so a failure is only accepted when it comes from world() and not
        // from the construction.
        const FactoryDefinition definition(Json::parse(c.definition));
        QString got;
        try {
            // The id or the failure lands in one string, so a single comparison covers both kinds
            // of row.
            got = definition.world().id;
        } catch (const TessalyException& e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromLatin1(c.world)) << c.definition;
    }
}

// The level counts from 1, so the expected pairs are read at level - 1. Out-of-range levels are
// pulled to the nearest end and not refused.
TEST(MemoryLevels, BoardsGrowToEightByEightAndClamp) {
    // An 8 x 8 board has 64 cards, so 32 pairs is the ceiling, reached at level 13 and kept at 14.
    const int pairs[] = {2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28, 32, 32};
    for (int level = 1; level <= 14; ++level)
        EXPECT_EQ(memory::MemoryLevelConfig::forLevel(level).pairCount(), pairs[level - 1])
            << level;
    EXPECT_EQ(memory::MemoryLevelConfig::forLevel(0).level, 1);
    // Levels go on to 20 although the board stops growing before that.
    EXPECT_EQ(memory::MemoryLevelConfig::forLevel(25).level, 20);
    EXPECT_EQ(memory::MemoryLevelConfig::forLevel(25).pairCount(), 32);
}

// ---------------------------------------------------------------- stages

TEST(ArcadeStages, BandsOfEveryGameKind) {
    struct Case {
        const char* game;
        int level;
        int tier;
        int band;
    };
    // The memory_match rows fit 2 x level - 1 plus 2 for each tier above 1, held at 20: level 2,
    // tier 3 gives 3 + 4 = 7, and level 5, tier 7 would give 21. The space_scan rows fit level +
    // tier - 1, held at 5: level 4, tier 3 would give 6. For hangman the tier changes nothing:
    // level 3, tier 4 stays at 3.
    const Case cases[] = {
        {"memory_match", 1, 1, 1},  {"memory_match", 5, 1, 9},  {"memory_match", 2, 3, 7},
        {"memory_match", 5, 7, 20}, {"spelling_bee", 4, 1, 8},  {"spelling_bee", 5, 4, 11},
        {"space_scan", 4, 1, 4},    {"space_scan", 4, 3, 5},    {"space_radar", 1, 2, 2},
        {"cargo_recall", 2, 3, 4},  {"colour_clash", 5, 5, 5},  {"hangman", 3, 4, 3},
        {"word_rocket", 5, 2, 5},   {"alien_riddles", 2, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeLaunchProgress(QString::fromLatin1(c.game)).band(st(c.level, 1), c.tier),
                  c.band)
            << c.game << " " << c.level << " " << c.tier;
}

// Progress holds stars and passed stages; what is unlocked, what comes next and the totals are
// derived from them. The same questions are put to an empty, a started and a full ladder.
TEST(ArcadeStages, WhatMayBePlayedWithNoneThreeAndAllPassed) {
    const QString game = QStringLiteral("space_scan");
    const ArcadeLaunchProgress fresh(game);
    EXPECT_EQ(fresh.unlockedLevel(), 1);
    EXPECT_EQ(fresh.latest(), st(1, 1));
    EXPECT_EQ(fresh.completed(), 0);
    EXPECT_EQ(fresh.totalStars(), 0);
    // On an empty ladder only the first of the 15 stages may be played.
    for (int o = 1; o <= 15; ++o)
        EXPECT_EQ(fresh.canPlay(ArcadeStage::fromOrdinal(o)), o == 1) << o;
    // Stages outside the ladder are simply not playable; the question does not throw.
    EXPECT_FALSE(fresh.canPlay(st(0, 1)));
    EXPECT_FALSE(fresh.canPlay(st(1, 4)));

    const ArcadeLaunchProgress three(game, passedThrough(3));
    // The third pass completes level 1 and so opens level 2, but only its first stage.
    EXPECT_EQ(three.unlockedLevel(), 2);
    EXPECT_TRUE(three.canPlay(st(2, 1)));
    EXPECT_FALSE(three.canPlay(st(2, 2)));
    EXPECT_EQ(three.latest(), st(2, 1));
    EXPECT_EQ(three.continueLevel(1), st(1, 1)); // a cleared level replays from its start
    // Level 3 is above the highest unlocked level, 2. Level 0 gets the same answer, so the lower
    // bound is checked as well.
    EXPECT_EQ(refusal([&] { three.continueLevel(3); }), QStringLiteral("This level is locked."));
    EXPECT_EQ(refusal([&] { three.continueLevel(0); }), QStringLiteral("This level is locked."));

    const ArcadeLaunchProgress all(game, passedThrough(15));
    EXPECT_EQ(all.unlockedLevel(), 5);
    // Nothing is left to pass after 5:3, so latest() gives the start of the last level.
    EXPECT_EQ(all.latest(), st(5, 1));
    EXPECT_EQ(all.completed(), 15);
    // Two stars on each stage: 15 x 2 = 30 of the 45 that can be had.
    EXPECT_EQ(all.totalStars(), 30);

    // One star is no pass: the next stage stays shut.
    const ArcadeLaunchProgress oneStar(game, starsOf({{"1:1", 1}}), QStringList());
    EXPECT_FALSE(oneStar.canPlay(st(1, 2)));

    // The third stage of a level leads to the first of the next one, and 5:3 leads nowhere.
    EXPECT_EQ(st(1, 3).next(), st(2, 1));
    EXPECT_EQ(st(5, 3).next(), std::nullopt);
    // Three stages to a level: 3:2 is (3 - 1) x 3 + 2 = 8.
    EXPECT_EQ(ArcadeStage::fromOrdinal(8), st(3, 2));
    // Unlike canPlay, fromOrdinal throws outside 1 to 15, as it has no stage to return.
    EXPECT_EQ(refusal([] { ArcadeStage::fromOrdinal(0); }),
              QStringLiteral("Invalid stage ordinal: 0"));
    EXPECT_EQ(refusal([] { ArcadeStage::fromOrdinal(16); }),
              QStringLiteral("Invalid stage ordinal: 16"));
}

// Stars are worked out from the saved session alone, so a round can be scored again later from the
// journal.
TEST(ArcadeStages, StarsOfSavedRounds) {
    struct Case {
        double accuracy;
        int stars;
    };
    // The bounds are inclusive: 0.6 earns one star and 0.8 two, while 0.59 and 0.79 fall short. An
    // accuracy outside 0 to 1 earns nothing and is not clamped. All rows have 8 of 8 correct, so
    // the stored accuracy must win over the counts.
    for (const Case c : {Case{0.8, 2}, Case{0.79, 1}, Case{0.6, 1}, Case{0.59, 0}, Case{1.0, 3},
                         Case{1.01, 0}, Case{-0.1, 0}})
        EXPECT_EQ(ArcadeLaunchProgress::completionStars(
                      scored(QStringLiteral("word_rocket"), 8, 8, c.accuracy)),
                  c.stars)
            << c.accuracy;
    // Without a stored accuracy: correct over attempts; no attempts, no stars.
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(scored(QStringLiteral("space_scan"), 7, 8)), 2);
    // Zero attempts must not lead to a division; the round just earns nothing.
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(scored(QStringLiteral("space_scan"), 0, 0)), 0);
    // A perfect round of a game that has no stages earns no stars.
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(scored(QStringLiteral("quiz_game"), 8, 8)), 0);

    // The first scheme: hangman solved at half its guesses earns 1 and passes; word_rocket not.
    ArcadeGameSession hangman = scored(QStringLiteral("hangman"), 5, 10, 0.5);
    // The first scheme is recognised by this number, and under it a single star is enough to pass
    // hangman.
    hangman.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(1));
    // For hangman the score tells whether the word was solved: 1 for solved, 0 for not.
    hangman.score = 1;
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(hangman), 1);
    EXPECT_TRUE(ArcadeLaunchProgress::completionPassed(hangman));
    // Same figures and same scheme, so only the game differs. An accuracy of 0.5 is under the 0.6
    // that word_rocket needs for a star.
    ArcadeGameSession rocket = hangman;
    rocket.gameId = QStringLiteral("word_rocket");
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(rocket), 0);
    // An unsolved word earns nothing whatever its guesses.
    ArcadeGameSession unsolved = scored(QStringLiteral("hangman"), 10, 10, 1.0);
    unsolved.score = 0;
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(unsolved), 0);
    // The guesses were perfect all along. Only the solved word turns 0 stars into 3.
    unsolved.score = 1;
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(unsolved), 3);
    // 6 of 8 is 0.75, one star, and under version 3 a pass takes two.
    EXPECT_FALSE(
        ArcadeLaunchProgress::completionPassed(scored(QStringLiteral("space_scan"), 6, 8)));
}

TEST(ArcadeStages, TimedMemoryRoundsFollowTheBoardsRule) {
    // Step 2, phase 1 of v3: 2 x 2, 2 pairs, target 8000 ms, master 4800 ms.
    const auto timed = [](qint64 correct, qint64 attempts, qint64 elapsed) {
        ArcadeGameSession s = scored(QStringLiteral("memory_match"), correct, attempts);
        s.contentVersion = QStringLiteral("memory-timed-v3");
        s.extraMetrics.insert(QStringLiteral("memoryTimedStep"), qint64(2));
        s.extraMetrics.insert(QStringLiteral("memoryTimedPhase"), qint64(1));
        s.extraMetrics.insert(QStringLiteral("memoryTimedElapsedMs"), elapsed);
        return s;
    };
    struct Case {
        qint64 correct, attempts, elapsed;
        int stars;
    };
    // The bounds fit an allowance of 2000 ms on both limits: 4800 + 2000 = 6800 is the last time
    // for three stars, and 10001 lies just beyond 8000 + 2000. 199 ms is too quick to count. Moves
    // count too: 2 pairs in 3 moves is 0.67 and one star, in 4 moves 0.5 and none.
    const Case cases[] = {
        {2, 2, 3000, 3}, {2, 2, 6800, 3}, {2, 2, 6801, 2},  {2, 3, 3000, 1},
        {2, 4, 3000, 0}, {2, 2, 199, 0},  {2, 2, 10001, 0}, {2, 1, 3000, 0}, // moves below pairs
        {1, 2, 3000, 0},                                                     // a pair missing
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeLaunchProgress::completionStars(timed(c.correct, c.attempts, c.elapsed)),
                  c.stars)
            << c.correct << "/" << c.attempts << " in " << c.elapsed;
    ArcadeGameSession noPhase = timed(2, 2, 3000);
    // Replaces the whole metrics map to drop the phase, so the launch version, step and time have
    // to be put back.
    noPhase.extraMetrics = ArcadeMetrics{{QStringLiteral("launchVersion"), qint64(3)},
                                         {QStringLiteral("memoryTimedStep"), qint64(2)},
                                         {QStringLiteral("memoryTimedElapsedMs"), qint64(3000)}};
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(noPhase), 0); // v3 needs its phase
    // The same metrics under the v2 rules are complete, because v2 asks for no phase: 2 pairs in 2
    // moves within 3000 ms earn three stars.
    noPhase.contentVersion = QStringLiteral("memory-timed-v2");
    EXPECT_EQ(ArcadeLaunchProgress::completionStars(noPhase), 3);
}

// A stored record is either read whole or refused; no bad entry is skipped or repaired. Writing
// and reading must therefore agree on the exact form.
TEST(ArcadeStages, StoredRecordsAreReadStrictly) {
    const QString hangman = QStringLiteral("hangman");
    struct Case {
        const char* record;
        const char* failure;
    };
    // The rows break one rule each: known format, the game asked for, stage keys that exist, 0 to
    // 3 stars, whole numbers (2.0 is refused), a map for the stars, then a passed list that is
    // present, has no key twice and names only stages with stars. The last row passes 2:1 without
    // 1:3, which breaks the order of the ladder.
    const Case cases[] = {
        {R"({"format":"arcade-launch-progress-v3","gameId":"hangman","stars":{}})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"word_rocket","stars":{},"passed":[]})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:4":2},"passed":[]})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":4},"passed":[]})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":2.0},"passed":[]})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":[],"passed":[]})",
         "Invalid stage progress"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":2}})",
         "Invalid completed stages"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":2},"passed":["1:1","1:1"]})",
         "Invalid completed stages"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":2},"passed":["1:2"]})",
         "Invalid completed stages"},
        {R"({"format":"arcade-launch-progress-v2","gameId":"hangman","stars":{"1:1":2,"1:2":2,"2:1":3},"passed":["1:1","1:2","2:1"]})",
         "Nonsequential stage progress"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { parseLaunchProgress(hangman, Json::parse(c.record)); }),
                  QString::fromLatin1(c.failure))
            << c.record;
    // There is no record at all here, so the refusal comes from the game's name alone.
    EXPECT_EQ(refusal([] { parseLaunchProgress(QStringLiteral("quiz"), std::nullopt); }),
              QStringLiteral("Not a stage game: quiz"));

    // The older format: every stage with stars counts as passed.
    const ArcadeLaunchProgress old = parseLaunchProgress(
        hangman,
        Json::parse(
            R"({"format":"arcade-launch-progress-v1","gameId":"hangman","stars":{"1:1":1}})"));
    // Version 1 has no passed list, so the one star on 1:1 is a pass here, though a current round
    // with one star would not be.
    EXPECT_TRUE(old.isComplete(st(1, 1)));
    EXPECT_EQ(old.starsAt(st(1, 1)), 1);
    // An old record is written back in the newer format with its passes spelled out. Read again,
    // it keeps 1:1 as passed.
    EXPECT_EQ(json::dump(writeLaunchProgress(old)),
              QByteArray(R"({"format":"arcade-launch-progress-v2","gameId":"hangman",)"
                         R"("stars":{"1:1":1},"passed":["1:1"]})"));
}

// Adds stage rounds to the journal fixture. Recording, loading and the practice grades all read
// the stage and scheme from the metrics set here.
class ArcadeStageStoreTest : public test::ArcadeJournalTest {
protected:
    // The end time has a default, but rounds whose order matters must be given their own.
    ArcadeGameSession stageRound(const QString& id, const QString& game, ArcadeStage stage,
                                 double accuracy, const char* end = "2024-05-01T10:00:00Z") {
        ArcadeGameSession s = round(id, end, game);
        s.accuracy = accuracy;
        // The cast cuts: 0.75 would give 7 of 10. Stars follow the stored accuracy, so the counts
        // only need to be plausible.
        s.correct = qint64(accuracy * 10);
        s.attempts = 10;
        // Version 3 with level and stage marks the round as one of the ladder. Loading finds the
        // stage through these numbers, not through the session id.
        s.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(3));
        s.extraMetrics.insert(QStringLiteral("launchLevel"), qint64(stage.level));
        s.extraMetrics.insert(QStringLiteral("launchStage"), qint64(stage.stage));
        return s;
    }
};

// record() scores a round, merges it into the stored progress and returns the result. Every
// refusal on the way leaves the progress as it was.
TEST_F(ArcadeStageStoreTest, RecordKeepsTheBestAndOpensInOrder) {
    const ArcadePlatformStore journal = open();
    const ArcadeLaunchProgressStore store(journal, std::nullopt, 1, QStringLiteral("en"));
    const QString game = QStringLiteral("space_scan");
    // Without a grade the number in the id is the difficulty, here 1. With a grade, as in the next
    // check, the grade takes its place.
    EXPECT_EQ(store.checkpointId(game), QStringLiteral("arcade_launch_v3_space_scan_1_en"));
    EXPECT_EQ(ArcadeLaunchProgressStore(journal, 4, 1, QStringLiteral("en"))
                  .checkpointId(QStringLiteral("hangman")),
              QStringLiteral("arcade_launch_v3_hangman_4_en"));

    // 0.7 earns one star, which is stored but does not open 1:2.
    ArcadeLaunchProgress p = runTask(store.record(st(1, 1), stageRound("a", game, st(1, 1), 0.7)));
    EXPECT_EQ(p.starsAt(st(1, 1)), 1);
    EXPECT_FALSE(p.canPlay(st(1, 2)));
    // A perfect round does not help when its stage is still locked: the order is checked against
    // the stored progress.
    EXPECT_EQ(
        refusal([&] { runTask(store.record(st(1, 2), stageRound("b", game, st(1, 2), 1.0))); }),
        QStringLiteral("This stage is locked."));
    // Three stars now, and the following round at 0.6 is worth one. The store keeps the higher
    // count, so a weak replay costs nothing.
    p = runTask(store.record(st(1, 1), stageRound("c", game, st(1, 1), 1.0)));
    p = runTask(store.record(st(1, 1), stageRound("d", game, st(1, 1), 0.6)));
    EXPECT_EQ(p.starsAt(st(1, 1)), 3); // a 1-star replay keeps 3
    EXPECT_TRUE(p.canPlay(st(1, 2)));

    // Another track, player or phase is refused before anything is written.
    ArcadeGameSession graded = stageRound("e", game, st(1, 2), 1.0);
    // The store was made without a grade, so a round that carries one belongs to another track and
    // would mix the two.
    graded.extraMetrics.insert(QStringLiteral("contentGrade"), qint64(3));
    EXPECT_EQ(refusal([&] { runTask(store.record(st(1, 2), graded)); }),
              QStringLiteral("Attempt belongs to another content grade"));
    ArcadeGameSession other = stageRound("f", game, st(1, 2), 1.0);
    // The journal belongs to player 7. A round of another player is refused even though its game
    // and stage fit.
    other.playerId = QStringLiteral("arcade_player:8");
    EXPECT_EQ(refusal([&] { runTask(store.record(st(1, 2), other)); }),
              QStringLiteral("Your account changed. Reopen the Arcade for this player."));
    // The timed metrics name step 1, phase 1, while the round is offered for stage 1:2. A timed
    // result counts only for the phase it was played in.
    ArcadeGameSession memory = stageRound("g", QStringLiteral("memory_match"), st(1, 2), 1.0);
    memory.contentVersion = QStringLiteral("memory-timed-v3");
    memory.extraMetrics.insert(QStringLiteral("memoryTimedStep"), qint64(1));
    memory.extraMetrics.insert(QStringLiteral("memoryTimedPhase"), qint64(1));
    EXPECT_EQ(refusal([&] { runTask(store.record(st(1, 2), memory)); }),
              QStringLiteral("Memory result belongs to another phase"));
    // 11 is beyond the grades the progress knows, so such a store yields no progress at all.
    EXPECT_EQ(refusal([&] {
                  runTask(ArcadeLaunchProgressStore(journal, 11, 1, QStringLiteral("en"))
                              .load(QStringLiteral("hangman")));
              }),
              QStringLiteral("Invalid progress content grade"));

    // The completion of a round that opened the next stage, and of a replay that did not.
    const ArcadeLaunchProgress before(game, starsOf({{"1:1", 3}}));
    const ArcadeLaunchProgress after(game, starsOf({{"1:1", 3}, {"1:2", 2}}));
    ArcadeGameSession saved = stageRound("h", game, st(1, 2), 0.8);
    saved.xpEarned = 12;
    saved.extraMetrics.insert(QStringLiteral("rewardConfirmed"), qint64(1));
    // Compares the two states: 1:3 is closed in before and open in after, so this round opened it.
    const ArcadeStageCompletion opened =
        ArcadeStageCompletion::of(journal.ownerScope(), saved, st(1, 2), before, after);
    // Scope, player and session id together name the round, so the same session id under another
    // owner gives another completion.
    EXPECT_EQ(opened.id, journal.ownerScope() + QStringLiteral(":arcade_player:7:h"));
    EXPECT_EQ(opened.stars, 2);
    EXPECT_TRUE(opened.unlockedNext && opened.nextPlayable && opened.rewardConfirmed);
    EXPECT_EQ(opened.xpEarned, 12);
    // The same state on both sides, as for a replay: nothing was opened, yet 1:3 can be played.
    const ArcadeStageCompletion replay =
        ArcadeStageCompletion::of(journal.ownerScope(), saved, st(1, 2), after, after);
    EXPECT_FALSE(replay.unlockedNext);
    EXPECT_TRUE(replay.nextPlayable);
    EXPECT_FALSE(opened.rewardPending || opened.offlinePractice);
    // A round whose reward waits for the network, and one played without it.
    for (const char* mark : {"rewardPending", "rewardOffline"}) {
        // A round carries one mark or the other, and neither may pass for a confirmed reward.
        ArcadeGameSession waiting = stageRound("w", game, st(1, 2), 0.8);
        waiting.extraMetrics.insert(QString::fromLatin1(mark), qint64(1));
        const ArcadeStageCompletion c =
            ArcadeStageCompletion::of(journal.ownerScope(), waiting, st(1, 2), before, after);
        EXPECT_FALSE(c.rewardConfirmed) << mark;
        // Compared as std::string, because == on two const char pointers would compare addresses.
        EXPECT_EQ(c.rewardPending, std::string(mark) == "rewardPending") << mark;
        EXPECT_EQ(c.offlinePractice, std::string(mark) == "rewardOffline") << mark;
    }
}

// load() does more than read: it also counts saved rounds whose recording never happened, stores
// the outcome and returns it. Merging server progress keeps the better stars of each stage.
TEST_F(ArcadeStageStoreTest, LoadReplaysTheTracksRoundsAndMergeKeepsTheMaximum) {
    const ArcadePlatformStore journal = open();
    const QString game = QStringLiteral("space_scan");
    // Saved rounds whose recording never happened: 1:1, 1:2 and a 1:3 of another tier.
    runTask(journal.saveSession(stageRound("r1", game, st(1, 1), 1.0, "2024-05-01T09:00:00Z")));
    runTask(journal.saveSession(stageRound("r2", game, st(1, 2), 0.8, "2024-05-01T09:10:00Z")));
    ArcadeGameSession tier2 = stageRound("r3", game, st(1, 3), 1.0, "2024-05-01T09:20:00Z");
    // The store below stands on tier 1, so this perfect round must not pass 1:3 there.
    tier2.extraMetrics.insert(QStringLiteral("challengeTier"), qint64(2));
    runTask(journal.saveSession(tier2));
    ArcadeGameSession firstScheme = stageRound("r4", game, st(1, 3), 1.0, "2024-05-01T09:30:00Z");
    // A round of the first scheme does not count for the version 3 track either, although its
    // stage would be next.
    firstScheme.extraMetrics.insert(QStringLiteral("launchVersion"), qint64(1));
    runTask(journal.saveSession(firstScheme));

    const ArcadeLaunchProgressStore store(journal, std::nullopt, 1, QStringLiteral("en"));
    // Nothing was recorded before this call, so whatever it returns comes from the saved sessions.
    const ArcadeLaunchProgress loaded = runTask(store.load(game));
    // Only r1 and r2 fit the track. 1:3 is missing, although two saved rounds name it.
    EXPECT_EQ(loaded.stars(), starsOf({{"1:1", 3}, {"1:2", 2}}));
    EXPECT_EQ(loaded.passed(), (QStringList{QStringLiteral("1:1"), QStringLiteral("1:2")}));
    // Shows that load() wrote its result back, in the same form the writer gives.
    const std::optional<Json> stored = runTask(journal.factoryCheckpoint(store.checkpointId(game)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(json::dump(*stored), json::dump(writeLaunchProgress(loaded)));

    // Server stars: 2 on 1:1 stays 3, its 1:3 joins.
    ArcadeConfirmedProgress server;
    server.game = game;
    // On 1:1 and 1:2 the server has fewer stars than the journal, and on 1:3 it has the only ones.
    // So one merge shows both the maximum and the addition.
    server.stars = starsOf({{"1:1", 2}, {"1:2", 1}, {"1:3", 2}});
    // Given out of order on purpose: the merged list below comes back in stage order.
    server.passed = {QStringLiteral("1:1"), QStringLiteral("1:3"), QStringLiteral("1:2")};
    runTask(store.mergeConfirmed(game, server));
    const ArcadeLaunchProgress merged = runTask(store.load(game));
    EXPECT_EQ(merged.stars(), starsOf({{"1:1", 3}, {"1:2", 2}, {"1:3", 2}}));
    EXPECT_EQ(merged.passed(),
              (QStringList{QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:3")}));
    // A grade on the server's side does not fit a store without one, so nothing of that progress
    // is taken.
    server.contentGrade = 2;
    EXPECT_EQ(refusal([&] { runTask(store.mergeConfirmed(game, server)); }),
              QStringLiteral("Invalid online progress"));
    // Cleared again, so that the next refusal comes from the order of the stages and not from the
    // grade.
    server.contentGrade.reset();
    // The journal has passed level 1 only. 3:1 would leave all of level 2 open, so the merge is
    // refused as a whole.
    server.stars = starsOf({{"3:1", 2}});
    server.passed = {QStringLiteral("3:1")};
    EXPECT_EQ(refusal([&] { runTask(store.mergeConfirmed(game, server)); }),
              QStringLiteral("Nonsequential stage progress"));
}

// ---------------------------------------------------------------- practice grades

namespace {

// A gateway for one journal: the learner's factory and progression routes on a fake server.
class ArcadeFactoryServerTest : public ArcadeStageStoreTest {
protected:
    // The base fixture is set up first. The token is what the requests must later carry in their
    // Authorization header.
    void SetUp() override {
        ArcadeStageStoreTest::SetUp();
        Preferences::setInstance(preferences);
        tokens->node = QStringLiteral("node-token");
    }

    // Points every address of the client at the fake server and hands it the shared fakes, so no
    // request leaves the machine.
    api::NodeApiClient::Options client() const {
        api::NodeApiClient::Options o;
        o.config = {server.baseUrl() + QStringLiteral("/api"), server.baseUrl(), server.baseUrl()};
        o.links = {tokens, gate, scopeLink};
        return o;
    }

    // The colon of the player id stands unescaped in the path. The fake server matches this text,
    // so a change in the escaping would show as a missed route.
    static inline const QString kContentPath =
        QStringLiteral("/v1/app/arcade/students/arcade_player:7/factory/v1/native-content");

    // A member, so it runs for the whole test and its address stays valid for every client built
    // from it.
    test::FakeHttpServer server;
    std::shared_ptr<test::FakeBearerSource> tokens = std::make_shared<test::FakeBearerSource>();
    std::shared_ptr<test::FakeGate> gate = std::make_shared<test::FakeGate>();
    std::shared_ptr<test::FakeScope> scopeLink = std::make_shared<test::FakeScope>();
};

// The smallest record of a confirmed track: the grade or difficulty that has been reached.
Json confirmedTrack(int current) {
    return Json{{"current", current}};
}

} // namespace

// Three sources decide the track: the school grade, the track the server confirmed and the
// learner's own choice. The test changes them one after the other in the same journal, so the
// order of its steps matters.
TEST_F(ArcadeStageStoreTest, GradesTracksAndChoices) {
    const ArcadePlatformStore journal = open();
    // The profile holds the grade as text, "Grade 3", and the number is read from it.
    const std::optional<int> grade3 = ArcadeProfile::schoolGrade(Json{{"school_grade", "Grade 3"}});
    const ArcadePracticeGrades grades(journal, grade3);
    const QString hangman = QStringLiteral("hangman");
    const QString en = QStringLiteral("en");
    EXPECT_EQ(grades.baseGrade(hangman), 3);
    // memory_match has no school grades, so the learner's grade does not apply to it.
    EXPECT_EQ(grades.baseGrade(QStringLiteral("memory_match")), std::nullopt);
    EXPECT_EQ(runTask(grades.earningGrade(hangman)), 3);
    EXPECT_EQ(runTask(grades.earningGrade(QStringLiteral("space_scan"))), std::nullopt);
    // The confirmed track is stored per game, without a language.
    const QString confirmedId = ArcadePracticeGrades::confirmedTrackId(hangman);
    runTask(journal.saveFactoryCheckpoint(confirmedId, confirmedTrack(5)));
    EXPECT_EQ(runTask(grades.earningGrade(hangman)), 5);
    runTask(journal.saveFactoryCheckpoint(confirmedId, confirmedTrack(2)));
    // The higher of school grade and confirmed grade counts: 5 lifts the grade above 3, while 2
    // does not pull it below.
    EXPECT_EQ(runTask(grades.earningGrade(hangman)), 3);

    // Grade R and grade 11 are no grade: the confirmed grade is all there is.
    for (int school : {0, 11}) {
        // The confirmed grade 2 is still in the journal from above, and it is the only choice
        // these learners have.
        const ArcadePracticeGrades other(journal, school);
        EXPECT_EQ(other.baseGrade(hangman), std::nullopt);
        EXPECT_EQ(runTask(other.choices(hangman, en)), QList<int>{2}) << school;
        EXPECT_EQ(runTask(other.selected(hangman, en)), 2) << school;
    }

    // A choice made at school grade 3 goes once the school grade reads 4.
    const QString choice = ArcadePracticeGrades::choiceId(hangman, en);
    runTask(journal.saveFactoryCheckpoint(
        choice, Json{{"schoolGrade", 3}, {"selected", 2}, {"unlocked", {5, "x", 12, 2}}}));
    // The choice was stored at school grade 3, and the learner is still there, so the lower grade
    // 2 is respected.
    EXPECT_EQ(runTask(grades.selected(hangman, en)), 2);
    // At school grade 4 the stored choice is out of date, and the selection returns to the school
    // grade.
    EXPECT_EQ(runTask(ArcadePracticeGrades(journal, 4).selected(hangman, en)), 4);
    // Grade 3 comes from the school, 2 and 5 from the unlocked list, while the text "x" and the
    // grade 12 are dropped. The result is sorted and names 2 once, though it is confirmed as well.
    EXPECT_EQ(runTask(grades.choices(hangman, en)), (QList<int>{2, 3, 5}));
    // 4 lies between two open grades but is not itself unlocked. Being below 5 is not enough.
    EXPECT_EQ(refusal([&] { runTask(grades.choose(hangman, en, 4)); }),
              QStringLiteral("Complete and review this grade before trying the next one."));
    // The refused choice leaves the record untouched, the odd entries in its list included.
    EXPECT_EQ(json::dump(*runTask(journal.factoryCheckpoint(choice))),
              QByteArray(R"({"schoolGrade":3,"selected":2,"unlocked":[5,"x",12,2]})"));
    runTask(grades.choose(hangman, en, 5));
    EXPECT_EQ(runTask(grades.selected(hangman, en)), 5);
    // The store that comes back already stands on the chosen grade, so rounds and progress go to
    // grade 5.
    const ArcadeLaunchProgressStore onFive = runTask(grades.progress(hangman, en));
    EXPECT_EQ(onFive.contentGrade(), 5);
    EXPECT_EQ(onFive.checkpointId(hangman), QStringLiteral("arcade_launch_v3_hangman_5_en"));

    // Tiered games move only with a confirmation; a learner without a grade plays without one.
    const QString scan = QStringLiteral("space_scan");
    ArcadeLaunchProgressStore tiered = runTask(grades.progress(scan, en));
    // space_scan is played by difficulty. Even a learner in grade 3 gets a store without a grade,
    // at tier 1.
    EXPECT_EQ(tiered.contentGrade(), std::nullopt);
    EXPECT_EQ(tiered.challengeTier(), 1);
    runTask(journal.saveFactoryCheckpoint(ArcadePracticeGrades::confirmedTrackId(scan),
                                          confirmedTrack(3)));
    tiered = runTask(grades.progress(scan, en));
    // The confirmed track 3 becomes the difficulty and takes the place of the 1 in the id.
    EXPECT_EQ(tiered.checkpointId(scan), QStringLiteral("arcade_launch_v3_space_scan_3_en"));
    // meteor_maths without a school grade or a confirmed one gives neither a choice nor a failure,
    // but a track without a grade at tier 1.
    const ArcadeLaunchProgressStore none =
        runTask(ArcadePracticeGrades(journal, std::nullopt)
                    .progress(QStringLiteral("meteor_maths"), QStringLiteral("af")));
    EXPECT_EQ(none.contentGrade(), std::nullopt);
    EXPECT_EQ(none.challengeTier(), 1);
}

// Evidence gathers, per game, language and grade, which rounds were seen and how the latest ones
// went. Recording the same round again must not change it.
TEST_F(ArcadeStageStoreTest, GradeEvidenceCountsEachRoundOnce) {
    const ArcadePlatformStore journal = open();
    const ArcadePracticeGrades grades(journal, 4);
    const QString game = QStringLiteral("word_rocket");
    // Builds a round on stage 1:1 at grade 4, the grade under which the evidence is filed.
    const auto graded = [&](const char* id, const char* end, double accuracy, bool matched) {
        ArcadeGameSession s = stageRound(QString::fromLatin1(id), game, st(1, 1), accuracy, end);
        s.extraMetrics.insert(QStringLiteral("contentGrade"), qint64(4));
        s.extraMetrics.insert(QStringLiteral("gradeMatched"), qint64(matched ? 1 : 0));
        return s;
    };
    const QString id = ArcadePracticeGrades::evidenceId(game, QStringLiteral("en"), 4);
    EXPECT_EQ(id, QStringLiteral("arcade_practice_grade_v1_word_rocket_en_evidence_4"));
    runTask(grades.record(graded("a", "2024-05-01T10:00:00Z", 0.5, false)));
    // The same session once more: "a" must appear once in seen and once in recent.
    runTask(grades.record(graded("a", "2024-05-01T10:00:00Z", 0.5, false)));
    // The round had an accuracy of 0.5 but did not match its grade, so it enters as 0.0. latestAt
    // is the end of the round in milliseconds since 1970.
    EXPECT_EQ(json::dump(*runTask(journal.factoryCheckpoint(id))),
              QByteArray(R"({"seen":["a"],"latestAt":1714557600000,"passed":[],)"
                         R"("recent":[{"id":"a","accuracy":0.0}],"dismissed":false})"));
    runTask(grades.record(graded("b", "2024-05-01T09:00:00Z", 1.0, true))); // older: not counted
    // All 70 rounds end at the same moment, so a time equal to latestAt still counts; only an
    // earlier one is left out. The temporary byte array lives until the whole expression ends,
    // long enough for graded() to copy the id.
    for (int i = 0; i < 70; ++i)
        runTask(grades.record(graded(QStringLiteral("r%1").arg(i).toLatin1().constData(),
                                     "2024-05-01T11:00:00Z", 0.9, true)));
    const Json evidence = *runTask(journal.factoryCheckpoint(id));
    EXPECT_EQ(evidence["seen"].size(), 64u);
    // "a" and r0 to r69 make 71 ids, and 64 are kept. The seven oldest, "a" and r0 to r5, are
    // gone. The late round "b" never entered.
    EXPECT_EQ(evidence["seen"].front(), "r6");
    // Only the last two rounds are kept as recent.
    EXPECT_EQ(json::dump(evidence["recent"]),
              QByteArray(R"([{"id":"r68","accuracy":0.9},{"id":"r69","accuracy":0.9}])"));
    // The stage was passed 70 times and is listed once.
    EXPECT_EQ(json::dump(evidence["passed"]), QByteArray(R"(["1:1"])"));
    // Rounds without a grade or a valid stage are not evidence.
    ArcadeGameSession plain = stageRound("c", game, st(1, 1), 1.0);
    // This round has no contentGrade. The call must simply do nothing, and no record may appear
    // under grade 0 in its place.
    runTask(grades.record(plain));
    EXPECT_FALSE(runTask(journal.factoryCheckpoint(
        ArcadePracticeGrades::evidenceId(game, QStringLiteral("en"), 0))));
}

// The answer of the server is checked in full before any of it is stored. An accepted one moves
// the confirmed track, the selected grade and the stars; a refused or late one moves none of them.
TEST_F(ArcadeFactoryServerTest, ConfirmedProgressionIsCheckedStoredAndMerged) {
    const ArcadePlatformStore journal = open();
    const ArcadePracticeGrades grades(journal, 3);
    const FactoryCatalogueApi api(client());
    const QString path =
        QStringLiteral("/v1/app/arcade/students/arcade_player:7/rewards/progression/hangman");
    // Track 4 is one above the school grade 3, so its effect can be told from the fallback.
    const Json confirmed = Json::parse(
        R"({"version":3,"game":"hangman","kind":"grade","track":4,"stars":{"1:1":2},"passed":["1:1"]})");
    server.queue(QStringLiteral("GET"), path, test::FakeResponse::json(200, confirmed));
    runTask(grades.syncConfirmed(QStringLiteral("hangman"), QStringLiteral("en"), api));
    // The token of the fake source has to arrive as a bearer token on the progression route.
    EXPECT_EQ(server.requestsTo(path).front().header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer node-token"));
    EXPECT_EQ(runTask(grades.earningGrade(QStringLiteral("hangman"))), 4);
    // The sync was asked for in English, yet the confirmed grade becomes the selected one in
    // Afrikaans too.
    for (const char* lang : {"en", "af"})
        EXPECT_EQ(runTask(grades.selected(QStringLiteral("hangman"), QString::fromLatin1(lang))),
                  4);
    // The stars go to the track the server named, grade 4, and not to that of the school grade.
    const ArcadeLaunchProgress onFour =
        runTask(ArcadeLaunchProgressStore(journal, 4, 1, QStringLiteral("en"))
                    .load(QStringLiteral("hangman")));
    EXPECT_EQ(onFour.starsAt(st(1, 1)), 2);

    struct Case {
        const char* body;
        const char* failure;
    };
    // The kind must suit the game, the version must be 3 and the grade must exist. The last row
    // gets past these checks with grade 6 but passes 1:2 without stars for it.
    const Case cases[] = {
        {R"({"version":3,"game":"hangman","kind":"difficulty","track":4,"stars":{},"passed":[]})",
         "Invalid game progression"},
        {R"({"version":2,"game":"hangman","kind":"grade","track":4,"stars":{},"passed":[]})",
         "Invalid game progression"},
        {R"({"version":3,"game":"hangman","kind":"grade","track":11,"stars":{},"passed":[]})",
         "Invalid game progression"},
        {R"({"version":3,"game":"hangman","kind":"grade","track":6,"stars":{"1:1":2},"passed":["1:2"]})",
         "Invalid completed stages"},
    };
    for (const Case& c : cases) {
        // One answer is queued for each call, so every row is judged by its own body.
        server.queue(QStringLiteral("GET"), path,
                     test::FakeResponse::json(200, Json::parse(c.body)));
        EXPECT_EQ(
            refusal([&] {
                runTask(grades.syncConfirmed(QStringLiteral("hangman"), QStringLiteral("en"), api));
            }),
            QString::fromLatin1(c.failure));
    }
    // Track 6 is a valid grade for hangman above but too high for a difficulty, so the upper bound
    // depends on the kind.
    const QString clash =
        QStringLiteral("/v1/app/arcade/students/arcade_player:7/rewards/progression/colour_clash");
    server.queue(QStringLiteral("GET"), clash,
                 test::FakeResponse::json(200, Json::parse(R"({"version":3,"game":"colour_clash",)"
                                                           R"("kind":"difficulty","track":6,)"
                                                           R"("stars":{},"passed":[]})")));
    EXPECT_EQ(refusal([&] {
                  runTask(grades.syncConfirmed(QStringLiteral("colour_clash"), QStringLiteral("en"),
                                               api));
              }),
              QStringLiteral("Invalid game progression"));

    // A slow answer ends after 5 seconds with nothing written.
    test::FakeResponse slow = test::FakeResponse::json(200, Json::parse(R"({"version":3,)"
                                                                        R"("game":"hangman",)"
                                                                        R"("kind":"grade",)"
                                                                        R"("track":7,"stars":{},)"
                                                                        R"("passed":[]})"));
    // One second longer than the limit, so the answer itself would have been fine and only its
    // delay can fail the call.
    slow.delayMs = 6000;
    server.queue(QStringLiteral("GET"), path, slow);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(refusal([&] {
                  runTask(
                      grades.syncConfirmed(QStringLiteral("hangman"), QStringLiteral("en"), api));
              }),
              QStringLiteral("Timed out during: arcade progression"));
    // Less than the 6000 ms of the delay: the call ended by its own limit and did not wait for the
    // answer.
    EXPECT_LT(timer.elapsed(), 5900);
    // Still 4: neither the refused bodies nor the late track 7 got through.
    EXPECT_EQ(runTask(grades.earningGrade(QStringLiteral("hangman"))), 4);
}

// ---------------------------------------------------------------- server stage content

namespace {

// A word with all the fields an item needs. The clue can be changed, since a blank one is among
// the refused cases.
Json hangmanWord(const char* text, const char* clue = "a clue") {
    return Json{{"text", text},
                {"source", ""},
                {"sentence", "A sentence."},
                {"clue", clue},
                {"alternatives", Json::array()}};
}

Json wordsPayload(const QList<Json>& words) {
    Json list = Json::array();
    for (const Json& w : words)
        list.push_back(w);
    return Json{{"kind", "words"}, {"words", list}};
}

// Makes n different words of small letters only, as digits or capitals could break the rules for
// words. The suffix counts like spreadsheet columns.
QList<Json> manyWords(int n, bool capitalFirst = false) {
    QList<Json> out;
    for (int i = 0; i < n; ++i) {
        QString text = QStringLiteral("word");
        // For i = 0 this adds "a", for 25 "z". For 26 it adds "a", then k becomes 26 / 26 - 1 = 0
        // and a second "a" follows. The loop ends when k turns -1. Letters come out last place
        // first, which does not matter, as the words only have to differ.
        for (int k = i; k >= 0; k = k / 26 - 1)
            text.append(QChar(u'a' + k % 26));
        out.append(hangmanWord(text.toLatin1().constData()));
    }
    if (capitalFirst)
        out[0]["text"] = "Moon";
    return out;
}

// An item as the server signs it: its digest over schema, selection, audience and payload.
Json signedItem(const Json& selection, const Json& payload, const Json& audience = "learners") {
    Json item = Json::object();
    item["schema"] = "arcade-native-content-v1";
    // The id and the revision stay outside the digest, so they could change without a new one.
    item["id"] = "arcade_0123456789abcdef0123456789abcdef01234567";
    item["revision"] = 2;
    item["selection"] = selection;
    item["audience"] = audience;
    item["payload"] = payload;
    // Taken over exactly the values put into the item. Whoever changes one of the four afterwards
    // must build the item anew, or parse() refuses it.
    item["digest"] = json::toStd(educationDigest(Json{{"schema", item["schema"]},
                                                      {"selection", selection},
                                                      {"audience", audience},
                                                      {"payload", payload}}));
    return item;
}

// What a launcher asks for. The parser compares it with the item's own selection, so both sides
// are usually built by this function.
Json stageSelection(const char* game, int level = 1, int stage = 1) {
    return Json{{"game", game}, {"language", "en"}, {"level", level}, {"stage", stage}};
}

// Eight copies of one trial: repeated trials are accepted, so a single example is enough to test a
// rule.
Json trialsOf(const Json& trial) {
    Json list = Json::array();
    for (int i = 0; i < 8; ++i)
        list.push_back(trial);
    return Json{{"kind", "trials"}, {"trials", list}};
}

const char* const kHost = "recordings.example.org";

// Only a format error counts as a verdict. Any other exception escapes and fails the test, so a
// crash in the parser cannot pass for a refusal.
QString verdict(const Json& item, const Json& selection) {
    try {
        ArcadeNativeContent::parse(item, selection, QString::fromLatin1(kHost));
        return QStringLiteral("accepted");
    } catch (const ArcadeFormatError& e) {
        return e.message();
    }
}

} // namespace

// Each row signs an item and parses it against a request. Every refusal carries the same message,
// so a row must break just one rule, or it would not show which rule was at work.
TEST(ArcadeNativeContentItems, AcceptedOnlyForTheirStageAndRules) {
    const Json hangman1 = stageSelection("hangman");
    const Json three =
        wordsPayload({hangmanWord("moon"), hangmanWord("river"), hangmanWord("garden")});
    // A bank request is the plain one plus these two fields.
    Json bankRequest = hangman1;
    bankRequest["gameBankVersion"] = 1;
    bankRequest["contentGrade"] = 3;
    Json withGrade = hangman1;
    withGrade["grade"] = 2;
    // Signed first and changed afterwards, so the content is well formed and only the digest gives
    // it away.
    Json tampered = signedItem(hangman1, three);
    tampered["payload"]["words"][0]["text"] = "mars";
    const Json bee = stageSelection("spelling_bee");
    QList<Json> beeWords = manyWords(10);
    Json withAudio = beeWords[0];
    // A valid recording: https, the expected host and an id of 64 hex digits. The three variants
    // below each change one part of the address.
    withAudio["audio"] = Json{{"id", std::string(64, 'a')},
                              {"wordUrl", "https://recordings.example.org/w/moon.mp3"}};
    Json userInfo = withAudio;
    userInfo["audio"]["wordUrl"] = "https://me:pw@recordings.example.org/w/moon.mp3";
    Json otherHost = withAudio;
    otherHost["audio"]["wordUrl"] = "https://elsewhere.example.org/w/moon.mp3";
    Json plainHttp = withAudio;
    plainHttp["audio"]["wordUrl"] = "http://recordings.example.org/w/moon.mp3";
    Json twin = beeWords[1];
    twin["text"] = "Worda"; // the first word differs only in case
    QList<Json> beeCase = beeWords;
    // "Worda" and "worda" differ as strings, so the twin is found only when words are compared
    // without regard to case.
    beeCase[1] = twin;
    // Puts one word in the first place of an otherwise valid list of ten, so that the word alone
    // decides the verdict.
    const auto beeWith = [&](const Json& first) {
        QList<Json> words = beeWords;
        words[0] = first;
        return wordsPayload(words);
    };
    Json hangmanAudio = hangmanWord("moon");
    hangmanAudio["audio"] = withAudio["audio"];
    // The symbols are A, B, C and so on. extra replaces the first: "ABCD" is too long, and "B"
    // repeats the second symbol.
    const auto memory = [](int n, const char* extra = nullptr) {
        Json symbols = Json::array();
        for (int i = 0; i < n; ++i)
            symbols.push_back(std::string(1, char('A' + i)));
        if (extra)
            symbols[0] = extra;
        return Json{{"kind", "memory"}, {"symbols", symbols}};
    };
    // With no target to find there is nothing to answer, so false goes with a null answer.
    const Json radarOff = trialsOf(Json{
        {"prompt", "\u25C6"}, {"options", {"\u2605"}}, {"answer", nullptr}, {"target", false}});
    Json radarWrong = radarOff;
    // Gives every trial an answer that is among its options while the target stays false, so the
    // contradiction is the only thing wrong.
    for (Json& t : radarWrong["trials"])
        t["answer"] = "\u2605";
    // The answer is always among the options, so a refusal comes from the sum itself. It must not
    // be 1, 5 or 9, or an option would appear twice.
    const auto maths = [](const char* prompt, const char* answer) {
        return trialsOf(Json{{"prompt", prompt},
                             {"options", {answer, "1", "5", "9"}},
                             {"answer", answer},
                             {"sequence", Json::array()}});
    };
    // The sequence runs a, b, c and so on, so the second item is always "b" and the answer holds
    // for any length from 2. Only the length varies.
    const auto cargo = [](int items) {
        Json sequence = Json::array();
        for (int i = 0; i < items; ++i)
            sequence.push_back(std::string(1, char('a' + i)));
        return trialsOf(Json{{"prompt", "Which came 2?"},
                             {"options", {"b", "x", "y", "z"}},
                             {"answer", "b"},
                             {"sequence", sequence}});
    };
    // The word says green, but the rule asks for the ink, so the answer is pink. The ink value
    // exceeds a signed 32-bit int, hence the LL.
    const Json clash = trialsOf(Json{{"prompt", "green"},
                                     {"options", {"green", "yellow", "purple", "pink"}},
                                     {"answer", "pink"},
                                     {"ink", 4294941357LL},
                                     {"rule", "INK COLOUR"}});

    struct Case {
        const char* name;
        Json item;
        Json selection;
        const char* verdict;
    };
    // A bank request takes a plain item, but not the other way round. Symbols must match the
    // board: level 3 is band 2 x 3 - 1 = 5, which has 8 pairs, and level 2 is band 3 with 4. In
    // the sums, 7 - 9 needs the answer -2, while 7 / 2 has no whole result and 7 / 0 none at all.
    const Case cases[] = {
        {"three words", signedItem(hangman1, three), hangman1, "accepted"},
        {"another stage", signedItem(stageSelection("hangman", 1, 2), three),
         stageSelection("hangman", 1, 3), "Incompatible native Arcade content"},
        {"a digest mismatch", tampered, hangman1, "Incompatible native Arcade content"},
        {"a plain item for a bank request", signedItem(hangman1, three), bankRequest, "accepted"},
        {"a bank item for a plain request", signedItem(bankRequest, wordsPayload(manyWords(10))),
         hangman1, "Incompatible native Arcade content"},
        {"an added grade", signedItem(withGrade, three), hangman1, "accepted"},
        {"hangman without words", signedItem(hangman1, wordsPayload({})), hangman1,
         "Incompatible native Arcade content"},
        {"hangman with a capital", signedItem(hangman1, wordsPayload({hangmanWord("Moon")})),
         hangman1, "Incompatible native Arcade content"},
        {"hangman with a blank clue",
         signedItem(hangman1, wordsPayload({hangmanWord("moon", " ")})), hangman1,
         "Incompatible native Arcade content"},
        {"41 words without a bank", signedItem(hangman1, wordsPayload(manyWords(41))), hangman1,
         "Incompatible native Arcade content"},
        {"41 words in a bank", signedItem(bankRequest, wordsPayload(manyWords(41))), bankRequest,
         "accepted"},
        {"a bee of 9 words", signedItem(bee, wordsPayload(manyWords(9))), bee,
         "Incompatible native Arcade content"},
        {"a bee of 10 words", signedItem(bee, wordsPayload(beeWords)), bee, "accepted"},
        {"a bee with a case twin", signedItem(bee, wordsPayload(beeCase)), bee,
         "Incompatible native Arcade content"},
        {"a bee with a recording", signedItem(bee, beeWith(withAudio)), bee, "accepted"},
        {"a recording with user information", signedItem(bee, beeWith(userInfo)), bee,
         "Incompatible native Arcade content"},
        {"a recording on another host", signedItem(bee, beeWith(otherHost)), bee,
         "Incompatible native Arcade content"},
        {"a recording over http", signedItem(bee, beeWith(plainHttp)), bee,
         "Incompatible native Arcade content"},
        {"a recording on hangman", signedItem(hangman1, wordsPayload({hangmanAudio})), hangman1,
         "Incompatible native Arcade content"},
        {"memory level 3, 8 symbols", signedItem(stageSelection("memory_match", 3), memory(8)),
         stageSelection("memory_match", 3), "accepted"},
        {"memory level 3, 7 symbols", signedItem(stageSelection("memory_match", 3), memory(7)),
         stageSelection("memory_match", 3), "Incompatible native Arcade content"},
        {"memory level 2, 4 symbols", signedItem(stageSelection("memory_match", 2), memory(4)),
         stageSelection("memory_match", 2), "accepted"},
        {"memory symbol too long", signedItem(stageSelection("memory_match", 2), memory(4, "ABCD")),
         stageSelection("memory_match", 2), "Incompatible native Arcade content"},
        {"memory symbols twice", signedItem(stageSelection("memory_match", 2), memory(4, "B")),
         stageSelection("memory_match", 2), "Incompatible native Arcade content"},
        {"radar without a target", signedItem(stageSelection("space_radar"), radarOff),
         stageSelection("space_radar"), "accepted"},
        {"radar answering a missing target", signedItem(stageSelection("space_radar"), radarWrong),
         stageSelection("space_radar"), "Incompatible native Arcade content"},
        {"maths with the minus sign",
         signedItem(stageSelection("meteor_maths"), maths("7 \u2212 9 = ?", "-2")),
         stageSelection("meteor_maths"), "accepted"},
        {"maths without a whole answer",
         signedItem(stageSelection("meteor_maths"), maths("7 \u00F7 2 = ?", "3")),
         stageSelection("meteor_maths"), "Incompatible native Arcade content"},
        {"maths dividing by 0",
         signedItem(stageSelection("meteor_maths"), maths("7 \u00F7 0 = ?", "0")),
         stageSelection("meteor_maths"), "Incompatible native Arcade content"},
        {"cargo level 5, 6 items", signedItem(stageSelection("cargo_recall", 5), cargo(6)),
         stageSelection("cargo_recall", 5), "accepted"},
        {"cargo level 2, 4 items", signedItem(stageSelection("cargo_recall", 2), cargo(4)),
         stageSelection("cargo_recall", 2), "Incompatible native Arcade content"},
        {"colours by ink", signedItem(stageSelection("colour_clash"), clash),
         stageSelection("colour_clash"), "accepted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdict(c.item, c.selection), QString::fromLatin1(c.verdict)) << c.name;

    // The size bound: 140,000 bytes pass, one more does not.
    const auto padded = [&](qsizetype bytes) {
        // Measures the item with an empty audience and fills the audience up. Each x adds one
        // byte, and the digest keeps its length, so the padded item has exactly the size asked
        // for.
        const qsizetype base = json::dump(signedItem(hangman1, three, "")).size();
        return signedItem(hangman1, three, std::string(size_t(bytes - base), 'x'));
    };
    // Checks the helper first, so that the verdicts below really speak about the bound.
    EXPECT_EQ(json::dump(padded(140000)).size(), 140000);
    EXPECT_EQ(verdict(padded(140000), hangman1), QStringLiteral("accepted"));
    EXPECT_EQ(verdict(padded(140001), hangman1),
              QStringLiteral("Incompatible native Arcade content"));

    // What the launcher reads of an accepted item.
    Json item = signedItem(stageSelection("space_radar"), radarOff);
    // Added after signing. The field is not covered by the digest, so the item is still accepted.
    item["nextGradeAvailable"] = true;
    // No host is given here; a radar item has no recordings to check it against.
    const ArcadeNativeContent content =
        ArcadeNativeContent::parse(item, stageSelection("space_radar"));
    EXPECT_EQ(json::dump(content.reference()),
              QByteArray("{\"id\":\"arcade_0123456789abcdef0123456789abcdef01234567\","
                         "\"revision\":2,\"digest\":\"") +
                  item["digest"].get<std::string>().c_str() + "\"}");
    // The id, the revision and the first 16 characters of the digest, so changed content gives
    // another version even under the same id.
    EXPECT_EQ(content.version(), QStringLiteral("native:arcade_0123456789abcdef0123456789abcdef"
                                                "01234567:2:") +
                                     QString::fromStdString(item["digest"]).left(16));
    ASSERT_TRUE(content.trials());
    EXPECT_EQ(content.trials()->size(), 8);
    EXPECT_EQ(content.trials()->front().target, false);
    // The null answer is read as none and not as empty text.
    EXPECT_EQ(content.trials()->front().answer, std::nullopt);
    // An item has one kind of payload; the accessor of another kind gives nothing.
    EXPECT_FALSE(content.words());
    EXPECT_EQ(content.nextGradeAvailable(), true);
    // parse() alone does not make content fresh. Only a load that got it from the server does, as
    // the next test shows.
    EXPECT_FALSE(content.fresh());
}

// The steps build on each other: the first load fills the cache, the fallbacks read it, the empty
// answer clears it. Moving a block changes what the cache holds for those after it.
TEST_F(ArcadeFactoryServerTest, ContentLoadsFallsBackAndForgets) {
    const ArcadePlatformStore journal = open();
    const ArcadeNativeContentCache cache(journal, client(), QString::fromLatin1(kHost));
    const Json selection = stageSelection("hangman");
    const Json item = signedItem(selection, wordsPayload({hangmanWord("moon")}));
    const QString post = QStringLiteral("POST");
    const auto answer = [](const Json& item) {
        return test::FakeResponse::json(200, Json{{"contractVersion", 1}, {"item", item}});
    };
    // The key is a digest of the selection, so each stage and language has an entry of its own,
    // and the order of the keys in the selection does not matter.
    const QString key = ArcadeNativeContentCache::cacheId(selection);
    EXPECT_EQ(key, QStringLiteral("arcade_content_") + educationDigest(selection).left(40));

    server.queue(post, kContentPath, answer(item));
    std::optional<ArcadeNativeContent> got = runTask(cache.load(selection));
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->fresh());
    // The request body is the selection itself, with nothing wrapped around it.
    EXPECT_EQ(server.requestsTo(kContentPath).front().json(), selection);

    // Offline, a server without content for its own stage, a malformed answer or a redirect,
    // which is not followed: the cache.
    test::FakeResponse redirect = test::FakeResponse::text(302, "");
    // A path on the same server, so a client that followed it would be seen there.
    redirect.headers = {{QStringLiteral("Location"), QStringLiteral("/elsewhere")}};
    const QList<test::FakeResponse> fallbacks = {
        test::FakeResponse::drop(), test::FakeResponse::json(500, Json::object()),
        answer(signedItem(stageSelection("hangman", 1, 2), wordsPayload({hangmanWord("mars")}))),
        test::FakeResponse::json(200, Json{{"contractVersion", 2}, {"item", item}}), redirect};
    for (const test::FakeResponse& r : fallbacks) {
        server.queue(post, kContentPath, r);
        got = runTask(cache.load(selection));
        ASSERT_TRUE(got) << r.status;
        // The caller can tell kept content from content the server has just confirmed.
        EXPECT_FALSE(got->fresh());
        // Still "moon": the item for stage 1:2 was neither returned nor written over the kept one.
        EXPECT_EQ(got->words()->front()["text"], "moon");
    }
    EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/elsewhere")), 0);

    // No content: none, and the cache is emptied. Then no answer at all with nothing kept: the
    // network, told apart from no content.
    server.queue(post, kContentPath, answer(nullptr));
    EXPECT_FALSE(runTask(cache.load(selection)));
    for (const test::FakeResponse& r :
         {test::FakeResponse::drop(), test::FakeResponse::json(500, Json::object())}) {
        // A dropped connection is tried again once.
        for (int i = r.status == 500 ? 1 : 0; i < 2; ++i)
            server.queue(post, kContentPath, r);
        bool unreachable = false;
        std::optional<ArcadeNativeContent> none;
        try {
            // With the cache emptied there is nothing to fall back on. A server that answers 500
            // gives no content, while a connection that gives no answer throws.
            none = runTask(cache.load(selection));
        } catch (const ArcadeStageContentUnreachable&) {
            unreachable = true;
        }
        EXPECT_EQ(unreachable, r.status != 500) << r.status;
        EXPECT_FALSE(none);
    }

    // A refusal empties the cache and fails.
    for (int status : {401, 403, 410}) {
        // Fills the cache again in every round, as otherwise there would be nothing for the
        // refusal to empty.
        server.queue(post, kContentPath, answer(item));
        ASSERT_TRUE(runTask(cache.load(selection)));
        server.queue(post, kContentPath, test::FakeResponse::json(status, Json{{"message", "no"}}));
        QString failure;
        try {
            runTask(cache.load(selection));
        } catch (const api::ApiException& e) {
            // An exception without a status code gives 0, which matches none of the three.
            failure = QString::number(e.statusCode().value_or(0));
        }
        EXPECT_EQ(failure, QString::number(status));
        // The record stays, with a null item in place of the content, so a later load finds
        // nothing to show.
        EXPECT_EQ(json::dump(*runTask(journal.factoryCheckpoint(key))),
                  QByteArray(R"({"item":null})"));
    }

    // A bank request the server refuses is asked again without the bank.
    Json bank = selection;
    bank["gameBankVersion"] = 1;
    bank["contentGrade"] = 3;
    server.queue(post, kContentPath, test::FakeResponse::json(400, Json{{"message", "no bank"}}));
    server.queue(post, kContentPath, answer(item));
    // Forgets the requests made so far, so the two counted below belong to this load alone.
    server.clearRequests();
    got = runTask(cache.load(bank));
    ASSERT_TRUE(got);
    ASSERT_EQ(server.requestsTo(kContentPath).size(), 2);
    // The second request lacks gameBankVersion and contentGrade and is otherwise the same.
    EXPECT_EQ(server.requestsTo(kContentPath)[1].json(), selection);

    // A cached item that no longer passes is no fallback.
    runTask(journal.saveFactoryCheckpoint(
        key, Json{{"item", signedItem(selection, wordsPayload({hangmanWord("Mars")}))}}));
    server.queue(post, kContentPath, test::FakeResponse::drop());
    // The kept item has a correct digest, but the capital in "Mars" breaks the rule for hangman.
    // Kept items go through the same checks as new ones, and the load fails instead of reporting
    // the network.
    EXPECT_EQ(refusal([&] { runTask(cache.load(selection)); }),
              QStringLiteral("Incompatible native Arcade content"));
}
