/*
 * Builds small Arcade journals in memory, runs the insights service on them and checks the section
 * statuses, evidence, trends and failures it reports. A test usually starts from a journal with
 * one player's rounds, changes one detail and looks up the affected section or game in the
 * resulting report. The lookups hand back references and pointers into that report, so it has to
 * stay alive while they are read. The last test puts the cache in front of the same service and
 * counts how often a report is really computed.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"
#include "tests/arcade/insights_fixtures.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

using test::playedRound;

// Shared by the tests as the player whose evidence may be read. Rounds built without an explicit
// player are accepted under this scope, while those given "amara" are refused.
const ArcadeInsightScope kScope(QStringLiteral("scope-1"), QStringLiteral("kiran"));

// The language set here is the profile's, not that of the rounds. A round carries its own
// language, and the two must agree for it to count as evidence.
ArcadePlatformSnapshot journalOf(QList<ArcadeGameSession> rounds,
                                 const QString& language = QStringLiteral("en")) {
    ArcadePlatformSnapshot s;
    s.profile.language = language;
    s.sessions = std::move(rounds);
    return s;
}

// Returns a reference into the report, so a caller that keeps it needs a named report. A section
// that is absent throws, which fails the test instead of giving a misleading default.
const ArcadeSectionInsight& section(const ArcadeSkillInsightsReport& r, DevelopmentalSection s) {
    for (const ArcadeSectionInsight& i : r.sections)
        if (i.section == s)
            return i;
    throw std::logic_error("no section");
}

// A pointer into a report that outlives the report dangles: a temporary report is refused.
const ArcadeActivityEvidence* evidenceOf(ArcadeSkillInsightsReport&&, const QString&) = delete;
// Searches the sections in report order and returns the first match. Null means that no section
// holds evidence for the game, which several tests expect as the correct result.
const ArcadeActivityEvidence* evidenceOf(const ArcadeSkillInsightsReport& r, const QString& game) {
    for (const ArcadeSectionInsight& i : r.sections)
        for (const ArcadeActivityEvidence& e : i.evidence)
            if (e.game.id == game)
                return &e;
    return nullptr;
}

// Turns a thrown TessalyException into its message so that the tests can compare exact texts.
// Other exception types pass through and fail the running test.
QString failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    // Reached when nothing was thrown; a row that expects success compares against this empty
    // result.
    return {};
}

TEST(ArcadeSkillInsightsTest, EmptyJournalListsEverySectionWithoutEvidence) {
    const ArcadeSkillInsightsReport r = ArcadeSkillInsightsService::report(kScope, journalOf({}));
    // Sections are listed even without evidence, and their order is part of the contract: language
    // comes first and reasoning last.
    ASSERT_EQ(r.sections.size(), 7);
    EXPECT_EQ(r.sections.front().section, DevelopmentalSection::language);
    EXPECT_EQ(r.sections.back().section, DevelopmentalSection::reasoning);
    EXPECT_EQ(r.savedChecks, 0);
    for (const ArcadeSectionInsight& s : r.sections) {
        EXPECT_EQ(s.status, ArcadeInsightStatus::insufficientEvidence);
        EXPECT_TRUE(s.evidence.isEmpty());
        EXPECT_FALSE(s.practiceGames.isEmpty());
    }
    const ArcadeSectionInsight& language = section(r, DevelopmentalSection::language);
    ASSERT_FALSE(language.checkGames.isEmpty());
    EXPECT_EQ(language.checkGames.front().id, QStringLiteral("quick_reading_check"));
    ASSERT_FALSE(language.skillPacks.isEmpty());
    EXPECT_EQ(language.skillPacks.front().id, QStringLiteral("reading_booster"));
    for (const ArcadeGameDefinition& g : language.practiceGames)
        EXPECT_TRUE(g.playable() && !g.check) << g.id.toStdString();

    // A language other than English or Afrikaans offers nothing.
    const ArcadeSkillInsightsReport other = ArcadeSkillInsightsService::report(
        kScope, journalOf({playedRound(QStringLiteral("word_rocket"), 100)}, QStringLiteral("de")));
    // The journal holds a round this time, so the empty evidence comes from the unsupported
    // language and not from an empty journal.
    for (const ArcadeSectionInsight& s : other.sections) {
        EXPECT_TRUE(s.evidence.isEmpty());
        EXPECT_TRUE(s.practiceGames.isEmpty());
        EXPECT_TRUE(s.checkGames.isEmpty());
        EXPECT_TRUE(s.skillPacks.isEmpty());
    }
}

TEST(ArcadeSkillInsightsTest, OnlyThisPlayersUnchangedEvidenceIsRead) {
    EXPECT_EQ(failureOf([] { ArcadeInsightScope(QStringLiteral(" "), QStringLiteral("kiran")); }),
              QStringLiteral("A scoped Arcade player is required."));
    EXPECT_EQ(failureOf([] { ArcadeInsightScope(QStringLiteral("s"), QString()); }),
              QStringLiteral("A scoped Arcade player is required."));

    // Each row changes a fresh journal that already holds one valid round of the scoped player,
    // then names the message the report must fail with.
    struct Row {
        const char* name;
        std::function<void(ArcadePlatformSnapshot&)> change;
        const char* failure;
    };
    const Row rows[] = {
        {"a reading check of another player, invalid as it is",
         [](ArcadePlatformSnapshot& s) {
             // This check is both foreign and invalid, as it has zero attempts. Ownership must
             // therefore be tested before validity; otherwise the check would be dropped quietly
             // as invalid and the foreign data would go unnoticed.
             QuickReadingCheckResult r = test::readingCheck(100, QStringLiteral("c"), {});
             r.session.playerId = QStringLiteral("amara");
             r.session.attempts = 0;
             s.assessmentResults.append(r);
         },
         "Arcade checks belong to another player."},
        {"a module check of another player",
         [](ArcadePlatformSnapshot& s) {
             // Here the foreign player sits on a module round inside a saved battery result, so
             // the ownership test has to reach the rounds within it.
             s.batteryResults.append(
                 test::savedResult(QStringLiteral("memory_check"),
                                   {test::moduleRound(QStringLiteral("cargo_recall"), 6, 0, 90, 2,
                                                      QStringLiteral("amara"))}));
         },
         "Arcade checks belong to another player."},
        {"a round of another player",
         [](ArcadePlatformSnapshot& s) {
             s.sessions.append(playedRound(QStringLiteral("hangman"), 500, 6, 2,
                                           QStringLiteral("en"), 60, QStringLiteral("amara")));
         },
         "Arcade evidence belongs to another player."},
        {"one id, another count",
         [](ArcadePlatformSnapshot& s) {
             // The copy keeps the session id. With 5 right and 3 wrong it differs from the stored
             // round, so the service cannot tell which of the two is true and refuses the journal.
             ArcadeGameSession again = s.sessions.front();
             again.correct = 5;
             again.incorrect = 3;
             s.sessions.append(again);
         },
         "An Arcade evidence identity changed."},
        {"one id, only the practice XP differs",
         [](ArcadePlatformSnapshot& s) {
             s.sessions.append(s.sessions.front().withPracticeXp(12));
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArcadePlatformSnapshot s = journalOf({playedRound(QStringLiteral("word_rocket"), 100)});
        row.change(s);
        EXPECT_EQ(failureOf([&] { ArcadeSkillInsightsService::report(kScope, s); }),
                  QString::fromUtf8(row.failure));
    }
    // Not failing is not enough: the two copies that differ in practice XP must also be merged,
    // giving one matching round and not two.
    ArcadePlatformSnapshot twice = journalOf({playedRound(QStringLiteral("word_rocket"), 100)});
    twice.sessions.append(twice.sessions.front().withPracticeXp(12));
    // The report is named because the pointer taken next points into it.
    const auto report = ArcadeSkillInsightsService::report(kScope, twice);
    const auto* e = evidenceOf(report, QStringLiteral("word_rocket"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->matchingRounds, 1);
}

TEST(ArcadeSkillInsightsTest, InvalidAndUnknownRoundsAreLeftOut) {
    // Each row alters one otherwise valid round and says whether it must still appear as evidence.
    // A rejected round is left out without failing the report, unlike a foreign one.
    struct Row {
        const char* name;
        std::function<void(ArcadeGameSession&)> change;
        bool counts;
    };
    const Row rows[] = {
        {"as played", [](ArcadeGameSession&) {}, true},
        {"no stored accuracy, 3 of 4",
         [](ArcadeGameSession& s) {
             // Without a stored accuracy the value is worked out from the counts: 3 right of 4
             // attempts gives 0.75, checked at the end of the loop.
             s.accuracy.reset();
             s.attempts = 4;
             s.correct = 3;
             s.incorrect = 1;
         },
         true},
        {"accuracy 1.2", [](ArcadeGameSession& s) { s.accuracy = 1.2; }, false},
        {"accuracy not finite", [](ArcadeGameSession& s) { s.accuracy = std::nan(""); }, false},
        {"completed before it started",
         [](ArcadeGameSession& s) { s.completedAt = s.startedAt.plusMicros(-1); }, false},
        {"a game outside the catalogue",
         [](ArcadeGameSession& s) { s.gameId = QStringLiteral("pong"); }, false},
        {"a coming-soon game",
         [](ArcadeGameSession& s) { s.gameId = QStringLiteral("echo_mission"); }, false},
        {"the other language", [](ArcadeGameSession& s) { s.language = QStringLiteral("af"); },
         false},
        {"an unknown measurement",
         [](ArcadeGameSession& s) {
             s.measurementVersion = QStringLiteral("arcade-indicators-v9");
         },
         false},
        {"a fixed check measurement without its flag",
         [](ArcadeGameSession& s) {
             // This measurement needs the adaptiveDifficulty metric next to it; the name alone
             // does not make the round count.
             s.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
         },
         false},
        {"a fixed check measurement with it",
         [](ArcadeGameSession& s) {
             s.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
             // Zero marks the round as not adaptive, which agrees with the fixed measurement, so
             // the round is accepted.
             s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), ArcadeNumber(qint64(0)));
         },
         true},
        {"no content version", [](ArcadeGameSession& s) { s.contentVersion.clear(); }, false},
        {"no attempts",
         [](ArcadeGameSession& s) {
             // All three counts go to zero together so that they still agree with one another.
             s.attempts = 0;
             s.correct = 0;
             s.incorrect = 0;
         },
         false},
        {"more answers than attempts", [](ArcadeGameSession& s) { s.incorrect = 3; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ArcadeGameSession s = playedRound(QStringLiteral("cargo_recall"), 100);
        row.change(s);
        const ArcadeSkillInsightsReport r =
            ArcadeSkillInsightsService::report(kScope, journalOf({s}));
        // Looks under the round's changed game id, so a row that swaps the game is checked under
        // the new name.
        const auto* e = evidenceOf(r, s.gameId);
        EXPECT_EQ(e != nullptr, row.counts);
        if (e && !s.accuracy)
            EXPECT_DOUBLE_EQ(e->accuracy, 0.75);
    }
    // A reading check's passage that cannot be restored makes its round unknown.
    QuickReadingCheckResult check = test::readingCheck(100, QStringLiteral("c1"), {});
    ArcadePlatformSnapshot s = journalOf({});
    // The check is stored with the assessment results and not among the sessions, yet its round
    // must show up as evidence.
    s.assessmentResults.append(check);
    const auto restored = ArcadeSkillInsightsService::report(kScope, s);
    EXPECT_TRUE(evidenceOf(restored, QStringLiteral("quick_reading_check")));
    EXPECT_EQ(ArcadeSkillInsightsService::report(kScope, s).savedChecks, 1);
    // The content version is also the prefix of the measurement version, so both change together
    // and still agree with each other.
    s.assessmentResults.front().session.contentVersion = QStringLiteral("check-v2-en-9-lost");
    s.assessmentResults.front().session.measurementVersion =
        QStringLiteral("check-v2-en-9-lost:arcade-reading-v1");
    const auto lost = ArcadeSkillInsightsService::report(kScope, s);
    EXPECT_FALSE(evidenceOf(lost, QStringLiteral("quick_reading_check")));
}

TEST(ArcadeSkillInsightsTest, EvidenceComesFromTheLatestComparableRounds) {
    // Rounds 1..7 at 1/8 .. 7/8, oldest first; the newest three against the three before.
    QList<ArcadeGameSession> rounds;
    for (int i = 1; i <= 5; ++i)
        rounds.append(playedRound(QStringLiteral("cargo_recall"), 100 * i, i));
    auto report = ArcadeSkillInsightsService::report(kScope, journalOf(rounds));
    auto* e = evidenceOf(report, QStringLiteral("cargo_recall"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->matchingRounds, 5);
    // A trend needs two groups of three rounds, and five rounds fall one short.
    EXPECT_FALSE(e->change);
    // The newest three rounds have 5, 4 and 3 right of 8, so 12 of 24 gives 0.5.
    EXPECT_DOUBLE_EQ(e->accuracy, (5 + 4 + 3) / 24.0);
    // Session ids run from newest to oldest, the reverse of the order in this journal.
    EXPECT_EQ(e->sessionIds.front(), rounds.back().sessionId);
    EXPECT_EQ(section(report, DevelopmentalSection::memory).status,
              ArcadeInsightStatus::buildingEvidence);

    rounds.append(playedRound(QStringLiteral("cargo_recall"), 600, 6));
    report = ArcadeSkillInsightsService::report(kScope, journalOf(rounds));
    // Assigning a new report invalidates the old pointer, so the evidence is looked up again after
    // each run.
    e = evidenceOf(report, QStringLiteral("cargo_recall"));
    ASSERT_TRUE(e && e->change);
    // The newer half is 15/24 and the older half 6/24, a change of 0.375.
    EXPECT_NEAR(*e->change, (6 + 5 + 4) / 24.0 - (3 + 2 + 1) / 24.0, 1e-12);
    // A seventh, older round changes nothing of the trend.
    rounds.prepend(playedRound(QStringLiteral("cargo_recall"), 50, 8));
    // Had the added 8 of 8 entered the older group, its average would rise from 0.25 to 14/32,
    // about 0.44.
    report = ArcadeSkillInsightsService::report(kScope, journalOf(rounds));
    e = evidenceOf(report, QStringLiteral("cargo_recall"));
    ASSERT_TRUE(e && e->change);
    EXPECT_NEAR(*e->change, (6 + 5 + 4) / 24.0 - (3 + 2 + 1) / 24.0, 1e-12);
    // The older round is still counted as matching, although the trend leaves it out.
    EXPECT_EQ(e->matchingRounds, 7);

    // A newest round with other attempts stands alone.
    ArcadeGameSession longer = playedRound(QStringLiteral("cargo_recall"), 700, 9);
    // Ten attempts instead of eight make this round incomparable with the earlier ones; the right,
    // wrong and accuracy values are kept in step with the new total.
    longer.attempts = 10;
    longer.incorrect = 1;
    longer.accuracy = 0.9;
    rounds.append(longer);
    report = ArcadeSkillInsightsService::report(kScope, journalOf(rounds));
    e = evidenceOf(report, QStringLiteral("cargo_recall"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->matchingRounds, 1);
    EXPECT_FALSE(e->change);
}

TEST(ArcadeSkillInsightsTest, AdaptiveRoundsShowOnlyTheLatest) {
    QList<ArcadeGameSession> rounds;
    for (int i = 1; i <= 6; ++i) {
        ArcadeGameSession s = playedRound(QStringLiteral("space_radar"), 100 * i, i);
        // One marks the round as adaptive, in contrast to the zero of a fixed check.
        s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), ArcadeNumber(qint64(1)));
        rounds.append(s);
    }
    const auto report = ArcadeSkillInsightsService::report(kScope, journalOf(rounds));
    const auto* e = evidenceOf(report, QStringLiteral("space_radar"));
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->fixedProtocol);
    EXPECT_EQ(e->matchingRounds, 6);
    // The latest round alone gives 6/8, or 0.75. Averaging the newest three, as for fixed rounds,
    // would give 15/24, or 0.625.
    EXPECT_DOUBLE_EQ(e->accuracy, 6 / 8.0);
    EXPECT_FALSE(e->change);
    // Six adaptive rounds still do not build evidence for the section, whereas three fixed ones
    // are enough in the next test.
    EXPECT_EQ(section(report, DevelopmentalSection::attention).status,
              ArcadeInsightStatus::insufficientEvidence);
}

TEST(ArcadeSkillInsightsTest, OnlyTheLanguageSectionNeedsAttention) {
    ArcadePlatformSnapshot s = test::referralJournal();
    // Memory has enough fixed rounds to build evidence; it never needs attention.
    for (int i = 1; i <= 3; ++i)
        s.sessions.append(playedRound(QStringLiteral("cargo_recall"), 100 * i, 1));
    const auto report = ArcadeSkillInsightsService::report(kScope, s);
    EXPECT_EQ(section(report, DevelopmentalSection::language).status,
              ArcadeInsightStatus::needsAttention);
    EXPECT_EQ(section(report, DevelopmentalSection::memory).status,
              ArcadeInsightStatus::buildingEvidence);
    for (const ArcadeSectionInsight& i : report.sections)
        if (i.section != DevelopmentalSection::language)
            EXPECT_NE(i.status, ArcadeInsightStatus::needsAttention);
    // The three added memory rounds are ordinary play and do not raise the number of saved checks.
    EXPECT_EQ(report.savedChecks, 3);
    // Fewest matching rounds first: the games without evidence lead the language section.
    const ArcadeSectionInsight& language = section(report, DevelopmentalSection::language);
    const auto* rocket = evidenceOf(report, QStringLiteral("word_rocket"));
    ASSERT_TRUE(rocket);
    EXPECT_NE(language.practiceGames.front().id, QStringLiteral("word_rocket"));

    // The checks' rounds must be valid evidence for the rule to see them.
    for (QuickReadingCheckResult& r : s.assessmentResults)
        r.session.language = QStringLiteral("af");
    // The temporary report lives until the end of this full expression, so reading the status
    // through the returned reference is valid here.
    EXPECT_NE(section(ArcadeSkillInsightsService::report(kScope, s), DevelopmentalSection::language)
                  .status,
              ArcadeInsightStatus::needsAttention);
}

TEST(ArcadeSkillInsightsTest, TheCacheComputesOncePerSnapshot) {
    ArcadeSkillInsightsCache cache;
    auto first = std::make_shared<const ArcadePlatformSnapshot>(
        journalOf({playedRound(QStringLiteral("word_rocket"), 100)}));
    cache.report(kScope, first);
    cache.report(kScope, first);
    EXPECT_EQ(cache.computations(), 1);
    // The copy has equal contents but is another object, and it is computed again: the cache goes
    // by the snapshot object and not by what it holds.
    cache.report(kScope, std::make_shared<const ArcadePlatformSnapshot>(*first));
    EXPECT_EQ(cache.computations(), 2);
    // A failure is kept and thrown again without a new computation.
    ArcadePlatformSnapshot foreign = *first;
    // Changes the copy only; the snapshot already given to the cache keeps its own player.
    foreign.sessions.front().playerId = QStringLiteral("amara");
    auto bad = std::make_shared<const ArcadePlatformSnapshot>(foreign);
    EXPECT_THROW(cache.report(kScope, bad), ArcadeStateError);
    EXPECT_THROW(cache.report(kScope, bad), ArcadeStateError);
    // Two computations came before, and the failing snapshot adds one for its two calls.
    EXPECT_EQ(cache.computations(), 3);
}

} // namespace
} // namespace tessaly::arcade
