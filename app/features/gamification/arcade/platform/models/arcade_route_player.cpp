#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"

#include "app/features/gamification/arcade/arcade_profile.h"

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

std::optional<int> arcadeSchoolGrade(const QString& schoolGrade, const QString& grade) {
    Json map = Json::object();
    if (!schoolGrade.isEmpty())
        map["school_grade"] = schoolGrade.toStdString();
    if (!grade.isEmpty())
        map["grade"] = grade.toStdString();
    return ArcadeProfile::schoolGrade(map);
}

QString ArcadeLearnerRecord::libraryLanguage() const {
    return language.toLower().startsWith(u"af") ? QStringLiteral("af") : QStringLiteral("en");
}

} // namespace tessaly::arcade
