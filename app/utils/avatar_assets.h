#pragma once

#include <QString>
#include <optional>

namespace tessaly::utils {

inline const QString kGuideAvatar = QStringLiteral("assets/images/lumarok/vessa.png");

// The picture of a learner's stored avatar value: the guide character for an empty value, a
// legacy numbered avatar or the old student picture; the value itself when it holds a "/";
// else the value below "assets/avatar/".
QString resolveStudentAvatarAsset(const std::optional<QString>& avatar);

// The picture and the display name of the avatar a parent picks.
QString parentAvatarAsset(const std::optional<QString>& id);
QString parentAvatarLabel(const std::optional<QString>& id);

} // namespace tessaly::utils
