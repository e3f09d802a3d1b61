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
    // Tests put fakes in a slot directly.
    void set(const QString& name, std::shared_ptr<Plugin> plugin);

private:
    Messenger& messenger_;
    QStringList order_;
    std::map<QString, std::shared_ptr<Plugin>> plugins_;
};

} // namespace tessaly::engine
