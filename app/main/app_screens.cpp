#include "app/main/app_screens.h"

#include "app/screens/message_page.h"
#include "app/screens/not_built_page.h"

#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>

namespace tessaly::app {
namespace {

using ScreenBuilder = std::function<QWidget*(const QVariantMap& options)>;

// The screens that exist. A part that lands adds its screen here, built from the options the
// route table read for it.
const std::map<QString, ScreenBuilder>& builtScreens() {
    static const std::map<QString, ScreenBuilder> screens{
        {QString::fromUtf8(kMessagePage),
         [](const QVariantMap& o) {
             return new screens::MessagePage(o.value(QStringLiteral("message")).toString(),
                                             o.value(QStringLiteral("title")).toString());
         }},
    };
    return screens;
}

} // namespace

QWidget* buildRoutePage(const QString& routeName, const RoutePage& page) {
    const auto& built = builtScreens();
    if (auto it = built.find(page.screen); it != built.end())
        return it->second(page.options);
    return new screens::NotBuiltPage(routeName, page.screen);
}

QWidget* buildNamedRoute(const QString& routeName, const QVariant& arguments) {
    const auto page = resolveRoute(routeName, arguments);
    if (!page)
        return nullptr;
    return buildRoutePage(routeName, *page);
}

QStringList notBuiltScreens() {
    QStringList screens;
    for (const QString& route : routeNames()) {
        const auto page = resolveRoute(route, QVariantMap{{QStringLiteral("studentId"), QStringLiteral("x")},
                                                          {QStringLiteral("franchiseId"), QStringLiteral("x")}});
        if (page && !builtScreens().count(page->screen) && !screens.contains(page->screen))
            screens << page->screen;
    }
    return screens;
}

QStringList notBuiltRoutes() {
    QStringList routes;
    const QVariantMap sample{{QStringLiteral("studentId"), QStringLiteral("x")},
                             {QStringLiteral("franchiseId"), QStringLiteral("x")}};
    for (const QString& route : routeNames()) {
        const auto page = resolveRoute(route, sample);
        if (page && !builtScreens().count(page->screen))
            routes << route;
    }
    return routes;
}

} // namespace tessaly::app
