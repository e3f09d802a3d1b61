#pragma once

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

// Names one service of the screen context together with its type; a feature declares the key
// of its services beside them.
template <class Service> struct ScreenServiceKey { const char* name; };

// The services screens may use, by typed key, built once at start-up. Putting a key again
// replaces its service (tests put fakes by the same key).
class ScreenServices {
public:
    template <class Service>
    void put(ScreenServiceKey<Service> key,
             std::type_identity_t<std::shared_ptr<const Service>> service) {
        slots_[key.name] = Slot{std::type_index(typeid(Service)), std::move(service)};
    }

    // A key nobody put, or one put with another type, is a programming error of the
    // composition root: std::logic_error naming the key.
    template <class Service>
    std::shared_ptr<const Service> get(ScreenServiceKey<Service> key) const {
        const auto it = slots_.find(key.name);
        if (it == slots_.end() || !it->second.service ||
            it->second.type != std::type_index(typeid(Service)))
            throw std::logic_error(std::string("the screen context has no service ") + key.name);
        return std::static_pointer_cast<const Service>(it->second.service);
    }

private:
    struct Slot {
        std::type_index type = std::type_index(typeid(void));
        std::shared_ptr<const void> service;
    };
    std::map<std::string, Slot> slots_;
};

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

// Names an argument of a screen's options that is no text or number (a callback, a record),
// together with its type; the screen declares the key beside itself.
template <class Value> struct ScreenArgumentKey { const char* name; };

// Puts the argument of a key into the options a screen is pushed with.
template <class Value>
void putScreenArgument(QVariantMap& options, ScreenArgumentKey<Value> key,
                       std::type_identity_t<Value> value) {
    options.insert(QString::fromLatin1(key.name),
                   QVariant::fromValue(std::make_shared<const Value>(std::move(value))));
}

// The argument of a key. Options that lack it, or hold another type under its name, are a
// programming error of the pushing screen: std::logic_error naming the key.
template <class Value>
Value screenArgument(const QVariantMap& options, ScreenArgumentKey<Value> key) {
    using Held = std::shared_ptr<const Value>;
    const QVariant value = options.value(QString::fromLatin1(key.name));
    if (value.metaType() != QMetaType::fromType<Held>() || !value.value<Held>())
        throw std::logic_error(std::string("the screen options have no argument ") + key.name);
    return *value.value<Held>();
}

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
