#pragma once

#include "app/db_helper/learner_row.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::roster {

// A learner placed in a slot of a roster day: the learner's record and the marks of the row that
// placed it. Built once where the day is laid out or the learner is placed; a write takes the
// learner from it.
struct RosterEntry {
    db::LearnerRow learner;
    // The class session the placing row names; '' for none.
    QString sessionSlug;
    // The placing row's legacy or roster-override booking, as JSON text; none without one.
    std::optional<QString> booking;

    // The learner of a row of the centre's list. The list tags a placed learner with its slot's
    // clock label; an entry sits in its slot, so the tag is left out.
    static RosterEntry ofLearner(const QVariantMap& learnerRow);
    // A placed learner the centre's list does not hold: named after its key.
    static RosterEntry placeholder(const QString& key);

    // What identifies it on the roster: the slug, else the number, as given (not trimmed); ''
    // when neither is given.
    QString key() const;
    QString name() const { return db::LearnerRow::text(learner.name); }
    QString avatar() const { return db::LearnerRow::text(learner.avatar); }

    bool operator==(const RosterEntry&) const = default;
};

// A day's placed learners by slot index, in placing order within a slot.
using SlotEntries = QMap<int, QList<RosterEntry>>;

} // namespace tessaly::roster
