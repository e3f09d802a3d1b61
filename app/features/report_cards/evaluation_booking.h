#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

namespace tessaly::report_cards {

// Who asks for a reading assessment, at which centre, and for which learner.
struct EvaluationBookingInput {
    std::optional<qint64> parentId;
    QString franchiseId;
    QString franchiseName;
    std::optional<QString> playerSlug;
    std::optional<QString> playerName;
};

// The bold line naming the learner; none when the page was opened without one.
std::optional<QString> evaluationPlayerSummary(const EvaluationBookingInput& input);
// The line the notes start with, so the centre can tell which learner is meant.
std::optional<QString> evaluationPlayerNoteLine(const EvaluationBookingInput& input);

// The days the date picker offers: today up to 90 days ahead.
std::pair<QDate, QDate> evaluationDateRange(const QDate& today);

// The one chosen moment after a date or a time is picked, keeping the other half (or taking it
// from now when nothing was chosen yet); seconds are always zero.
QDateTime evaluationWithDate(const std::optional<QDateTime>& chosen, const QDate& date,
                             const QDateTime& now);
QDateTime evaluationWithTime(const std::optional<QDateTime>& chosen, const QTime& time,
                             const QDateTime& now);

// Local date-time without a zone, as the row keeps it: 2024-03-05T14:30:00.000.
QString evaluationMomentText(const QDateTime& moment);
// Trimmed notes; none when they hold only blanks.
std::optional<QString> evaluationNotes(const QString& typed);

// Why a save is refused before anything is written (English only); none when it may go ahead.
std::optional<QString> evaluationRefusal(const EvaluationBookingInput& input,
                                         const std::optional<QDateTime>& chosen);

} // namespace tessaly::report_cards
