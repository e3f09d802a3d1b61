#pragma once

#include <QVariant>

namespace tessaly::app {

class Navigator;

// A page that has work to do before its route closes (saving, say). Asked by requestRouteClose.
class RouteCloseGuard {
public:
    virtual ~RouteCloseGuard() = default;
    // True when the route may close now; false when the page has taken the request and closes
    // its route itself once it is ready.
    virtual bool routeMayClose() = 0;
};

// A request to close the top route from outside its page (a back button): a page that is a
// RouteCloseGuard, or holds one, may take it and close itself later. True when it was popped.
bool requestRouteClose(Navigator& navigator, QVariant result = {});

} // namespace tessaly::app
