/*
 * Pops the top route on a request from outside, unless a guard on the current page holds it back.
 */
#include "app/ui/route_close.h"

#include "app/ui/navigator.h"

namespace tessaly::app {

bool requestRouteClose(Navigator& navigator, QVariant result) {
    if (!navigator.canPop())
        return false;
    QWidget* page = navigator.currentPage();
    auto* guard = dynamic_cast<RouteCloseGuard*>(page);
    // Without a guard on the page itself, the first one found among its descendants decides alone.
    if (!guard && page)
        for (QWidget* child : page->findChildren<QWidget*>())
            if ((guard = dynamic_cast<RouteCloseGuard*>(child)))
                break;
    if (guard && !guard->routeMayClose())
        return false;
    return navigator.pop(std::move(result));
}

} // namespace tessaly::app
