#pragma once

#include "app/screens/support/copy_lookup.h"

namespace tessaly::widgets {

// The texts of the learner statistics panel, table "student_stats".
const std::vector<ui::CopyRow>& studentStatsCopyRows();
void registerStudentStatsCopy(ui::CopyCatalog& catalog);

inline support::CopyLookup studentStatsCopy(bool afrikaans) {
    return support::CopyLookup(studentStatsCopyRows(), afrikaans);
}

} // namespace tessaly::widgets
