#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::screens {

// The texts of the student dashboard's lifecycle, exit flow and saved-settings status, table
// "student_dashboard".
const std::vector<ui::CopyRow>& studentDashboardCopyRows();
void registerStudentDashboardCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup studentDashboardCopy(bool afrikaans) {
    return support::CopyLookup(studentDashboardCopyRows(), afrikaans);
}

} // namespace tessaly::screens
