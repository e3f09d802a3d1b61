/*
 * Turns lessons into weekly repeating events and writes them as iCalendar text or as a link to
 * Google's event template. Control starts in fromLesson, which refuses cancelled lessons and
 * unreadable times and fixes the start and optional end that the title, notes, key and link are
 * then drawn from. buildParentCalendar sorts such events, keeps one for each seriesKey, escapes
 * the text values and folds the finished lines last. Times stay on the centre's wall clock
 * throughout, with kCentreZone named beside them instead of being converted.
 */
#include "app/features/centre_schedule/calendar_export.h"

#include "app/features/centre_schedule/centre_schedule_repository.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tessaly::centre_schedule {
namespace {

const QString kWeekly = QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=");

// The callers pass captures made of digits alone, so toInt cannot fail on them and only the upper
// bounds need a test. "24:00" gives none.
std::optional<QTime> clockTime(const QString& hour, const QString& minute, const QString& second) {
    const int h = hour.toInt();
    const int m = minute.toInt();
    const int s = second.isEmpty() ? 0 : second.toInt();
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return QTime(h, m, s);
}

// Octets one code point takes in UTF-8: "A" takes 1, "é" 2, an en dash 3 and an emoji 4.
int utf8Length(char32_t cp) {
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000)
        return 3;
    return 4;
}

} // namespace

std::optional<ParentCalendarEvent>
ParentCalendarEvent::fromLesson(const ParentCentreLesson& lesson,
                                const ParentScheduleStudent& student, const QString& centreName) {
    if (lesson.cancelled())
        return std::nullopt;
    // Groups 1 to 3 hold the start, 4 the whole optional range tail, and 5 to 7 the end. "07:30 –
    // 08:15" gives 07 and 30, then 08 and 15. The dash class must keep the en dash, because
    // displayTime joins slot and end time with it.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(\\s*[-\u2013\u2014]\\s*(\\d{1,2}):("
                       "\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(lesson.displayTime());
    if (!m.hasMatch())
        return std::nullopt;
    const auto start = clockTime(m.captured(1), m.captured(2), m.captured(3));
    if (!start)
        return std::nullopt;
    ParentCalendarEvent e{lesson, student, centreName, QDateTime(lesson.day, *start), std::nullopt};
    if (m.capturedLength(4) > 0) {
        const auto end = clockTime(m.captured(5), m.captured(6), m.captured(7));
        // An end at or before the start rejects the whole lesson, not just the end, so "23:30 -
        // 00:15" yields no event.
        if (!end || *end <= *start)
            return std::nullopt;
        e.end = QDateTime(lesson.day, *end);
    }
    return e;
}

QString ParentCalendarEvent::title() const {
    return student.name + QStringLiteral(" · ") +
           (lesson.classSessionName.isEmpty() ? kReadingLesson : lesson.classSessionName);
}

QString ParentCalendarEvent::location() const {
    if (lesson.target.toLower() == u"home")
        return kAtHome;
    // Empty names are skipped before joining, so a missing room leaves no dangling separator.
    QStringList parts;
    for (const QString& part : {centreName, lesson.teachingSpaceName})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

QString ParentCalendarEvent::notes() const {
    return end ? kNotes : kNotes + kNoEnd;
}

QString ParentCalendarEvent::weekdayCode() const {
    static const char* const codes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    // Qt numbers Monday 1 to Sunday 7, hence the shift by one. The start needs a valid date, since
    // an invalid one has weekday 0 and would index before the table.
    return QString::fromLatin1(codes[start.date().dayOfWeek() - 1]);
}

QString ParentCalendarEvent::seriesKey() const {
    const QTime s = start.time();
    // The weekday stands in for the date, so lessons on 6 and 13 May 2024, both Mondays, share a
    // key. Display names are left out, so renaming a room keeps the series. buildParentCalendar
    // hashes this text into the UID, so changing the order or content here gives existing series
    // new identities.
    Json key = Json::array(
        {json::str(lesson.centreId), json::str(student.linkedStudentId), start.date().dayOfWeek(),
         s.hour(), s.minute(), end ? Json(end->time().hour()) : Json(),
         end ? Json(end->time().minute()) : Json(), json::str(lesson.teachingSpaceSlug),
         json::str(lesson.classSessionSlug), json::str(lesson.target)});
    // Seconds are added only when one of them is not zero; a lesson timed to the minute keeps the
    // ten-element key.
    if (s.second() != 0 || (end && end->time().second() != 0))
        key.push_back(Json::array({s.second(), end ? Json(end->time().second()) : Json()}));
    return QString::fromUtf8(json::dump(key));
}

QString ParentCalendarEvent::googleUrl() const {
    const auto enc = [](const QString& v) {
        return ParentCentreScheduleRepository::uriComponent(v);
    };
    // The template takes a pair of times, so an event without an end repeats its start. The stamps
    // carry no zone mark; the ctz value supplies it.
    const QString dates = calendarStamp(start) + u'/' + calendarStamp(end ? *end : start);
    return QStringLiteral("https://calendar.google.com/calendar/render?action=") +
           enc(QStringLiteral("TEMPLATE")) + QStringLiteral("&ctz=") + enc(kCentreZone) +
           QStringLiteral("&recur=") + enc(QStringLiteral("RRULE:") + kWeekly + weekdayCode()) +
           QStringLiteral("&text=") + enc(title()) + QStringLiteral("&dates=") + enc(dates) +
           QStringLiteral("&details=") + enc(notes()) + QStringLiteral("&location=") +
           enc(location());
}

// No zone suffix is written, so a caller with a UTC value must add the "Z" itself. 6 May 2024 at
// 07:05 gives 20240506T070500.
QString calendarStamp(const QDateTime& dateTime) {
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return QStringLiteral("%1%2%3T%4%5%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString calendarFold(const QString& line) {
    const QStringView text(line);
    QString out;
    // Sized for ASCII, which folds once every 74 characters; other text only grows it again.
    out.reserve(text.size() + (text.size() / 74 + 1) * 3);
    int octets = 0;
    qsizetype runStart = 0; // the characters since the last fold, appended as one range
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is measured and moved as one character, so a fold cannot fall between
        // its halves.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const int length = utf8Length(cp);
        // The fold goes in before the character that would overflow, so exactly 75 octets stay on
        // one line.
        if (octets + length > 75) {
            out.append(text.sliced(runStart, i - runStart));
            out.append(u"\r\n ");
            runStart = i;
            // The space that opens a continuation line counts towards its limit, leaving room for
            // 74 more octets. 160 ASCII characters split into 75, 74 and 11.
            octets = 1;
        }
        octets += length;
        i += units;
    }
    out.append(text.sliced(runStart));
    return out;
}

QString calendarEscape(const QString& text) {
    QString out = text;
    // Backslashes go first; later they would double the ones added by the steps below. "A;B\C"
    // becomes "A\;B\\C".
    out.replace(u'\\', QStringLiteral("\\\\"));
    // CR LF is collapsed before lone CR is handled, so one line break gives one "\n" and not two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.replace(u'\n', QStringLiteral("\\n"));
    out.replace(u';', QStringLiteral("\\;"));
    out.replace(u',', QStringLiteral("\\,"));
    return out;
}

QString buildParentCalendar(const QList<ParentCalendarEvent>& events,
                            const std::optional<QDateTime>& now) {
    // A single STANDARD block with equal offsets describes a zone that stays at +02:00 all year.
    // Its TZID must match the one on DTSTART and DTEND below.
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"),
                      QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Tessaly//Family lessons//EN"),
                      QStringLiteral("CALSCALE:GREGORIAN"),
                      QStringLiteral("X-WR-TIMEZONE:") + kCentreZone,
                      QStringLiteral("BEGIN:VTIMEZONE"),
                      QStringLiteral("TZID:") + kCentreZone,
                      QStringLiteral("BEGIN:STANDARD"),
                      QStringLiteral("DTSTART:19700101T000000"),
                      QStringLiteral("TZOFFSETFROM:+0200"),
                      QStringLiteral("TZOFFSETTO:+0200"),
                      QStringLiteral("TZNAME:SAST"),
                      QStringLiteral("END:STANDARD"),
                      QStringLiteral("END:VTIMEZONE")};
    QList<ParentCalendarEvent> sorted = events;
    // Earliest first, so the event kept for a series is its first lesson and the rule repeats from
    // there. Equal starts keep the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ParentCalendarEvent& a, const ParentCalendarEvent& b) {
                         return a.start < b.start;
                     });
    const QString stamp =
        calendarStamp((now ? *now : QDateTime::currentDateTimeUtc()).toUTC()) + u'Z';
    QSet<QString> seen;
    for (const ParentCalendarEvent& e : sorted) {
        const QString series = e.seriesKey();
        // The weekly rule already covers later lessons of the series; a second VEVENT would show
        // them twice.
        if (seen.contains(series))
            continue;
        seen.insert(series);
        // The same series hashes to the same UID in every export, which lets a calendar recognise
        // an event it already holds.
        const QString uid = QString::fromLatin1(
            QCryptographicHash::hash(series.toUtf8(), QCryptographicHash::Sha256).toHex());
        lines << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:") + uid + u"@tessaly"
              << QStringLiteral("DTSTAMP:") + stamp
              << QStringLiteral("DTSTART;TZID=") + kCentreZone + u':' + calendarStamp(e.start);
        if (e.end)
            lines << QStringLiteral("DTEND;TZID=") + kCentreZone + u':' + calendarStamp(*e.end);
        // The rule is not escaped, because its semicolons separate its parts.
        lines << QStringLiteral("RRULE:") + kWeekly + e.weekdayCode()
              << QStringLiteral("SUMMARY:") + calendarEscape(e.title())
              << QStringLiteral("LOCATION:") + calendarEscape(e.location())
              << QStringLiteral("DESCRIPTION:") + calendarEscape(e.notes())
              << QStringLiteral("END:VEVENT");
    }
    lines << QStringLiteral("END:VCALENDAR");
    QString out;
    // Folding comes after escaping, which lengthens lines. The last line gets CR LF too, and an
    // empty event list still gives a complete calendar.
    for (const QString& line : lines)
        out += calendarFold(line) + QStringLiteral("\r\n");
    return out;
}

} // namespace tessaly::centre_schedule
