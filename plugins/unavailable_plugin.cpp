/*
 * Fills a plug-in slot with a placeholder whose channel refuses each call; the slot "share"
 * answers on "tessaly/plugins/share".
 */
#include "plugins/unavailable_plugin.h"

namespace tessaly::plugins {

std::shared_ptr<engine::Plugin> makeUnavailable(const engine::PluginRegistrar& registrar) {
    // Copied into the handler, which can run after the registrar reference has ended.
    const QString name = registrar.name();
    registrar.messenger().setHandler(
        QStringLiteral("tessaly/plugins/") + name,
        [name](const engine::MethodCall&, const engine::MethodResult& result) {
            result.error(QStringLiteral("unavailable"),
                         QStringLiteral("%1 is not available in this release.").arg(name));
        });
    return std::make_shared<UnavailablePlugin>(name);
}

} // namespace tessaly::plugins
