/*
 * Turns each navigation request into a push on the right navigator, choosing whether the new route
 * is stacked, replaces the current one or clears the stack. Most helpers find the navigator from a
 * widget, while the global login helper takes a key. The session link's rejection state is
 * consulted first where it can stop or redirect the move.
 */
#include "app/main/app_nav.h"

#include "app/core/log.h"
#include "app/session/session_link.h"
#include "app/ui/navigator.h"

#include <QVariantMap>

namespace tessaly::app {
namespace {

const QString kLogin = QStringLiteral("/apiLogin");

// Logs the helper's name on a miss, so a request that does nothing can be traced to its caller;
// callers must still handle null.
Navigator* navigatorFor(QWidget* context, const char* helper) {
    auto* nav = Navigator::of(context);
    if (!nav)
        debugLog(QStringLiteral("[nav] ") + QString::fromLatin1(helper) +
                 QStringLiteral(": no navigator above this page"));
    return nav;
}

} // namespace

void AppNav::toPublicLogin(QWidget* context, bool clearStack) {
    auto* nav = navigatorFor(context, "toPublicLogin");
    if (!nav)
        return;
    if (clearStack)
        nav->pushNamedAndRemoveAll(kLogin);
    else
        nav->pushNamed(kLogin);
}

// Leads to the login route as well, with no way back to earlier pages.
void AppNav::toPublicHome(QWidget* context) {
    if (auto* nav = navigatorFor(context, "toPublicHome"))
        nav->pushNamedAndRemoveAll(kLogin);
}

void AppNav::toApiLoginGlobal(NavigatorKey& key) {
    Navigator* nav = key.navigator();
    if (!nav)
        return;
    // Tested before the login push, because a rejected player gets the reconnect screen in place
    // of the login route.
    if (SessionLink::instance().playerRejected()) {
        nav->pushScreenAndRemoveAll(QStringLiteral("PlayerReconnectScreen"));
        return;
    }
    nav->pushNamedAndRemoveAll(kLogin);
}

void AppNav::toParentDashboard(QWidget* context, bool showAffiliationCard,
                               ParentDashboardNav options) {
    if (SessionLink::instance().sessionRejected())
        return;
    auto* nav = navigatorFor(context, "toParentDashboard");
    if (!nav)
        return;
    // The franchiseId key is left out when none was given, so the route can tell absent from
    // empty.
    QVariantMap arguments;
    if (options.franchiseId)
        arguments.insert(QStringLiteral("franchiseId"), *options.franchiseId);
    arguments.insert(QStringLiteral("showAffiliationCard"), showAffiliationCard);
    const QString route = QStringLiteral("/parentDashboard");
    // clearStack outranks replace, which is true by default; a plain push needs both to be false.
    if (options.clearStack)
        nav->pushNamedAndRemoveAll(route, arguments);
    else if (options.replace)
        nav->pushReplacementNamed(route, arguments);
    else
        nav->pushNamed(route, arguments);
}

void AppNav::toInstitutionDashboard(QWidget* context, const QString& centreId,
                                    const QString& centreName) {
    if (SessionLink::instance().sessionRejected())
        return;
    auto* nav = navigatorFor(context, "toInstitutionDashboard");
    if (!nav)
        return;
    nav->pushReplacementNamed(QStringLiteral("/institutionDashboard"),
                              QVariantMap{{QStringLiteral("franchiseId"), centreId},
                                          {QStringLiteral("franchiseName"), centreName},
                                          {QStringLiteral("franchiseAvatar"), QString()}});
}

// Without a navigator the task completes at once, just as it does after a pop, so completion alone
// does not prove that an evaluation was shown.
QCoro::Task<void> AppNav::toEvaluate(QWidget* context, int grade, QString learnerId) {
    auto* nav = navigatorFor(context, "toEvaluate");
    if (!nav)
        co_return;
    RouteHandle route = nav->pushNamed(
        QStringLiteral("/evaluate"),
        QVariantMap{{QStringLiteral("studentId"), learnerId}, {QStringLiteral("grade"), grade}});
    co_await route.result();
}

} // namespace tessaly::app
