#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <vector>

namespace tessaly::centre_schedule {

// The texts of a learner's weekly schedule sheet on the student dashboard
// ("centre_student_schedule"), keyed by their English text.
const std::vector<ui::CopyRow>& centreStudentScheduleCopyRows();
void registerCentreStudentScheduleCopy(ui::CopyCatalog& catalog);
// The text in the chosen language; a text the table lacks reads as given.
QString centreStudentScheduleText(const QString& english, bool afrikaans);

} // namespace tessaly::centre_schedule
