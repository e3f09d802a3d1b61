#pragma once

#include "app/roster/exact_roster_layout.h"
#include "app/roster/roster_entry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::roster {

// Maps a roster row from the cloud, which may name its learner by slug or learner number in
// either key spelling, onto the centre's local learner. An alias that names two different
// learners is never matched.
class RosterStudentIndex {
public:
    explicit RosterStudentIndex(const QList<QVariantMap>& rows);

    // The one learner both keys lead to; none when neither is known, when either is ambiguous
    // or when they lead to different learners.
    std::optional<QVariantMap> match(const QString& slug,
                                     const std::optional<QString>& number = std::nullopt) const;
    // A copy of the row naming the matched learner's local slug; unchanged without a match.
    QVariantMap localScheduleRow(const QVariantMap& row) const;

    bool isAmbiguous(const QString& alias) const { return ambiguous_.contains(alias); }

private:
    QList<QVariantMap> rows_;
    QHash<QString, int> byAlias_; // alias -> index into rows_
    QSet<QString> ambiguous_;
};

// The last computed view of a roster day.
struct RosterViewSnapshot {
    QList<ExactRosterSlotPtr> exactSlots; // shared with the cache
    SlotEntries studentsBySlot;
};

// The last view of each roster day, so switching back to a day shows it while it reloads. What
// read gives is the caller's to change: the stored view stays as it was saved.
class RosterViewCache {
public:
    void save(const QString& key, const QList<ExactRosterSlotPtr>& exactSlots,
              const SlotEntries& studentsBySlot);
    std::optional<RosterViewSnapshot> read(const QString& key) const;

private:
    QHash<QString, RosterViewSnapshot> views_;
};

} // namespace tessaly::roster
