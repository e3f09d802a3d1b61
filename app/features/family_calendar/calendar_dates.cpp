/*
 * Turns calendar dates into day texts and back, and works out on which days a repeating item
 * falls. The recurrence functions take the item's timing object and a day text, parse both dates,
 * and then count in whole days or weekdays. Some checks compare the texts themselves, so callers
 * should pass days in the form calendarDate writes.
 */
#include "app/features/family_calendar/calendar_dates.h"

#include <QDateTime>

namespace tessaly::family {

QString calendarDate(const QDate& date) {
    const int year = date.year();
    // The sign is taken off before padding and put back after it, so year -44 gives "-0044" and
    // year 987 gives "0987".
    QString yearText = QString::number(year < 0 ? -year : year).rightJustified(4, QLatin1Char('0'));
    if (year < 0)
        yearText.prepend(QLatin1Char('-'));
    return yearText + QLatin1Char('-') +
           QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
           QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
}

std::optional<QDate> calendarParseDay(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Ten characters are read as a plain date or not at all; "2024-02-30" gives none and is not
    // tried as a date-time.
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (date.isValid())
            return date;
        return std::nullopt;
    }
    const QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // The local day can differ from the written one: "2024-03-01T23:30:00Z" is 2 March on a device
    // two hours ahead of UTC.
    return moment.toLocalTime().date();
}

namespace {

QString timingText(const Json& timing, const char* key) {
    const Json& value = json::member(timing, key);
    return value.is_string() ? json::toQString(value) : QString();
}

} // namespace

bool calendarOccurs(const Json& timing, const QString& day) {
    const QString startText = timingText(timing, "date");
    const auto start = calendarParseDay(startText);
    const auto date = calendarParseDay(day);
    if (!start || !date)
        return false;
    if (*date < *start)
        return false;
    const Json& until = json::member(timing, "until");
    // The until day itself still counts, because only a later text is refused.
    if (until.is_string() && day > json::toQString(until))
        return false;
    const QString recurrence = timingText(timing, "recurrence");
    if (recurrence == QLatin1String("daily"))
        return true;
    // Qt numbers the days from Monday as 1 to Sunday as 7, so this keeps Monday to Friday.
    if (recurrence == QLatin1String("weekdays"))
        return date->dayOfWeek() <= 5;
    if (recurrence == QLatin1String("weekly"))
        return date->dayOfWeek() == start->dayOfWeek();
    // Any other recurrence, a missing one included, occurs once, on the day whose text equals the
    // start text.
    return day == startText;
}

qint64 calendarOccurrence(const Json& timing, const QString& day) {
    const QString recurrence = timingText(timing, "recurrence");
    if (recurrence == QLatin1String("none"))
        return 0;
    const auto start = calendarParseDay(timingText(timing, "date"));
    const auto date = calendarParseDay(day);
    if (!start || !date)
        return 0;
    // Both as calendar dates, so the difference is a whole number of days (no clock change).
    const qint64 days = start->daysTo(*date);
    // From 1 to 15 January 2024 is 14 days: occurrence 2 for "weekly", 14 for "daily". "weekdays"
    // counts calendar days too, so its numbers jump by 3 from a Friday to the next Monday. A day
    // before the start can give a negative number.
    return recurrence == QLatin1String("weekly") ? days / 7 : days;
}

QList<QDate> calendarDays(const QDate& first, const QDate& last) {
    QList<QDate> days;
    if (!first.isValid() || !last.isValid())
        return days;
    for (QDate day = first; day <= last;) {
        days.append(day);
        // The next day from its fields: month and year ends roll over, no clock is involved.
        if (day.day() < day.daysInMonth())
            day = QDate(day.year(), day.month(), day.day() + 1);
        else if (day.month() < 12)
            day = QDate(day.year(), day.month() + 1, 1);
        else
            day = QDate(day.year() + 1, 1, 1);
    }
    return days;
}

} // namespace tessaly::family
