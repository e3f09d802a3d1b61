#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::screens {

// The texts of the student dashboard's page, mission control and stations, table
// "student_dashboard_layout".
const std::vector<ui::CopyRow>& studentDashboardLayoutCopyRows();
void registerStudentDashboardLayoutCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup studentDashboardLayoutCopy(bool afrikaans) {
    return support::CopyLookup(studentDashboardLayoutCopyRows(), afrikaans);
}

} // namespace tessaly::screens
