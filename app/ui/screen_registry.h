#pragma once

#include "app/core/screen_keys.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

class QWidget;

namespace tessaly::app {
class NavigatorKey;
}

namespace tessaly::ui {

class CopyCatalog;
class SnackBarHost;

// What a screen may use, handed to its builder: the navigator, the copy tables and the services
// built once at start-up. Nothing is reached through a global.
struct ScreenContext {
    app::NavigatorKey* navigator = nullptr;
    const CopyCatalog* copy = nullptr;
    const ScreenServices* services = nullptr;
    // The interface language ("en" or "af") of the scope the screen is about to join, for a
    // screen that builds its texts before it is placed; unset where no scope is around.
    std::function<QString()> language;

    // Empty without a scope.
    QString languageCode() const { return language ? language() : QString(); }

    // The service of a key; throws std::logic_error when the context lacks it.
    template <class Service>
    std::shared_ptr<const Service> service(ScreenServiceKey<Service> key) const {
        if (!services)
            throw std::logic_error(std::string("the screen context has no service ") + key.name);
        return services->get(key);
    }
};

// Builds a screen from the options the route table (or the pushing screen) gave it.
using ScreenBuilder =
    std::function<QWidget*(const ScreenContext& context, const QVariantMap& options)>;

// The screens that exist, by the name the route table gives them. Each feature adds its own
// from its folder; the shell collects the features in one list.
class ScreenRegistry {
public:
    // A screen a route opens. A name registered twice is a programming error: it throws
    // std::logic_error.
    void add(const QString& name, ScreenBuilder build);
    // A screen that no route opens: other screens push it by its name.
    void addPushedOnly(const QString& name, ScreenBuilder build);

    bool contains(const QString& name) const { return screens_.count(name) != 0; }
    // Null for a name nobody registered.
    const ScreenBuilder* find(const QString& name) const;
    // The screens routes open.
    QStringList names() const;
    // The screens pushed by name only.
    QStringList pushedOnlyNames() const;

private:
    struct Entry {
        ScreenBuilder build;
        bool routed = true;
    };
    void insert(const QString& name, ScreenBuilder build, bool routed);

    std::map<QString, Entry> screens_;
};

} // namespace tessaly::ui
