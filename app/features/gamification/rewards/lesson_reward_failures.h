#pragma once

#include "app/db_helper/sql.h"

#include <QString>
#include <exception>

namespace tessaly::gamification {

// The learner text of a failed reward session start or section claim, ending in a stable
// "REWARDS_" code.
QString lessonStartFailure(const std::exception_ptr& error);

// The steps of a lesson's completion, in order.
enum class LessonFinishStage { progress, account, rewards, results, sync, summary };
// "LessonFinishStage." + the value's name.
QString lessonFinishStageText(LessonFinishStage stage);

// The support text of a failed completion step, ending in a stable "LESSON_" code.
QString lessonFinishFailure(const std::exception_ptr& error, LessonFinishStage stage);

// Razur units as text: units / 1000 with three decimals, trailing zeros (and a bare point)
// removed: 1500 -> "1.5", 2000 -> "2", 10 -> "0.01".
QString razurText(qint64 units);

// What one lesson session has earned so far. Immutable.
struct LessonRewardTotals {
    qint64 xp = 0;
    qint64 razurUnits = 0;
    qint64 unsettled = 0;
    qint64 pendingXp = 0;
    qint64 pendingRazurUnits = 0;

    static const LessonRewardTotals zero;

    // Settled receipts add up; unsettled rows are counted; declined ones add nothing.
    static LessonRewardTotals fromRows(const db::SqlRows& rows);
    LessonRewardTotals withPending(qint64 xp, qint64 razurUnits) const;

    QString razurLabel() const { return razurText(razurUnits); }
    QString pendingRazurLabel() const { return razurText(pendingRazurUnits); }

    bool operator==(const LessonRewardTotals&) const = default;
};

} // namespace tessaly::gamification
