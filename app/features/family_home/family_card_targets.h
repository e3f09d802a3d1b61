#pragma once

#include "app/core/json.h"
#include "app/features/family_core/family_records.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::family {

// Where a child's card actions go: the child's family and player on the family back-end, for
// the link source map that identifies the child. Made for the scope revision current then.
class FamilyCardTarget {
public:
    // Copies `arguments` and takes the current scope revision.
    FamilyCardTarget(FamilySummary family, QString playerId, Json arguments);

    const FamilySummary& family() const { return family_; }
    const QString& playerId() const { return playerId_; }
    const Json& arguments() const { return arguments_; }
    int revision() const { return revision_; }

    // Same keys with equal values (any order), made under the current scope, while it is
    // settled.
    bool matches(const Json& arguments) const;

private:
    FamilySummary family_;
    QString playerId_;
    Json arguments_;
    int revision_ = 0;
};

// The key of a source map: its JSON text in the map's own order, so two orders are two keys.
QString familyCardTargetKey(const Json& arguments);

// The run's memory of card targets for the signed-in scope: at most 30, oldest dropped first.
// A change of scope revision empties it; while the scope is unsettled it holds and takes nothing.
class FamilyCardTargets {
public:
    static void remember(const FamilyCardTarget& target);
    static std::optional<FamilyCardTarget> get(const Json& arguments);

    static constexpr int kLimit = 30;

    // The keys held, oldest first (after the scope check).
    static QStringList keysForTests();
    static void resetForTests();
};

} // namespace tessaly::family
