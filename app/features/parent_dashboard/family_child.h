#pragma once

#include "app/core/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

namespace tessaly::parent {

// One child of the family as the dashboard holds it: a learner linked through a centre (the
// server's map laid over the device's row) or a personal arcade player of the parent. Read once
// from its map, so nothing above the dashboard reads a key of it; the map itself stays whole for
// the screens it is handed on to (family_child_json.h reads and gives it).
class FamilyChild {
public:
    FamilyChild() = default;

    // The same learner under another slug and name (a notice's own).
    FamilyChild renamed(const QString& slug, const QString& name) const;
    // The map it was read from, as a route's argument.
    QVariant routeValue() const;
    // The centre an assessment of the learner is booked with: `activeCentreId` when every
    // centre the learner names is it or one of `aliases`; none otherwise.
    std::optional<QString> assessmentCentre(const QSet<QString>& aliases,
                                            const QString& activeCentreId) const;

    bool isStudent() const { return isStudent_; }
    // A learner's key (`slug`, else `student_slug`, else `studentNumber`); a player's `id` as text.
    const QString& slug() const { return slug_; }
    // A player's `id` when it is a whole number.
    std::optional<qint64> playerId() const { return playerId_; }
    // The portraits' and card actions' key: the learner's slug, or "arcade_player:" and the id.
    QString playerSlug() const;
    // `name` (learners) or `screen_name` (players), when not blank.
    const std::optional<QString>& name() const { return name_; }
    // `name`, else `screen_name`, when not blank, whichever kind.
    const std::optional<QString>& anyName() const { return anyName_; }
    // `name` as given, blank too.
    const std::optional<QString>& givenName() const { return givenName_; }
    const std::optional<QString>& avatar() const { return avatar_; }
    // `school_grade`, else `grade`: 0 for Grade R, 1 to 12.
    const std::optional<int>& schoolGrade() const { return schoolGrade_; }
    // `learning_language`, else `language`, when not blank.
    const std::optional<QString>& learningLanguage() const { return learningLanguage_; }
    // A player's own `language`, when not blank.
    const std::optional<QString>& language() const { return language_; }
    // A player's `cloud_id` as text.
    const std::optional<QString>& cloudId() const { return cloudId_; }
    // The centre a learner names itself: `franchise_id`, `franchiseId`, `franchise_slug`,
    // `centreId` or `centre_id`, the first not blank, trimmed.
    const std::optional<QString>& namedCentre() const { return namedCentre_; }

    bool operator==(const FamilyChild& other) const { return row_ == other.row_; }

private:
    friend FamilyChild readFamilyChild(const Json& row, bool isStudent);
    friend const Json& familyChildMap(const FamilyChild& child);

    Json row_ = Json::object();
    bool isStudent_ = true;
    QString slug_;
    std::optional<qint64> playerId_;
    std::optional<QString> name_;
    std::optional<QString> anyName_;
    std::optional<QString> givenName_;
    std::optional<QString> avatar_;
    std::optional<int> schoolGrade_;
    std::optional<QString> learningLanguage_;
    std::optional<QString> language_;
    std::optional<QString> cloudId_;
    std::optional<QString> namedCentre_;
};

} // namespace tessaly::parent
