#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tessaly::arcade {

class ArcadeHubPages;

// The ways out of the hub's support actions that live above the screens; the composition root
// builds them over the application's navigation. Empty ones do nothing.
struct ArcadeHubHandoffs {
    // Whether the session is a signed-in parent or affiliated parent.
    std::function<bool()> parentSignedIn;
    // Pushes the parent dashboard, with the affiliation card, over the hub's route.
    std::function<void(QWidget* hub)> toParentDashboard;
    // Pushes the login route over the hub, keeping the stack.
    std::function<void(QWidget* hub)> toPublicLogin;
};

// Gives the hub's pages the skills page's insights view, the support page and the support rule
// of the home page. The insights are worked out once per snapshot the hub loads.
void joinArcadeHubSupport(ArcadeHubPages& pages, std::shared_ptr<const ArcadeHubHandoffs> handoffs);

} // namespace tessaly::arcade
