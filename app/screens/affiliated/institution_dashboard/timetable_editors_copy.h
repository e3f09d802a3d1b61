#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::institution {

// The texts of the timetable's editors: the class session and teaching space editors, the
// roster time sheet and the special session dialog, table "timetable_editors".
const std::vector<ui::CopyRow>& timetableEditorsCopyRows();
void registerTimetableEditorsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup timetableEditorsCopy(bool afrikaans) {
    return support::CopyLookup(timetableEditorsCopyRows(), afrikaans);
}

} // namespace tessaly::institution
