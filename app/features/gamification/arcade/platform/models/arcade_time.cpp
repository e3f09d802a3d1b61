/*
 * Converts instants between ISO text, QDateTime and a count of microseconds. Parsing walks the
 * text once with a shared position that the small helpers move forward, and every refusal ends in
 * the same ArcadeFormatError. Writing goes the other way, splitting the count into days and a time
 * of day with a division that also works before 1970.
 */
#include "app/features/gamification/arcade/platform/models/arcade_time.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <QDate>

namespace tessaly::arcade {

namespace {

constexpr qint64 kArcadeMicrosPerDay = qint64(86400) * 1000000;
// The Julian day of 1970-01-01; subtracting it from a date's Julian day gives days since the
// epoch.
constexpr qint64 kArcadeEpochJulianDay = 2440588;

// Rounds down where C++ division cuts towards zero: -1 by 1000 has quotient 0 and remainder -1, so
// the result is -1.
qint64 timeFloorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

[[noreturn]] void badIsoDateText() {
    throw ArcadeFormatError(QStringLiteral("Invalid date format"));
}

// Reads `count` ASCII digits at `at`, moving past them.
int readIsoDigits(const QString& text, qsizetype& at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++at) {
        if (at >= text.size())
            badIsoDateText();
        // Compares with the ASCII range, so digits of other scripts are refused.
        const QChar c = text.at(at);
        if (c < u'0' || c > u'9')
            badIsoDateText();
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

void expectIsoChar(const QString& text, qsizetype& at, char16_t c) {
    if (at >= text.size() || text.at(at) != c)
        badIsoDateText();
    ++at;
}

bool isoDigitAt(const QString& text, qsizetype at) {
    return at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9';
}

} // namespace

ArcadeTime ArcadeTime::fromDateTime(const QDateTime& time) {
    return ArcadeTime(time.toMSecsSinceEpoch() * 1000);
}

ArcadeTime ArcadeTime::parseIso(const QString& text) {
    qsizetype at = 0;
    const int year = readIsoDigits(text, at, 4);
    expectIsoChar(text, at, u'-');
    const int month = readIsoDigits(text, at, 2);
    expectIsoChar(text, at, u'-');
    const int day = readIsoDigits(text, at, 2);
    expectIsoChar(text, at, u'T');
    const int hour = readIsoDigits(text, at, 2);
    expectIsoChar(text, at, u':');
    const int minute = readIsoDigits(text, at, 2);
    int second = 0;
    qint64 fraction = 0;
    // A fraction is looked for only after seconds, so "08:30.5Z" fails at the zone test.
    if (at < text.size() && text.at(at) == u':') {
        ++at;
        second = readIsoDigits(text, at, 2);
        if (at < text.size() && (text.at(at) == u'.' || text.at(at) == u',')) {
            ++at;
            if (!isoDigitAt(text, at))
                badIsoDateText();
            // Microseconds: further digits are below what the records keep.
            qint64 scale = 100000;
            // ".25" adds 200000 and 50000, giving 250000. After six digits scale is 0, so later
            // digits add nothing but are still passed over to reach the zone.
            while (isoDigitAt(text, at)) {
                fraction += (text.at(at).unicode() - u'0') * scale;
                scale /= 10;
                ++at;
            }
        }
    }
    int offsetMinutes = 0;
    if (at < text.size() && text.at(at) == u'Z') {
        ++at;
    } else if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        const int sign = text.at(at) == u'+' ? 1 : -1;
        ++at;
        const int hours = readIsoDigits(text, at, 2);
        if (at < text.size() && text.at(at) == u':')
            ++at;
        const int minutes = readIsoDigits(text, at, 2);
        if (hours > 23 || minutes > 59)
            badIsoDateText();
        offsetMinutes = sign * (hours * 60 + minutes);
    } else {
        badIsoDateText();
    }
    if (at != text.size())
        badIsoDateText();
    const QDate date(year, month, day);
    // QDate refuses days such as 30 February; an hour of 24 and a leap second of 60 are refused
    // here.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        badIsoDateText();
    const qint64 days = date.toJulianDay() - kArcadeEpochJulianDay;
    // The offset is subtracted to reach UTC: 10:30+02:00 is 37800 - 7200 = 30600 seconds, or
    // 08:30. The result may be negative or exceed a day, as 00:30+02:00 gives -5400, and adding it
    // to the days carries it over.
    const qint64 seconds = qint64(hour) * 3600 + minute * 60 + second - offsetMinutes * 60;
    return ArcadeTime(days * kArcadeMicrosPerDay + seconds * 1000000 + fraction);
}

QDateTime ArcadeTime::toDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(timeFloorDiv(micros_, 1000), Qt::UTC);
}

QString ArcadeTime::toIso() const {
    // Rounding down keeps ofDay from 0 to one day less a microsecond: -1 becomes day -1 and
    // 86399999999, written as 1969-12-31T23:59:59.999999Z.
    const qint64 days = timeFloorDiv(micros_, kArcadeMicrosPerDay);
    const qint64 ofDay = micros_ - days * kArcadeMicrosPerDay;
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(days + kArcadeEpochJulianDay).getDate(&year, &month, &day);
    const qint64 seconds = ofDay / 1000000;
    const qint64 sub = ofDay % 1000000;
    // "YYYY-MM-DDTHH:MM:SS.mmm" and "uuu" when there are microseconds, then "Z".
    char16_t text[28];
    int n = 0;
    const auto digits = [&](qint64 value, int width) {
        value = value < 0 ? -value : value; // years before 1 are no time the records keep
        // Fills from the right with leading zeros and writes exactly width characters, so the
        // longest form takes 27 of the buffer's 28 places.
        for (int i = width - 1; i >= 0; --i) {
            text[n + i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        n += width;
    };
    const auto put = [&](char16_t c) { text[n++] = c; };
    digits(year, 4);
    put(u'-');
    digits(month, 2);
    put(u'-');
    digits(day, 2);
    put(u'T');
    digits(seconds / 3600, 2);
    put(u':');
    digits(seconds / 60 % 60, 2);
    put(u':');
    digits(seconds % 60, 2);
    put(u'.');
    digits(sub / 1000, 3);
    // A sub of 250 writes "000" and then "250"; a sub of 123000 writes "123" alone.
    if (sub % 1000 != 0)
        digits(sub % 1000, 3);
    put(u'Z');
    // The length is passed because the buffer has no terminator; QString copies the characters.
    return QString(reinterpret_cast<const QChar*>(text), n);
}

} // namespace tessaly::arcade
