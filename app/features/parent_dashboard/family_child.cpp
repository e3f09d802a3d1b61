/*
 * Builds each FamilyChild by reading its fields once from a JSON row and keeping the whole row
 * beside them. Learners and players share one reader, and the isStudent flag picks the keys for
 * the slug and the name. A changed child comes from editing a copy of the row and reading it
 * again, so the fields and the row agree.
 */
#include "app/features/parent_dashboard/family_child.h"

#include "app/core/json_variant.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/session/post_login.h"

namespace tessaly::parent {

FamilyChild readFamilyChild(const Json& row, bool isStudent) {
    FamilyChild c;
    c.row_ = row;
    c.isStudent_ = isStudent;
    if (isStudent) {
        c.slug_ = dashboardStudentSlug(row);
    } else {
        c.slug_ = json::readString(row, {"id"}).value_or(QString());
        // Only a player gets a numeric id here; for a learner playerId_ stays empty even when the
        // row carries an `id`.
        if (const Json* id = json::find(row, {"id"}))
            c.playerId_ = json::asWhole<qint64>(*id);
    }
    c.name_ = json::readNonBlank(row, {isStudent ? "name" : "screen_name"});
    c.anyName_ = json::readNonBlank(row, {"name", "screen_name"});
    c.givenName_ = json::readString(row, {"name"});
    c.avatar_ = json::readNonBlank(row, {"avatar"});
    c.schoolGrade_ = arcade::ArcadeProfile::schoolGrade(row);
    c.learningLanguage_ = json::readNonBlank(row, {"learning_language", "language"});
    c.language_ = json::readNonBlank(row, {"language"});
    c.cloudId_ = json::readString(row, {"cloud_id"});
    c.namedCentre_ =
        firstNonEmptyString({json::member(row, "franchise_id"), json::member(row, "franchiseId"),
                             json::member(row, "franchise_slug"), json::member(row, "centreId"),
                             json::member(row, "centre_id")});
    return c;
}

FamilyChild learnerFromJson(const Json& row) {
    return readFamilyChild(row, true);
}

FamilyChild playerFromJson(const Json& row) {
    return readFamilyChild(row, false);
}

QList<FamilyChild> learnersFromJson(const QList<Json>& rows) {
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(learnerFromJson(row));
    return out;
}

QList<FamilyChild> playersFromJson(const QList<Json>& rows) {
    QList<FamilyChild> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(playerFromJson(row));
    return out;
}

// Reading the edited copy afresh moves slug_, name_, anyName_ and givenName_ together, while this
// child keeps its own row.
FamilyChild FamilyChild::renamed(const QString& slug, const QString& name) const {
    Json row = row_;
    row["slug"] = json::toStd(slug);
    row["name"] = json::toStd(name);
    return readFamilyChild(row, isStudent_);
}

QVariant FamilyChild::routeValue() const {
    return json::toVariantMap(row_);
}

std::optional<QString> FamilyChild::assessmentCentre(const QSet<QString>& aliases,
                                                     const QString& activeCentreId) const {
    return post_login::assessmentCentreForStudent(aliases, activeCentreId, row_);
}

// A player with id 42 gives "arcade_player:42", so its key cannot collide with a learner whose
// slug is "42".
QString FamilyChild::playerSlug() const {
    return isStudent_ ? slug_ : QStringLiteral("arcade_player:") + slug_;
}

// The reference points into `child` and is valid only while that child lives; copy the map to keep
// it longer.
const Json& familyChildMap(const FamilyChild& child) {
    return child.row_;
}

QList<Json> familyChildMaps(const QList<FamilyChild>& children) {
    QList<Json> out;
    out.reserve(children.size());
    for (const FamilyChild& c : children)
        out.append(familyChildMap(c));
    return out;
}

} // namespace tessaly::parent
