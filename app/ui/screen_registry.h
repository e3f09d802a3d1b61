#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>

class QWidget;

namespace tessaly::app {
class NavigatorKey;
}

namespace tessaly::ui {

class CopyCatalog;
class SnackBarHost;

// What a screen may use, handed to its builder: nothing is reached through a global. Services
// a feature's screens need join this context as the feature lands, built once at start-up.
struct ScreenContext {
    app::NavigatorKey* navigator = nullptr;
    const CopyCatalog* copy = nullptr;
};

// Builds a screen from the options the route table read for it.
using ScreenBuilder =
    std::function<QWidget*(const ScreenContext& context, const QVariantMap& options)>;

// The screens that exist, by the name the route table gives them. Each feature adds its own
// from its folder; the shell collects the features in one list.
class ScreenRegistry {
public:
    // A name registered twice is a programming error: it throws std::logic_error.
    void add(const QString& name, ScreenBuilder build);

    bool contains(const QString& name) const { return screens_.count(name) != 0; }
    // Null for a name nobody registered.
    const ScreenBuilder* find(const QString& name) const;
    QStringList names() const;

private:
    std::map<QString, ScreenBuilder> screens_;
};

} // namespace tessaly::ui
