#pragma once

#include "app/ui/screen_registry.h"

namespace tessaly::screens {

// "StudentDashboard": option "studentData" (the learner map) and, from the centre dashboard only,
// "openedByCentre" true; the route table never sets it.
void registerStudentDashboardScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
