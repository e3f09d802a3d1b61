#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::screens {

// The texts of the dashboard's launches, crew actions, identity block, journey boxes and quick
// runs, table "student_dashboard_actions".
const std::vector<ui::CopyRow>& studentDashboardActionsCopyRows();
void registerStudentDashboardActionsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup studentDashboardActionsCopy(bool afrikaans) {
    return support::CopyLookup(studentDashboardActionsCopyRows(), afrikaans);
}

} // namespace tessaly::screens
