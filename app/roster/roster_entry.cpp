/*
 * Builds roster entries from a row of the centre's list or, for a learner the list does not hold,
 * from the key alone, which then serves as both slug and name.
 */
#include "app/roster/roster_entry.h"

namespace tessaly::roster {

RosterEntry RosterEntry::ofLearner(const QVariantMap& learnerRow) {
    RosterEntry entry;
    entry.learner = db::LearnerRow::fromRow(learnerRow);
    entry.learner.extra.remove(QStringLiteral("scheduledSlot"));
    return entry;
}

RosterEntry RosterEntry::placeholder(const QString& key) {
    RosterEntry entry;
    entry.learner.slug = key;
    entry.learner.name = key;
    return entry;
}

QString RosterEntry::key() const {
    if (learner.slug.isSet())
        return *learner.slug.value;
    if (learner.studentNumber.isSet())
        return *learner.studentNumber.value;
    return {};
}

} // namespace tessaly::roster
