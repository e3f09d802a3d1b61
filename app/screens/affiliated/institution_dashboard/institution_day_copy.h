#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::institution {

// The texts of the Students and Catch up tabs, the lessons started from the dashboard and the
// catch-up marks, table "institution_day". Its keys begin with "day.".
const std::vector<ui::CopyRow>& institutionDayCopyRows();
void registerInstitutionDayCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup dayCopy(bool afrikaans) {
    return support::CopyLookup(institutionDayCopyRows(), afrikaans);
}

} // namespace tessaly::institution
