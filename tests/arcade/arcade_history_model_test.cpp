/*
 * Checks the history model that ArcadePerformanceHistory::build makes from a list of saved rounds,
 * a results language, an optional activity and a flag for Afrikaans wording. Each test makes its
 * own rounds with playedRound, builds the model and compares its finished texts, charts and cards.
 * The rounds go in oldest first, while the recent cards and the accuracy charts are expected
 * newest first. The results language decides which rounds count; the flag decides how the texts
 * read.
 */
#include "app/features/gamification/arcade/insights/arcade_performance_history.h"
#include "tests/arcade/insights_fixtures.h"

#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

using test::playedRound;

// Rounds made below without a language are expected to count as English, so the fixture's default
// has to agree with this value.
const QString kEn = QStringLiteral("en");
const QString kAf = QStringLiteral("af");

// The language of the results and the language of the wording vary separately: the last row
// reports English results in Afrikaans words, hence "Engels". Zero takes the plural form and one
// the singular.
TEST(ArcadePerformanceHistoryTest, CountLinesInBothLanguages) {
    const struct {
        int rounds;
        QString results;
        bool afrikaans;
        const char* line;
    } rows[] = {
        {0, kEn, false, "0 saved rounds in English"},
        {0, kAf, false, "0 saved rounds in Afrikaans"},
        {1, kEn, false, "1 saved round in English"},
        {3, kEn, false, "3 saved rounds in English"},
        {1, kAf, true, "1 gestoorde rondte in Afrikaans"},
        {0, kEn, true, "0 gestoorde rondtes in Engels"},
    };
    for (const auto& row : rows) {
        QList<ArcadeGameSession> rounds;
        for (int i = 0; i < row.rounds; ++i)
            rounds.append(
                playedRound(QStringLiteral("word_rocket"), 100 * (i + 1), 6, 2, row.results));
        const auto m =
            ArcadePerformanceHistory::build(rounds, row.results, std::nullopt, row.afrikaans);
        EXPECT_EQ(m.countLine, QString::fromUtf8(row.line));
        EXPECT_EQ(m.recent.size(), row.rounds);
        // These rows choose no activity. With rounds present the model answers with the hint to
        // choose one; with no rounds even the hint is left out.
        if (row.rounds == 0) {
            EXPECT_FALSE(m.difficulty);
            EXPECT_FALSE(m.difficultyHint);
            EXPECT_TRUE(m.accuracy.isEmpty());
        } else {
            EXPECT_EQ(m.difficultyHint, ArcadePerformanceHistory::text(
                                            QStringLiteral("chooseActivity"), row.afrikaans));
        }
    }
}

TEST(ArcadePerformanceHistoryTest, AnActivityOnlyInTheOtherLanguageIsStillOffered) {
    const QList<ArcadeGameSession> rounds{
        playedRound(QStringLiteral("word_rocket"), 100, 6, 2, kAf),
        playedRound(QStringLiteral("unknown_game"), 200),
        playedRound(QStringLiteral("hangman"), 300)};
    // The chosen activity has a round in Afrikaans alone, so English results give a count of 0 and
    // no difficulty chart. The activities come from the rounds of both languages, which keeps all
    // three on offer.
    const auto m =
        ArcadePerformanceHistory::build(rounds, kEn, QStringLiteral("word_rocket"), false);
    EXPECT_EQ(m.count, 0);
    EXPECT_FALSE(m.difficulty);
    ASSERT_EQ(m.activities.size(), 3);
    // By shown name: the catalogue title, else the id.
    EXPECT_EQ(m.activities[0].name, QStringLiteral("Quan-dra Words"));
    EXPECT_EQ(m.activities[1].name, QStringLiteral("Word Rocket"));
    // The order is case-sensitive: the capital W comes before the small u. Ignoring case would put
    // unknown_game ahead of Word Rocket.
    EXPECT_EQ(m.activities[2].name, QStringLiteral("unknown_game"));
}

TEST(ArcadePerformanceHistoryTest, ChartsKeepTheirLimits) {
    // Thirteen rounds of one kind, all at 100 %: twelve points along the top.
    QList<ArcadeGameSession> rounds;
    // One round a day from 2026-03-07 to 2026-03-19. Keeping the newest twelve drops the first
    // day, so the charts start at 2026-03-08.
    for (int i = 0; i < 13; ++i)
        rounds.append(playedRound(QStringLiteral("cargo_recall"), test::kDay * i + 100, 8, 1));
    auto m = ArcadePerformanceHistory::build(rounds, kEn, QStringLiteral("cargo_recall"), false);
    EXPECT_EQ(m.count, 13);
    EXPECT_EQ(m.countLine, QStringLiteral("13 saved rounds in English"));
    EXPECT_EQ(m.recent.size(), 12);
    EXPECT_EQ(m.recent.front().day, QStringLiteral("2026-03-19"));
    ASSERT_TRUE(m.difficulty);
    EXPECT_EQ(m.difficulty->values.size(), 12);
    EXPECT_EQ(m.difficulty->topLabel, QStringLiteral("Difficulty 1"));
    EXPECT_EQ(m.difficulty->dayRange, QStringLiteral("2026-03-08 → 2026-03-19"));
    ASSERT_EQ(m.accuracy.size(), 1);
    EXPECT_EQ(m.accuracy[0].values, QList<double>(12, 100.0));
    // The subtitle counts all 13 comparable rounds although the chart draws 12 of them.
    EXPECT_EQ(
        m.accuracy[0].subtitle,
        QStringLiteral("Accuracy · 13 comparable rounds\ncargo_recall-v1 · arcade-indicators-v1"));
    EXPECT_EQ(m.accuracy[0].personalBest, QStringLiteral("Personal best 100% accuracy"));
    EXPECT_EQ(m.accuracy[0].trend,
              QStringLiteral("+0.0 percentage points · three recent rounds compared with three "
                             "earlier rounds"));

    // Difficulties 1 to 4: the top reads Difficulty 4; the accessible label names each point.
    rounds.clear();
    // One round at each difficulty: a single difficulty chart holds all four points, but rounds of
    // different difficulty are not comparable, so accuracy splits into four charts of one point
    // each.
    for (int d = 1; d <= 4; ++d)
        rounds.append(playedRound(QStringLiteral("cargo_recall"), 100 * d, 6, d));
    m = ArcadePerformanceHistory::build(rounds, kEn, QStringLiteral("cargo_recall"), false);
    ASSERT_TRUE(m.difficulty);
    EXPECT_EQ(m.difficulty->topLabel, QStringLiteral("Difficulty 4"));
    EXPECT_EQ(m.difficulty->maximum, 4.0);
    EXPECT_EQ(
        m.difficulty->accessibleLabel,
        QStringLiteral("Difficulty chart. 2026-03-07: difficulty 1; 2026-03-07: difficulty 2; "
                       "2026-03-07: difficulty 3; 2026-03-07: difficulty 4"));
    EXPECT_EQ(m.accuracy.size(), 4);
    EXPECT_EQ(m.accuracy[0].title, QStringLiteral("Cargo Recall · difficulty 4"));
    EXPECT_EQ(m.accuracy[0].accessibleLabel,
              QStringLiteral("Accuracy chart. 2026-03-07: 75 percent accuracy"));
    // A trend compares three recent rounds with three earlier ones, and this chart has a single
    // round.
    EXPECT_FALSE(m.accuracy[0].trend);

    // Seven kinds: six charts, the most recent first.
    rounds.clear();
    for (int d = 1; d <= 7; ++d) {
        ArcadeGameSession s = playedRound(QStringLiteral("word_rocket"), 100 * d);
        // The content version alone sets these rounds apart, and that is enough to give each its
        // own accuracy chart. Of v1 to v7 the oldest, v1, falls outside the six.
        s.contentVersion = QStringLiteral("v%1").arg(d);
        rounds.append(s);
    }
    m = ArcadePerformanceHistory::build(rounds, kEn, std::nullopt, false);
    ASSERT_EQ(m.accuracy.size(), 6);
    EXPECT_TRUE(m.accuracy.front().subtitle.endsWith(QStringLiteral("v7 · arcade-indicators-v1")));
    EXPECT_TRUE(m.accuracy.back().subtitle.endsWith(QStringLiteral("v2 · arcade-indicators-v1")));
}

TEST(ArcadePerformanceHistoryTest, TrendsAndRoundCards) {
    // Newest three 0.05 below the three before: "-5.0".
    QList<ArcadeGameSession> rounds;
    // Oldest first: the earlier three average 0.60 and the recent three 0.55, a change of -0.05,
    // shown as -5.0 percentage points.
    const double accuracies[] = {0.6, 0.6, 0.6, 0.55, 0.55, 0.55};
    for (int i = 0; i < 6; ++i) {
        ArcadeGameSession s = playedRound(QStringLiteral("space_radar"), 100 * (i + 1));
        // The trend follows this stored accuracy, not the correct and attempted counts, which are
        // the same in all six rounds.
        s.accuracy = accuracies[i];
        rounds.append(s);
    }
    auto m = ArcadePerformanceHistory::build(rounds, kEn, std::nullopt, false);
    ASSERT_EQ(m.accuracy.size(), 1);
    ASSERT_TRUE(m.accuracy[0].trend);
    EXPECT_TRUE(m.accuracy[0].trend->startsWith(QStringLiteral("-5.0 percentage points")));

    // A round with no attempts and no accuracy: a difficulty point, never an accuracy one.
    ArcadeGameSession bare = playedRound(QStringLiteral("space_radar"), 900);
    bare.attempts = 0;
    bare.correct = 0;
    bare.incorrect = 0;
    bare.accuracy.reset();
    // The figures are chosen to show the rounding: 12345 ms reads 12.3 seconds, a median of 412.5
    // reads 413 and a variability of 80.49 reads 80.
    bare.durationMs = 12345;
    bare.omissionErrors = 2;
    // Zero is a recorded result and still gets its line on the card; a missing value, such as the
    // accuracy above, gets none.
    bare.commissionErrors = 0;
    bare.reactionTimeMedian = 412.5;
    bare.reactionTimeVariability = 80.49;
    rounds.append(bare);
    m = ArcadePerformanceHistory::build(rounds, kEn, QStringLiteral("space_radar"), false);
    ASSERT_TRUE(m.difficulty);
    EXPECT_EQ(m.difficulty->values.size(), 7);
    EXPECT_EQ(m.accuracy[0].values.size(), 6);
    const ArcadeHistoryRound& card = m.recent.front();
    EXPECT_EQ(card.heading, QStringLiteral("Space Radar · difficulty 2"));
    EXPECT_EQ(card.day, QStringLiteral("2026-03-07"));
    EXPECT_EQ(card.lines, (QStringList{QStringLiteral("0 correct · 0 incorrect · 0 attempts"),
                                       QStringLiteral("Active time: 12.3 seconds"),
                                       QStringLiteral("Missed signals: 2"),
                                       QStringLiteral("Distractor responses: 0"),
                                       QStringLiteral("Median response: 413 ms"),
                                       QStringLiteral("Response variability: 80 ms")}));
    // The newest of the six measured rounds. Its accuracy takes the third line, where the bare
    // round's card goes straight on to its missed signals.
    EXPECT_EQ(m.recent[1].lines.at(2), QStringLiteral("Accuracy: 55%"));
}

} // namespace
} // namespace tessaly::arcade
