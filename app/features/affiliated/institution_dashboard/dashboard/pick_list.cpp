/*
 * Filters the candidates and keeps the ticks of one open pick list. Learners already in the slot
 * count as ticked and locked, so they never enter chosen_ and use up none of the room.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/pick_list.h"

namespace tessaly::institution {

QList<PickCandidate> PickListSelection::shown(const QString& query) const {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return list_.candidates;
    QList<PickCandidate> out;
    for (const PickCandidate& c : list_.candidates)
        if (c.name.toLower().contains(q) || c.key.toLower().contains(q))
            out.append(c);
    return out;
}

bool PickListSelection::inSlot(const QString& key) const {
    for (const PickCandidate& c : list_.candidates)
        if (c.key == key)
            return c.inSlot;
    return false;
}

bool PickListSelection::ticked(const QString& key) const {
    return inSlot(key) || chosen_.contains(key);
}

bool PickListSelection::enabled(const QString& key) const {
    if (inSlot(key))
        return false;
    return chosen_.contains(key) || chosen_.size() < list_.room;
}

void PickListSelection::toggle(const QString& key) {
    if (inSlot(key))
        return;
    if (chosen_.contains(key)) {
        chosen_.removeAll(key);
        return;
    }
    // With room 2 and two keys chosen, a third tick is ignored; unticking one of them makes place
    // for another.
    if (chosen_.size() < list_.room)
        chosen_.append(key);
}

} // namespace tessaly::institution
