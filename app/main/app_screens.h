#pragma once

#include "app/core/copy_tables.h"
#include "app/main/app_routes.h"
#include "app/ui/screen_registry.h"

#include <QStringList>

class QWidget;

namespace tessaly::app {

struct AppServices;

// Every feature's screens and copy tables, collected from the one list of features. Screens
// take their services from the context they are built with.
ui::ScreenRegistry appScreens();
ui::CopyCatalog appCopy();

// The services of the screen context, by their features' keys, from those start-up built.
ui::ScreenServices screenServices(const AppServices& services);

// The screens the route table names whose part is not built yet. Only these open the page
// that says so; a screen neither registered nor listed here is a programming error.
const QStringList& notBuiltScreens();
// The screens no route opens, pushed by name, whose part is not built yet.
const QStringList& notBuiltPushedScreens();

// Builds a screen by its name: the registered screen, or the not-built page for a listed one
// (naming the route that opened it, if any). Throws std::logic_error for a screen that is
// neither.
QWidget* buildScreen(const ui::ScreenRegistry& screens, const ui::ScreenContext& context,
                     const QString& screen, const QVariantMap& options,
                     const QString& routeName = {});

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
