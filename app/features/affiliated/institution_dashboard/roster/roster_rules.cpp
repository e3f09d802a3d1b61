/*
 * Reduces loosely typed record values and free text to one canonical form and derives keys, labels
 * and colours from it. Flags, slugs and bookings first pass one absent-value check, so an invalid
 * variant and a null one are treated alike. Day texts build on isoDate, which heads both the cache
 * keys and the assignment keys, and on one Monday-first label table indexed by dayOfWeek() - 1.
 * hasLegacySlotAssignments and migratedSlotAssignments work as a pair: the first detects keys
 * without a day, the second dates them.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"

#include "app/core/json.h"
#include "app/core/json_variant.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace tessaly::institution::dashboard {

namespace {

// An empty QString is still a valid variant, so it counts as present here and each caller decides
// what an empty text means.
bool isAbsentValue(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

const WeekdayNames kWeekdayLabels{
    QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
    QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};

} // namespace

std::optional<bool> coerceBool(const QVariant& value) {
    if (isAbsentValue(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    const QString text = value.toString().trimmed().toLower();
    if (text.isEmpty())
        return std::nullopt;
    static const QStringList yes{QStringLiteral("1"),        QStringLiteral("true"),
                                 QStringLiteral("yes"),      QStringLiteral("y"),
                                 QStringLiteral("selected"), QStringLiteral("online")};
    static const QStringList no{QStringLiteral("0"),          QStringLiteral("false"),
                                QStringLiteral("no"),         QStringLiteral("n"),
                                QStringLiteral("unselected"), QStringLiteral("offline")};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    // A text in neither list gives none rather than false, so an unreadable flag stays distinct
    // from a refused one. The number 2 is true above, yet the text "2" ends here.
    return std::nullopt;
}

QString studentSlug(const QVariantMap& record) {
    for (const char* key : {"slug", "student_slug", "studentNumber"}) {
        const auto it = record.constFind(QString::fromLatin1(key));
        // A null "slug" is passed over, but an empty one ends the search: {slug: null,
        // student_slug: " A7 "} gives "A7", while {slug: "", student_slug: "A7"} gives "".
        if (it != record.constEnd() && !isAbsentValue(it.value()))
            return it.value().toString().trimmed();
    }
    return {};
}

// Unlike studentSlug this does not look at "student_slug", so a record that carries only that key
// gets an empty roster key.
QString rosterStudentKey(const QVariantMap& record) {
    const QVariant slug = record.value(QStringLiteral("slug"));
    if (!isAbsentValue(slug))
        return slug.toString();
    const QVariant number = record.value(QStringLiteral("studentNumber"));
    return isAbsentValue(number) ? QString() : number.toString();
}

std::optional<QString> normalizeSlot(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(u':');
    // Parts after the minute are ignored, which drops the seconds of "7:30:00". A range such as
    // "08:15 - 09:00" also splits here, but its second part "15 - 09" is no number, so it falls
    // through and comes back as text.
    if (parts.size() >= 2) {
        bool hourOk = false;
        bool minuteOk = false;
        const int hour = parts[0].trimmed().toInt(&hourOk);
        const int minute = parts[1].trimmed().toInt(&minuteOk);
        if (hourOk && minuteOk)
            return twoDigits(std::clamp(hour, 0, 23)) + u':' + twoDigits(std::clamp(minute, 0, 59));
    }
    static const QRegularExpression digits(QStringLiteral("^\\d{3,4}$"));
    if (digits.match(trimmed).hasMatch()) {
        // Padding to four digits puts the hour in the first two places: "730" becomes "0730", then
        // "07:30".
        const QString padded = trimmed.rightJustified(4, QLatin1Char('0'));
        return padded.left(2) + u':' + padded.mid(2);
    }
    return trimmed;
}

std::optional<QVariantMap> decodeCorvantaBooking(const QVariant& value) {
    if (isAbsentValue(value))
        return std::nullopt;
    QVariantMap map;
    if (value.typeId() == QMetaType::QVariantMap) {
        map = value.toMap();
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        // The JSON must parse to an object; a list, a bare value or broken text counts as no
        // booking instead of raising an error.
        const std::optional<Json> parsed = json::parse(value.toString().toUtf8());
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        map = json::toVariantMap(*parsed);
    } else {
        return std::nullopt;
    }
    const QString source = map.value(QStringLiteral("source")).toString();
    // The source is compared exactly, case included, and a map without one reads as "" and is
    // refused. Both accepted forms, map and text, go through this same test.
    if (source == QLatin1String("corvanta_student_schedules") ||
        source == QLatin1String("tessaly_roster_override"))
        return map;
    return std::nullopt;
}

// Built from the date's numbers, so no locale can alter it. Stored assignment keys and cache keys
// start with this text, so a change of format would leave existing keys unmatched.
QString isoDate(const QDate& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString actualWeekDayLabelForDay(const QDate& day) {
    // An invalid date has dayOfWeek() 0; the clamp turns the index -1 into 0, so it reads as "Mon"
    // instead of indexing outside the table.
    return kWeekdayLabels[std::clamp(day.dayOfWeek() - 1, 0, 6)];
}

QString weekdayKey(int weekday) {
    return kWeekdayLabels[std::clamp(weekday - 1, 0, 4)];
}

QString scheduleKeyForDay(const QDate& day) {
    const int weekday = day.dayOfWeek();
    // Weekends have to leave before weekdayKey, whose clamp would otherwise label Saturday and
    // Sunday "Fri".
    if (weekday == Qt::Saturday || weekday == Qt::Sunday)
        return {};
    return weekdayKey(weekday);
}

QString rosterCacheKeyFor(const QDate& day, const QString& teachingSpaceSlug) {
    return isoDate(day) + u'|' + teachingSpaceSlug.trimmed();
}

int weekOfYear(const QDate& day) {
    // Calendar-day arithmetic only: the Thursday of the week names the week's year.
    const QDate thursday = day.addDays(3 - ((day.dayOfWeek() - 1 + 7) % 7));
    const QDate jan4(thursday.year(), 1, 4);
    // 4 January always lies in ISO week 1, so that week's Thursday is the one to count from. For
    // Friday 2027-01-01 the week's Thursday is 2026-12-31; the first Thursday of 2026 is 1
    // January, 364 days earlier, and 364 / 7 + 1 gives week 53.
    const QDate firstThursday = jan4.addDays(3 - (jan4.dayOfWeek() - 1));
    return static_cast<int>(firstThursday.daysTo(thursday) / 7) + 1;
}

const WeekdayNames& englishWeekdayNames() {
    return kWeekdayLabels;
}

WeekdayNames weekdayNames(const std::function<QString(const QString& key)>& text) {
    // The order has to stay Monday first, since dayLabel picks a name by dayOfWeek() - 1.
    static const char* const keys[] = {"card.mon", "card.tue", "card.wed", "card.thu",
                                       "card.fri", "card.sat", "card.sun"};
    WeekdayNames names;
    for (int i = 0; i < 7; ++i)
        names[i] = text(QString::fromLatin1(keys[i]));
    return names;
}

QString dayLabel(const QDate& day) {
    return dayLabel(day, kWeekdayLabels);
}

QString dayLabel(const QDate& day, const WeekdayNames& names) {
    return names[std::clamp(day.dayOfWeek() - 1, 0, 6)] + QStringLiteral(", ") +
           twoDigits(day.day()) + u'/' + twoDigits(day.month()) + u'/' +
           QString::number(day.year());
}

// Both moments are moved to the device's time zone before their dates are compared. Two hours
// ahead of UTC, 22:30 UTC and 05:00 UTC the next morning fall on the same local day.
bool isSameCalendarDay(const QDateTime& a, const QDateTime& b) {
    return a.toLocalTime().date() == b.toLocalTime().date();
}

bool isViewingToday(const QDateTime& now, const QDate& selectedDay) {
    const QDate today = now.toLocalTime().date();
    const int weekday = today.dayOfWeek();
    if (weekday == Qt::Saturday || weekday == Qt::Sunday)
        return false;
    return today == selectedDay;
}

int currentSlotIndex(const QDateTime& now, const QList<QDateTime>& slotList,
                     const QList<roster::ExactRosterSlotPtr>& exactSlots,
                     std::chrono::minutes slotLength) {
    const qint64 at = now.toMSecsSinceEpoch();
    for (int i = 0; i < slotList.size(); ++i) {
        const QDateTime& start = slotList[i];
        // The two lists are matched by index; exactSlots may be shorter or hold null entries, and
        // such slots fall back to the common length.
        const QDateTime end = i < exactSlots.size() && exactSlots[i]
                                  ? exactSlots[i]->end()
                                  : start.addSecs(std::chrono::seconds(slotLength).count());
        // Comparing epoch milliseconds makes the time zones of the values irrelevant. With
        // 45-minute slots from 08:15, 09:00 already belongs to the next slot. Where slots overlap,
        // the earliest in the list wins.
        if (start.toMSecsSinceEpoch() <= at && end.toMSecsSinceEpoch() > at)
            return i;
    }
    return -1;
}

quint32 toneFromKey(const QString& key) {
    if (key.isEmpty())
        return 0xFFB0BEC5u;
    static const std::array<quint32, 8> palette{0xFF8ED1FCu, 0xFFA3E1CBu, 0xFFF9D29Du, 0xFFF5A6C7u,
                                                0xFFC7B9FFu, 0xFFB8E986u, 0xFFFFE29Au, 0xFFA6E3FFu};
    quint32 hash = 0;
    // Masking to 31 bits at each step keeps the value non-negative and bounded. "A7" gives 65 * 31
    // + 55 = 2070, and 2070 % 8 = 6 picks the seventh colour. Changing the multiplier, the mask or
    // the palette order would recolour existing keys.
    for (const char32_t point : key.toUcs4())
        hash = (hash * 31u + static_cast<quint32>(point)) & 0x7FFFFFFFu;
    return palette[hash % 8u];
}

QString cleanSlug(const QString& slug) {
    QString text = slug.trimmed();
    // The prefix goes first because the brace test looks at the first character: "corvanta:{ab12}"
    // becomes "{ab12}", then "ab12".
    if (text.startsWith(QLatin1String("corvanta:")))
        text = text.mid(9);
    if (text.startsWith(u'{') && text.endsWith(u'}') && text.size() > 2)
        text = text.mid(1, text.size() - 2);
    return text.trimmed();
}

QString defaultSessionCodeForSpace(const QString& spaceName, std::chrono::minutes slotLength) {
    QString letters;
    for (const QChar c : spaceName) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            letters += c;
    }
    // The cut comes after the filtering, so skipped characters do not use up the four places: "B
    // 12 Annex" gives "B12A". Only ASCII letters and digits get this far, so accented letters are
    // dropped.
    letters = letters.toUpper().left(4);
    if (letters.isEmpty())
        letters = QStringLiteral("AUTO");
    return letters + QString::number(slotLength.count());
}

QString rosterSlotSessionAssignmentKey(const QDate& day, const QString& slotLabel) {
    return isoDate(day) + u'|' + slotLabel.trimmed();
}

bool hasLegacySlotAssignments(const affiliated::SlotAssignments& assignments) {
    // The '|' is what tells a dated key from a bare slot label. Every key that
    // migratedSlotAssignments returns contains it, so a migrated list no longer counts as legacy.
    return std::any_of(assignments.begin(), assignments.end(),
                       [](const auto& entry) { return !entry.first.contains(u'|'); });
}

affiliated::SlotAssignments migratedSlotAssignments(const affiliated::SlotAssignments& assignments,
                                                    const QDate& shownDay) {
    affiliated::SlotAssignments out;
    const auto put = [&out](const QString& key, const QString& value) {
        // A repeated key keeps its first position but takes the later value. With 2025-03-04
        // shown, "08:15" = a followed by "2025-03-04|08:15" = b ends as one entry holding b.
        for (auto& entry : out) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        out.append({key, value});
    };
    for (const auto& [rawKey, rawValue] : assignments) {
        const QString key = rawKey.trimmed();
        const QString value = rawValue.trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        put(key.contains(u'|') ? key : isoDate(shownDay) + u'|' + key, value);
    }
    return out;
}

} // namespace tessaly::institution::dashboard
