/*
 * Checks the arcade's value types and pure calculations directly, with no hub, widgets or stored
 * data. The tests pin texts, catalogue order, filters, best scores, level fractions, launch
 * validation and language hints to exact values, so a change to the built-in lists or wording
 * shows up here. Rounds come from hubRound() and catalogue lists are compared through ids(), which
 * keeps order significant. The last test covers the one object with a signal, the current player.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/models/player_catalogue.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly::arcade;

namespace {

ArcadeGameSession hubRound(QString game, qint64 difficulty, std::optional<double> accuracy,
                           qint64 attempts = 4, qint64 correct = 2, qint64 durationMs = 1000) {
    ArcadeGameSession s;
    // The id must be built before game is moved from two lines below. It joins the parts without
    // separators, so game word_rocket, difficulty 2, accuracy 0.5 and 4 attempts give
    // word_rocket20.54; a missing accuracy contributes -1. Rounds differing just in correct or
    // durationMs would share an id.
    s.sessionId = game + QString::number(difficulty) + QString::number(accuracy.value_or(-1)) +
                  QString::number(attempts);
    s.gameId = std::move(game);
    s.difficulty = difficulty;
    s.accuracy = accuracy;
    s.attempts = attempts;
    s.correct = correct;
    s.durationMs = durationMs;
    return s;
}

QStringList ids(const QList<ArcadeGameDefinition>& games) {
    QStringList out;
    for (const ArcadeGameDefinition& g : games)
        out << g.id;
    return out;
}

} // namespace

TEST(ArcadeHubVocabulary, TextFormsAndLabels) {
    // The text form is the type name, a dot and the value name. The samples cover one value from
    // each enum, including names of several words, where the inner capitals must survive.
    EXPECT_EQ(arcadeEnumText(ArcadeCategory::wordProblems), "ArcadeCategory.wordProblems");
    EXPECT_EQ(arcadeEnumText(ArcadeAgeBand::thirteenPlus), "ArcadeAgeBand.thirteenPlus");
    EXPECT_EQ(arcadeEnumText(ArcadeAssessmentFamily::schoolReadiness),
              "ArcadeAssessmentFamily.schoolReadiness");
    EXPECT_EQ(arcadeEnumText(DevelopmentalSection::reasoning), "DevelopmentalSection.reasoning");
    EXPECT_EQ(arcadeEnumText(ActivityAvailability::limited), "ActivityAvailability.limited");
    EXPECT_EQ(arcadeEnumText(ArcadeContentAvailability::wrongScope),
              "ArcadeContentAvailability.wrongScope");
    EXPECT_EQ(arcadeEnumText(ArcadeInsightStatus::needsAttention),
              "ArcadeInsightStatus.needsAttention");
    EXPECT_EQ(arcadeEnumText(DevelopmentalStatus::ready), "DevelopmentalStatus.ready");

    QStringList statuses;
    // Joins the labels in list order, so the comparison fails on a reordered list as well as on a
    // changed label.
    for (DevelopmentalStatus s : developmentalStatuses())
        statuses << developmentalStatusLabel(s);
    EXPECT_EQ(statuses,
              QStringList({"EXPLORING", "PRACTISING", "CONSISTENT", "READY TO TRY NEXT"}));
    QStringList sections;
    for (DevelopmentalSection s : developmentalSections())
        sections << developmentalSectionLabel(s);
    EXPECT_EQ(sections, QStringList({"Reading & Language", "Numbers & Maths", "Visual Skills",
                                     "Listening & Auditory", "Memory & Sequencing",
                                     "Attention & Self-Regulation", "Patterns & Reasoning"}));
    EXPECT_EQ(activityAvailabilityLabel(ActivityAvailability::planned), "COMING SOON / PLANNED");
    EXPECT_EQ(arcadeAssessmentFamilyLabel(ArcadeAssessmentFamily::attention),
              "Attention & Executive Skills");
    EXPECT_EQ(arcadeCategoryLabel(ArcadeCategory::brain), "Brain Skills");
    EXPECT_EQ(arcadeCategoryDescription(ArcadeCategory::auditory),
              "Listen, remember and follow clues");
    EXPECT_EQ(arcadeContentAvailabilities().size(), 4);
    // Checks position, not just presence: this status has to be second in the list.
    EXPECT_EQ(arcadeInsightStatuses().indexOf(ArcadeInsightStatus::buildingEvidence), 1);

    const auto& achievements = arcadeAchievementDefinitions();
    ASSERT_EQ(achievements.size(), 14);
    // The first, eleventh and last entries fix the order of the list without repeating all 14
    // definitions.
    EXPECT_EQ(achievements.front().code, "FIRST_BOOSTER_SESSION");
    EXPECT_EQ(achievements.at(10).title, "7 Day Explorer");
    EXPECT_EQ(achievements.back().title, "1,000 Razur Earned");
    EXPECT_EQ(arcadeSkillDefinitions().size(), 29);
}

TEST(ArcadeHubVocabulary, CatalogueFiltersAndThePlayerCatalogue) {
    // Compared as ordered lists, so a new game, a removed one or a change of place in the
    // repository all need a matching edit here.
    EXPECT_EQ(
        ids(ArcadeCatalogueFilters::assessments()),
        QStringList({"quick_reading_check", "full_reading_profile", "attention_profile",
                     "maths_profile", "memory_check", "processing_profile", "language_profile",
                     "visual_profile", "auditory_profile", "school_readiness_profile"}));
    EXPECT_EQ(ids(ArcadeCatalogueFilters::playable()),
              QStringList({"word_rocket", "hangman", "spelling_bee", "memory_match", "cargo_recall",
                           "space_radar", "meteor_maths", "alien_riddles", "colour_clash",
                           "mission_supplies", "space_scan", "story_detective"}));

    const QList<PlayerCatalogueEntry> catalogue = mergePlayerCatalogue();
    // The expected list is derived from the repository by leaving out the checks. The merge must
    // therefore keep every other game, including those not yet playable, in repository order; the
    // count of 27 catches a change that alters both sides alike.
    QStringList expected;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
        if (!g.check)
            expected << g.id;
    QStringList got;
    for (const PlayerCatalogueEntry& e : catalogue)
        got << e.id();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), 27);
    for (const PlayerCatalogueEntry& e : catalogue) {
        // No entry offers French, whereas for Afrikaans an entry is available exactly when its
        // definition is playable.
        EXPECT_FALSE(e.available(QStringLiteral("fr"))) << e.id().toStdString();
        EXPECT_EQ(e.available(QStringLiteral("af")), e.definition().playable())
            << e.id().toStdString();
        // The section is dereferenced without a test, so each game in the merged catalogue needs a
        // section in DevelopmentalCatalogue.
        EXPECT_EQ(e.section(), *DevelopmentalCatalogue::byId(e.id()).section);
    }
    // A further entry changes nothing.
    EXPECT_EQ(mergePlayerCatalogue({catalogue.front()}).size(), catalogue.size());
    const auto bee =
        std::find_if(catalogue.begin(), catalogue.end(),
                     [](const PlayerCatalogueEntry& e) { return e.id() == "spelling_bee"; });
    // An assertion rather than an expectation, because the lines below dereference the iterator.
    ASSERT_NE(bee, catalogue.end());
    EXPECT_EQ(bee->section(), DevelopmentalSection::language);
    // An entry can belong to more sections than the one section() reports: this game's own section
    // is language, yet it is also found under auditory. Filtering by section() alone would lose it
    // there.
    EXPECT_TRUE(bee->inSection(DevelopmentalSection::auditory));
    EXPECT_FALSE(bee->inSection(DevelopmentalSection::maths));
}

TEST(ArcadeHubVocabulary, SnapshotFigures) {
    ArcadePlatformSnapshot snapshot;
    snapshot.sessions = {
        hubRound("word_rocket", 2, 0.5),
        hubRound("word_rocket", 2, 0.5, 6),         // equal accuracy: the earlier stays
        hubRound("word_rocket", 3, 0.4),            // another difficulty: its own key
        hubRound("hangman", 1, std::nullopt, 0, 0), // says nothing
        hubRound("hangman", 1, std::nullopt, 4, 1),
        hubRound("hangman", 1, 0.9),
        hubRound("quick_reading_check", 1, 0.7, 4, 2, 5000),
    };
    ArcadeAssessmentResult check;
    check.resultId = QStringLiteral("r1");
    // These rounds sit inside a check result and not in snapshot.sessions, which lets the figures
    // below show which of them count such modules.
    check.modules = {hubRound("memory_match", 1, 0.6), hubRound("space_radar", 1, 0.3)};
    snapshot.batteryResults = {check};

    const QList<ArcadeGameSession> performance =
        ArcadeSnapshotFigures::performanceSessions(snapshot);
    // Seven sessions and two modules make nine. The modules follow the sessions, hence positions 7
    // and 8.
    ASSERT_EQ(performance.size(), 9);
    EXPECT_EQ(performance.at(7).gameId, "memory_match");
    EXPECT_EQ(performance.at(8).gameId, "space_radar");

    const auto bests = ArcadeSnapshotFigures::personalBests(snapshot);
    // The sessions hold four pairs of game and difficulty: word_rocket at 2 and 3, hangman at 1
    // and the reading check at 1. Counting the two modules as well would give six.
    ASSERT_EQ(bests.size(), 4);
    const QString rocketKey =
        QStringLiteral("word_rocket:2:en:arcade-content-v1:arcade-indicators-v1");
    ASSERT_TRUE(bests.contains(rocketKey));
    // Both rounds at difficulty 2 have accuracy 0.5, so the attempts tell them apart: 4 belongs to
    // the earlier round and 6 to the later. A tie must not replace the stored best.
    EXPECT_EQ(bests.find(rocketKey)->attempts, 4);
    EXPECT_TRUE(
        bests.contains(QStringLiteral("word_rocket:3:en:arcade-content-v1:arcade-indicators-v1")));
    EXPECT_EQ(
        bests.find(QStringLiteral("hangman:1:en:arcade-content-v1:arcade-indicators-v1"))->accuracy,
        0.9);

    // Six rounds of 1000 ms and one of 5000 ms make 11000 ms. The check counts as a session here,
    // but the modules of the battery result add nothing.
    EXPECT_EQ(ArcadeSnapshotFigures::timePlayedMs(snapshot), 6 * 1000 + 5000);
    // Of the seven sessions the reading check is left out, which gives 6; the hangman round with
    // no attempts still counts. An id that the repository does not know is counted as a game, so
    // the next figure is 7.
    EXPECT_EQ(ArcadeSnapshotFigures::gamesPlayed(snapshot), 6);
    snapshot.sessions.append(hubRound("no_such_game", 1, 0.5));
    EXPECT_EQ(ArcadeSnapshotFigures::gamesPlayed(snapshot), 7);
}

TEST(ArcadeHubVocabulary, LevelsAndTheDailyFraction) {
    // Negative XP is treated as zero instead of producing a level below the first.
    EXPECT_EQ(ArcadeProgressionService::levelForXp(-50), ArcadeProgressionService::levelForXp(0));
    const ArcadeLevelProgress start = ArcadeProgressionService::levelForXp(0);
    EXPECT_EQ(start.xp, 0);
    EXPECT_EQ(start.fraction(), 0);
    // The fraction runs between the two thresholds of the level, not from zero: (850 - 500) /
    // (1200 - 500) = 350 / 700 = 0.5.
    const ArcadeLevelProgress mid = ArcadeProgressionService::levelForXp(850);
    EXPECT_EQ(mid.levelXp, 500);
    EXPECT_EQ(mid.nextLevelXp, 1200);
    EXPECT_DOUBLE_EQ(mid.fraction(), 0.5);
    EXPECT_FALSE(mid.name.isEmpty());

    ArcadeDailyChallengeState daily;
    // The default target is 3, as the later 1/3 shows, so 5 would be more than whole and is held
    // at 1. A target of 0 must give 0 and not a division by zero.
    daily.progress = 5;
    EXPECT_EQ(daily.fraction(), 1);
    daily.progress = 1;
    EXPECT_DOUBLE_EQ(daily.fraction(), 1.0 / 3);
    daily.target = 0;
    EXPECT_EQ(daily.fraction(), 0);
}

TEST(ArcadeHubVocabulary, PracticeLaunchValidatesAndCompares) {
    const ArcadePracticeLaunch a(1, QStringLiteral("word_rocket"), QStringLiteral("Your game"),
                                 QStringLiteral("af"));
    EXPECT_EQ(a.gameId(), "word_rocket");
    EXPECT_EQ(a.level(), 1);
    const ArcadePracticeLaunch same(1, QStringLiteral("word_rocket"), QStringLiteral("Your game"),
                                    QStringLiteral("af"));
    // Differs from the first just in its title, which is enough to make it unequal. The set then
    // keeps two of the three launches, which needs qHash and equality to agree.
    const ArcadePracticeLaunch other(1, QStringLiteral("word_rocket"), QStringLiteral("Assigned"),
                                     QStringLiteral("af"));
    EXPECT_EQ(a, same);
    EXPECT_EQ(qHash(a), qHash(same));
    EXPECT_NE(a, other);
    EXPECT_EQ(QSet<ArcadePracticeLaunch>({a, same, other}).size(), 2);

    struct Refused {
        int level;
        const char* game;
        const char* language;
    };
    // Rows vary one part of a launch at a time: an unknown game, a check in place of a game, a
    // language that is not offered, and a level out of range. Each must end in the same text,
    // whatever the reason.
    const Refused refused[] = {
        {1, "no_such_game", "en"}, {1, "quick_reading_check", "en"}, {1, "word_rocket", "fr"},
        {1, "word_rocket", ""},    {99, "word_rocket", "en"},
    };
    for (const Refused& r : refused) {
        try {
            ArcadePracticeLaunch(r.level, QString::fromLatin1(r.game), QStringLiteral("x"),
                                 QString::fromLatin1(r.language));
            // Reached just when the constructor accepts the row. It records the failure without
            // leaving the loop, so the remaining rows are still tried.
            ADD_FAILURE() << r.game << " " << r.level << " " << r.language;
        } catch (const ArcadeFormatError& e) {
            EXPECT_STREQ(e.what(), "This assigned Arcade activity is unavailable.");
        }
    }
    // A game that is coming soon.
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
        if (!g.check && !g.playable()) {
            // The level is taken from the game's own steps and the language is valid, so the
            // refusal can be put down to the game not being playable. One such game is enough,
            // hence the break.
            EXPECT_THROW(ArcadePracticeLaunch(DevelopmentalCatalogue::byId(g.id).steps.front(),
                                              g.id, QStringLiteral("x"), QStringLiteral("en")),
                         ArcadeFormatError);
            break;
        }
}

TEST(ArcadeHubVocabulary, LearnerLanguageHints) {
    struct Case {
        const char* learning;
        const char* language;
        std::optional<QString> hint;
        const char* library;
    };
    // The hint prefers the learning language and falls back to the other one when it is blank,
    // ignoring case and outer spaces. The library language looks at the second field alone and
    // does not trim: " Afrikaans " with its spaces gives en, while afrikaans gives af. A language
    // the arcade lacks, such as isiZulu, gives no hint, but the library still gets en.
    const Case cases[] = {
        {"Afrikaans", "English", QStringLiteral("af"), "en"},
        {"", " Afrikaans ", QStringLiteral("af"), "en"},
        {"  ", "afrikaans", QStringLiteral("af"), "af"},
        {"English", "Afrikaans", QStringLiteral("en"), "af"},
        {"isiZulu", "", std::nullopt, "en"},
        {"", "", std::nullopt, "en"},
    };
    for (const Case& c : cases) {
        ArcadeLearnerRecord r;
        r.learningLanguage = QString::fromUtf8(c.learning);
        r.language = QString::fromUtf8(c.language);
        EXPECT_EQ(r.languageHint(), c.hint) << c.learning << "/" << c.language;
        EXPECT_EQ(r.libraryLanguage(), c.library) << c.learning << "/" << c.language;
    }
}

TEST(ArcadeHubVocabulary, CurrentPlayerAnnouncesOnlyAChange) {
    CurrentArcadePlayer current;
    QSignalSpy changed(&current, &CurrentArcadePlayer::changed);
    EXPECT_FALSE(current.value());
    ArcadeRoutePlayer ann;
    ann.slug = QStringLiteral("a1");
    ann.name = QStringLiteral("Ann");
    current.remember(ann);
    // The repeated value must not emit, so the count stays at 1. Below, the slug is unchanged and
    // the new name alone brings it to 2, so the comparison covers more than the slug.
    current.remember(ann);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(current.value()->slug, "a1");
    ann.name = QStringLiteral("Bea");
    current.remember(ann);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(ArcadeRoutePlayer().guest());
    EXPECT_EQ(ArcadeRoutePlayer().name, "Explorer");
}
