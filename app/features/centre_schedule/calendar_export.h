#pragma once

#include "app/features/centre_schedule/centre_lesson.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::centre_schedule {

inline const QString kCentreZone = QStringLiteral("Africa/Johannesburg");

// A centre lesson as a weekly repeating event on the centre's wall clock; no zone conversion.
struct ParentCalendarEvent {
    ParentCentreLesson lesson;
    ParentScheduleStudent student;
    QString centreName;
    QDateTime start;
    std::optional<QDateTime> end;

    static inline const QString kReadingLesson = QStringLiteral("Reading lesson");
    static inline const QString kAtHome = QStringLiteral("At home");
    static inline const QString kNotes = QStringLiteral(
        "Repeats every week at your centre’s South African time. Check with your centre for "
        "holidays and timetable changes; update this calendar series if your booking changes.");
    static inline const QString kNoEnd =
        QStringLiteral(" The centre has not supplied an end time.");

    // None for a cancelled lesson or one whose times cannot be read.
    static std::optional<ParentCalendarEvent> fromLesson(const ParentCentreLesson& lesson,
                                                         const ParentScheduleStudent& student,
                                                         const QString& centreName);

    QString title() const;
    QString location() const;
    QString notes() const;
    QString weekdayCode() const;
    // Lessons of one learner, centre, room, class and place at one weekday and time share it.
    QString seriesKey() const;
    // The calendar's event-template address with the weekly rule.
    QString googleUrl() const;
};

// YYYYMMDDTHHMMSS of the value's own fields.
QString calendarStamp(const QDateTime& dateTime);
// One content line folded at 75 octets without splitting a character, CR LF and a space between.
QString calendarFold(const QString& line);
// Backslash, line breaks, ";" and "," escaped as text values need.
QString calendarEscape(const QString& text);
// The iCalendar document: one VEVENT per weekly series, CR LF line ends. DTSTAMP is taken from
// now (the current time when none).
QString buildParentCalendar(const QList<ParentCalendarEvent>& events,
                            const std::optional<QDateTime>& now = std::nullopt);

} // namespace tessaly::centre_schedule
