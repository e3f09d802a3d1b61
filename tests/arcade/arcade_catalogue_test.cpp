/*
 * Pins down the static arcade catalogues and the links between them: games, checks, skills and the
 * developmental activities derived from the games. The first test walks through the whole of the
 * game and check lists and verifies that the ids they use to refer to one another resolve. The
 * next tests look up single entries and compare their fields. The last ones check the
 * developmental view, its sections, steps and labels. Nothing is set up or changed, so the tests
 * are independent; adding, removing or reordering entries means updating the counts, positions and
 * lists here.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly::arcade;

TEST(ArcadeCatalogues, GamesAndChecksInTheirOrder) {
    const auto& games = ArcadeGameRepository::all();
    // An ASSERT, because the fixed positions below would be out of range in a shorter list.
    ASSERT_EQ(games.size(), 37);
    EXPECT_EQ(games.front().id, "word_rocket");
    EXPECT_EQ(games.at(9).id, "quick_reading_check");
    EXPECT_EQ(games.back().id, "school_readiness_profile");
    QStringList checkGames;
    QStringList playable;
    for (const ArcadeGameDefinition& g : games) {
        // Exactly one of the two flags is set: a game is either available or announced, never both
        // and never neither.
        EXPECT_NE(g.enabled, g.planned) << g.id.toStdString();
        EXPECT_EQ(g.languages, QStringList({"en", "af"})) << g.id.toStdString();
        EXPECT_LE(g.lowestDifficulty, g.highestDifficulty) << g.id.toStdString();
        // Hangman has a picture of its own and all other games share one, so a new picture for a
        // game needs a change here.
        EXPECT_EQ(g.imageAsset, g.id == "hangman" ? "assets/images/lumarok/duvorur.png"
                                                  : "assets/images/lumarok/vessa.png")
            << g.id.toStdString();
        // Skills are referred to by id. A misspelt id gives null, which this loop reports together
        // with the game that uses it.
        for (const QString& skill : g.skills)
            EXPECT_NE(arcadeSkillById(skill), nullptr)
                << g.id.toStdString() << " " << skill.toStdString();
        // The category exists, but no game may be filed under it.
        EXPECT_NE(g.category, ArcadeCategory::wordProblems) << g.id.toStdString();
        // Check cards are collected whatever their state, while other games are collected only
        // when playable. A check that is playable therefore does not appear in the playable list
        // below.
        if (g.check)
            checkGames.append(g.id);
        else if (g.playable())
            playable.append(g.id);
    }
    // Compared as a list, so the order counts as well as the content. Enabling a planned game that
    // is not a check must add its id at the right place.
    EXPECT_EQ(playable,
              QStringList({"word_rocket", "hangman", "spelling_bee", "memory_match", "cargo_recall",
                           "space_radar", "meteor_maths", "alien_riddles", "colour_clash",
                           "mission_supplies", "space_scan", "story_detective"}));

    const auto& checks = ArcadeAssessmentRepository::all();
    ASSERT_EQ(checks.size(), 10);
    QStringList checkIds;
    for (const ArcadeAssessmentDefinition& c : checks) {
        checkIds.append(c.id);
        EXPECT_NE(c.enabled, c.planned) << c.id.toStdString();
        // Each check is also a game card, with the same state.
        const ArcadeGameDefinition* card = ArcadeGameRepository::byId(c.id);
        // An ASSERT, since the card is dereferenced in the lines that follow.
        ASSERT_NE(card, nullptr) << c.id.toStdString();
        EXPECT_TRUE(card->check) << c.id.toStdString();
        EXPECT_EQ(card->playable(), c.playable()) << c.id.toStdString();
        // The modules of a check must be playable games and not checks themselves. This rules out
        // a check that contains another check or leads to a game that cannot be started.
        for (const QString& module : c.modules) {
            const ArcadeGameDefinition* game = ArcadeGameRepository::byId(module);
            ASSERT_NE(game, nullptr) << module.toStdString();
            EXPECT_TRUE(game->playable() && !game->check) << module.toStdString();
        }
    }
    EXPECT_EQ(checkIds.first(), "quick_reading_check");
    // Compared as sets: both catalogues must hold the same checks, but they may list them in a
    // different order.
    EXPECT_EQ(QSet<QString>(checkIds.begin(), checkIds.end()),
              QSet<QString>(checkGames.begin(), checkGames.end()));

    const auto& skills = arcadeSkillDefinitions();
    ASSERT_EQ(skills.size(), 29);
    EXPECT_EQ(skills.front().id, "reading_fluency");
    EXPECT_EQ(skills.at(12).label, "Focus");
    EXPECT_EQ(skills.back().label, "Listening skills");
}

TEST(ArcadeCatalogues, LookUpByExactId) {
    const ArcadeGameDefinition* rocket = ArcadeGameRepository::byId("word_rocket");
    ASSERT_NE(rocket, nullptr);
    // The pointers are equal, so the lookup returns the entry of the shared list and not a copy of
    // it.
    EXPECT_EQ(rocket, &ArcadeGameRepository::all().front());
    EXPECT_EQ(rocket->launcherKind, ArcadeLauncherKind::arcadeMission);
    EXPECT_TRUE(rocket->isNew);
    // Ids are compared exactly. Different case, a trailing space or an empty id gives null and not
    // a near match, so callers have to test the result.
    for (const char* id : {"Word_Rocket", "WORD_ROCKET", "word_rocket ", ""})
        EXPECT_EQ(ArcadeGameRepository::byId(id), nullptr) << id;

    const ArcadeGameDefinition* memoryCard = ArcadeGameRepository::byId("memory_check");
    ASSERT_NE(memoryCard, nullptr);
    EXPECT_EQ(memoryCard->category, ArcadeCategory::memory);
    EXPECT_EQ(memoryCard->estimatedMinutes, 3);
    EXPECT_EQ(memoryCard->launcherKind, ArcadeLauncherKind::assessmentBattery);
    // The same id is looked up in both repositories: the card above holds what the launcher shows,
    // and this entry holds the games the check is made of.
    const ArcadeAssessmentDefinition* memoryCheck =
        ArcadeAssessmentRepository::byId("memory_check");
    ASSERT_NE(memoryCheck, nullptr);
    EXPECT_EQ(memoryCheck->modules, QStringList({"cargo_recall"}));
    EXPECT_TRUE(memoryCheck->isBattery());
    const ArcadeAssessmentDefinition* reading =
        ArcadeAssessmentRepository::byId("quick_reading_check");
    ASSERT_NE(reading, nullptr);
    // Unlike the memory check, which runs the game cargo_recall as its module, this one is no
    // battery and has a protocol version of its own.
    EXPECT_FALSE(reading->isBattery());
    EXPECT_EQ(reading->protocolVersion, "arcade-reading-v1");
    EXPECT_EQ(ArcadeAssessmentRepository::byId("Memory_check"), nullptr);

    const ArcadeGameDefinition* bee = ArcadeGameRepository::byId("spelling_bee");
    ASSERT_NE(bee, nullptr);
    EXPECT_TRUE(bee->existingGame);
    EXPECT_EQ(bee->highestDifficulty, 13);
    // The name is a fixed string and not the enumerator's spelling, so renaming the enumerator
    // must leave it alone.
    EXPECT_EQ(arcadeLauncherKindName(bee->launcherKind), "existing_bee");
    EXPECT_EQ(arcadeCategoryLabel(ArcadeCategory::brain), "Brain Skills");
}

TEST(DevelopmentalCatalogue, DescribesEveryGame) {
    const auto& activities = DevelopmentalCatalogue::activities();
    ASSERT_EQ(activities.size(), 37);
    // Activities and games match by position, not only by id. A game inserted in the middle has to
    // appear at the same index in both lists.
    for (qsizetype i = 0; i < activities.size(); ++i)
        EXPECT_EQ(activities.at(i).id(), ArcadeGameRepository::all().at(i).id);

    struct Case {
        const char* id;
        DevelopmentalSection section;
        const char* facet;
        const char* taskFamily;
        const char* contentVersion;
        QList<int> steps;
        ActivityAvailability availability;
    };
    const QList<int> oneToFive{1, 2, 3, 4, 5};
    // The rows are a sample across the sections and the three availabilities. Steps need not be
    // consecutive: story_detective has 1, 3 and 5, space_scan only 1, and memory_match runs to 20.
    // Both planned rows have "unpublished" as their content version.
    const Case cases[] = {
        {"word_rocket", DevelopmentalSection::language, "vocabulary.context", "sentence_gap",
         "word-rocket-v2", oneToFive, ActivityAvailability::limited},
        {"memory_match",
         DevelopmentalSection::memory,
         "memory.visual_pairs",
         "pair_match",
         "memory-match-v1",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         ActivityAvailability::playable},
        {"space_scan",
         DevelopmentalSection::visual,
         "visual.matching",
         "shape_match",
         "space_scan-v1",
         {1},
         ActivityAvailability::limited},
        {"story_detective",
         DevelopmentalSection::language,
         "comprehension.text",
         "passage_choice",
         "story-detective-v1",
         {1, 3, 5},
         ActivityAvailability::limited},
        {"quick_reading_check", DevelopmentalSection::language, "reading.quick_reading_check",
         "quick_reading_check", "session-passage-id", oneToFive, ActivityAvailability::playable},
        {"echo_mission", DevelopmentalSection::auditory, "auditory.echo_mission", "echo_mission",
         "unpublished", oneToFive, ActivityAvailability::planned},
        {"attention_profile", DevelopmentalSection::attention, "focus.attention_profile",
         "attention_profile", "attention_profile-v1", oneToFive, ActivityAvailability::playable},
        {"code_breaker", DevelopmentalSection::reasoning, "logic.code_breaker", "code_breaker",
         "unpublished", oneToFive, ActivityAvailability::planned},
    };
    for (const Case& c : cases) {
        const DevelopmentalActivity& a = DevelopmentalCatalogue::byId(c.id);
        EXPECT_EQ(a.section, c.section) << c.id;
        EXPECT_EQ(a.facet, c.facet) << c.id;
        EXPECT_EQ(a.taskFamily, c.taskFamily) << c.id;
        // Derived from the task family and not from the id: word_rocket has the family
        // "sentence_gap", which gives "sentence_gap-practice-v1".
        EXPECT_EQ(a.protocolVersion, QString(c.taskFamily) + "-practice-v1") << c.id;
        EXPECT_EQ(a.contentVersion, c.contentVersion) << c.id;
        EXPECT_EQ(a.steps, c.steps) << c.id;
        EXPECT_EQ(a.availability(), c.availability) << c.id;
    }

    const DevelopmentalActivity& bee = DevelopmentalCatalogue::byId("spelling_bee");
    // An activity has one main section but can count for more. Spelling counts for language and
    // auditory, and the memory line shows that this is not true of every section.
    EXPECT_TRUE(bee.countsFor(DevelopmentalSection::language));
    EXPECT_TRUE(bee.countsFor(DevelopmentalSection::auditory));
    EXPECT_FALSE(bee.countsFor(DevelopmentalSection::memory));
    // The section and the arcade category are separate: space_scan lies in the visual section
    // above, while its game stays in the focus category.
    EXPECT_EQ(DevelopmentalCatalogue::byId("space_scan").definition.category,
              ArcadeCategory::focus);
    // The title shown can differ from the id, so neither can be worked out from the other.
    EXPECT_EQ(DevelopmentalCatalogue::byId("alien_riddles").title, "Alien Patterns");
    // An unknown id throws here, where the two repositories return null. This lookup returns a
    // reference and has no empty result to give.
    EXPECT_THROW(DevelopmentalCatalogue::byId("Word_Rocket"), ArcadeStateError);
}

TEST(DevelopmentalCatalogue, StepsAndTheirLabels) {
    const DevelopmentalActivity& story = DevelopmentalCatalogue::byId("story_detective");
    const DevelopmentalActivity& rocket = DevelopmentalCatalogue::byId("word_rocket");
    // Picks the highest step that is not above the requested one, and the lowest step when there
    // is none. With steps 1, 3 and 5, a request for 4 gives 3 and a request for 0 gives 1; with
    // steps 1 to 5, a request for 9 gives 5.
    EXPECT_EQ(story.compatibleStep(4), 3);
    EXPECT_EQ(story.compatibleStep(5), 5);
    EXPECT_EQ(story.compatibleStep(0), 1);
    EXPECT_EQ(rocket.compatibleStep(0), 1);
    EXPECT_EQ(rocket.compatibleStep(9), 5);
    // The request is first mapped to a compatible step, and the label then counts its place in the
    // list: 4 becomes step 3, the second of 1, 3 and 5, hence tier 2. word_rocket uses the other
    // wording, for practice steps.
    EXPECT_EQ(story.stepLabel(4), "Content tier 2");
    EXPECT_EQ(story.stepLabel(1), "Content tier 1");
    EXPECT_EQ(rocket.stepLabel(3), "Practice step 3");
}
