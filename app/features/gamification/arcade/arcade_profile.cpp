#include "app/features/gamification/arcade/arcade_profile.h"

#include <QRegularExpression>

namespace tessaly::arcade {

std::optional<int> ArcadeProfile::schoolGrade(const Json& profile) {
    const Json* value = json::find(profile, {"school_grade", "grade"});
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = json::asString(*value);
    if (!text)
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:grade|graad|gr)\\s+)?(r|[0-9]|1[0-2])$"));
    const auto match = pattern.match(text->trimmed().toLower());
    if (!match.hasMatch())
        return std::nullopt;
    const QString grade = match.captured(1);
    return grade == u"r" ? 0 : grade.toInt();
}

} // namespace tessaly::arcade
