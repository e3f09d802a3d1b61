#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::family {

// One page of a family listing; nextCursor goes back as "after" for the next one.
template <class T> struct FamilyPage {
    QList<T> items;
    std::optional<QString> nextCursor;
};

// Each fromJson throws FamilyFormatError for a missing field or one of the wrong type.
struct FamilySummary {
    QString id;
    QString name;
    bool linkPlayers = false;

    static FamilySummary fromJson(const Json& json);
};

struct FamilyLinkCandidate {
    QString displayName;
    Json source = Json::object(); // sent back unchanged by link
    bool student = false;         // the source's "kind" is "student" (a centre's learner)

    static FamilyLinkCandidate fromJson(const Json& json);
};

// The activity of a reward, chore or planned item as its picture tells them apart: "kind" and
// "game" as text. Anything else, and an activity that is no object, reads as "".
struct FamilyPictureActivity {
    QString kind; // "lesson", "arcade", "arcade_practice"
    QString game;

    static FamilyPictureActivity fromJson(const Json& activity);
};

struct FamilyPlayer {
    QString playerId;
    QString displayName;
    QString language;
    QString sourceKind; // "personal" (a home player) or "student" (a linked centre's learner)
    QString avatar;     // "" when absent
    std::optional<QString> centreId;
    std::optional<QString> studentSlug;
    std::optional<QString> personalLocalId;
    QStringList studentAliases;
    std::optional<int> schoolGrade; // 0 (Grade R) to 12
    std::optional<Json> appearance; // an object when present
    std::optional<qint64> zovuStars;
    Json progress = Json::object();
    Json raw = Json::object(); // the player as answered

    static FamilyPlayer fromJson(const Json& json);

    bool hasRewards() const;                    // progress "source" is "rewards_account"
    std::optional<qint64> xp() const;           // progress "xp"."total", with rewards only
    std::optional<qint64> balanceUnits() const; // progress "balanceRazurUnits", with rewards only
    // {"name", "language", "school_grade" when known}: the learner's profile for the arcade.
    Json arcadeProfile() const;
};

// The school grade of a learner map ("school_grade", else "grade"): text, trimmed, lower-cased,
// "r" or 0 to 12 with an optional "grade", "graad" or "gr" word before it; Grade R is 0.
std::optional<int> parseSchoolGrade(const Json& profile);

// A personal player of home rewards version 1 whose progress is not yet a rewards account.
bool needsHomeRewardsAccount(const Json& player);

} // namespace tessaly::family
