#pragma once

#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::gamification {

struct QuestUpdateResult {
    int completed = 0;
};

struct StreakResult {
    int days = 0;
    QString lastCompletedDate; // YYYY-MM-DD
};

struct RankInfo {
    int rank = 1;
    QString name() const;
    // e.g. Explorer · Rank 2, or Verkenner · Rang 2
    QString label(bool afrikaans = false) const;
};

// The local layer a finished lesson runs on this device: three daily quests per learner and day,
// the run of lesson days, one-time achievements and the rank. Nothing here is confirmed by the
// rewards service; the caller saves the learner's progress row itself.
class GamificationService {
public:
    // The database is required.
    explicit GamificationService(db::DBHelper& db) : db_(db) {}

    static inline const QStringList kQuestCodes{"DO_ALL_STEPS", "PERFECT_COMP", "PERFECT_SPELLING"};
    static inline const QStringList kAchievementCodes{
        "FIRST_LESSON", "STREAK_3",     "STREAK_7",         "STREAK_14",
        "XP_1000",      "PERFECT_COMP", "PERFECT_SPELLING", "LEVEL_UP"};

    QCoro::Task<db::SqlRows> ensureDailyQuests(QString studentSlug, QString questDate);
    QCoro::Task<QuestUpdateResult> updateQuestProgress(bool lessonFullyDone, QString questDate,
                                                       db::SqlRows quests, QString studentSlug,
                                                       double comprehensionAccuracy,
                                                       double spellingAccuracy);
    // now is the local date and time of completion.
    StreakResult updateStreak(int currentStreakDays, const std::optional<QString>& lastCompletedDay,
                              const QDateTime& now) const;
    // The codes this call unlocked, in the order of kAchievementCodes.
    QCoro::Task<QStringList> evaluateAchievements(bool levelRaised, QString studentSlug,
                                                  int streakDays, qint64 totalXp,
                                                  double comprehensionAccuracy,
                                                  double spellingAccuracy);
    RankInfo computeRank(qint64 totalXp) const;

    static QString formatDate(const QDate& date);

private:
    db::DBHelper& db_;
};

struct UnlockResult {
    bool unlocked = false;
    bool levelUp = false;
    int unlockedLevel = 0;
    std::optional<QString> storySlug;
    int storyIndex = 0;
};

// Which story a finished lesson unlocks; the play hub lists a level's stories.
class StoryUnlockService {
public:
    using StoryLister = std::function<QCoro::Task<QStringList>(int level)>;
    QCoro::Task<UnlockResult> unlockNextStory(int level, QString currentStorySlug,
                                              StoryLister lister, int storedStoryIndex) const;
};

} // namespace tessaly::gamification
