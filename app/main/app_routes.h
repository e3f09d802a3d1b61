#pragma once

#include "app/screens/shell_screens.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::app {

// The screen a named route opens and the options it is built with, read from the route's
// arguments by the route table. Optional options that were not given are left out.
struct RoutePage {
    QString screen;
    QVariantMap options;

    bool operator==(const RoutePage&) const = default;
};

// A plain page of the shell showing options "message" (and "title" when it has one).
using screens::kMessagePage;

// Every named route, in table order. There is no "/" route.
const QStringList& routeNames();

// The page of a named route; nothing for a name the table lacks.
std::optional<RoutePage> resolveRoute(const QString& name, const QVariant& arguments);

} // namespace tessaly::app
