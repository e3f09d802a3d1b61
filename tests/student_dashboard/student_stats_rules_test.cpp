// The statistics panel's rules: the adjustments input, previous story, last active, the cards
// and their layout.

#include "app/features/gamification/overall_rank.h"
#include "app/features/student_dashboard/state/student_stats_rules.h"

#include <gtest/gtest.h>

namespace tessaly::widgets::student_stats {
namespace {

// Keys are read as Latin-1, so they must stay plain ASCII to match the names the rules look up. A
// key listed twice keeps its later value.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [key, value] : fields)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

// The signature records which rows decided. It joins four segments with "|" in the order
// comprehension, spelling, perceptual spelling, perceptual reading, and each filled segment is
// itself type|id|story|date. A kind without a deciding row leaves its segment blank, which is why
// a lone comprehension row ends in "|||".
TEST(StudentStatsAdjustments, TheNewestScoredRowOfEachKindDecides) {
    const QVariantMap comp = row({{"type", "comprehension"},
                                  {"score", 80},
                                  {"id", "r1"},
                                  {"story", "HEN"},
                                  {"date_taken", "2024-05-03T10:00:00"}});
    struct Case {
        const char* name;
        ResultRows rows;
        std::optional<AdjustmentsInput> expected;
    };
    // The numbers are comprehension, perceptual spelling, spelling, while the signature puts
    // spelling before perceptual spelling. In the last case 70 is therefore the perceptual
    // spelling score and 60.5 the spelling score.
    const auto input = [](double comp, double pspell, double spell, bool byWpm, const char* sig) {
        return AdjustmentsInput{comp, pspell, spell, byWpm, QString::fromUtf8(sig)};
    };
    // A speed of 0 ms is a value, not a missing one: it decides and sets the flag.
    const QVariantMap percept0 = row({{"type", "perceptual_reading"},
                                      {"ms", 0},
                                      {"id", "p0"},
                                      {"date_taken", "2024-05-02T10:00:00"}});
    const QVariantMap percept250 = row({{"type", "perceptual_reading"},
                                        {"ms", "250"},
                                        {"id", "p1"},
                                        {"date_taken", "2024-05-04T10:00:00"}});
    // Newer than the two rows above but without ms, so it is passed over and the next older row
    // that has one decides.
    const QVariantMap perceptNoMs =
        row({{"type", "perceptual_reading"}, {"id", "p2"}, {"date_taken", "2024-05-05T10:00:00"}});
    // Unlike a perceptual_reading row without ms, this one is not passed over. Being the newest it
    // decides, clears the flag and appears in the signature as l1.
    const QVariantMap lpmNoSpeed = row(
        {{"type", "perceptual_reading_lpm"}, {"id", "l1"}, {"date_taken", "2024-05-06T10:00:00"}});
    // The type matches despite its capitals, yet the signature keeps it as written. The speed is
    // text and still counts.
    const QVariantMap lpmSpeed = row({{"type", "Perceptual_Reading_LPM"},
                                      {"wpm", "12"},
                                      {"id", "l2"},
                                      {"date_taken", "2024-05-07T10:00:00"}});
    // The last case mixes the fallbacks. Spelling 90 from 1 May loses to "60.5" from 9 May, and
    // the newer "n/a" drops out because it is no number. Perceptual spelling 99 has no readable
    // date, so 70 decides. The signature takes session_id, story_code and last_date where id,
    // story and date_taken are absent.
    const Case cases[] = {
        {"no results", {}, std::nullopt},
        {"only a comprehension score",
         {comp},
         input(80, 0, 0, false, "comprehension|r1|HEN|2024-05-03T10:00:00|||")},
        {"only perceptual reading", {percept0, percept250}, std::nullopt},
        {"ms 0 decides",
         {comp, percept0},
         input(80, 0, 0, true,
               "comprehension|r1|HEN|2024-05-03T10:00:00|||perceptual_reading|p0||2024-05-02T10:00:"
               "00")},
        {"ms 250 decides",
         {comp, percept0, percept250},
         input(80, 0, 0, false,
               "comprehension|r1|HEN|2024-05-03T10:00:00|||perceptual_reading|p1||2024-05-04T10:00:"
               "00")},
        {"no ms: the next older decides",
         {comp, percept0, perceptNoMs},
         input(80, 0, 0, true,
               "comprehension|r1|HEN|2024-05-03T10:00:00|||perceptual_reading|p0||2024-05-02T10:00:"
               "00")},
        {"lpm without a speed",
         {comp, percept0, lpmNoSpeed},
         input(80, 0, 0, false,
               "comprehension|r1|HEN|2024-05-03T10:00:00|||perceptual_reading_lpm|l1||2024-05-"
               "06T10:00:00")},
        {"lpm with a speed",
         {comp, lpmNoSpeed, lpmSpeed},
         input(80, 0, 0, true,
               "comprehension|r1|HEN|2024-05-03T10:00:00|||Perceptual_Reading_LPM|l2||2024-05-"
               "07T10:00:00")},
        {"newest score of each kind, text scores read",
         {row({{"type", "spelling"}, {"score", 90}, {"date_taken", "2024-05-01T10:00:00"}}),
          row({{"type", "spelling"},
               {"score", "60.5"},
               {"session_id", "s2"},
               {"date_taken", "2024-05-09T10:00:00"}}),
          row({{"type", "spelling"}, {"score", "n/a"}, {"date_taken", "2024-05-10T10:00:00"}}),
          row({{"type", "perceptual_spelling"},
               {"score", 70},
               {"story_code", "ML51"},
               {"last_date", "2024-05-08"}}),
          row({{"type", "perceptual_spelling"}, {"score", 99}, {"date_taken", "not a date"}})},
         input(0, 70, 60.5, false,
               "|spelling|s2||2024-05-09T10:00:00|perceptual_spelling||ML51|2024-05-08|")},
    };
    for (const Case& c : cases) {
        const auto got = createAdjustmentsInput(c.rows);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->signature, c.expected->signature) << c.name;
            EXPECT_EQ(*got, *c.expected) << c.name;
        }
    }
}

// Both functions read the same rows, but previousStory passes over those on the current story,
// here HEN, while lastActive counts them. The second case therefore gives N/A beside 2024-05-01.
TEST(StudentStatsStories, PreviousStoryAndLastActive) {
    const QMap<QString, QString> centre{{"GARDEN", "Garden (Centre)"}};
    struct Case {
        const char* name;
        ResultRows rows;
        const char* previous;
        const char* lastActive;
    };
    // In the last case "soon" is not replaced by the readable date beside it, so 30 June is
    // ignored. The FOX row is named by its title, and its 23:00 UTC must stay on 3 May: a
    // conversion to a zone an hour or more ahead would give 4 May.
    const Case cases[] = {
        {"no results", {}, "N/A", "—"},
        {"all on the current story",
         {row({{"story", "HEN"}, {"date_taken", "2024-05-01T10:00:00"}})},
         "N/A",
         "2024-05-01"},
        {"the centre's label for the slug",
         {row({{"story", "GARDEN"}, {"date", "2024-05-02 09:00:00"}}),
          row({{"story", "OLD"}, {"date_taken", "garbage"}})},
         "Garden (Centre)",
         "2024-05-02"},
        {"an explicit label wins over the centre's",
         {row({{"story", "GARDEN"},
               {"story_label", " The Garden "},
               {"date_taken", "2024-05-02T09:00:00"}})},
         "The Garden",
         "2024-05-02"},
        {"an unreadable last_date leaves the row out though its date reads",
         {row({{"story", "HEN"}, {"last_date", "soon"}, {"date", "2024-06-30T09:00:00"}}),
          row({{"title", "FOX"}, {"last_date", "2024-05-03T23:00:00Z"}})},
         "FOX",
         "2024-05-03"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previousStory(c.rows, QStringLiteral("HEN"), centre),
                  QString::fromUtf8(c.previous))
            << c.name;
        EXPECT_EQ(lastActive(c.rows), QString::fromUtf8(c.lastActive)) << c.name;
    }
}

TEST(StudentStatsLayout, ColumnsByWidthAndTextScale) {
    struct Case {
        int width;
        double scale;
        int columns;
    };
    // The widths sit on either side of the limits: 880 gives four columns and 879 three, 270 gives
    // two and 269 one. At scale 1.6 a width of 600 keeps three columns while 599 falls to one; at
    // 1.5 the same 599 still has two.
    const Case cases[] = {{880, 1.0, 4}, {879, 1.0, 3}, {600, 1.6, 3}, {599, 1.5, 2},
                          {599, 1.6, 1}, {270, 1.0, 2}, {269, 1.0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(statsColumns(c.width, c.scale), c.columns) << c.width << " at " << c.scale;

    // The fields are value, title and icon. label() is the title up to the first bullet, and
    // caption() turns the T: and P: parts into the Tested and Previous lines.
    const MetricCardData reading{"96 WPM", "Reading (WPM) • T:90 WPM • P:--", "⏱"};
    EXPECT_EQ(reading.label(), QStringLiteral("Reading (WPM)"));
    EXPECT_EQ(reading.caption(), QStringLiteral("Tested: 90 WPM\nPrevious: --"));
    const MetricCardData plain{"3", "Games Played", "🎮"};
    EXPECT_EQ(plain.label(), QStringLiteral("Games Played"));
    EXPECT_EQ(plain.caption(), QString());
}

// Matches on label(), so a title's tested and previous parts need not be given. The fallback text
// differs from the placeholders "—", "--" and "N/A", so an absent card cannot pass for an empty
// one.
QString valueOf(const QList<MetricCardData>& cards, const QString& label) {
    for (const MetricCardData& card : cards)
        if (card.label() == label)
            return card.value;
    return QStringLiteral("<missing>");
}

// Rows supply the sight-word history and the trail, the learner map the level, current story and
// perceptual spelling settings, and the summary XP, rank and game counts. State and metrics are
// reused for the second call, so what differs there comes from the summary.
TEST(StudentStatsCards, ValuesFromResultsLearnerAndSummary) {
    StudentDashboardState state;
    state.selectedLevel = QString();
    state.student = {{"online_level", "4"},
                     {"online_story", "HEN"},
                     {"online_percep_spelling_speed", 900},
                     {"online_percep_spelling", "ML51"}};
    // Sight-word stories B, B, A, newest first.
    const ResultRows rows{
        row({{"type", "perceptual_spelling_adv"},
             {"story", "B"},
             {"score", 1},
             {"date_taken", "2024-05-03T10:00:00"}}),
        row({{"type", "Perceptual_Spelling_Adv "},
             {"story", "B"},
             {"score", 2},
             {"date_taken", "2024-05-02T10:00:00"}}),
        row({{"type", "perceptual_spelling_adv"},
             {"story", "A"},
             {"score", 3},
             {"date_taken", "2024-05-01T10:00:00"}}),
        row({{"type", "reading"},
             {"reading_wpm", 80},
             {"story", "HEN"},
             {"date_taken", "2024-04-30T10:00:00"}}),
    };
    const db::StudentResultMetrics metrics(rows, QStringLiteral("ana"), state.student);
    gamification::StudentGameSummary summary;
    summary.totalXp = 1300;
    summary.lessonXp = 1000;
    summary.gameXp = 300;
    summary.gamesPlayed = 7;
    summary.memoryLevel = 3;
    summary.streak = 2;

    const StatsContent known = statsContent(state, metrics, rows, summary);
    EXPECT_FALSE(known.empty);
    EXPECT_EQ(known.stories.first().title, QStringLiteral("Level 4"));
    EXPECT_EQ(known.stories.first().value, QStringLiteral("HEN"));
    EXPECT_EQ(valueOf(known.stories, "Sight Words File"), QStringLiteral("B"));
    // The second B is the same story again, so the previous file is the newest one that differs
    // from the current: A.
    EXPECT_EQ(valueOf(known.stories, "Prev Sight File"), QStringLiteral("A"));
    EXPECT_EQ(valueOf(known.stories, "Perc Spell File"), QStringLiteral("ML51"));
    EXPECT_EQ(valueOf(known.first, "Total XP"), QStringLiteral("1300"));
    EXPECT_EQ(valueOf(known.rewards, "Sight Words ms"), QStringLiteral("900"));
    EXPECT_EQ(valueOf(known.rewards, "Memory Level"), QStringLiteral("3/20"));
    // Worked out from the same 1300 XP instead of written as a number, so moving the rank limits
    // does not break the check.
    const int rank = gamification::OverallRank::fromXp(1300).rank();
    EXPECT_EQ(known.rewards.first().title, QStringLiteral("Overall Rank ") + QString::number(rank));
    EXPECT_EQ(known.rewards.first().value, gamification::OverallRank::nameFor(rank));
    EXPECT_EQ(known.trail, QList<int>{80});
    // The panel's tests wait for nine reward cards and address them by position, so adding,
    // removing or moving a card affects them too.
    EXPECT_EQ(known.rewards.size(), 9);

    // XP unavailable: every XP figure and the rank show "—", the rest still shows.
    summary.unavailable = true;
    // The summary still holds 1300, 1000 and 300, so the dashes below come from the flag and not
    // from missing amounts.
    const StatsContent unknown = statsContent(state, metrics, rows, summary);
    EXPECT_EQ(valueOf(unknown.first, "Total XP"), QStringLiteral("—"));
    EXPECT_EQ(valueOf(unknown.rewards, "Lesson XP"), QStringLiteral("—"));
    EXPECT_EQ(valueOf(unknown.rewards, "Game XP"), QStringLiteral("—"));
    EXPECT_EQ(unknown.rewards.first().title, QStringLiteral("Overall Rank —"));
    EXPECT_EQ(unknown.rewards.first().value, QStringLiteral("—"));
    EXPECT_EQ(valueOf(unknown.rewards, "Games Played"), QStringLiteral("7"));
    EXPECT_EQ(valueOf(unknown.rewards, "Game Win Streak"), QStringLiteral("2"));

    // No results and no summary yet: placeholders throughout, a level that is no number is 1.
    StudentDashboardState fresh;
    fresh.selectedLevel = QStringLiteral("x");
    const db::StudentResultMetrics none({}, QStringLiteral("ana"), fresh.student);
    // No summary is a different case from an unavailable one: nullopt leaves the rewards list
    // empty, whereas the unavailable summary above still yields its cards.
    const StatsContent empty = statsContent(fresh, none, {}, std::nullopt);
    EXPECT_TRUE(empty.empty);
    EXPECT_EQ(valueOf(empty.first, "Missions completed"), QStringLiteral("0"));
    EXPECT_EQ(valueOf(empty.first, "Total XP"), QStringLiteral("—"));
    EXPECT_EQ(valueOf(empty.first, "Comprehension"), QStringLiteral("--"));
    EXPECT_EQ(empty.stories.first().title, QStringLiteral("Level 1"));
    EXPECT_EQ(empty.stories.first().value, QStringLiteral("N/A"));
    EXPECT_EQ(valueOf(empty.stories, "Previous Story"), QStringLiteral("N/A"));
    EXPECT_EQ(valueOf(empty.stories, "Sight Words File"), QStringLiteral("N/A"));
    EXPECT_TRUE(empty.rewards.isEmpty());
    EXPECT_TRUE(empty.trail.isEmpty());
}

TEST(StudentStatsCards, TheTrailTakesTheNewestEightReadingSpeedsOldestFirst) {
    ResultRows rows;
    // Odd days are reading and even days reading_test, and both count. Speeds run from 51 to 60,
    // so keeping eight drops 51 and 52. The day is padded to two digits because 2024-05-1 is no
    // valid ISO date.
    for (int day = 1; day <= 10; ++day)
        rows << row(
            {{"type", day % 2 ? "reading" : "reading_test"},
             {"reading_wpm", 50 + day},
             {"story", QStringLiteral("S%1").arg(day)},
             {"date_taken", QStringLiteral("2024-05-%1T10:00:00").arg(day, 2, 10, QChar('0'))}});
    // Newer than the readings but without a reading speed. If it took one of the eight places, 53
    // would be missing from the trail.
    rows << row({{"type", "spelling"}, {"score", 5}, {"date_taken", "2024-06-01T10:00:00"}});
    const db::StudentResultMetrics metrics(rows, QStringLiteral("ana"));
    EXPECT_EQ(trailValues(metrics), (QList<int>{53, 54, 55, 56, 57, 58, 59, 60}));
}

} // namespace
} // namespace tessaly::widgets::student_stats
