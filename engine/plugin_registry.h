#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace tessaly::engine {

class Messenger;

// A platform service the host registers and the application looks up by name.
class Plugin {
public:
    virtual ~Plugin();
    // False for a plug-in registered in its slot but not built into this release yet.
    virtual bool isAvailable() const { return true; }
};

class PluginRegistry;

// A registration name together with the interface its plug-in implements, so a lookup cannot
// ask for one name and the wrong type.
template <class I> struct PluginKey {
    const char* name;
    QString qname() const { return QString::fromLatin1(name); }
};

class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString name, Messenger& messenger);
    const QString& name() const { return name_; }
    Messenger& messenger() const { return messenger_; }
    void publish(std::shared_ptr<Plugin> plugin) const;

private:
    PluginRegistry& registry_;
    QString name_;
    Messenger& messenger_;
};

class PluginRegistry {
public:
    explicit PluginRegistry(Messenger& messenger);

    // Hands out the registrar for one registration name and records the order of registration.
    PluginRegistrar registrarFor(const QString& name);
    QStringList registrationOrder() const { return order_; }

    std::shared_ptr<Plugin> find(const QString& name) const;
    template <class T> std::shared_ptr<T> get(const QString& name) const {
        return std::dynamic_pointer_cast<T>(find(name));
    }
    // Null when the slot is empty or holds a plug-in of another interface.
    template <class I> std::shared_ptr<I> get(PluginKey<I> key) const {
        return get<I>(key.qname());
    }
    // Tests put fakes in a slot directly.
    void set(const QString& name, std::shared_ptr<Plugin> plugin);
    template <class I> void set(PluginKey<I> key, std::shared_ptr<I> plugin) {
        set(key.qname(), std::shared_ptr<Plugin>(std::move(plugin)));
    }

private:
    Messenger& messenger_;
    QStringList order_;
    std::map<QString, std::shared_ptr<Plugin>> plugins_;
};

} // namespace tessaly::engine
