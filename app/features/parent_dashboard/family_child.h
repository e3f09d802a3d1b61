#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::parent {

// One child of the family as the dashboard holds it: a learner linked through a centre (the
// server's map laid over the device's row) or a personal arcade player of the parent. Read once
// from its map, so nothing above the dashboard reads a key of it; the map itself stays whole for
// the screens and rules it is handed on to.
class FamilyChild {
public:
    FamilyChild() = default;
    static FamilyChild learnerFromJson(const Json& row);
    static FamilyChild playerFromJson(const Json& row);
    static QList<FamilyChild> learnersFromJson(const QList<Json>& rows);
    static QList<FamilyChild> playersFromJson(const QList<Json>& rows);

    // The same learner under another slug and name (a notice's own).
    FamilyChild renamed(const QString& slug, const QString& name) const;

    // The map it was read from, unchanged.
    const Json& toJson() const { return row_; }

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

    bool operator==(const FamilyChild& other) const { return row_ == other.row_; }

private:
    static FamilyChild read(const Json& row, bool isStudent);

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
};

// The maps of the children, for the rules that read a learner's map.
QList<Json> familyChildMaps(const QList<FamilyChild>& children);

} // namespace tessaly::parent
