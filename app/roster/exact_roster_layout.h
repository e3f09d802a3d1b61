#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

namespace tessaly::roster {

// One learner's row of a roster day as the layout reads it.
struct RosterDayRow {
    QString slot;        // as stored: "08:15", "10:00 - 10:45"
    QString learner;     // the learner's slug or number
    QString sessionSlug; // the class session; '' for none
    // A legacy or roster-override booking's fields; its times, when given, are the slot's.
    std::optional<QVariantMap> booking;

    bool operator==(const RosterDayRow&) const = default;
};

// One exact slot of a roster day: its times, label, class session and booking are fixed; the
// learners placed in it are added as the rows are read.
class ExactRosterSlot {
public:
    ExactRosterSlot(QDateTime start, QDateTime end, QString slot,
                    std::optional<QVariantMap> booking = std::nullopt, QString sessionSlug = {});

    const QDateTime& start() const { return start_; }
    const QDateTime& end() const { return end_; }
    const QString& slot() const { return slot_; }
    const QString& sessionSlug() const { return sessionSlug_; }
    const std::optional<QVariantMap>& booking() const { return booking_; }
    std::chrono::milliseconds duration() const;
    // Booked on the legacy centre back-end.
    bool fromCorvanta() const;

    QList<RosterDayRow> students;

private:
    QDateTime start_;
    QDateTime end_;
    QString slot_;
    std::optional<QVariantMap> booking_;
    QString sessionSlug_;
};

using ExactRosterSlotPtr = std::shared_ptr<ExactRosterSlot>;

// A day's roster rows laid out as exact slots, plus the centre's configured slot starts that
// have no learners yet.
struct ExactRosterLayout {
    // Not `slots`: Qt reserves the word.
    QList<ExactRosterSlotPtr> exactSlots; // by start, end, then session slug
    QList<RosterDayRow> unplaced;         // rows without a usable slot, in row order

    static ExactRosterLayout build(const QList<QDateTime>& localSlotStarts, const QDate& day,
                                   std::chrono::minutes defaultLength,
                                   const QList<RosterDayRow>& rows);
};

// "7:30", "07:30" or "07:30:15" on the day; none for anything else.
std::optional<QDateTime> rosterClock(const QDate& day, const QString& text);
// "07:05", or "17:00:30" when the second is not 0.
QString rosterClockLabel(const QDateTime& time);

} // namespace tessaly::roster
