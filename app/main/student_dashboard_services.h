#pragma once

#include "app/screens/student_dashboard/student_dashboard.h"

#include <memory>

namespace tessaly::app {

struct AppServices;

// The student dashboard's services over what start-up built: one controller per learner for the
// whole run, the process-wide database, the settings repository, the results and report-card
// copies in the cloud, the centre's stories and the completed home lessons on the gateway.
std::shared_ptr<const screens::StudentDashboardScreenServices>
studentDashboardServices(const AppServices& services);

} // namespace tessaly::app
