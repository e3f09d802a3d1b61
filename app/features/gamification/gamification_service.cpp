/*
 * Works out what a finished lesson changes: quest rows, the day streak, achievements, the rank and
 * the next story. Quests and achievements are read and written through the database helper, while
 * streak, rank and story unlock only return values for the caller to keep. updateQuestProgress
 * handles just the rows it is given, so the day's rows should first come from ensureDailyQuests.
 * Likewise evaluateAchievements judges the streak and XP passed in, so these must already include
 * the lesson. Database calls are awaited one by one, and an exception ends the run before the
 * later codes are handled.
 */
#include "app/features/gamification/gamification_service.h"

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/overall_rank.h"

#include <QSet>
#include <algorithm>

namespace tessaly::gamification {

QString RankInfo::name() const {
    return OverallRank::nameFor(rank);
}

QString RankInfo::label(bool afrikaans) const {
    return OverallRank::nameFor(rank, afrikaans) +
           (afrikaans ? QStringLiteral(" · Rang ") : QStringLiteral(" · Rank ")) +
           QString::number(rank);
}

// Zero padding makes equal days equal as text, which updateStreak relies on: year 2024, month 3,
// day 5 gives "2024-03-05", a form Qt::ISODate reads back.
QString GamificationService::formatDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<db::SqlRows> GamificationService::ensureDailyQuests(QString studentSlug,
                                                                QString questDate) {
    auto first = db_.getDailyQuests(studentSlug, questDate);
    const db::SqlRows rows = co_await std::move(first);
    QSet<QString> codes;
    for (const db::SqlRow& row : rows)
        codes.insert(row.value(QStringLiteral("code")).toString());
    // Quests already present are skipped, so their progress is not overwritten and a repeated call
    // for the same day writes nothing.
    for (const QString& code : kQuestCodes) {
        if (codes.contains(code))
            continue;
        auto write = db_.upsertDailyQuest(code, questDate, studentSlug, 1);
        co_await std::move(write);
    }
    // Read again so that the result also holds the rows just added, with the values the database
    // gave them.
    auto again = db_.getDailyQuests(studentSlug, questDate);
    db::SqlRows result = co_await std::move(again);
    co_return result;
}

QCoro::Task<QuestUpdateResult>
GamificationService::updateQuestProgress(bool lessonFullyDone, QString questDate,
                                         db::SqlRows quests, QString studentSlug,
                                         double comprehensionAccuracy, double spellingAccuracy) {
    // Counts quests that are complete after this call, including those completed by an earlier
    // lesson, not just new ones.
    int count = 0;
    for (const db::SqlRow& row : quests) {
        const QString code = row.value(QStringLiteral("code")).toString();
        const QVariant storedProgress = row.value(QStringLiteral("progress"));
        // Integers are taken as they are. Other types go through their text, where null counts as
        // "0" and text that is no whole number gives 0.
        qint64 progress = 0;
        if (storedProgress.typeId() == QMetaType::LongLong ||
            storedProgress.typeId() == QMetaType::Int)
            progress = storedProgress.toLongLong();
        else
            progress = (storedProgress.isNull() ? QStringLiteral("0") : storedProgress.toString())
                           .toLongLong();
        const QVariant storedCompleted = row.value(QStringLiteral("completed"));
        bool completed = storedCompleted.toString() == QLatin1String("1");
        const QVariant storedTarget = row.value(QStringLiteral("target"));
        const qint64 target = storedTarget.isNull() ? 1 : storedTarget.toLongLong();
        // A comparison with NaN is false, as it should be.
        const bool met = (code == QLatin1String("DO_ALL_STEPS") && lessonFullyDone) ||
                         (code == QLatin1String("PERFECT_COMP") && comprehensionAccuracy >= 90) ||
                         (code == QLatin1String("PERFECT_SPELLING") && spellingAccuracy >= 90);
        // An unmet condition leaves the stored values alone, so a weaker later lesson does not
        // undo a quest: 95 and then 60 for spelling keeps PERFECT_SPELLING completed.
        if (met) {
            progress = target;
            completed = true;
        }
        auto write =
            db_.upsertDailyQuest(code, questDate, studentSlug, target, progress, completed);
        co_await std::move(write);
        if (completed)
            ++count;
    }
    co_return QuestUpdateResult{count};
}

StreakResult GamificationService::updateStreak(int currentStreakDays,
                                               const std::optional<QString>& lastCompletedDay,
                                               const QDateTime& now) const {
    const QDate today = now.date();
    const QString todayText = formatDate(today);
    // A second lesson on the same day keeps the count and does not add to it.
    if (lastCompletedDay && *lastCompletedDay == todayText)
        return {currentStreakDays, todayText};
    QDate last;
    if (lastCompletedDay) {
        last = QDate::fromString(*lastCompletedDay, Qt::ISODate);
        if (!last.isValid()) {
            const QDateTime at = QDateTime::fromString(*lastCompletedDay, Qt::ISODateWithMs);
            if (at.isValid())
                last = at.date();
        }
    }
    // No earlier day, or text that reads neither as a date nor as a date and time, starts a new
    // run at 1.
    if (!last.isValid())
        return {1, todayText};
    // Counts calendar days, not hours. With a streak of 5 last extended on Monday, a lesson on
    // Tuesday gives 6, and one on Wednesday gives 1.
    const qint64 days = last.daysTo(today);
    if (days == 1)
        return {currentStreakDays + 1, todayText};
    if (days >= 2)
        return {1, todayText};
    // Reached when the stored day is today in another notation (0 days) or lies in the future
    // (negative). The count stays, and the stored day is kept so that a clock set back does not
    // move it.
    return {currentStreakDays, formatDate(last)};
}

QCoro::Task<QStringList> GamificationService::evaluateAchievements(bool levelRaised,
                                                                   QString studentSlug,
                                                                   int streakDays, qint64 totalXp,
                                                                   double comprehensionAccuracy,
                                                                   double spellingAccuracy) {
    // Matched to kAchievementCodes by position, so both lists must change together; a longer code
    // list would read past this array. Conditions may overlap: a streak of 8 meets both STREAK_3
    // and STREAK_7.
    const bool conditions[] = {true,
                               streakDays >= 3,
                               streakDays >= 7,
                               streakDays >= 14,
                               totalXp >= 1000,
                               comprehensionAccuracy >= 90,
                               spellingAccuracy >= 90,
                               levelRaised};
    QStringList unlocked;
    for (int i = 0; i < kAchievementCodes.size(); ++i) {
        if (!conditions[i])
            continue;
        const QString code = kAchievementCodes.at(i);
        auto has = db_.hasAchievement(studentSlug, code);
        const bool held = co_await std::move(has);
        // Achievements already held are left out of the result, so a caller can announce what it
        // receives without repeating itself.
        if (held)
            continue;
        auto unlock = db_.unlockAchievement(studentSlug, code);
        co_await std::move(unlock);
        unlocked.append(code);
    }
    co_return unlocked;
}

RankInfo GamificationService::computeRank(qint64 totalXp) const {
    return RankInfo{OverallRank::fromXp(totalXp).rank()};
}

QCoro::Task<UnlockResult> StoryUnlockService::unlockNextStory(int level, QString currentStorySlug,
                                                              StoryLister lister,
                                                              int storedStoryIndex) const {
    auto list = lister(level);
    const QStringList stories = co_await std::move(list);
    if (stories.isEmpty())
        co_return UnlockResult{};
    const int length = int(stories.size());
    int position = -1;
    for (int i = 0; i < length; ++i)
        if (stories.at(i).toUpper() == currentStorySlug.toUpper()) {
            position = i;
            break;
        }
    // A slug not in the list falls back to the stored index, held within the list so that it names
    // an existing story.
    if (position < 0)
        position = std::clamp(storedStoryIndex, 0, length - 1);
    // The stored index never moves back on a replay: stored 5 and position 2 give max(5, 3) = 5.
    // The upper bound is length, one past the end, and means the level is finished: in a list of
    // 5, finishing position 4 gives 5 and leads to the next level.
    const int target = std::clamp(std::max(storedStoryIndex, position + 1), 0, length);
    if (target < length)
        co_return UnlockResult{true, false, level, stories.at(target), target};
    auto next = lister(level + 1);
    const QStringList nextStories = co_await std::move(next);
    // With no stories on the next level the default result is returned, so unlocked stays false
    // and the caller has no new position to save.
    if (nextStories.isEmpty())
        co_return UnlockResult{};
    co_return UnlockResult{true, true, level + 1, nextStories.first(), 0};
}

} // namespace tessaly::gamification
