/*
 * Turns what an opener knows of a player into the records the hub reads. A route player starts as
 * the guest and takes over only the parts that are not blank, while a learner row is read partly
 * from its own fields and partly from its extra values.
 */
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"

#include "app/db_helper/learner_row.h"
#include "app/features/gamification/arcade/arcade_profile.h"

namespace tessaly::arcade {

const QString ArcadeRoutePlayer::kGuestSlug = QStringLiteral("arcade_guest");
const QString ArcadeRoutePlayer::kDefaultName = QStringLiteral("Explorer");

ArcadeRoutePlayer ArcadeRoutePlayer::named(const QString& slug, const QString& name) {
    ArcadeRoutePlayer p;
    if (!slug.trimmed().isEmpty())
        p.slug = slug.trimmed();
    if (!name.trimmed().isEmpty())
        p.name = name.trimmed();
    return p;
}

std::optional<QString> ArcadeLearnerRecord::languageHint() const {
    // A blank learningLanguage falls back to language, but an unrecognised one does not: "Zulu"
    // beside "English" gives none.
    const QString chosen =
        (learningLanguage.trimmed().isEmpty() ? language : learningLanguage).trimmed().toLower();
    if (chosen.startsWith(u"af"))
        return QStringLiteral("af");
    if (chosen.startsWith(u"en"))
        return QStringLiteral("en");
    return std::nullopt;
}

ArcadeLearnerRecord arcadeLearnerRecord(const db::LearnerRow& learner) {
    const auto other = [&learner](const char* key) {
        return learner.extra.value(QString::fromLatin1(key)).toString();
    };
    ArcadeLearnerRecord r;
    r.name = db::LearnerRow::text(learner.name);
    r.language = other("language");
    r.learningLanguage = db::LearnerRow::text(learner.learningLanguage);
    r.centreId = other("centreId");
    if (r.centreId.isEmpty())
        r.centreId = other("centre_id");
    r.schoolGrade = arcadeSchoolGrade(db::LearnerRow::text(learner.schoolGrade), other("grade"));
    // Only a value stored as a real bool counts; a 1 or the text "true" leaves arcadeOnly false.
    const QVariant arcadeOnly = learner.extra.value(QStringLiteral("arcadeOnly"));
    r.arcadeOnly = arcadeOnly.typeId() == QMetaType::Bool && arcadeOnly.toBool();
    return r;
}

std::optional<int> arcadeSchoolGrade(const QString& schoolGrade, const QString& grade) {
    // Empty texts are left out of the map, so ArcadeProfile::schoolGrade sees an absent key and
    // not an empty grade.
    Json map = Json::object();
    if (!schoolGrade.isEmpty())
        map["school_grade"] = schoolGrade.toStdString();
    if (!grade.isEmpty())
        map["grade"] = grade.toStdString();
    return ArcadeProfile::schoolGrade(map);
}

// Unlike languageHint this has an answer for every value, "en" for an empty one, and does not
// consult learningLanguage.
QString ArcadeLearnerRecord::libraryLanguage() const {
    return language.toLower().startsWith(u"af") ? QStringLiteral("af") : QStringLiteral("en");
}

} // namespace tessaly::arcade
