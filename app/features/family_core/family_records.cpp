/*
 * Turns the JSON answers of the family service into typed records and answers small questions
 * about them. Each fromJson copies fields through shared helpers that throw a format error naming
 * the record and field, so a half-read record never reaches the caller. Identity fields are
 * strict, while a few descriptive ones, such as capabilities, appearance and a candidate's kind,
 * fall back quietly when their type is wrong. A player keeps its progress object as received, and
 * the reward getters read from it on demand, guarded by the progress source.
 */
#include "app/features/family_core/family_records.h"

#include "app/core/json_numbers.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/gamification/arcade/arcade_profile.h"

#include <QRegularExpression>

namespace tessaly::family {

namespace {

// A player whose language is missing gives "family answer: player without a valid language". The
// function never returns, so the helpers below can go on after calling it as if the check had
// passed.
[[noreturn]] void badFamilyRecord(const char* record, const char* field) {
    throw FamilyFormatError(QStringLiteral("family answer: ") + QLatin1String(record) +
                            QStringLiteral(" without a valid ") + QLatin1String(field));
}

// Run before any field is read, so an answer of the wrong shape is reported as "object" and not as
// its first missing field.
const Json& familyRequireObject(const Json& json, const char* record) {
    if (!json.is_object())
        badFamilyRecord(record, "object");
    return json;
}

// Only the type is checked: an empty text passes, while null or a number throws.
QString familyRequiredText(const Json& json, const char* record, const char* key) {
    const Json& value = json::member(json, key);
    if (!value.is_string())
        badFamilyRecord(record, key);
    return json::toQString(value);
}

// Absent and null both mean no value, but a wrong type still throws, so bad data is not mistaken
// for a missing field.
std::optional<QString> familyOptionalText(const Json& json, const char* record, const char* key) {
    const Json& value = json::member(json, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        badFamilyRecord(record, key);
    return json::toQString(value);
}

// A value that is present but cannot be read as a whole qint64 throws instead of counting as
// absent.
std::optional<qint64> familyOptionalInteger(const Json& json, const char* record, const char* key) {
    const Json& value = json::member(json, key);
    if (value.is_null())
        return std::nullopt;
    const std::optional<qint64> n = json::asWhole<qint64>(value);
    if (!n)
        badFamilyRecord(record, key);
    return n;
}

} // namespace

FamilySummary FamilySummary::fromJson(const Json& json) {
    familyRequireObject(json, "family");
    FamilySummary family;
    family.id = familyRequiredText(json, "family", "id");
    family.name = familyRequiredText(json, "family", "name");
    const Json& capabilities = json::member(json, "capabilities");
    // The type is tested before the value is taken, so a missing capability, the text "true" or
    // the number 1 all read as false and the family still loads.
    family.linkPlayers = capabilities.is_object() &&
                         json::member(capabilities, "linkPlayers").is_boolean() &&
                         json::member(capabilities, "linkPlayers").get<bool>();
    return family;
}

FamilyLinkCandidate FamilyLinkCandidate::fromJson(const Json& json) {
    familyRequireObject(json, "candidate");
    FamilyLinkCandidate candidate;
    candidate.displayName = familyRequiredText(json, "candidate", "displayName");
    const Json& source = json::member(json, "source");
    if (!source.is_object())
        badFamilyRecord("candidate", "source");
    // The whole source object is kept, not just the kind read from it, because linking has to
    // return it unchanged.
    candidate.source = source;
    const Json& kind = json::member(source, "kind");
    candidate.student = kind.is_string() && kind.get<std::string>() == "student";
    return candidate;
}

// Never throws for a bad field: a "game" that is a number simply becomes an empty text.
FamilyPictureActivity FamilyPictureActivity::fromJson(const Json& activity) {
    const auto text = [&activity](const char* key) {
        const Json& value = json::member(activity, key);
        return value.is_string() ? json::toQString(value) : QString();
    };
    return {text("kind"), text("game")};
}

std::optional<int> parseSchoolGrade(const Json& profile) {
    return arcade::ArcadeProfile::schoolGrade(profile);
}

FamilyPlayer FamilyPlayer::fromJson(const Json& json) {
    familyRequireObject(json, "player");
    FamilyPlayer player;
    player.playerId = familyRequiredText(json, "player", "playerId");
    player.displayName = familyRequiredText(json, "player", "displayName");
    player.language = familyRequiredText(json, "player", "language");
    player.sourceKind = familyRequiredText(json, "player", "sourceKind");
    player.avatar = familyOptionalText(json, "player", "avatar").value_or(QString());
    player.centreId = familyOptionalText(json, "player", "centreId");
    player.studentSlug = familyOptionalText(json, "player", "studentSlug");
    player.personalLocalId = familyOptionalText(json, "player", "personalLocalId");
    // Absent or null leaves the list empty; anything else that is not an array is refused.
    const Json& aliases = json::member(json, "studentAliases");
    if (aliases.is_array())
        player.studentAliases = json::stringsOf(aliases);
    else if (!aliases.is_null())
        badFamilyRecord("player", "studentAliases");
    // Both spellings are brought under "school_grade", and "grade" is carried beside it so that
    // the parser can still fall back to it. An answer with "schoolGrade": "Grade 4" becomes
    // {"school_grade": "Grade 4"} and reads as 4.
    Json gradeSource = Json::object();
    if (const Json* grade = json::find(json, {"schoolGrade", "school_grade"}))
        gradeSource["school_grade"] = *grade;
    if (json::present(json, "grade"))
        gradeSource["grade"] = json::member(json, "grade");
    player.schoolGrade = parseSchoolGrade(gradeSource);
    if (const Json& appearance = json::member(json, "appearance"); appearance.is_object())
        player.appearance = appearance;
    player.zovuStars = familyOptionalInteger(json, "player", "zovuStars");
    const Json& progress = json::member(json, "progress");
    if (!progress.is_object())
        badFamilyRecord("player", "progress");
    player.progress = progress;
    // Checked here although the value is read later by xp(), so a malformed answer fails on
    // loading and not when a screen asks for the total.
    const Json& xp = json::member(progress, "xp");
    if (!xp.is_null() && !xp.is_object())
        badFamilyRecord("player", "progress.xp");
    player.raw = json;
    return player;
}

bool FamilyPlayer::hasRewards() const {
    const Json& source = json::member(progress, "source");
    return source.is_string() && source.get<std::string>() == "rewards_account";
}

// Without a rewards account there is no total, even if progress carries an "xp" object; callers
// must tell that apart from 0.
std::optional<qint64> FamilyPlayer::xp() const {
    if (!hasRewards())
        return std::nullopt;
    return json::asCount<qint64>(json::member(json::member(progress, "xp"), "total"));
}

std::optional<qint64> FamilyPlayer::balanceUnits() const {
    if (!hasRewards())
        return std::nullopt;
    return json::asCount<qint64>(json::member(progress, "balanceRazurUnits"));
}

// The test is on presence and not on the value, so Grade R is written as 0 while an unknown grade
// leaves the key out.
Json FamilyPlayer::arcadeProfile() const {
    Json profile = Json::object();
    profile["name"] = json::str(displayName);
    profile["language"] = json::str(language);
    if (schoolGrade)
        profile["school_grade"] = *schoolGrade;
    return profile;
}

// Works on the raw player map, before or without a FamilyPlayer. A personal player with version 1
// gives true until its progress source is "rewards_account"; a missing version is an empty
// optional, which does not equal 1, so it gives false.
bool needsHomeRewardsAccount(const Json& player) {
    const Json& version = json::member(player, "homeRewardsVersion");
    const Json& kind = json::member(player, "sourceKind");
    const Json& source = json::member(json::member(player, "progress"), "source");
    return json::asWhole<qint64>(version) == 1 && kind.is_string() &&
           kind.get<std::string>() == "personal" &&
           !(source.is_string() && source.get<std::string>() == "rewards_account");
}

} // namespace tessaly::family
