#pragma once

#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_controller_registry.h"

#include <functional>
#include <memory>

namespace tessaly::institution {

// What the centre dashboard builds its data access from: a facade for each owner (the screen,
// the catch-up sync, a send-home action) over the process-wide services, and the timetable
// controllers of the watched centres.
struct CentreDashboardServices {
    std::function<std::unique_ptr<InstitutionDashboardFacade>()> makeFacade;
    std::shared_ptr<TimetableControllerRegistry> timetables;
};

} // namespace tessaly::institution
