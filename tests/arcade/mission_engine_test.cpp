/*
 * Exercises a mission from the making of its trials to the session recorded at the end, and then
 * the Json reader and content tables behind it. An engine either generates eight trials or takes
 * eight handed to it; callers read current(), pass a choice and a time to answer(), and may ask
 * for a session only once complete() is true. The helpers play missions through, build radar
 * trials and record sessions with fixed arguments, so the tests differ only in what they vary.
 * Fixed random seeds make any failure repeatable.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_mission_trial_json.h"
#include "app/features/gamification/arcade/missions/arcade_mission_content.h"
#include "app/features/gamification/arcade/missions/arcade_mission_engine.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Returns the message as a value so that refusals can be compared in a table. The fallback text
// stands for a call that did not throw, and it matches none of the expected messages. Exceptions
// outside the TessalyException family pass through.
QString failureText(const std::function<void()>& call) {
    try {
        call();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

// The eight trials of a mission, each answered with its answer (a signal let pass when none).
QList<ArcadeMissionTrial> playThrough(ArcadeMissionEngine& engine) {
    QList<ArcadeMissionTrial> trials;
    // The loop has to ask complete(), because current() keeps returning the eighth trial after the
    // mission has ended.
    while (!engine.complete()) {
        // The trial is stored before answering, since answer() moves the engine on to the next
        // one.
        trials.append(engine.current());
        engine.answer(engine.current().answer, 100);
    }
    return trials;
}

QList<ArcadeMissionTrial> trialsOf(const QString& game, int level, quint32 seed = 7,
                                   const QString& language = QStringLiteral("en")) {
    QRandomGenerator random(seed);
    ArcadeMissionEngine engine(game, level, language, random);
    return playThrough(engine);
}

// For a diamond the answer stays unset, which means that doing nothing is the correct response.
// The lone option is still offered, so a wrong launch is possible.
ArcadeMissionTrial radarTrial(bool target) {
    ArcadeMissionTrial t;
    t.prompt = target ? QStringLiteral("★") : QStringLiteral("◆");
    t.options = {QStringLiteral("Launch")};
    if (target)
        t.answer = QStringLiteral("Launch");
    t.target = target;
    return t;
}

// Every argument is fixed, so differences between two sessions come from the engine alone. The
// engine must have finished its mission, otherwise session() throws.
ArcadeGameSession sessionOf(const ArcadeMissionEngine& engine) {
    return engine.session(ArcadeTime::fromMicros(2'000'000), QStringLiteral("windows"), 1000,
                          QStringLiteral("kiran"), QStringLiteral("s1"),
                          {QStringLiteral("inhibition")}, ArcadeTime::fromMicros(1'000'000));
}

} // namespace

TEST(MissionEngine, GenerationRules) {
    // One row names a game and level, and its check receives all eight trials of a played mission.
    // The description is printed with any failure inside the check.
    struct Rule {
        const char* what;
        const char* game;
        int level;
        std::function<void(const QList<ArcadeMissionTrial>&)> check;
    };
    const QString star = QStringLiteral("★");
    const std::vector<Rule> rules{
        {"focus has five stars and three diamonds", "space_radar", 2,
         [&](const QList<ArcadeMissionTrial>& trials) {
             int stars = 0;
             for (const auto& t : trials) {
                 stars += t.prompt == star;
                 EXPECT_EQ(t.target, t.prompt == star);
                 // An answer exists exactly when the signal is a star; the order of stars and
                 // diamonds is not fixed by this rule.
                 EXPECT_EQ(t.answer.has_value(), t.prompt == star);
                 EXPECT_EQ(t.options, QStringList{"Launch"});
             }
             EXPECT_EQ(stars, 5);
         }},
        {"colour clash alternates ink and word, the ink never the word", "colour_clash", 3,
         [](const QList<ArcadeMissionTrial>& trials) {
             const QList<qint64> inks{0xFF75E6CE, 0xFFFFD878, 0xFFB49CFF, 0xFFFF9AAD};
             const QStringList names{"green", "yellow", "purple", "pink"};
             for (qsizetype n = 0; n < trials.size(); ++n) {
                 const auto& t = trials[n];
                 // The two lists are parallel, so the index of the ink gives its colour name.
                 const QString inkName = names[inks.indexOf(*t.ink)];
                 // With ink and word always in conflict, the answer shows which rule was followed:
                 // ink name on even indices, written word on odd ones.
                 EXPECT_NE(inkName, t.prompt);
                 EXPECT_EQ(t.rule, n % 2 == 0 ? "INK COLOUR" : "WRITTEN WORD");
                 EXPECT_EQ(*t.answer, n % 2 == 0 ? inkName : t.prompt);
             }
         }},
        {"meteor maths at level 5 divides at trial 4 and multiplies at 2, 6 and 8", "meteor_maths",
         5,
         [](const QList<ArcadeMissionTrial>& trials) {
             for (qsizetype n = 0; n < trials.size(); ++n) {
                 const QString& p = trials[n].prompt;
                 // The index starts at 0 while the rule's title counts from 1, so n == 3 is trial
                 // 4.
                 EXPECT_EQ(p.contains(QStringLiteral("÷")), n == 3) << p.toStdString();
                 EXPECT_EQ(p.contains(QStringLiteral("×")), n == 1 || n == 5 || n == 7)
                     << p.toStdString();
                 EXPECT_EQ(p.contains(QStringLiteral("+")), n % 2 == 0) << p.toStdString();
             }
             // Splitting on spaces puts the dividend at 0, the sign at 1 and the divisor at 2. A
             // prompt beginning "24 ÷ 6" must therefore have the answer 4.
             const QStringList division = trials[3].prompt.split(QLatin1Char(' '));
             EXPECT_EQ(division[0].toInt() / division[2].toInt(), trials[3].answer->toInt());
         }},
        {"meteor maths at level 3 never multiplies", "meteor_maths", 3,
         [](const QList<ArcadeMissionTrial>& trials) {
             for (qsizetype n = 0; n < trials.size(); ++n) {
                 const QString& p = trials[n].prompt;
                 EXPECT_FALSE(p.contains(QStringLiteral("×")) || p.contains(QStringLiteral("÷")));
                 // The signs are matched with the spaces around them, and the minus is the
                 // typographic one, so a plain hyphen would not count.
                 EXPECT_TRUE(p.contains(n % 2 ? QStringLiteral(" − ") : QStringLiteral(" + ")));
             }
         }},
        {"cargo is two long at level 1", "cargo_recall", 1,
         [](const QList<ArcadeMissionTrial>& trials) {
             for (const auto& t : trials)
                 EXPECT_EQ(t.sequence.size(), 2);
         }},
        {"cargo is six long at level 5", "cargo_recall", 5,
         [](const QList<ArcadeMissionTrial>& trials) {
             for (const auto& t : trials) {
                 EXPECT_EQ(t.sequence.size(), 6);
                 // The position is the last word of the prompt, less one closing character: "3?"
                 // becomes 3. Prompts count from 1, so the answer is then sequence[2].
                 const int p = t.prompt.split(QLatin1Char(' ')).last().chopped(1).toInt();
                 EXPECT_EQ(t.answer, t.sequence[p - 1]);
             }
         }},
        {"the word game shows the completed sentence afterwards", "word_rocket", 1,
         [](const QList<ArcadeMissionTrial>& trials) {
             QSet<QString> seen;
             for (const auto& t : trials) {
                 // The prompt is copied first because QString::replace changes the string it is
                 // called on, and the trial is const.
                 EXPECT_EQ(t.explanation, QString(t.prompt).replace("___", *t.answer));
                 seen.insert(t.prompt);
             }
             // Eight different prompts mean that no sentence is repeated within a mission.
             EXPECT_EQ(seen.size(), 8);
         }},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        for (quint32 seed : {1u, 2u, 3u})
            rule.check(trialsOf(QLatin1String(rule.game), rule.level, seed));
    }

    // Every generated trial offers its answer among four distinct options (the radar one).
    for (const QString& game : ArcadeMissionEngine::games())
        for (int level = 1; level <= 5; ++level)
            for (const ArcadeMissionTrial& t : trialsOf(game, level, quint32(level))) {
                // The radar offers a single button and every other game four choices, so the
                // expected count depends on the game.
                const qsizetype expected = game == QLatin1String("space_radar") ? 1 : 4;
                EXPECT_EQ(t.options.size(), expected) << game.toStdString();
                EXPECT_EQ(QSet<QString>(t.options.begin(), t.options.end()).size(), expected);
                // Radar trials that should be let pass have no answer, so there is nothing to look
                // for among the options.
                if (t.answer)
                    EXPECT_TRUE(t.options.contains(*t.answer)) << game.toStdString();
            }

    // A difference of zero offers 0, 1, 2 and 3.
    bool found = false;
    // Whether a subtraction comes out as zero depends on the draw, so seeds are tried until one
    // does. The check on found below keeps the test from passing when no such trial was ever seen.
    for (quint32 seed = 0; seed < 400 && !found; ++seed)
        for (const ArcadeMissionTrial& t : trialsOf(QStringLiteral("meteor_maths"), 1, seed))
            if (t.answer == QStringLiteral("0")) {
                QStringList sorted = t.options;
                // Options arrive in no promised order. Sorting them as text is enough because all
                // four are single digits.
                sorted.sort();
                EXPECT_EQ(sorted, (QStringList{"0", "1", "2", "3"}));
                found = true;
            }
    EXPECT_TRUE(found);

    // Levels outside 1..5 are held to it; the radar window follows the level.
    QRandomGenerator random(1);
    // The windows follow 2200 - 180 * level using the held level: asking for 9 is held to 5 and
    // gives 1300, not a negative time.
    for (const auto& [asked, held, window] :
         std::vector<std::tuple<int, int, int>>{{0, 1, 2020}, {2, 2, 1840}, {9, 5, 1300}}) {
        ArcadeMissionEngine engine(QStringLiteral("space_radar"), asked, QStringLiteral("en"),
                                   random);
        EXPECT_EQ(engine.band(), held);
        EXPECT_EQ(engine.level(), held);
        EXPECT_EQ(engine.focusWindow(), window);
    }
    // Afrikaans texts follow a code that starts with "af".
    const auto af = trialsOf(QStringLiteral("space_radar"), 1, 3, QStringLiteral("AF-za"));
    // The code "AF-za" shows that neither capitals nor a region suffix stop Afrikaans from being
    // chosen.
    EXPECT_EQ(af[0].options, QStringList{"Lanseer"});
}

TEST(MissionEngine, Refusals) {
    QRandomGenerator random(5);
    // The engine is built only to see whether its constructor throws, so the lambda returns
    // nothing.
    const auto engine = [&](const char* game,
                            std::optional<QList<ArcadeMissionTrial>> trials = std::nullopt,
                            const char* language = "en") {
        ArcadeMissionEngine e(QLatin1String(game), 2, QLatin1String(language), random,
                              std::move(trials));
    };
    QRandomGenerator r2(6);
    ArcadeMissionEngine finished(QStringLiteral("meteor_maths"), 2, QStringLiteral("en"), r2);
    playThrough(finished);
    // This engine has accepted no answer, so it serves the refusals that concern a mission in
    // progress.
    ArcadeMissionEngine fresh(QStringLiteral("meteor_maths"), 2, QStringLiteral("en"), r2);
    // The calls are only stored here and run in the loop below. Seven handed trials are refused
    // because a mission needs eight. The content tables are stricter than the engine: story level
    // 6 is an error where the engine holds a level to 5, and the word table refuses "af-ZA", which
    // the story table accepts.
    const std::vector<std::pair<std::function<void()>, QString>> cases{
        {[&] { engine("hangman"); }, "Unsupported Arcade mission."},
        {[&] { engine("space_radar", QList<ArcadeMissionTrial>(7, radarTrial(true))); },
         "Unsupported Arcade mission."},
        {[&] { finished.answer(std::nullopt, 10); }, "This mission has already finished."},
        {[&] { fresh.answer(fresh.current().answer, -1); }, "Invalid argument: elapsedMs"},
        {[&] { fresh.answer(QStringLiteral("not shown"), 10); }, "Choose a shown option."},
        {[&] { sessionOf(fresh); }, "Complete the mission before recording it."},
        {[&] { engine("story_detective", std::nullopt, "fr"); },
         "Unsupported Story Detective language or difficulty."},
        {[&] { ArcadeWordContent::forDifficulty(QStringLiteral("af-ZA"), 2); },
         "Unsupported vocabulary selection."},
        {[&] { ArcadeStoryContent::forDifficulty(6, QStringLiteral("en")); },
         "Unsupported Story Detective language or difficulty."},
    };
    for (const auto& [call, text] : cases)
        EXPECT_EQ(failureText(call), text);
    // A French word mission plays the English items.
    ArcadeMissionEngine french(QStringLiteral("word_rocket"), 1, QStringLiteral("fr"), random);
    EXPECT_TRUE(french.current().prompt.contains(QStringLiteral("___")));
    // A refused ninth answer must not disturb a finished mission, which can still be recorded with
    // its eight attempts.
    EXPECT_EQ(sessionOf(finished).attempts, 8);
    EXPECT_EQ(fresh.answered(), 0); // nothing refused was recorded
}

TEST(MissionEngine, HandedTrialsRadarErrorsAndReactionTimes) {
    QRandomGenerator random(9);
    // star passed, diamond answered, diamond passed, star answered, then four stars answered.
    QList<ArcadeMissionTrial> trials{radarTrial(true), radarTrial(false), radarTrial(false)};
    for (int i = 0; i < 5; ++i)
        trials.append(radarTrial(true));
    // Marks one trial so that the test can tell whether handed trials are played in the order
    // given.
    trials[4].prompt = QStringLiteral("handed 4");
    ArcadeMissionEngine radar(QStringLiteral("space_radar"), 3, QStringLiteral("en"), random,
                              trials);
    const std::optional<QString> launch = QStringLiteral("Launch");
    // The expected fields are correct, omission, commission and reaction time. Letting a star pass
    // is an omission and launching at a diamond is a commission. Every step is sent with 300 ms,
    // but only the correct launch keeps it: a pass has no reaction to measure and a wrong launch
    // is not counted.
    const QList<std::pair<std::optional<QString>, ArcadeMissionResponse>> steps{
        {std::nullopt, {false, true, false, std::nullopt}},
        {launch, {false, false, true, std::nullopt}},
        {std::nullopt, {true, false, false, std::nullopt}},
        {launch, {true, false, false, 300}},
    };
    for (const auto& [choice, expected] : steps)
        EXPECT_EQ(radar.answer(choice, 300), expected);
    // Four answers have been given, so the trial at index 4 is now showing.
    EXPECT_EQ(radar.current().prompt, "handed 4");
    for (qint64 ms : {400, 500, 600, 700})
        radar.answer(launch, ms);
    EXPECT_EQ(radar.current().prompt, "★"); // the eighth stays
    // The first two trials were errors and the remaining six were correct, which makes one
    // unbroken run of six.
    EXPECT_EQ(radar.bestStreak(), 6);
    const ArcadeGameSession s = sessionOf(radar);
    EXPECT_EQ(s.omissionErrors, 1);
    EXPECT_EQ(s.commissionErrors, 1);
    EXPECT_EQ(s.correct, 6);
    // Six correct out of eight is 0.75, and letting a diamond pass counts among the correct ones.
    EXPECT_EQ(s.accuracy, 0.75);
    EXPECT_EQ(s.score, 600);
    EXPECT_EQ(s.highestStreak, 6);
    // Handed trials that carry no cognitive step still record the ordinary version strings of the
    // game.
    EXPECT_EQ(s.contentVersion, "space_radar-v1");
    EXPECT_EQ(s.measurementVersion, "arcade-assessment-fixed-v1");
    // The skill id passed in by sessionOf receives the mission's accuracy as its result.
    EXPECT_EQ(s.skillResults.entries(), (QList<std::pair<QString, double>>{{"inhibition", 0.75}}));
    EXPECT_EQ(*s.extraMetrics.find("finalDifficulty"), ArcadeNumber(qint64(3)));

    // Colour answers keep their time; maths answers keep none.
    const auto firstAnswer = [](const char* game) {
        QRandomGenerator r(2);
        ArcadeMissionEngine e(QLatin1String(game), 1, QStringLiteral("en"), r);
        return e.answer(e.current().answer, 734);
    };
    // The same 734 ms is sent to both games, so the difference lies in which games measure
    // reactions, not in the input.
    EXPECT_EQ(firstAnswer("colour_clash").reactionMs, 734);
    EXPECT_EQ(firstAnswer("meteor_maths").reactionMs, std::nullopt);
    QRandomGenerator r3(4);
    ArcadeMissionEngine maths(QStringLiteral("meteor_maths"), 1, QStringLiteral("en"), r3);
    playThrough(maths);
    const ArcadeGameSession m = sessionOf(maths);
    // These are optionals tested for presence. With no times kept the figures must be absent, and
    // a stored 0 would fail here as well.
    EXPECT_FALSE(m.reactionTimeMean || m.reactionTimeMedian || m.reactionTimeVariability);
    EXPECT_FALSE(m.omissionErrors || m.commissionErrors);

    // The summary's figures, checked against Python's statistics module: six correct colour
    // answers give mean 744, median 689.5, population deviation 246.785...; one gives no spread.
    const auto colourSession = [](const QList<qint64>& times) {
        QRandomGenerator r(11);
        ArcadeMissionEngine e(QStringLiteral("colour_clash"), 2, QStringLiteral("af"), r);
        for (int i = 0; i < 8; ++i) {
            const ArcadeMissionTrial& t = e.current();
            if (i < times.size()) {
                e.answer(t.answer, times[i]);
                continue;
            }
            for (const QString& o : t.options)
                if (o != *t.answer) {
                    e.answer(o, 50);
                    // Stopping here keeps it to one answer per trial; the engine has already moved
                    // on, so another pass would answer the next trial with this one's options.
                    break;
                }
        }
        return sessionOf(e);
    };
    // The times add up to 4464, and 4464 / 6 = 744. The two middle times are 645 and 734, which
    // average 689.5. Including the two wrong answers would have given a mean of 570.5.
    const ArcadeGameSession six = colourSession({734, 512, 890, 645, 1203, 480});
    EXPECT_DOUBLE_EQ(*six.reactionTimeMean, 744.0);
    EXPECT_DOUBLE_EQ(*six.reactionTimeMedian, 689.5);
    EXPECT_NEAR(*six.reactionTimeVariability, 246.78533181694573, 1e-9);
    EXPECT_EQ(six.language, "af");
    // With an odd count the median is the middle time itself: 512, 645, 734, 890, 1203 gives 734.
    const ArcadeGameSession odd = colourSession({734, 512, 890, 645, 1203});
    EXPECT_DOUBLE_EQ(*odd.reactionTimeMedian, 734.0);
    EXPECT_NEAR(*odd.reactionTimeVariability, 237.3953664248736, 1e-9);
    const ArcadeGameSession one = colourSession({734});
    EXPECT_EQ(one.reactionTimeMean, 734.0);
    EXPECT_EQ(one.reactionTimeMedian, 734.0);
    // A single time has a mean and a median but no spread, and that is reported as absent rather
    // than as 0.
    EXPECT_EQ(one.reactionTimeVariability, std::nullopt);
    EXPECT_EQ(one.highestStreak, 1);
}

TEST(MissionEngine, CognitiveTrialsChangeTheSessionsVersions) {
    QRandomGenerator random(1);
    QList<ArcadeMissionTrial> trials(8, radarTrial(true));
    for (ArcadeMissionTrial& t : trials)
        t.cognitiveStep = 7;
    // A window carried by the trial takes precedence over the one for the level, which would be
    // 1840 at level 2. The other trials have none, so the window is read before any answer is
    // given.
    trials[0].responseWindowMs = 4100;
    ArcadeMissionEngine e(QStringLiteral("space_radar"), 2, QStringLiteral("en"), random, trials);
    EXPECT_EQ(e.focusWindow(), 4100);
    playThrough(e);
    const ArcadeGameSession s = sessionOf(e);
    // Trials with a cognitive step change both version strings, which keeps these results apart
    // from those of the ordinary missions.
    EXPECT_EQ(s.contentVersion, "arcade-cognitive-v2");
    EXPECT_EQ(s.measurementVersion, "arcade-cognitive-v2");
    EXPECT_EQ(*s.extraMetrics.find("cognitiveStep"), ArcadeNumber(qint64(7)));
}

TEST(MissionTrialMap, ReadsTypedMembersAndRefusesMistypedOnes) {
    // Holds every member the reader knows, with valid types, and serves as the base that the
    // broken cases alter. The ink is the largest unsigned 32-bit value, the upper limit of what is
    // accepted.
    const Json full{{"trialId", "trial_3"},
                    {"prompt", "p"},
                    {"options", {"a", "b"}},
                    {"answer", "a"},
                    {"sequence", {"x"}},
                    {"clue", "c"},
                    {"target", false},
                    {"ink", 4294967295LL},
                    {"rule", "r"},
                    {"passage", "s"},
                    {"explanation", "e"},
                    {"cognitiveStep", 4},
                    {"frameInk", 0},
                    {"previewMs", 1800},
                    {"responseWindowMs", 900},
                    {"reference", "cg2:0,0,0,0"},
                    {"flankers", {"f", "g"}}};
    const ArcadeMissionTrial t = missionTrialFromJson(full);
    EXPECT_EQ(t.sequence, QStringList{"x"});
    EXPECT_EQ(t.target, false);
    EXPECT_EQ(t.ink, 4294967295LL);
    EXPECT_EQ(t.cognitiveStep, 4);
    EXPECT_EQ(t.flankers, (QStringList{"f", "g"}));
    EXPECT_EQ(t.reference, "cg2:0,0,0,0");
    // An optional member may be missing or null with the same result: an unset value, or an empty
    // list for the flankers.
    const ArcadeMissionTrial bare = missionTrialFromJson(Json{{"prompt", "p"},
                                                              {"options", Json::array()},
                                                              {"sequence", Json::array()},
                                                              {"answer", nullptr},
                                                              {"flankers", nullptr}});
    EXPECT_FALSE(bare.answer || bare.target || bare.ink || bare.previewMs);
    EXPECT_TRUE(bare.flankers.isEmpty());

    // A null value here means that the key is removed, so those rows test missing required
    // members. The ink rows reject a fraction, a negative number and 4294967296, one above the
    // limit. The previewMs value 2.0 is refused although it is whole, because Json stores it as a
    // floating-point number.
    const std::vector<std::pair<const char*, Json>> broken{
        {"prompt", nullptr},   {"prompt", 3},          {"options", "a"},
        {"options", {"a", 1}}, {"sequence", nullptr},  {"answer", 1},
        {"target", "yes"},     {"ink", 1.5},           {"ink", -1},
        {"ink", 4294967296LL}, {"cognitiveStep", "4"}, {"previewMs", 2.0},
        {"flankers", "f"},     {"reference", false},   {"explanation", Json::array()},
    };
    for (const auto& [key, value] : broken) {
        // Starting from a new copy each time leaves exactly one fault in the map, so the refusal
        // can only come from that member.
        Json map = full;
        if (value.is_null())
            map.erase(key);
        else
            map[key] = value;
        EXPECT_TRUE(failureText([&] {
                        missionTrialFromJson(map);
                    }).startsWith("Invalid Arcade mission trial"))
            << key << " " << value.dump();
    }
}

TEST(MissionContent, StoryAndWordTables) {
    const auto& stories = ArcadeStoryContent::all();
    // The list must have this size before it is indexed: 24 English stories come first, followed
    // by their 24 Afrikaans counterparts in the same order.
    ASSERT_EQ(stories.size(), 48);
    for (qsizetype i = 0; i < 24; ++i) {
        const ArcadeStoryItem& en = stories[i];
        const ArcadeStoryItem& af = stories[i + 24];
        // Only the language prefix may differ, so "en-t2-cart" is paired with "af-t2-cart".
        EXPECT_EQ(af.id, QString(en.id).replace(0, 2, "af"));
        EXPECT_EQ(af.skill, en.skill);
        // Stories are grouped in eights by tier: index 7 is still tier 1, index 8 starts tier 2
        // and index 16 starts tier 3.
        EXPECT_TRUE(en.id.startsWith("en-t" + QString::number(i / 8 + 1) + "-"));
        for (const ArcadeStoryItem* item : {&en, &af}) {
            EXPECT_EQ(item->options.size(), 4);
            // The table keeps the right answer as the first option, so the order stored here must
            // not be shown to a player as it stands.
            EXPECT_EQ(item->options.front(), item->answer);
            EXPECT_EQ(QSet<QString>(item->options.begin(), item->options.end()).size(), 4);
            EXPECT_FALSE(item->passage.isEmpty() || item->question.isEmpty() ||
                         item->explanation.isEmpty());
            // Counts end marks that are followed by a space or the end of the text. A closing
            // quote counts as one too, so a sentence ending in a full stop and then a quote is
            // counted once, not twice.
            const qsizetype sentences = item->passage.count(QRegularExpression("[.?!”](\\s|$)"));
            const int tier = i / 8 + 1;
            if (tier == 1)
                EXPECT_EQ(sentences, 2) << item->id.toStdString();
            else if (tier == 2)
                EXPECT_EQ(sentences, 4) << item->id.toStdString();
            else
                EXPECT_TRUE(sentences >= 3 && sentences <= 6) << item->id.toStdString();
        }
    }
    EXPECT_EQ(stories[0].passage, "Vessa wears a blue hat. Her bag is red.");
    EXPECT_EQ(stories[24].options, (QStringList{"Blou", "Rooi", "Groen", "Geel"}));

    const auto tierOf = [](int level, const char* language) {
        QStringList ids;
        for (const ArcadeStoryItem& item :
             ArcadeStoryContent::forDifficulty(level, QLatin1String(language)))
            ids << item.id;
        return ids;
    };
    // Levels 1 and 2 share tier 1, level 4 reads tier 2 and level 5 reads tier 3, with eight
    // stories each time. A region suffix after a hyphen or an underscore is accepted, in either
    // case.
    EXPECT_EQ(tierOf(4, "af-ZA").size(), 8);
    EXPECT_EQ(tierOf(4, "AF_za").front(), "af-t2-cart");
    EXPECT_EQ(tierOf(1, "en"), tierOf(2, "en"));
    EXPECT_EQ(tierOf(5, "en").front(), "en-t3-solar");
    EXPECT_EQ(tierOf(2, "en").last(), "en-t1-lamp");

    for (const char* language : {"en", "af"})
        for (int level = 1; level <= 5; ++level) {
            const auto items = ArcadeWordContent::forDifficulty(QLatin1String(language), level);
            // Ten items per level leave more than the eight that one mission uses.
            ASSERT_EQ(items.size(), 10);
            for (const QStringList& item : items) {
                ASSERT_EQ(item.size(), 5);
                // The completed sentence is made by replacing the blank, so there must be exactly
                // one. QString::count includes overlapping matches, so a blank of four underscores
                // would count as two and fail.
                EXPECT_EQ(item[0].count("___"), 1) << item[0].toStdString();
                // An item holds the sentence, the answer and then three wrong words, so mid(2) is
                // the wrong words alone and must not contain the answer.
                EXPECT_FALSE(item.mid(2).contains(item[1])) << item[0].toStdString();
                EXPECT_EQ(QSet<QString>(item.begin() + 1, item.end()).size(), 4);
            }
        }
    EXPECT_EQ(ArcadeWordContent::forDifficulty("en", 5).front(),
              (QStringList{"The sample came from only one class, so the conclusion may not be ___ "
                           "of the whole school.",
                           "representative", "responsible", "reversible", "responsive"}));
    EXPECT_EQ(ArcadeWordContent::forDifficulty("af", 1).front(),
              (QStringList{"Die kat slaap op die ___.", "mat", "man", "mes", "mop"}));
}
