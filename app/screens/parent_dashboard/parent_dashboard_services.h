#pragma once

#include "app/core/screen_keys.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"

#include <functional>

namespace tessaly::parent {

// What each opened parent dashboard is built with: a fresh set of the controller's
// dependencies (its own facade, tenant service and inbox client) over the process-wide stores.
struct ParentDashboardServices {
    std::function<ParentDashboardDeps()> makeDeps;
};

inline constexpr ui::ScreenServiceKey<ParentDashboardServices> kParentDashboardServices{
    "parentDashboard"};

} // namespace tessaly::parent
