/*
 * Keeps screen builders in one map sorted by name, each flagged as opened by a route or only
 * pushed. Both ways of adding end in the same checked insert, so the two kinds share one set of
 * names.
 */
#include "app/ui/screen_registry.h"

#include <stdexcept>

namespace tessaly::ui {

void ScreenRegistry::add(const QString& name, ScreenBuilder build) {
    insert(name, std::move(build), true);
}

void ScreenRegistry::addPushedOnly(const QString& name, ScreenBuilder build) {
    insert(name, std::move(build), false);
}

void ScreenRegistry::insert(const QString& name, ScreenBuilder build, bool routed) {
    if (name.isEmpty() || !build)
        throw std::logic_error("a screen needs a name and a builder");
    // A taken name leaves the first entry in place, so the failed call changes nothing before it
    // throws.
    if (!screens_.emplace(name, Entry{std::move(build), routed}).second)
        throw std::logic_error("screen registered twice: " + name.toStdString());
}

const ScreenBuilder* ScreenRegistry::find(const QString& name) const {
    const auto it = screens_.find(name);
    // Points into the map's node, so adding further screens does not invalidate it.
    return it == screens_.end() ? nullptr : &it->second.build;
}

QStringList ScreenRegistry::names() const {
    QStringList names;
    for (const auto& [name, entry] : screens_)
        if (entry.routed)
            names << name;
    return names;
}

QStringList ScreenRegistry::pushedOnlyNames() const {
    QStringList names;
    for (const auto& [name, entry] : screens_)
        if (!entry.routed)
            names << name;
    return names;
}

} // namespace tessaly::ui
