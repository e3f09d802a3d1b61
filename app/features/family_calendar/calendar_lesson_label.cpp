/*
 * Words the family's answer to a centre lesson from its request type and status. The lesson must
 * first prove complete, with a real day, a slot, a student and a centre; otherwise there is no
 * result at all. Fields are trimmed before they are checked, so one made of spaces counts as
 * missing.
 */
#include "app/features/family_calendar/calendar_lesson_label.h"

#include "app/features/family_calendar/calendar_dates.h"

#include <QDate>

namespace tessaly::family {

namespace {

QString lessonField(const Json& lesson, const char* key) {
    return json::asString(json::member(lesson, key)).value_or(QString()).trimmed();
}

} // namespace

std::optional<QString> calendarLessonResponse(const Json& lesson) {
    if (!lesson.is_object())
        return std::nullopt;
    const QString day = lessonField(lesson, "day");
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // Writing the parsed date out again and comparing it accepts only a day text in exactly the
    // form calendarDate produces.
    if (!date.isValid() || calendarDate(date) != day)
        return std::nullopt;
    if (lessonField(lesson, "slot").isEmpty() || lessonField(lesson, "studentSlug").isEmpty() ||
        lessonField(lesson, "centreId").isEmpty())
        return std::nullopt;
    const QString type = lessonField(lesson, "requestType");
    const QString status = lessonField(lesson, "requestStatus");
    const QString lowered = status.toLower();
    // Tested before the type, so a refused or cancelled request reads as such whatever was asked:
    // "attending" with status "Declined" gives "Your request was declined".
    if (lowered == QLatin1String("declined") || lowered == QLatin1String("rejected") ||
        lowered == QLatin1String("cancelled") || lowered == QLatin1String("canceled"))
        return QStringLiteral("Your request was ") + lowered;
    if (type == QLatin1String("not_attending"))
        return QStringLiteral("You marked can’t make it");
    if (type == QLatin1String("attending"))
        return QStringLiteral("You marked attending");
    if (type == QLatin1String("do_at_home"))
        return status == QLatin1String("approved") ? QStringLiteral("Home lesson approved")
                                                   : QStringLiteral("Home lesson requested");
    // An unknown type in a complete lesson gives an empty text, which callers can tell from none.
    return QString();
}

} // namespace tessaly::family
