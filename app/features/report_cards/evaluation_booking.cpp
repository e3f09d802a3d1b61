/*
 * Works out the texts, dates and refusals for booking a reading assessment from the values passed
 * in, without reading the clock or storing anything. A single chosen moment goes through
 * evaluationWithDate or evaluationWithTime at each pick, and evaluationRefusal then tells whether
 * it can be saved.
 */
#include "app/features/report_cards/evaluation_booking.h"

namespace tessaly::report_cards {

namespace {

// Blank text counts as missing, so a name of "  " is treated as no name.
std::optional<QString> bookingPresentText(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

std::optional<QString> evaluationPlayerSummary(const EvaluationBookingInput& input) {
    const std::optional<QString> name = bookingPresentText(input.playerName);
    // Without a slug the name alone is returned, if there is one; a slug without a name gives
    // "Selected reader".
    if (!bookingPresentText(input.playerSlug))
        return name;
    return name.value_or(QStringLiteral("Selected reader"));
}

std::optional<QString> evaluationPlayerNoteLine(const EvaluationBookingInput& input) {
    const std::optional<QString> name = bookingPresentText(input.playerName);
    const std::optional<QString> slug = bookingPresentText(input.playerSlug);
    if (!slug) {
        if (!name)
            return std::nullopt;
        return QStringLiteral("Player: ") + *name;
    }
    // Slug "r-1" gives "Player: Mia (slug: r-1)" with the name Mia, and "Player: Reader (slug:
    // r-1)" without a name.
    return QStringLiteral("Player: ") + name.value_or(QStringLiteral("Reader")) +
           QStringLiteral(" (slug: ") + *slug + QLatin1Char(')');
}

std::pair<QDate, QDate> evaluationDateRange(const QDate& today) {
    // From 2024-01-01 the last day is 2024-03-31.
    return {today, today.addDays(90)};
}

QDateTime evaluationWithDate(const std::optional<QDateTime>& chosen, const QDate& date,
                             const QDateTime& now) {
    const QTime from = chosen ? chosen->time() : now.time();
    // Rebuilding the time from hour and minute drops the rest: 14:30:45 becomes 14:30:00.
    return QDateTime(date, QTime(from.hour(), from.minute()));
}

QDateTime evaluationWithTime(const std::optional<QDateTime>& chosen, const QTime& time,
                             const QDateTime& now) {
    const QDate day = chosen ? chosen->date() : now.date();
    return QDateTime(day, QTime(time.hour(), time.minute()));
}

QString evaluationMomentText(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QString> evaluationNotes(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> evaluationRefusal(const EvaluationBookingInput& input,
                                         const std::optional<QDateTime>& chosen) {
    // The missing parent is reported first, since picking a date would not cure it.
    if (!input.parentId)
        return QStringLiteral("Missing parent record");
    if (!chosen)
        return QStringLiteral("Pick a date and time");
    return std::nullopt;
}

} // namespace tessaly::report_cards
