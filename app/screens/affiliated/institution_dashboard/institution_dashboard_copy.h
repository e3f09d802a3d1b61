#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::institution {

// The texts of the centre dashboard's frame, roster tab and pick list, table
// "institution_dashboard".
const std::vector<ui::CopyRow>& institutionDashboardCopyRows();
void registerInstitutionDashboardCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup dashboardCopy(bool afrikaans) {
    return support::CopyLookup(institutionDashboardCopyRows(), afrikaans);
}

} // namespace tessaly::institution
