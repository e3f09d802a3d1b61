/*
 * Converts a player's arcade preferences between their JSON form and ArcadeProfile, and refuses
 * values outside the permitted ranges with one shared error. One table ties each age band to its
 * JSON name, label and starting age, and the band functions all read from it. fromJson and
 * validated apply the same limits, one to stored members and the other to a profile built in
 * memory, so a changed limit has to be changed in both. schoolGrade stands apart: it reads a
 * learner map leniently and returns none instead of throwing.
 */
#include "app/features/gamification/arcade/arcade_profile.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <QRegularExpression>
#include <iterator>

namespace tessaly::arcade {

namespace {

struct ArcadeAgeBandRow {
    ArcadeAgeBand band;
    const char* name;
    const char* label;
    int fromAge;
};

// Rows stand in the enum's order because the lookups below index with int(band); a row moved or
// inserted out of step would give a band another band's name, label and age.
const ArcadeAgeBandRow kArcadeAgeBandRows[] = {
    {ArcadeAgeBand::fourToFive, "fourToFive", "4–5", 4},
    {ArcadeAgeBand::sixToSeven, "sixToSeven", "6–7", 6},
    {ArcadeAgeBand::eightToNine, "eightToNine", "8–9", 8},
    {ArcadeAgeBand::tenToTwelve, "tenToTwelve", "10–12", 10},
    {ArcadeAgeBand::thirteenPlus, "thirteenPlus", "13+", 13},
};

[[noreturn]] void refuseProfile() {
    throw ArcadeFormatError(QStringLiteral("Invalid Arcade preferences."));
}

} // namespace

const QList<ArcadeAgeBand>& arcadeAgeBands() {
    static const QList<ArcadeAgeBand> all = [] {
        QList<ArcadeAgeBand> out;
        for (const ArcadeAgeBandRow& row : kArcadeAgeBandRows)
            out.append(row.band);
        return out;
    }();
    return all;
}

QString arcadeAgeBandName(ArcadeAgeBand band) {
    return QString::fromLatin1(kArcadeAgeBandRows[int(band)].name);
}

std::optional<ArcadeAgeBand> arcadeAgeBandNamed(const QString& name) {
    for (const ArcadeAgeBandRow& row : kArcadeAgeBandRows)
        if (name == QLatin1String(row.name))
            return row.band;
    return std::nullopt;
}

QString arcadeAgeBandLabel(ArcadeAgeBand band) {
    return QString::fromUtf8(kArcadeAgeBandRows[int(band)].label);
}

int arcadeAgeBandFromAge(ArcadeAgeBand band) {
    return kArcadeAgeBandRows[int(band)].fromAge;
}

ArcadeProfile ArcadeProfile::fromJson(const Json& map) {
    ArcadeProfile p;
    // When no member is found the default stays in place, while one that is given but mistyped or
    // unknown refuses the whole profile. The same pattern holds for the three members below.
    if (const Json* band = strict::given(map, "ageBand")) {
        const std::optional<QString> name = strict::text(*band);
        p.ageBand = name ? arcadeAgeBandNamed(*name) : std::nullopt;
        if (!p.ageBand)
            refuseProfile();
    }
    if (const Json* grade = strict::given(map, "grade")) {
        const std::optional<qint64> n = strict::integer(*grade, 0, 12);
        if (!n)
            refuseProfile();
        p.grade = int(*n);
    }
    if (const Json* difficulty = strict::given(map, "preferredDifficulty")) {
        const std::optional<qint64> n = strict::integer(*difficulty, 1, 5);
        if (!n)
            refuseProfile();
        p.preferredDifficulty = int(*n);
    }
    if (const Json* language = strict::given(map, "language")) {
        const std::optional<QString> code = strict::text(*language);
        if (!code || (*code != u"en" && *code != u"af"))
            refuseProfile();
        p.language = *code;
    }
    return p;
}

Json ArcadeProfile::toJson() const {
    Json out = Json::object();
    // Unset optionals are written as null, so all four members are present in the output.
    out["ageBand"] = ageBand ? json::str(arcadeAgeBandName(*ageBand)) : Json(nullptr);
    out["grade"] = grade ? Json(*grade) : Json(nullptr);
    out["language"] = json::str(language);
    out["preferredDifficulty"] = preferredDifficulty;
    return out;
}

ArcadeProfile ArcadeProfile::validated() const {
    // Without this range check toJson would index outside the table for a cast value such as 5.
    if (ageBand && (int(*ageBand) < 0 || int(*ageBand) >= int(std::size(kArcadeAgeBandRows))))
        refuseProfile();
    if (grade && (*grade < 0 || *grade > 12))
        refuseProfile();
    if (preferredDifficulty < 1 || preferredDifficulty > 5)
        refuseProfile();
    if (language != u"en" && language != u"af")
        refuseProfile();
    return *this;
}

std::optional<int> ArcadeProfile::schoolGrade(const Json& profile) {
    const Json* value = json::find(profile, {"school_grade", "grade"});
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = json::asString(*value);
    if (!text)
        return std::nullopt;
    // A prefix needs white space after it and the grade must fill the rest: "Gr 7" gives 7 and
    // "graad r" gives 0, while "gr7", "07" and "13" give none.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:grade|graad|gr)\\s+)?(r|[0-9]|1[0-2])$"));
    const auto match = pattern.match(text->trimmed().toLower());
    if (!match.hasMatch())
        return std::nullopt;
    const QString grade = match.captured(1);
    return grade == u"r" ? 0 : grade.toInt();
}

} // namespace tessaly::arcade
