#pragma once

#include "app/core/screen_keys.h"

#include <QString>
#include <optional>

namespace tessaly::db {
struct LearnerRow;
}

namespace tessaly::arcade {

// The player's record as the hub reads it (the learner map an opener hands over).
struct ArcadeLearnerRecord {
    QString name;
    QString language;         // "language": "English", "Afrikaans", "af" ...
    QString learningLanguage; // "learning_language"
    QString centreId;
    std::optional<int> schoolGrade; // 0 (grade R) to 12
    bool arcadeOnly = false;

    // "learning_language", else "language", trimmed and lower-cased: "af" for a value
    // beginning with "af", "en" for one beginning with "en", else none.
    std::optional<QString> languageHint() const;
    // The library's language without a profile: "af" when "language" begins with "af".
    QString libraryLanguage() const;

    bool operator==(const ArcadeLearnerRecord&) const = default;
};

// A centre's learner as the hub reads one: its name, its languages ("language" and "centreId",
// else "centre_id", among the row's other keys), its grade and whether it plays the arcade only.
ArcadeLearnerRecord arcadeLearnerRecord(const db::LearnerRow& learner);

// The grade a learner map's "school_grade", else "grade", names: 0 (grade R) to 12, else none.
std::optional<int> arcadeSchoolGrade(const QString& schoolGrade, const QString& grade);

// The player an arcade route was opened for.
struct ArcadeRoutePlayer {
    static const QString kGuestSlug;   // "arcade_guest"
    static const QString kDefaultName; // "Explorer"

    QString slug = kGuestSlug;
    QString name = kDefaultName;
    std::optional<QString> avatar;
    ArcadeLearnerRecord student;

    // The slug and name trimmed; a blank one keeps the guest's.
    static ArcadeRoutePlayer named(const QString& slug, const QString& name);

    bool guest() const { return slug == kGuestSlug; }

    bool operator==(const ArcadeRoutePlayer&) const = default;
};

// The player an opener hands the arcade's hub and its route.
inline constexpr ui::ScreenArgumentKey<ArcadeRoutePlayer> kArcadePlayer{"arcadePlayer"};

} // namespace tessaly::arcade
