/*
 * Reads a centre lesson from JSON, writes it back, and answers what the lesson's status and the
 * family's request mean for display and for replying. fromJson is strict about identity and date
 * but lenient about the rest, and toJson writes a form it can read again. The status tests feed
 * selection, responseLabel and canRespond, while displayTime supplies the text that calendar
 * events are parsed from. centreScheduleNow gives the centre's clock, which canRespond needs for
 * its date comparison.
 */
#include "app/features/centre_schedule/centre_lesson.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace tessaly::centre_schedule {
namespace {

// Absent or null gives the empty text; numbers and other values their JSON text.
QString lessonText(const Json& map, const char* key) {
    const Json& v = json::member(map, key);
    if (v.is_null())
        return {};
    // Text made of spaces alone comes out empty, so it fails the required-field test in fromJson.
    if (v.is_string())
        return json::toQString(v).trimmed();
    return QString::fromUtf8(json::dump(v)).trimmed();
}

// A bad colour gives none instead of an error, so it cannot cost the whole lesson. "#FFF" and
// "5FBF3F" are both refused.
std::optional<QColor> lessonColour(const Json& map, const char* key) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const Json& v = json::member(map, key);
    if (!v.is_string())
        return std::nullopt;
    const QString text = json::toQString(v);
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    // The pattern has already proved each pair hexadecimal: "#5FBF3F" gives 95, 191 and 63.
    return QColor::fromRgb(text.mid(1, 2).toInt(nullptr, 16), text.mid(3, 2).toInt(nullptr, 16),
                           text.mid(5, 2).toInt(nullptr, 16));
}

// Alpha is dropped and the digits come out in lower case, a form lessonColour accepts.
QString colourText(const QColor& c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

} // namespace

ParentCentreLesson ParentCentreLesson::fromJson(const Json& map) {
    if (!map.is_object())
        throw CentreScheduleFormatError(kInvalid);
    ParentCentreLesson l;
    l.studentSlug = lessonText(map, "studentSlug");
    l.centreId = lessonText(map, "centreId");
    l.slot = lessonText(map, "slot");
    l.teachingSpaceName = lessonText(map, "teachingSpaceName");
    l.classSessionName = lessonText(map, "classSessionName");
    l.teachingSpaceSlug = lessonText(map, "teachingSpaceSlug");
    l.classSessionSlug = lessonText(map, "classSessionSlug");
    const QString day = lessonText(map, "day");
    l.day = QDate::fromString(day, Qt::ISODate);
    // The day must come back from dayIso character for character, so "2024-5-6" or a date with a
    // time after it throws, whatever the parser makes of it. Student, centre and slot are required
    // as well; fields read after this may be empty.
    if (!l.day.isValid() || dayIso(l.day) != day || l.slot.isEmpty() || l.studentSlug.isEmpty() ||
        l.centreId.isEmpty())
        throw CentreScheduleFormatError(kInvalid);
    l.endTime = lessonText(map, "endTime");
    l.classSessionColour = lessonColour(map, "classSessionColour");
    l.teachingSpaceColour = lessonColour(map, "teachingSpaceColour");
    l.status = lessonText(map, "status");
    l.target = lessonText(map, "target");
    l.requestType = lessonText(map, "requestType");
    l.requestStatus = lessonText(map, "requestStatus");
    return l;
}

Json ParentCentreLesson::toJson() const {
    Json out = Json::object();
    out["studentSlug"] = json::toStd(studentSlug);
    out["centreId"] = json::toStd(centreId);
    out["day"] = json::toStd(dayIso(day));
    out["slot"] = json::toStd(slot);
    out["teachingSpaceName"] = json::toStd(teachingSpaceName);
    out["classSessionName"] = json::toStd(classSessionName);
    out["teachingSpaceSlug"] = json::toStd(teachingSpaceSlug);
    out["classSessionSlug"] = json::toStd(classSessionSlug);
    out["status"] = json::toStd(status);
    out["target"] = json::toStd(target);
    out["requestType"] = json::toStd(requestType);
    out["requestStatus"] = json::toStd(requestStatus);
    // The end time and colours are left out when absent, while the twelve texts above are written
    // even when empty.
    if (!endTime.isEmpty())
        out["endTime"] = json::toStd(endTime);
    if (classSessionColour)
        out["classSessionColour"] = json::toStd(colourText(*classSessionColour));
    if (teachingSpaceColour)
        out["teachingSpaceColour"] = json::toStd(colourText(*teachingSpaceColour));
    return out;
}

QString ParentCentreLesson::dayIso(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Status, names and request are not part of the key, so a copy from withResponse keeps the key of
// its original. Unlike a calendar series key, it holds the exact day.
QString ParentCentreLesson::key() const {
    return QStringList{centreId, studentSlug,       dayIso(day),
                       slot,     teachingSpaceSlug, classSessionSlug}
        .join(u'|');
}

bool ParentCentreLesson::cancelled() const {
    const QString s = status.toLower();
    return s == u"cancelled" || s == u"canceled" || s == u"removed";
}

bool ParentCentreLesson::completed() const {
    const QString s = status.toLower();
    return s == u"completed" || s == u"done";
}

// This concerns the family's request alone; the lesson itself may still go ahead.
bool ParentCentreLesson::requestDeclined() const {
    const QString s = requestStatus.toLower();
    return s == u"declined" || s == u"rejected" || s == u"cancelled" || s == u"canceled";
}

// A declined request counts as no choice, though requestType still holds what was asked.
QString ParentCentreLesson::selection() const {
    return requestDeclined() ? QString() : requestType;
}

QString ParentCentreLesson::displayTime() const {
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}$"));
    // The end is joined only to a plain two-digit slot such as "07:30". A slot that already holds
    // a range is returned as it is, so it does not gain a second end.
    if (clock.match(slot).hasMatch() && !endTime.isEmpty())
        return slot + QStringLiteral(" – ") + endTime;
    return slot;
}

QString ParentCentreLesson::responseLabel() const {
    // The refusal is tested first; otherwise a declined request would still read as the family's
    // current answer.
    if (requestDeclined())
        return QStringLiteral("Your request was ") + requestStatus.toLower();
    if (requestType == u"not_attending")
        return QStringLiteral("You marked can’t make it");
    if (requestType == u"attending")
        return QStringLiteral("You marked attending");
    if (requestType == u"do_at_home")
        return requestStatus == u"approved" ? QStringLiteral("Home lesson approved")
                                            : QStringLiteral("Home lesson requested");
    return {};
}

bool ParentCentreLesson::canRespond(const QDateTime& now) const {
    if (cancelled() || completed() || target.toLower() == u"home")
        return false;
    // Only dates are compared, so a lesson stays open for replies until its day ends. The caller
    // must pass the centre's clock, or the day changes at the wrong hour.
    return day >= now.date();
}

// The new answer replaces any earlier outcome, so a declined lesson answered again has a selection
// once more. The original is untouched.
ParentCentreLesson ParentCentreLesson::withResponse(const QString& type) const {
    ParentCentreLesson copy = *this;
    copy.requestType = type;
    copy.requestStatus = QStringLiteral("requested");
    return copy;
}

QDateTime centreScheduleNow(const std::optional<QDateTime>& now) {
    // Two hours are added to UTC, so 22:30 on 5 May becomes 00:30 on 6 May, whatever zone the
    // device uses.
    const QDateTime utc = (now ? *now : QDateTime::currentDateTimeUtc()).toUTC().addSecs(2 * 3600);
    const QTime t = utc.time();
    // Rebuilt from the date and whole seconds without the UTC mark. The result holds the centre's
    // clock reading, not a true instant, so converting it to another zone would shift it wrongly.
    return QDateTime(utc.date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace tessaly::centre_schedule
