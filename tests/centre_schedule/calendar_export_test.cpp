/*
 * Checks how a lesson becomes a weekly calendar event and how events are written as an iCalendar
 * document or a Google Calendar address. fromLesson gives no event when the times or the status
 * rule it out. buildParentCalendar groups events by their series key, escapes their texts and
 * folds long lines. The tests undo the folding before they look at whole properties, and pass a
 * fixed stamp time so the output does not depend on the clock.
 */
#include "app/features/centre_schedule/calendar_export.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;

namespace {

ParentCentreLesson exportLesson(const QDate& day, const QString& slot, const QString& end = {}) {
    ParentCentreLesson l;
    l.studentSlug = QStringLiteral("kiran");
    l.centreId = QStringLiteral("c1");
    l.day = day;
    l.slot = slot;
    l.endTime = end;
    l.teachingSpaceName = QStringLiteral("Blue");
    l.teachingSpaceSlug = QStringLiteral("blue");
    l.classSessionName = QStringLiteral("Readers");
    l.classSessionSlug = QStringLiteral("readers");
    return l;
}

const ParentScheduleStudent kKiran{QStringLiteral("kiran"), QStringLiteral("Kiran"), {}, {}, {}};
const ParentScheduleStudent kMaya{QStringLiteral("maya"), QStringLiteral("Maya"), {}, {}, {}};
const QDateTime kStampTime(QDate(2025, 3, 1), QTime(6, 7, 8), Qt::UTC);

// The optional is dereferenced without a test, so callers must pass a lesson that has a valid slot
// and is not cancelled.
ParentCalendarEvent eventOf(const ParentCentreLesson& l, const ParentScheduleStudent& s = kKiran) {
    return *ParentCalendarEvent::fromLesson(l, s, QStringLiteral("Vessa Centre"));
}

QStringList physicalLines(const QString& doc) {
    QStringList lines = doc.split(QStringLiteral("\r\n"));
    // Splitting a text that ends with the separator leaves one empty last item; it is dropped so
    // that counts cover real lines only.
    EXPECT_EQ(lines.last(), "") << "the document ends with CR LF";
    lines.removeLast();
    return lines;
}

// Continuation lines joined back.
QStringList contentLines(const QString& doc) {
    QStringList out;
    for (const QString& line : physicalLines(doc)) {
        // The leading space marks a continuation and is not part of the value, so just that one
        // character is cut. The first line must be a normal one, since last() needs an item in the
        // list.
        if (line.startsWith(u' '))
            out.last() += line.mid(1);
        else
            out << line;
    }
    return out;
}

} // namespace

TEST(ParentCalendarEvent, ReadsTheLessonTimes) {
    struct Case {
        const char* slot;
        const char* end;
        const char* start;  // empty: no event
        const char* finish; // empty: no end
    };
    const QDate day(2025, 3, 4);
    // An end must be later than the start: 16:00 with 15:30 or with 16:00 gives no event at all,
    // not one without an end. The slot may hold the whole range itself, as 9:05-9:50 does, and
    // then supplies the end. 24:00 and 09:60 are not clock times and are refused.
    for (const Case& c : QList<Case>{{"16:00", "16:45", "16:00:00", "16:45:00"},
                                     {"16:00", "", "16:00:00", ""},
                                     {"16:00", "15:30", "", ""},
                                     {"16:00", "16:00", "", ""},
                                     {"24:00", "", "", ""},
                                     {"Morning", "", "", ""},
                                     {"9:05-9:50", "", "09:05:00", "09:50:00"},
                                     {"9:00 — 10:00:30", "", "09:00:00", "10:00:30"},
                                     {" 09:00:59 ", "", "09:00:59", ""},
                                     {"09:60", "", "", ""}}) {
        const auto e = ParentCalendarEvent::fromLesson(
            exportLesson(day, QString::fromUtf8(c.slot), QString::fromUtf8(c.end)), kKiran, {});
        const QString name = QString::fromUtf8(c.slot) + u'/' + QString::fromUtf8(c.end);
        if (!*c.start) {
            EXPECT_FALSE(e) << name.toStdString();
            continue;
        }
        ASSERT_TRUE(e) << name.toStdString();
        EXPECT_EQ(e->start, QDateTime(day, QTime::fromString(QString::fromUtf8(c.start))));
        EXPECT_EQ(e->end.has_value(), *c.finish != 0) << name.toStdString();
        if (e->end)
            EXPECT_EQ(e->end->time().toString(), QString::fromUtf8(c.finish));
        EXPECT_EQ(e->notes().endsWith(ParentCalendarEvent::kNoEnd), !e->end);
    }
    ParentCentreLesson cancelled = exportLesson(day, QStringLiteral("16:00"));
    cancelled.status = QStringLiteral("Canceled");
    EXPECT_FALSE(ParentCalendarEvent::fromLesson(cancelled, kKiran, {}));
}

TEST(ParentCalendarEvent, TitleLocationAndWeekday) {
    ParentCentreLesson l = exportLesson(QDate(2025, 3, 9), QStringLiteral("10:00"));
    ParentCalendarEvent e = eventOf(l);
    EXPECT_EQ(e.title(), "Kiran · Readers");
    EXPECT_EQ(e.location(), "Vessa Centre · Blue");
    EXPECT_EQ(e.weekdayCode(), "SU");
    // Without a class name the title falls back to a general one, and the target HOME replaces
    // both centre and room in the location.
    l.classSessionName.clear();
    l.target = QStringLiteral("HOME");
    e = eventOf(l);
    EXPECT_EQ(e.title(), "Kiran · Reading lesson");
    EXPECT_EQ(e.location(), "At home");
    l.target.clear();
    l.teachingSpaceName.clear();
    EXPECT_EQ(ParentCalendarEvent::fromLesson(l, kKiran, {})->location(), "");
}

TEST(CalendarExport, EmptyExportHasFifteenLines) {
    const QString doc = buildParentCalendar({}, kStampTime);
    const QStringList lines = physicalLines(doc);
    // Indexes run from 0 to 14, so END:VTIMEZONE at 13 is followed directly by the closing line,
    // with no event block between.
    EXPECT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.first(), "BEGIN:VCALENDAR");
    EXPECT_EQ(lines[13], "END:VTIMEZONE");
    EXPECT_EQ(lines.last(), "END:VCALENDAR");
}

TEST(CalendarExport, OneEventPerWeeklySeries) {
    QList<ParentCalendarEvent> events;
    // The weeks are added latest first, 25 March down to 4 March, so the series start has to be
    // searched for, not taken from the first event.
    for (int week = 3; week >= 0; --week)
        events << eventOf(exportLesson(QDate(2025, 3, 4).addDays(7 * week), QStringLiteral("15:00"),
                                       QStringLiteral("15:45")));
    events << eventOf(
        exportLesson(QDate(2025, 3, 11), QStringLiteral("15:00"), QStringLiteral("15:45")), kMaya);
    const QStringList lines = contentLines(buildParentCalendar(events, kStampTime));
    EXPECT_EQ(lines.filter(QStringLiteral("BEGIN:VEVENT")).size(), 2);
    // The semicolon picks starts that carry a TZID parameter; the time zone block's own DTSTART,
    // written with a colon, stays out of the count.
    const QStringList starts = lines.filter(QStringLiteral("DTSTART;"));
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], "DTSTART;TZID=Africa/Johannesburg:20250304T150000") << "the earliest";
    EXPECT_EQ(lines.filter(QStringLiteral("DTEND;"))[0],
              "DTEND;TZID=Africa/Johannesburg:20250304T154500");
    EXPECT_EQ(lines.filter(QStringLiteral("RRULE:"))[0], "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=TU");
    const QString key = events[0].seriesKey();
    // The key holds the weekday, 2 for Tuesday, but no date, which lets all four weeks share it;
    // the start and end times follow.
    EXPECT_EQ(key, R"(["c1","kiran",2,15,0,15,45,"blue","readers",""])");
    // The UID is the SHA-256 of the key in hex, so a repeated export gives the same UID and a
    // calendar can update its entry. Changing the key's format would make old entries look
    // unrelated.
    const QString uid = QString::fromLatin1(
        QCryptographicHash::hash(events[0].seriesKey().toUtf8(), QCryptographicHash::Sha256)
            .toHex());
    EXPECT_EQ(lines.filter(QStringLiteral("UID:"))[0], QStringLiteral("UID:") + uid + u"@tessaly");
    for (const QString& stamp : lines.filter(QStringLiteral("DTSTAMP:")))
        EXPECT_EQ(stamp, "DTSTAMP:20250301T060708Z");
    // A trailing Z would mark the time as UTC and contradict the TZID, shifting 15:00 by two
    // hours.
    for (const QString& line :
         lines.filter(QStringLiteral("DTSTART")) + lines.filter(QStringLiteral("DTEND")))
        EXPECT_FALSE(line.endsWith(u'Z')) << line.toStdString();
    // Seconds go into an extra last item, so whole-minute lessons keep the plain key. The missing
    // end is written as null.
    ParentCentreLesson odd = exportLesson(QDate(2025, 3, 4), QStringLiteral("15:00:30"));
    EXPECT_EQ(eventOf(odd).seriesKey(),
              R"(["c1","kiran",2,15,0,null,null,"blue","readers","",[30,null]])");
}

TEST(CalendarExport, EscapesTextValues) {
    struct Case {
        const char* in;
        const char* out;
    };
    // CR LF, CR and LF each become one escaped \n. Backslashes must be doubled before line breaks
    // are replaced, or the backslash of the new \n would be doubled too.
    for (const Case& c : QList<Case>{{"a,b;c\\d", "a\\,b\\;c\\\\d"},
                                     {"one\r\ntwo\rthree\nfour", "one\\ntwo\\nthree\\nfour"},
                                     {"at 9:00", "at 9:00"},
                                     {"\\n", "\\\\n"}})
        EXPECT_EQ(calendarEscape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    ParentCentreLesson l = exportLesson(QDate(2025, 3, 4), QStringLiteral("15:00"));
    l.classSessionName = QStringLiteral("Read, write; \\ spell");
    l.teachingSpaceName = QStringLiteral("Blue\nroom");
    const QStringList lines = contentLines(buildParentCalendar({eventOf(l)}, kStampTime));
    EXPECT_EQ(lines.filter(QStringLiteral("SUMMARY:"))[0],
              "SUMMARY:Kiran · Read\\, write\\; \\\\ spell");
    EXPECT_EQ(lines.filter(QStringLiteral("LOCATION:"))[0], "LOCATION:Vessa Centre · Blue\\nroom");
}

TEST(CalendarExport, FoldsAtSeventyFiveOctetsWithoutSplittingCharacters) {
    ParentCentreLesson l = exportLesson(QDate(2025, 3, 4), QStringLiteral("15:00"));
    // Octets and characters differ here: é takes two octets and each emoji four. The LOCATION line
    // comes to 25 + 140 + 8 = 173 octets, so it needs at least three physical lines.
    l.teachingSpaceName = QString(70, u'é') + QStringLiteral("😀😀");
    const QString doc = buildParentCalendar({eventOf(l)}, kStampTime);
    const QStringList lines = physicalLines(doc);
    int continuations = 0;
    for (const QString& line : lines) {
        EXPECT_LE(line.toUtf8().size(), 75) << line.toStdString();
        EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
        // A cut inside an emoji would leave half of a surrogate pair, which does not survive the
        // trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(line.toUtf8()), line) << "no character split";
        if (line.startsWith(u' '))
            ++continuations;
    }
    EXPECT_GE(continuations, 4);
    const QStringList joined = contentLines(doc);
    EXPECT_EQ(joined.filter(QStringLiteral("DESCRIPTION:"))[0],
              QStringLiteral("DESCRIPTION:") + calendarEscape(ParentCalendarEvent::kNotes) +
                  ParentCalendarEvent::kNoEnd);
    EXPECT_TRUE(joined.contains(QStringLiteral("LOCATION:Vessa Centre · ") + l.teachingSpaceName));

    // The apostrophe (three octets) that would pass 75 moves whole onto the next line.
    const QString folded = calendarFold(QString(74, u'x') + QStringLiteral("’y"));
    EXPECT_EQ(folded, QString(74, u'x') + QStringLiteral("\r\n ’y"));
    // The limit includes the 75th octet, so a line of exactly that length is left whole.
    EXPECT_EQ(calendarFold(QString(75, u'x')), QString(75, u'x'));
}

TEST(CalendarExport, GoogleAddressCarriesTheTemplate) {
    ParentCentreLesson l = exportLesson(QDate(2025, 3, 5), QStringLiteral("14:30"));
    // The ampersand must be percent-encoded, or the query would be cut there and the title would
    // end at Blue.
    l.classSessionName = QStringLiteral("Blue & green");
    const ParentCalendarEvent e = eventOf(l);
    const QUrl url(e.googleUrl());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "calendar.google.com");
    EXPECT_EQ(url.path(), "/calendar/render");
    const QUrlQuery query(url);
    QStringList names;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        names << name;
    EXPECT_EQ(names,
              QStringList({"action", "ctz", "recur", "text", "dates", "details", "location"}));
    EXPECT_EQ(query.queryItemValue("recur", QUrl::FullyDecoded),
              "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=WE");
    EXPECT_EQ(query.queryItemValue("text", QUrl::FullyDecoded), "Kiran · Blue & green");
    // The dates value needs a pair, so a lesson without an end repeats its start.
    EXPECT_EQ(query.queryItemValue("dates", QUrl::FullyDecoded), "20250305T143000/20250305T143000");
    EXPECT_EQ(query.queryItemValue("details", QUrl::FullyDecoded), e.notes());
    EXPECT_EQ(query.queryItemValue("ctz", QUrl::FullyDecoded), "Africa/Johannesburg");
    EXPECT_FALSE(e.googleUrl().contains(u' '));
    EXPECT_FALSE(e.googleUrl().contains(u'·')) << "UTF-8 bytes encoded";
}
