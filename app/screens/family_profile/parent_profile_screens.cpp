/*
 * Registers the parent profile page as a pushed-only screen whose builder turns the loose argument
 * map into a typed ParentProfileInput.
 */
#include "app/screens/family_profile/parent_profile_screens.h"

#include "app/screens/family_profile/parent_profile_screen.h"

#include <QVariantMap>

namespace tessaly::family {

void registerParentProfileScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("ParentProfileScreen"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            ParentProfileInput input;
            input.displayName = o.value(QStringLiteral("displayName")).toString();
            // Presence is tested first, so a push without a family leaves the optional empty and
            // one without a callback leaves an empty function.
            if (o.contains(QString::fromLatin1(kParentProfileFamily.name)))
                input.family = ui::screenArgument(o, kParentProfileFamily);
            if (o.contains(QString::fromLatin1(kParentProfileAvatarChanged.name)))
                input.onAvatarChanged = ui::screenArgument(o, kParentProfileAvatarChanged);
            return new ParentProfileScreen(std::move(input), c.languageCode());
        });
}

} // namespace tessaly::family
