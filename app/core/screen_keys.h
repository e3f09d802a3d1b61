#pragma once

// The typed keys of what screens are given: the services a screen's builder takes from its
// context and the arguments a screen is pushed with. They sit below the screens so that the
// services and state that fill them need no widget.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace tessaly::ui {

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

} // namespace tessaly::ui
