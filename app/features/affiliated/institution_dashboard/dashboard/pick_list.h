#pragma once

#include "app/features/affiliated/timetable_models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::institution {

// A learner the pick list of a slot offers.
struct PickCandidate {
    QString key;
    QString name;
    bool inSlot = false; // in the slot when the list opened
};

// What the pick list of one slot shows, as it was when it opened.
struct PickList {
    int slotIndex = -1;
    QString slotLabel;
    std::optional<contract::ClassSession> session;
    int room = 0; // 10 less the learners in the slot, never below 0
    QList<PickCandidate> candidates;
};

// The ticks of an open pick list: learners in the slot stay ticked, and no more can be ticked
// than there is room for.
class PickListSelection {
public:
    explicit PickListSelection(PickList list) : list_(std::move(list)) {}

    const PickList& list() const { return list_; }
    // The candidates whose name or key holds the typed text, in list order.
    QList<PickCandidate> shown(const QString& query) const;
    bool ticked(const QString& key) const;
    bool enabled(const QString& key) const;
    void toggle(const QString& key);
    // "Add to Slot" can be pressed: something ticked here, or no room left (it then only closes).
    bool addEnabled() const { return !chosen_.isEmpty() || list_.room == 0; }
    // The learners ticked here, in tick order, up to the room left.
    QStringList toAdd() const { return chosen_.mid(0, list_.room); }

private:
    bool inSlot(const QString& key) const;

    PickList list_;
    QStringList chosen_;
};

} // namespace tessaly::institution
