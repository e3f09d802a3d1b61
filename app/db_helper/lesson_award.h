#pragma once

#include <QString>

namespace tessaly::db {

// One scored section of a lesson session.
struct LessonSectionScore {
    QString type; // as stored; "lesson" when the stored type is null
    qint64 totalQuestions = 0;
    qint64 correctAnswers = 0;
    double accuracyPercent = 0; // 0 to 100
};

// The outcome of one lesson XP award call. When nothing was granted, xpAwarded is what the
// session got earlier and both totals are the current total.
struct LessonCompletionAwardResult {
    bool awarded = false;
    qint64 xpAwarded = 0;
    qint64 previousXpTotal = 0;
    qint64 xpTotal = 0;
    qint64 xpToday = 0;
};

// Whether an arcade round's XP was granted by this call.
struct StudentGameXpAwardResult {
    bool awarded = false;
};

} // namespace tessaly::db
