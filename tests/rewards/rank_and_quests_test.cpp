/*
 * Checks the rules of progress in tables of input and expected outcome: ranks from XP, daily
 * quests, day streaks, achievements and the next story to unlock. Ranks, streaks and stories are
 * computed from the values passed in, while quests and achievements go through a temporary
 * database, so later steps in those tests build on what earlier ones stored. Asynchronous calls
 * are run to their end by runTask before the result is looked at.
 */
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/gamification_service.h"
#include "app/features/gamification/overall_rank.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"
#include "tests/support/zone_scope.h"

#include <QTimeZone>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::GamificationService;
using gamification::OverallRank;
using gamification::StoryUnlockService;

// Samples both sides of several rank limits, since an off-by-one there shifts the name, the
// remainder and the progress together.
TEST(OverallRank, RanksNamesAndTheWayToTheNext) {
    struct Row {
        qint64 xp;
        // The XP the rank reports back, which differs from the input only for the negative row,
        // where -50 becomes 0.
        qint64 keptXp;
        int rank;
        const char* name;
        const char* next;
        qint64 remaining;
        // A fraction from 0 to 1, although the getter it is compared with speaks of percent.
        double progress;
    };
    // Progress is measured inside the current rank: 850 is 350 into the 700 between 500 and 1200,
    // so 0.5. From 4500 on, every 1500 XP adds a numbered Legend: 10500 is 4500 + 4 × 1500, hence
    // rank 6 + 4 = 10 and "Legend 5".
    const std::vector<Row> rows = {
        {-50, 0, 1, "Starter", "Explorer", 500, 0.0},
        {499, 499, 1, "Starter", "Explorer", 1, 0.998},
        {500, 500, 2, "Explorer", "Achiever", 700, 0.0},
        {850, 850, 2, "Explorer", "Achiever", 350, 0.5},
        {4499, 4499, 5, "Champion", "Legend", 1, 1499.0 / 1500},
        {4500, 4500, 6, "Legend", "Legend 2", 1500, 0.0},
        {5999, 5999, 6, "Legend", "Legend 2", 1, 1499.0 / 1500},
        {6000, 6000, 7, "Legend 2", "Legend 3", 1500, 0.0},
        {10500, 10500, 10, "Legend 5", "Legend 6", 1500, 0.0},
    };
    for (const Row& r : rows) {
        const OverallRank rank = OverallRank::fromXp(r.xp);
        EXPECT_EQ(rank.xp(), r.keptXp) << r.xp;
        EXPECT_EQ(rank.rank(), r.rank) << r.xp;
        EXPECT_EQ(rank.name(), QString::fromUtf8(r.name)) << r.xp;
        EXPECT_EQ(rank.nextName(), QString::fromUtf8(r.next)) << r.xp;
        EXPECT_EQ(rank.xpRemaining(), r.remaining) << r.xp;
        EXPECT_NEAR(rank.progressPercent(), r.progress, 1e-9) << r.xp;
    }
    EXPECT_EQ(OverallRank::fromXp(0).label(), QStringLiteral("Starter · Rank 1"));
    EXPECT_EQ(OverallRank::fromXp(0).label(true), QStringLiteral("Beginner · Rang 1"));
    EXPECT_EQ(OverallRank::fromXp(2500).nextName(true), QStringLiteral("Kampioen"));
    // 7600 is past 7500, where the third Legend begins, so the rank is 8.
    EXPECT_EQ(OverallRank::fromXp(7600).label(true), QStringLiteral("Legende 3 · Rang 8"));
    // Rank 0 doesn't exist and is treated like rank 1, whose minimum is 0.
    EXPECT_EQ(OverallRank::minimumFor(0), 0);
    EXPECT_EQ(OverallRank::minimumFor(1), 0);
    EXPECT_EQ(OverallRank::minimumFor(7), 6000);
}

namespace {

// A service on its own temporary database. The database is declared first because the service is
// built from its helper, and members are created in declaration order and destroyed in reverse.
struct Quests {
    test::TempDatabase tmp;
    GamificationService service{tmp.helper()};
    Quests() {
        // The database has to be open before the two calls that create its tables.
        test::runTask(tmp.helper().open());
        test::runTask(tmp.helper().ensureTablesExist());
        test::runTask(tmp.helper().ensureGameProgressTable());
    }
    // Keeps the order of the rows, so comparing the result also checks how the service sorts them.
    QStringList codes(const db::SqlRows& rows) {
        QStringList out;
        for (const auto& row : rows)
            out << row.value(QStringLiteral("code")).toString();
        return out;
    }
};

const QString kDay = QStringLiteral("2024-05-01");

} // namespace

TEST(DailyQuests, AreMadeOnceAndCountedWhenMet) {
    Quests q;
    // One of the three quests already exists for that day, so the call below has to add the two
    // missing ones without doubling this one.
    test::runTask(q.tmp.helper().upsertDailyQuest(QStringLiteral("PERFECT_COMP"), kDay,
                                                  QStringLiteral("ana"), 1, 0, false));
    auto rows = test::runTask(q.service.ensureDailyQuests(QStringLiteral("ana"), kDay));
    EXPECT_EQ(q.codes(rows), (QStringList{"DO_ALL_STEPS", "PERFECT_COMP", "PERFECT_SPELLING"}));
    for (const auto& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("target")).toInt(), 1);
        EXPECT_EQ(row.value(QStringLiteral("progress")).toInt(), 0);
        EXPECT_EQ(row.value(QStringLiteral("completed")).toInt(), 0);
    }
    EXPECT_EQ(test::runTask(q.service.ensureDailyQuests(QStringLiteral("ana"), kDay)).size(), 3);

    struct Lesson {
        bool allDone;
        double comprehension;
        double spelling;
        int completed; // quests complete after the lesson, earlier ones included
    };
    // 89.99 falls short and 90.0 is enough. The third lesson meets nothing, yet the count stays at
    // 1; the last one adds the steps and the spelling quest to reach 3. NaN compares false with
    // any limit, so it can't complete a quest.
    const std::vector<Lesson> lessons = {
        {false, 89.99, std::nan(""), 0},
        {false, 90.0, 10, 1},
        {false, 0, 0, 1}, // completed earlier stays completed
        {true, std::nan(""), 95, 3},
    };
    for (const Lesson& l : lessons) {
        // The rows are fetched again on each pass because the update works from the rows it is
        // given, and these carry what earlier lessons completed.
        rows = test::runTask(q.service.ensureDailyQuests(QStringLiteral("ana"), kDay));
        const auto result = test::runTask(q.service.updateQuestProgress(
            l.allDone, kDay, rows, QStringLiteral("ana"), l.comprehension, l.spelling));
        EXPECT_EQ(result.completed, l.completed) << l.comprehension;
    }
}

TEST(DailyQuests, ReadStoredProgressTolerantly) {
    Quests q;
    // Neither code belongs to a known quest, so even a perfect lesson completes nothing new. What
    // is left to see is how the stored values are read: numbers held as text, a word in place of a
    // number, and a missing target.
    const db::SqlRows rows = {
        {{"code", "OTHER"}, {"progress", "3"}, {"target", 5}, {"completed", 0}},
        {{"code", "OLD"}, {"progress", "many"}, {"completed", "1"}},
    };
    const auto result = test::runTask(
        q.service.updateQuestProgress(true, kDay, rows, QStringLiteral("ana"), 100, 100));
    // Only OLD counts, through its stored "1". When written back, its unreadable progress becomes
    // 0 and its missing target becomes 1.
    EXPECT_EQ(result.completed, 1);
    const auto stored = q.tmp.rows(
        QStringLiteral("SELECT code, progress, target, completed FROM student_daily_quests ORDER "
                       "BY code"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].value(QStringLiteral("code")).toString(), u"OLD");
    EXPECT_EQ(stored[0].value(QStringLiteral("progress")).toInt(), 0);
    EXPECT_EQ(stored[0].value(QStringLiteral("target")).toInt(), 1);
    EXPECT_EQ(stored[1].value(QStringLiteral("progress")).toInt(), 3);
    EXPECT_EQ(stored[1].value(QStringLiteral("completed")).toInt(), 0);
}

namespace {

using tessaly::test::ZoneScope;

// Shared by both streak tests, so the same table must hold in the default time zone and in London.
void checkStreaks(const GamificationService& s) {
    const QDateTime now(QDate(2024, 3, 10), QTime(9, 0));
    struct Row {
        std::optional<QString> last;
        int days;
        const char* lastAfter;
    };
    // Each row starts from a streak of 4. Yesterday gives 5, today leaves 4, and a gap, no date or
    // an unreadable one restarts at 1. A date after today keeps both the streak and that later
    // date. 18:00 yesterday is just 15 hours before now and still counts as a new day.
    const std::vector<Row> rows = {
        {QStringLiteral("2024-03-09"), 5, "2024-03-10"},
        {QStringLiteral("2024-03-10"), 4, "2024-03-10"},
        {QStringLiteral("2024-03-07"), 1, "2024-03-10"},
        {std::nullopt, 1, "2024-03-10"},
        {QStringLiteral("not a date"), 1, "2024-03-10"},
        {QStringLiteral("2024-03-11"), 4, "2024-03-11"},
        {QStringLiteral("2024-03-09T18:00:00"), 5, "2024-03-10"},
        {QStringLiteral("2024-03-10T07:00:00"), 4, "2024-03-10"},
    };
    for (const Row& r : rows) {
        const auto result = s.updateStreak(4, r.last, now);
        EXPECT_EQ(result.days, r.days) << r.last.value_or("none").toStdString();
        EXPECT_EQ(result.lastCompletedDate, QString::fromLatin1(r.lastAfter))
            << r.last.value_or("none").toStdString();
    }
}

} // namespace

TEST(Streaks, CountCalendarDays) {
    Quests q;
    checkStreaks(q.service);
}

TEST(Streaks, CountCalendarDaysAcrossAClockChange) {
    // Comes first so that the local times built below are London times.
    ZoneScope london("Europe/London");
    Quests q;
    checkStreaks(q.service);
    // The clocks went forward at 01:00 on 31 March 2024: that day has 23 hours.
    const QDateTime justAfter(QDate(2024, 4, 1), QTime(0, 30));
    // Only 31 minutes lie between the two times, but midnight falls between them, so the streak
    // grows.
    EXPECT_EQ(q.service.updateStreak(2, QStringLiteral("2024-03-31T23:59:00"), justAfter).days, 3);
    // Midnight on 30 March is just 47.5 hours back because of the short day. Whole 24-hour units
    // would give 1, but two calendar days have passed, so the streak restarts.
    EXPECT_EQ(q.service.updateStreak(2, QStringLiteral("2024-03-30"), justAfter).days, 1);
    const QDateTime earlyOnChange(QDate(2024, 3, 31), QTime(0, 30));
    EXPECT_EQ(q.service.updateStreak(2, QStringLiteral("2024-03-30T00:10:00"), earlyOnChange).days,
              3);
    // Clocks back on 27 October: a 25-hour day is still one day.
    const QDateTime lateAfterBack(QDate(2024, 10, 27), QTime(23, 30));
    // Here the long day makes it exactly 48 hours, which would look like two days if hours were
    // divided by 24. By the calendar it is one, so 2 becomes 3.
    const auto back =
        q.service.updateStreak(2, QStringLiteral("2024-10-26T00:30:00"), lateAfterBack);
    EXPECT_EQ(back.days, 3);
    EXPECT_EQ(back.lastCompletedDate, u"2024-10-27");
}

TEST(Achievements, UnlockOnceInTheirOrder) {
    Quests q;
    const QString ana = QStringLiteral("ana");
    EXPECT_EQ(test::runTask(q.service.evaluateAchievements(false, ana, 1, 120, 50, 50)),
              QStringList{"FIRST_LESSON"});
    // The same call again returns nothing: a code is reported only when it is newly stored for
    // that student.
    EXPECT_TRUE(
        test::runTask(q.service.evaluateAchievements(false, ana, 1, 120, 50, 50)).isEmpty());

    const QString ben = QStringLiteral("ben");
    // One lesson can unlock several at once. A streak of 14 also brings the steps at 3 and 7, and
    // exactly 1000 XP is enough.
    EXPECT_EQ(test::runTask(q.service.evaluateAchievements(false, ben, 14, 1000, 10, 10)),
              (QStringList{"FIRST_LESSON", "STREAK_3", "STREAK_7", "STREAK_14", "XP_1000"}));
    // Only the additions are returned, so the five from the previous call don't appear again.
    // Together they make the 8 rows counted for ben below.
    EXPECT_EQ(test::runTask(q.service.evaluateAchievements(true, ben, 14, 1000, 90, 90)),
              (QStringList{"PERFECT_COMP", "PERFECT_SPELLING", "LEVEL_UP"}));
    EXPECT_EQ(q.tmp
                  .value(QStringLiteral("SELECT COUNT(*) FROM student_achievements WHERE "
                                        "student_slug = 'ben'"))
                  .toInt(),
              8);
    EXPECT_EQ(q.service.computeRank(850).label(), QStringLiteral("Explorer · Rank 2"));
}

TEST(StoryUnlock, MovesForwardWithinALevelThenToTheNext) {
    // Level 3 is missing on purpose: finishing level 2 must not jump across the gap to level 4.
    const QHash<int, QStringList> levels{{2, {"A", "B", "C"}}, {4, {"D"}}};
    // A level that isn't in the table yields an empty list, which is how the service learns that
    // it has no stories.
    StoryUnlockService::StoryLister lister = [levels](int level) -> QCoro::Task<QStringList> {
        co_return levels.value(level);
    };
    struct Row {
        int level;
        const char* current;
        int stored;
        bool unlocked;
        bool levelUp;
        int unlockedLevel;
        // Null where no story is expected; the comparison turns it into an empty optional.
        const char* slug;
        int index;
    };
    // "b" finds B despite its case and leads to C. "X" is unknown, so the stored index 1 stands in
    // and leads to index 2, while 7 lies beyond the list and unlocks nothing. For "A" the stored
    // index 2 is ahead of A's successor B, so C is given.
    const std::vector<Row> rows = {
        {2, "b", 0, true, false, 2, "C", 2},
        {2, "C", 0, false, false, 0, nullptr, 0}, // level 3 has no stories
        {2, "X", 1, true, false, 2, "C", 2},
        {2, "X", 7, false, false, 0, nullptr, 0},
        {2, "A", 2, true, false, 2, "C", 2},
        {1, "A", 0, false, false, 0, nullptr, 0},
    };
    const StoryUnlockService service;
    for (const Row& r : rows) {
        const auto result = test::runTask(
            service.unlockNextStory(r.level, QString::fromLatin1(r.current), lister, r.stored));
        const std::string at = std::to_string(r.level) + r.current + std::to_string(r.stored);
        EXPECT_EQ(result.unlocked, r.unlocked) << at;
        EXPECT_EQ(result.levelUp, r.levelUp) << at;
        EXPECT_EQ(result.unlockedLevel, r.unlockedLevel) << at;
        EXPECT_EQ(result.storySlug,
                  r.slug ? std::optional(QString::fromLatin1(r.slug)) : std::nullopt)
            << at;
        EXPECT_EQ(result.storyIndex, r.index) << at;
    }

    // With the next level listed, the last story moves up a level.
    const QHash<int, QStringList> withNext{{2, {"A", "B", "C"}}, {3, {"E", "F"}}};
    StoryUnlockService::StoryLister nextLister = [withNext](int level) -> QCoro::Task<QStringList> {
        co_return withNext.value(level);
    };
    // C is the last story of level 2, so the search goes on to level 3 and takes its first story,
    // E.
    const auto up = test::runTask(service.unlockNextStory(2, QStringLiteral("C"), nextLister, 0));
    EXPECT_TRUE(up.levelUp);
    EXPECT_EQ(up.unlockedLevel, 3);
    EXPECT_EQ(up.storySlug, QStringLiteral("E"));
}
