#pragma once

#include <QString>
#include <optional>

namespace tessaly::family {

// Per family, the player the parent last looked at in the Zovu hub, so that the family's Zovu
// entry opens on that player again. In memory for the scope it was chosen in, at most 20
// families; every sign-in, sign-out, tenant switch or protected return empties it. UI thread
// only.
class ZovuFamilySelection {
public:
    static constexpr int kMaxFamilies = 20;

    // Nothing while the scope is unsettled. A family already held keeps its place.
    static void remember(const QString& familyKey, const QString& playerId);
    static std::optional<QString> last(const QString& familyKey);

    static void resetForTests();
};

} // namespace tessaly::family
