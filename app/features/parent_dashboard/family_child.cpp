#include "app/features/parent_dashboard/family_child.h"

#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"

namespace tessaly::parent {

FamilyChild FamilyChild::read(const Json& row, bool isStudent) {
    FamilyChild c;
    c.row_ = row;
    c.isStudent_ = isStudent;
    if (isStudent) {
        c.slug_ = dashboardStudentSlug(row);
    } else {
        c.slug_ = json::readString(row, {"id"}).value_or(QString());
        if (const Json* id = json::find(row, {"id"}); id && id->is_number_integer())
            c.playerId_ = id->get<qint64>();
    }
    c.name_ = json::readNonBlank(row, {isStudent ? "name" : "screen_name"});
    c.anyName_ = json::readNonBlank(row, {"name", "screen_name"});
    c.givenName_ = json::readString(row, {"name"});
    c.avatar_ = json::readNonBlank(row, {"avatar"});
    c.schoolGrade_ = arcade::ArcadeProfile::schoolGrade(row);
    c.learningLanguage_ = json::readNonBlank(row, {"learning_language", "language"});
    c.language_ = json::readNonBlank(row, {"language"});
    c.cloudId_ = json::readString(row, {"cloud_id"});
    return c;
}

FamilyChild FamilyChild::learnerFromJson(const Json& row) {
    return read(row, true);
}

FamilyChild FamilyChild::playerFromJson(const Json& row) {
    return read(row, false);
}

QList<FamilyChild> FamilyChild::learnersFromJson(const QList<Json>& rows) {
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(learnerFromJson(row));
    return out;
}

QList<FamilyChild> FamilyChild::playersFromJson(const QList<Json>& rows) {
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(playerFromJson(row));
    return out;
}

FamilyChild FamilyChild::renamed(const QString& slug, const QString& name) const {
    Json row = row_;
    row["slug"] = json::toStd(slug);
    row["name"] = json::toStd(name);
    return read(row, isStudent_);
}

QString FamilyChild::playerSlug() const {
    return isStudent_ ? slug_ : QStringLiteral("arcade_player:") + slug_;
}

QList<Json> familyChildMaps(const QList<FamilyChild>& children) {
    QList<Json> out;
    out.reserve(children.size());
    for (const FamilyChild& c : children)
        out.append(c.toJson());
    return out;
}

} // namespace tessaly::parent
