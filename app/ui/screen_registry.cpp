#include "app/ui/screen_registry.h"

#include <stdexcept>

namespace tessaly::ui {

void ScreenRegistry::add(const QString& name, ScreenBuilder build) {
    if (name.isEmpty() || !build)
        throw std::logic_error("a screen needs a name and a builder");
    if (!screens_.emplace(name, std::move(build)).second)
        throw std::logic_error("screen registered twice: " + name.toStdString());
}

const ScreenBuilder* ScreenRegistry::find(const QString& name) const {
    const auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : &it->second;
}

QStringList ScreenRegistry::names() const {
    QStringList names;
    for (const auto& entry : screens_)
        names << entry.first;
    return names;
}

} // namespace tessaly::ui
