#pragma once

#include "app/core/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

// YYYY-MM-DD of the date's own fields, the year padded to at least four digits, so day texts
// compare correctly as plain strings.
QString calendarDate(const QDate& date);

// A day text (or an ISO-8601 date-time, taken as a local date); none when it does not parse.
std::optional<QDate> calendarParseDay(const QString& text);

// Whether an item with this timing ({date, until, recurrence}) occurs on the day text.
bool calendarOccurs(const Json& timing, const QString& day);

// The number of the day's occurrence within the item's series: 0 for a one-off ("none"), the
// whole weeks since the start for "weekly", the calendar days since the start otherwise.
qint64 calendarOccurrence(const Json& timing, const QString& day);

// Every calendar day from first through last, stepping by year, month and day so a clock change
// never skips or repeats one. Empty when last is before first.
QList<QDate> calendarDays(const QDate& first, const QDate& last);

} // namespace tessaly::family
