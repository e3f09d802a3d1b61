#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"

namespace tessaly::arcade {

const QString ArcadeRoutePlayer::kGuestSlug = QStringLiteral("arcade_guest");
const QString ArcadeRoutePlayer::kDefaultName = QStringLiteral("Explorer");

std::optional<QString> ArcadeLearnerRecord::languageHint() const {
    const QString chosen =
        (learningLanguage.trimmed().isEmpty() ? language : learningLanguage).trimmed().toLower();
    if (chosen.startsWith(u"af"))
        return QStringLiteral("af");
    if (chosen.startsWith(u"en"))
        return QStringLiteral("en");
    return std::nullopt;
}

QString ArcadeLearnerRecord::libraryLanguage() const {
    return language.toLower().startsWith(u"af") ? QStringLiteral("af") : QStringLiteral("en");
}

} // namespace tessaly::arcade
