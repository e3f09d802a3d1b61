#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace tessaly::app {

class NavigatorKey;

struct ParentDashboardNav {
    std::optional<QString> franchiseId;
    bool replace = true;
    bool clearStack = false;
};

// Moves between the login route, the dashboards and the evaluation. Helpers that take a
// context navigate through the navigator that widget sits in; without one they do nothing.
class AppNav {
public:
    static void toPublicLogin(QWidget* context, bool clearStack);
    static void toPublicHome(QWidget* context);
    // The login route as the only route, or the player reconnect screen for a device whose
    // rejected credential was a paired child player's. Nothing while the key has no navigator.
    static void toApiLoginGlobal(NavigatorKey& key);
    // Nothing after the session has been rejected.
    static void toParentDashboard(QWidget* context, bool showAffiliationCard,
                                  ParentDashboardNav options = {});
    static void toInstitutionDashboard(QWidget* context, const QString& centreId,
                                       const QString& centreName);
    // Completes when the evaluation route is popped.
    static QCoro::Task<void> toEvaluate(QWidget* context, int grade, QString learnerId);
};

} // namespace tessaly::app
