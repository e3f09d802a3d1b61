#pragma once

#include "app/features/public/parent_dashboard_facade.h"

#include <functional>
#include <memory>

namespace tessaly::parent {

// What the parent dashboard screen builds its data access from: a facade of its own for each
// opened dashboard (with its own gateway learner repository), over the services start-up made.
struct ParentDataServices {
    std::function<std::unique_ptr<ParentDashboardFacade>()> makeFacade;
};

} // namespace tessaly::parent
