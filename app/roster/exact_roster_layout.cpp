/*
 * Turns a day's learner rows into shared slots and sets apart the rows whose times cannot be used.
 * build() reads each row's start and end through rosterClock(), then groups rows with equal times,
 * session and booking source under one slot. Only after all rows are read does it add the
 * configured starts, because it must know which times the rows already cover. The result is sorted
 * by time, and nothing is kept between calls.
 */
#include "app/roster/exact_roster_layout.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace tessaly::roster {

ExactRosterSlot::ExactRosterSlot(QDateTime start, QDateTime end, QString slot,
                                 std::optional<QVariantMap> booking, QString sessionSlug)
    : start_(std::move(start)), end_(std::move(end)), slot_(std::move(slot)),
      booking_(std::move(booking)), sessionSlug_(std::move(sessionSlug)) {}

std::chrono::milliseconds ExactRosterSlot::duration() const {
    return std::chrono::milliseconds(start_.msecsTo(end_));
}

// Without a booking the answer is false. A slot takes its booking from the row that created it,
// and build() groups by source, so the answer holds for the other rows of the slot too.
bool ExactRosterSlot::fromCorvanta() const {
    return booking_ && booking_->value(QStringLiteral("source")).toString() ==
                           QLatin1String("corvanta_student_schedules");
}

std::optional<QDateTime> rosterClock(const QDate& day, const QString& text) {
    // The hour may have one digit but minutes and seconds need two: "7:30" passes, "7:5" does not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // The pattern lets through any two digits, so "24:00" or "10:75" is turned down here.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QDateTime(day, QTime(hour, minute, second));
}

QString rosterClockLabel(const QDateTime& time) {
    const QTime t = time.time();
    QString label = QStringLiteral("%1:%2")
                        .arg(t.hour(), 2, 10, QLatin1Char('0'))
                        .arg(t.minute(), 2, 10, QLatin1Char('0'));
    if (t.second() != 0)
        label += QStringLiteral(":%1").arg(t.second(), 2, 10, QLatin1Char('0'));
    return label;
}

namespace {

// A key stored with a null value counts as absent, so build() moves on to its next choice for that
// time.
bool present(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull();
}

QString isoOf(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}

} // namespace

ExactRosterLayout ExactRosterLayout::build(const QList<QDateTime>& localSlotStarts,
                                           const QDate& day, std::chrono::minutes defaultLength,
                                           const QList<RosterDayRow>& rows) {
    // Takes a hyphen, en dash or em dash with the spaces around it: "10:00 - 10:45" gives "10:00"
    // and "10:45", while "08:15" stays one part.
    static const QRegularExpression dash(QStringLiteral("\\s*[-\u2013\u2014]\\s*"));
    const qint64 lengthSecs =
        std::chrono::duration_cast<std::chrono::seconds>(defaultLength).count();
    ExactRosterLayout layout;
    QHash<QString, ExactRosterSlotPtr> byKey;
    QList<ExactRosterSlotPtr> fromRows;

    for (const RosterDayRow& row : rows) {
        const QString label = row.slot.trimmed();
        const QStringList parts = label.split(dash);
        const std::optional<QVariantMap>& booking = row.booking;

        // The booking's start wins over the label. If it is there but unreadable, the label is not
        // tried and the row ends up unplaced.
        const QString startText = booking && present(*booking, "startTime")
                                      ? booking->value(QStringLiteral("startTime")).toString()
                                      : parts.value(0);
        const std::optional<QDateTime> start = rosterClock(day, startText);
        std::optional<QString> endText;
        if (booking && present(*booking, "endTimeExact"))
            endText = booking->value(QStringLiteral("endTimeExact")).toString();
        else if (booking && present(*booking, "endTime"))
            endText = booking->value(QStringLiteral("endTime")).toString();
        else if (parts.size() == 2)
            endText = parts.at(1);
        std::optional<QDateTime> end;
        // The default length applies only when nothing names an end. An end that is named but
        // unreadable leaves the row unplaced: "08:15 -" splits into "08:15" and an empty end text.
        if (endText)
            end = rosterClock(day, *endText);
        else if (start)
            end = start->addSecs(lengthSecs);

        // A label with more than one dash is refused even when a booking gives both times. A slot
        // must also end after it starts and not run into the next day: "23:30" with a default of
        // 45 minutes would end at 00:15 and is left out.
        const bool placed = parts.size() <= 2 && start && end && *start < *end &&
                            start->date().day() == end->date().day();
        if (!placed) {
            layout.unplaced.append(row);
            continue;
        }
        const QString& session = row.sessionSlug;
        const QString source =
            booking ? booking->value(QStringLiteral("source")).toString() : QString();
        // The label is not part of the key. With a default of 45 minutes, "08:15" and "08:15 -
        // 09:00" share one slot, whereas two sessions at the same time get a slot each.
        const QString key = isoOf(*start) + QLatin1Char('|') + isoOf(*end) + QLatin1Char('|') +
                            session + QLatin1Char('|') + source;
        ExactRosterSlotPtr slot = byKey.value(key);
        if (!slot) {
            // The first row of a group gives the slot its label and booking; later rows keep their
            // own in the students list.
            slot = std::make_shared<ExactRosterSlot>(*start, *end, label, booking, session);
            byKey.insert(key, slot);
            fromRows.append(slot);
        }
        slot->students.append(row);
    }

    QList<ExactRosterSlotPtr> configured;
    QHash<QString, int> configuredAt;
    for (const QDateTime& start : localSlotStarts) {
        const QDateTime end = start.addSecs(lengthSecs);
        // Start and end must both match, whatever the session. With a default of 45 minutes, a row
        // slot from 08:15 to 08:45 does not cover the configured start 08:15, so both slots
        // appear.
        const bool covered = std::any_of(fromRows.begin(), fromRows.end(), [&](const auto& s) {
            return s->start() == start && s->end() == end;
        });
        if (covered)
            continue;
        auto slot = std::make_shared<ExactRosterSlot>(start, end, rosterClockLabel(start));
        const QString key = isoOf(start);
        // A start configured twice gives one slot, which keeps the position of the first.
        if (configuredAt.contains(key)) {
            configured[configuredAt.value(key)] = slot;
        } else {
            configuredAt.insert(key, int(configured.size()));
            configured.append(slot);
        }
    }

    layout.exactSlots = fromRows + configured;
    // Slots that differ only in booking source compare equal here; the stable sort keeps them in
    // the order their first rows came.
    std::stable_sort(layout.exactSlots.begin(), layout.exactSlots.end(),
                     [](const auto& a, const auto& b) {
                         if (a->start() != b->start())
                             return a->start() < b->start();
                         if (a->end() != b->end())
                             return a->end() < b->end();
                         return a->sessionSlug() < b->sessionSlug();
                     });
    return layout;
}

} // namespace tessaly::roster
