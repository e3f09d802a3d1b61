#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::centre_schedule {

// The fridge roster's preview page ("fridge_roster"); the key is the English text. The roster
// itself is printed in English.
const std::vector<ui::CopyRow>& fridgeRosterCopyRows();
// The text in the chosen language; a text the table lacks reads as given.
QString fridgeRosterText(const QString& english, bool afrikaans);

} // namespace tessaly::centre_schedule
