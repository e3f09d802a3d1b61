#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

enum class ArcadeAgeBand { fourToFive, sixToSeven, eightToNine, tenToTwelve, thirteenPlus };

const QList<ArcadeAgeBand>& arcadeAgeBands();
QString arcadeAgeBandName(ArcadeAgeBand band); // "fourToFive", the JSON form
std::optional<ArcadeAgeBand> arcadeAgeBandNamed(const QString& name);
QString arcadeAgeBandLabel(ArcadeAgeBand band); // "4–5" ... "13+"
int arcadeAgeBandFromAge(ArcadeAgeBand band);   // 4, 6, 8, 10, 13

// A player's arcade preferences. The default profile is English at difficulty 1 with no age
// band and no grade. fromJson refuses anything toJson could not have written with
// ArcadeFormatError "Invalid Arcade preferences.".
struct ArcadeProfile {
    std::optional<ArcadeAgeBand> ageBand;
    std::optional<int> grade; // 0 (grade R) to 12
    QString language = QStringLiteral("en");
    int preferredDifficulty = 1; // 1 to 5

    static ArcadeProfile fromJson(const Json& map);
    Json toJson() const;
    // The profile itself when fromJson would take its toJson, checked in fromJson's order; an age
    // band outside the named ones, which the saved form cannot write, is refused too.
    ArcadeProfile validated() const;

    // The school grade of a learner map: "school_grade", else "grade", as text, trimmed and
    // lower-cased; 0 (Grade R) to 12 for "r", "7", "gr 7", "grade 12", "graad r", else none.
    static std::optional<int> schoolGrade(const Json& profile);

    bool operator==(const ArcadeProfile&) const = default;
};

} // namespace tessaly::arcade
