/*
 * Registers two simple pages by name, each built from the options of the call, where a missing
 * text option becomes an empty string.
 */
#include "app/screens/shell_screens.h"

#include "app/screens/message_page.h"
#include "app/screens/not_built_page.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/screen_registry.h"

namespace tessaly::screens {

void registerShellScreens(ui::ScreenRegistry& registry) {
    registry.add(QString::fromUtf8(kMessagePage),
                 [](const ui::ScreenContext&, const QVariantMap& o) {
                     return new MessagePage(o.value(QStringLiteral("message")).toString(),
                                            o.value(QStringLiteral("title")).toString());
                 });
    registry.addPushedOnly(
        QString::fromUtf8(kNotBuiltPage), [](const ui::ScreenContext&, const QVariantMap& o) {
            const QString route = o.value(QStringLiteral("route")).toString();
            const QString screen = o.value(QStringLiteral("screen")).toString();
            // A missing "signOut" reads as false. The clean-up is handed over as a callback, so
            // building the page clears nothing; the session is cleared only when that callback is
            // called.
            auto* page =
                o.value(QStringLiteral("signOut")).toBool()
                    ? new NotBuiltPage(route, screen, [] { return LocalSessionCleanup::clear(); })
                    : new NotBuiltPage(route, screen);
            page->setTitle(o.value(QStringLiteral("title")).toString());
            return page;
        });
}

} // namespace tessaly::screens
