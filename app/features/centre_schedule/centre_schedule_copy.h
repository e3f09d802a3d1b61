#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::centre_schedule {

// The family's answer labels, the centre roster's badges, the calendar export's texts and the
// schedule failures ("centre_schedule"); the key is the English text. Stored and exchanged
// forms (lesson JSON, caches, the iCalendar text) always stay in English.
const std::vector<ui::CopyRow>& centreScheduleCopyRows();
void registerCentreScheduleCopy(ui::CopyCatalog& catalog);
// The text in the chosen language; a text the table lacks reads as given.
QString centreScheduleText(const QString& english, bool afrikaans);

} // namespace tessaly::centre_schedule
