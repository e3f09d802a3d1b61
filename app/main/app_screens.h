#pragma once

#include "app/main/app_routes.h"
#include "app/ui/copy_tables.h"
#include "app/ui/screen_registry.h"

#include <QStringList>

class QWidget;

namespace tessaly::app {

struct AppServices;

// Every feature's screens and copy tables, collected from the one list of features. Screens
// that need services take them from the given ones.
ui::ScreenRegistry appScreens(const AppServices& services);
ui::CopyCatalog appCopy();

// The screens the route table names whose part is not built yet. Only these open the page
// that says so; a screen neither registered nor listed here is a programming error.
const QStringList& notBuiltScreens();

// The not-built page of a signed-in route, or of a player page of the child device: its
// "Sign out" runs the full sign-out and opens the sign-in route with an emptied stack.
QWidget* signedInNotBuiltPage(const QString& routeName, const QString& screen);

// Builds the page of a resolved route: the registered screen, or the not-built page for a
// listed one (every listed screen is reached signed in). Throws std::logic_error for a screen that
// is neither.
QWidget* buildRoutePage(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                        const QString& routeName, const RoutePage& page);

// The route factory of the application's navigator: the route table and these pages. Null
// for a name the table lacks.
QWidget* buildNamedRoute(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                         const QString& routeName, const QVariant& arguments);

} // namespace tessaly::app
