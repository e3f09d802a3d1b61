/*
 * Runs the static calculations of ArcadeStatsService over small hand-built lists of rounds, and
 * the arcade rounding helpers over tables of numbers. Rounds come from playedRound and are then
 * altered field by field, so that a test controls just the reason why a round counts or does not.
 * The same rounds feed category counts, badge progress, comparable groups and filtered lists, and
 * each result is read back through the two lookup helpers or directly. The tests share no state
 * and can run in any order. Expected figures are written out as numbers, so a changed limit, cap
 * or rounding rule shows up here.
 */
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "tests/arcade/insights_fixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

using test::playedRound;

// Returns a reference into the list it is given, so the caller has to keep that list in a named
// variable while using the result. An unknown code throws with the code as its message, which
// fails the test by name instead of comparing a made-up badge.
const ArcadeAchievementProgress& badge(const QList<ArcadeAchievementProgress>& all,
                                       const char* code) {
    for (const ArcadeAchievementProgress& p : all)
        if (p.definition.code == QLatin1String(code))
            return p;
    throw std::logic_error(code);
}

// A category missing from the list gives -1, which keeps it distinct from a listed category with a
// count of 0.
int categoryCount(const QList<ArcadeCategoryProgress>& all, ArcadeCategory c) {
    for (const ArcadeCategoryProgress& p : all)
        if (p.category == c)
            return p.count;
    return -1;
}

// Empty input still gives complete lists: ten categories in a fixed order, reading first and
// auditory last, and fourteen badges. Groups differ, as they exist only where there are rounds.
TEST(ArcadeStatsTest, NoResultsGiveEmptyFiguresAndFourteenUnearnedBadges) {
    const auto categories = ArcadeStatsService::categoryProgress({});
    ASSERT_EQ(categories.size(), 10);
    EXPECT_EQ(categories.front().category, ArcadeCategory::reading);
    EXPECT_EQ(categories.back().category, ArcadeCategory::auditory);
    for (const ArcadeCategoryProgress& p : categories)
        EXPECT_EQ(p.count, 0);
    EXPECT_TRUE(ArcadeStatsService::comparableGroups({}, std::nullopt, std::nullopt).isEmpty());
    const auto badges =
        ArcadeStatsService::achievementProgress(QList<ArcadeGameSession>{}, 0, std::nullopt, {});
    ASSERT_EQ(badges.size(), 14);
    for (const ArcadeAchievementProgress& p : badges)
        EXPECT_FALSE(p.earned) << p.definition.code.toStdString();
    // An unknown Razur total (nullopt) leaves this badge without a figure and without a fraction.
    // That is not the same as a known total of zero, so code showing progress must handle the
    // absent value.
    EXPECT_FALSE(badge(badges, "RAZUR_1000").current);
    EXPECT_FALSE(badge(badges, "RAZUR_1000").fraction());
}

// Each of the four rounds is left out for a different reason: its game, a metric key, no attempts,
// or a length under 1000 ms. Their times differ, so none can pass for a repeat of another.
TEST(ArcadeStatsTest, ChecksModulesEmptyAndBriefRoundsCountForNothing) {
    ArcadeGameSession check = playedRound(QStringLiteral("quick_reading_check"), 100);
    ArcadeGameSession module = playedRound(QStringLiteral("word_rocket"), 200);
    // Only this extra metric sets the round apart from an ordinary word_rocket round, which does
    // count for reading further down.
    module.extraMetrics.insert(QStringLiteral("assessmentModule"), ArcadeNumber(qint64(1)));
    ArcadeGameSession empty = playedRound(QStringLiteral("word_rocket"), 300);
    empty.attempts = 0;
    empty.correct = 0;
    empty.incorrect = 0;
    ArcadeGameSession brief = playedRound(QStringLiteral("word_rocket"), 400);
    brief.durationMs = 999;
    // With the four in one list, a total of 0 shows that each of them was left out; a single one
    // slipping through would make it 1.
    const QList<ArcadeGameSession> none{check, module, empty, brief};
    EXPECT_EQ(categoryCount(ArcadeStatsService::categoryProgress(none), ArcadeCategory::reading),
              0);
    const auto badges = ArcadeStatsService::achievementProgress(none, 0, std::nullopt, {});
    EXPECT_EQ(badge(badges, "FIRST_MISSION").current, 0);
    EXPECT_FALSE(badge(badges, "FIRST_MISSION").earned);

    // One second exactly counts; the language filter narrows the count.
    ArcadeGameSession second = brief;
    // The copy differs from the brief round in its length alone, so 999 ms out and 1000 ms in
    // fixes the limit as inclusive.
    second.durationMs = 1000;
    ArcadeGameSession afrikaans =
        playedRound(QStringLiteral("word_rocket"), 500, 6, 2, QStringLiteral("af"));
    const QList<ArcadeGameSession> two{second, afrikaans};
    EXPECT_EQ(categoryCount(ArcadeStatsService::categoryProgress(two), ArcadeCategory::reading), 2);
    EXPECT_EQ(categoryCount(ArcadeStatsService::categoryProgress(two, QStringLiteral("af")),
                            ArcadeCategory::reading),
              1);
}

// Every row uses the same two reading rounds and varies only the streak, the Razur total and the
// recorded codes, so a difference between rows comes from those three inputs.
TEST(ArcadeStatsTest, BadgeProgressFollowsItsFigures) {
    QList<ArcadeGameSession> reading;
    for (int i = 0; i < 2; ++i)
        reading.append(playedRound(QStringLiteral("word_rocket"), 100 * (i + 1)));
    struct Row {
        const char* name;
        int streak;
        std::optional<qint64> razur;
        QSet<QString> codes;
        const char* code;
        std::optional<int> current;
        bool earned;
    };
    // Progress stops at the goal and rounds down: a streak of 8 shows as 7, and 999,999
    // thousandths show as 999, because 1000 would look finished while the badge is unearned. A
    // recorded code earns a badge by itself: READING_ROOKIE is earned at 2 although its goal is 5.
    const Row rows[] = {
        {"the best streak, not the current one", 8, std::nullopt, {}, "EXPLORER_7", 7, true},
        {"six days", 6, std::nullopt, {}, "EXPLORER_7", 6, false},
        {"999,999 thousandths", 0, 999'999, {}, "RAZUR_1000", 999, false},
        {"1,000,000 thousandths", 0, 1'000'000, {}, "RAZUR_1000", 1000, true},
        {"a booster only from the codes", 0, std::nullopt, {}, "FIRST_BOOSTER_SESSION", 0, false},
        {"a recorded booster",
         0,
         std::nullopt,
         {QStringLiteral("FIRST_BOOSTER_SESSION")},
         "FIRST_BOOSTER_SESSION",
         1,
         true},
        {"a recorded category badge",
         0,
         std::nullopt,
         {QStringLiteral("READING_ROOKIE")},
         "READING_ROOKIE",
         2,
         true},
        {"two reading missions", 0, std::nullopt, {}, "READING_ROOKIE", 2, false},
        {"two missions of a hundred", 0, std::nullopt, {}, "GAMES_100", 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto badges =
            ArcadeStatsService::achievementProgress(reading, row.streak, row.razur, row.codes);
        const ArcadeAchievementProgress& p = badge(badges, row.code);
        EXPECT_EQ(p.current, row.current);
        EXPECT_EQ(p.earned, row.earned);
        // An earned badge has to fill its bar even when the count falls short, as with the
        // recorded READING_ROOKIE at 2 of 5.
        if (row.earned)
            EXPECT_EQ(p.fraction(), 1.0);
    }
    // Twelve reading missions show five of five.
    for (int i = 2; i < 12; ++i)
        reading.append(playedRound(QStringLiteral("word_rocket"), 100 * (i + 1)));
    const auto badges = ArcadeStatsService::achievementProgress(reading, 0, std::nullopt, {});
    // Twelve rounds are capped at the goal of 5, and the badge is earned by the count alone, since
    // no codes are passed.
    EXPECT_EQ(badge(badges, "READING_ROOKIE").current, 5);
    EXPECT_TRUE(badge(badges, "READING_ROOKIE").earned);
}

TEST(ArcadeStatsTest, ComparableGroupsKeepMeasuredRoundsApartByKind) {
    QList<ArcadeGameSession> rounds;
    // Five rounds of a kind: no trend; a sixth gives one, 4–6 against 1–3.
    const int correct[] = {4, 4, 6, 6, 8, 8};
    for (int i = 0; i < 5; ++i)
        rounds.append(playedRound(QStringLiteral("cargo_recall"), 100 * (i + 1), correct[i]));
    auto groups = ArcadeStatsService::comparableGroups(rounds, std::nullopt, std::nullopt);
    ASSERT_EQ(groups.size(), 1);
    // The trend is absent here, not zero; a zero trend would claim that two halves had been
    // compared.
    EXPECT_FALSE(groups[0].accuracyTrend());
    rounds.append(playedRound(QStringLiteral("cargo_recall"), 600, correct[5]));
    groups = ArcadeStatsService::comparableGroups(rounds, std::nullopt, std::nullopt);
    ASSERT_TRUE(groups[0].accuracyTrend());
    // Correct answers over attempts for each half: 22/24 less 14/24, a rise of one third.
    EXPECT_NEAR(*groups[0].accuracyTrend(), (6 + 8 + 8) / 24.0 - (4 + 4 + 6) / 24.0, 1e-12);
    // The tie at 8 of 8 keeps the older round.
    EXPECT_EQ(groups[0].personalBest().sessionId, rounds[4].sessionId);

    // A round of another measurement version, one without attempts and a brief one.
    ArcadeGameSession other = playedRound(QStringLiteral("cargo_recall"), 700);
    // Game and language stay the same, so the version alone must put this round in a group of its
    // own.
    other.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
    ArcadeGameSession empty = playedRound(QStringLiteral("cargo_recall"), 800);
    empty.attempts = 0;
    empty.correct = 0;
    empty.incorrect = 0;
    empty.accuracy.reset();
    ArcadeGameSession brief = playedRound(QStringLiteral("cargo_recall"), 900);
    brief.durationMs = 999;
    ArcadeGameSession wild = playedRound(QStringLiteral("cargo_recall"), 950);
    // An accuracy above 1 is no valid share, so the round is dropped, not clamped to 1, where it
    // would tie for the personal best.
    wild.accuracy = 1.5;
    rounds << other << empty << brief << wild;
    groups = ArcadeStatsService::comparableGroups(rounds, QStringLiteral("cargo_recall"),
                                                  QStringLiteral("en"));
    // Ten rounds go in and seven come out: the six from before and the one of the other version.
    // The empty, brief and wild rounds appear in neither group.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].sessions.size(), 1); // the newest latest round first
    EXPECT_EQ(groups[0].latest().measurementVersion, other.measurementVersion);
    EXPECT_EQ(groups[1].sessions.size(), 6);
    EXPECT_TRUE(ArcadeStatsService::comparableGroups(rounds, QStringLiteral("cargo_recall"),
                                                     QStringLiteral("af"))
                    .isEmpty());
}

TEST(ArcadeStatsTest, FilteredSessionsAreOldestFirst) {
    // The times are out of order on purpose, so an unsorted result would begin with 300 instead of
    // 50.
    const QList<ArcadeGameSession> rounds{
        playedRound(QStringLiteral("word_rocket"), 300),
        playedRound(QStringLiteral("hangman"), 100),
        playedRound(QStringLiteral("word_rocket"), 200),
        playedRound(QStringLiteral("word_rocket"), 50, 6, 2, QStringLiteral("af"))};
    const auto all = ArcadeStatsService::filteredSessions(rounds, std::nullopt);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.front().completedAt, test::checkAt(50));
    // Language and game must both match: this drops the hangman round and the Afrikaans
    // word_rocket round, leaving 200 and then 300.
    const auto rocket = ArcadeStatsService::filteredSessions(rounds, QStringLiteral("en"),
                                                             QStringLiteral("word_rocket"));
    ASSERT_EQ(rocket.size(), 2);
    EXPECT_EQ(rocket[0].completedAt, test::checkAt(200));
    // Fixes the whole key, so adding, dropping or reordering a part fails here.
    EXPECT_EQ(ArcadeStatsService::comparabilityKey(rocket[0]),
              QStringLiteral("word_rocket:2:en:word_rocket-v1:arcade-indicators-v1"));
}

// Expected values from Python: Decimal(repr(x)) scaled, quantize(..., ROUND_HALF_UP).
TEST(ArcadeRoundingTest, HalvesGoAwayFromZeroAsWritten) {
    // In binary 0.285 * 100 comes out just below 28.5, and plain rounding would give 28. The
    // helper has to round the number as written in decimal, giving 29; 1.005 is the same case and
    // gives 101.
    const struct {
        double share;
        qint64 percent;
    } percents[] = {{0.285, 29},  {-0.285, -29}, {0.125, 13},   {-0.125, -13},
                    {0.005, 1},   {-0.005, -1},  {0.0049, 0},   {1.005, 101},
                    {0.995, 100}, {0.575, 58},   {-0.575, -58}, {0.7, 70}};
    for (const auto& row : percents)
        EXPECT_EQ(arcadePercent(row.share), row.percent) << row.share;
    // Zero itself takes a plus, but a negative value that rounds to zero loses its sign: -0.04
    // gives "0.0", while -0.05 is a half and moves away to "-0.1".
    const struct {
        double points;
        const char* text;
    } trends[] = {{-5.0, "-5.0"},  {0.0, "+0.0"},      {-0.04, "0.0"},  {1.25, "+1.3"},
                  {-1.25, "-1.3"}, {12.3449, "+12.3"}, {-0.049, "0.0"}, {-0.05, "-0.1"}};
    for (const auto& row : trends)
        EXPECT_EQ(arcadeSigned(row.points, 1), QString::fromLatin1(row.text)) << row.points;
    EXPECT_EQ(arcadeSigned(-0.05 * 100, 1), QStringLiteral("-5.0"));
    EXPECT_EQ(arcadeFixed(412.5), QStringLiteral("413"));
    EXPECT_EQ(arcadeFixed(-412.5), QStringLiteral("-413"));
    // Here too a value that rounds to zero carries no minus.
    EXPECT_EQ(arcadeFixed(-0.4), QStringLiteral("0"));
    EXPECT_EQ(arcadeFixed(0.4999), QStringLiteral("0"));
    EXPECT_EQ(arcadeFixed(12.34, 1), QStringLiteral("12.3"));
}

} // namespace
} // namespace tessaly::arcade
