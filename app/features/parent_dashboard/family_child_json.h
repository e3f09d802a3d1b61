#pragma once

#include "app/features/parent_dashboard/family_child.h"

namespace tessaly::parent {

// A child from its map: a learner's row or a personal player's, read once.
FamilyChild readFamilyChild(const Json& row, bool isStudent);
FamilyChild learnerFromJson(const Json& row);
FamilyChild playerFromJson(const Json& row);
QList<FamilyChild> learnersFromJson(const QList<Json>& rows);
QList<FamilyChild> playersFromJson(const QList<Json>& rows);

// The map a child was read from, unchanged, for the rules that read a learner's map.
const Json& familyChildMap(const FamilyChild& child);
QList<Json> familyChildMaps(const QList<FamilyChild>& children);

} // namespace tessaly::parent
