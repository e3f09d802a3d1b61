/*
 * Maps stored avatar values to picture paths and display names, with the guide character as the
 * fallback.
 */
#include "app/utils/avatar_assets.h"

#include <QRegularExpression>
#include <QStringList>

namespace tessaly::utils {

namespace {
const QStringList kParentAvatars{"orbit", "luna", "comet", "cosmo", "pixel"};
}

QString resolveStudentAvatarAsset(const std::optional<QString>& avatar) {
    // Matches "7", "07.png" and "assets/avatar/7.png", but not "fox7.png", which becomes
    // "assets/avatar/fox7.png".
    static const QRegularExpression numbered(
        QStringLiteral("^(?:assets/avatar/)?(\\d+)(?:\\.png)?$"));
    const QString value = avatar.value_or(QString()).trimmed();
    if (value.isEmpty() || numbered.match(value).hasMatch() ||
        value == QLatin1String("assets/png/student_avatar.png"))
        return kGuideAvatar;
    // Comes after the numbered check, or "assets/avatar/7.png" would pass as a path.
    if (value.contains(QLatin1Char('/')))
        return value;
    return QStringLiteral("assets/avatar/") + value;
}

QString parentAvatarAsset(const std::optional<QString>& id) {
    const QString value = id.value_or(QString()).trimmed();
    // Ids match with their case: "luna" gives "assets/avatar/parent_luna.png", "Luna" the guide.
    if (kParentAvatars.contains(value))
        return QStringLiteral("assets/avatar/parent_") + value + QStringLiteral(".png");
    return kGuideAvatar;
}

QString parentAvatarLabel(const std::optional<QString>& id) {
    const QString value = id.value_or(QString());
    if (kParentAvatars.contains(value))
        return value.left(1).toUpper() + value.mid(1);
    return QStringLiteral("Vessa");
}

} // namespace tessaly::utils
