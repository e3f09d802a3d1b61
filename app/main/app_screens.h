#pragma once

#include "app/main/app_routes.h"

#include <QStringList>

class QWidget;

namespace tessaly::app {

// Builds the page of a resolved route. Screens whose part is not built yet open a page that
// says so, naming the route.
QWidget* buildRoutePage(const QString& routeName, const RoutePage& page);

// The screens the route table names that are not built yet, and the routes that open them.
QStringList notBuiltScreens();
QStringList notBuiltRoutes();

// The route factory of the application's navigator: the route table and these pages.
QWidget* buildNamedRoute(const QString& routeName, const QVariant& arguments);

} // namespace tessaly::app
