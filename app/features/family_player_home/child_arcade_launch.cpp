/*
 * Turns a child's taps and page options into arcade launches and learning intents. A pack or check
 * action becomes a request with a tab, childArcadeLaunch joins that request to the player home's
 * identity and reward setting, and screenOptions flattens the result into the option map the
 * arcade screen is opened with. Separately, the learning service is asked whether a game is
 * activated, and page options are parsed back into a typed intent.
 */
#include "app/features/family_player_home/child_arcade_launch.h"

#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_player_home/player_home.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"

#include <QHash>

namespace tessaly::family {

// An unknown kind still opens the "checks" tab but sets neither id. It differs from
// arcadeRequestFromLearning only in that fallback: "lesson" gives "checks" here and "packs" there.
ChildArcadeRequest arcadeRequestFromHub(const QString& kind, const QString& id) {
    ChildArcadeRequest r;
    r.tab = kind == u"pack" ? QStringLiteral("packs") : QStringLiteral("checks");
    if (kind == u"pack")
        r.packId = id;
    else if (kind == u"check")
        r.checkId = id;
    return r;
}

ChildArcadeRequest arcadeRequestFromLearning(const QString& kind, const QString& id) {
    ChildArcadeRequest r;
    r.tab = kind == u"check" ? QStringLiteral("checks") : QStringLiteral("packs");
    if (kind == u"check")
        r.checkId = id;
    else if (kind == u"pack")
        r.packId = id;
    return r;
}

namespace {

// The learner of the child's arcade profile; a number reads as its digits.
arcade::ArcadeLearnerRecord profileLearner(const Json& profile) {
    // Going through a variant lets a numeric grade such as 4 arrive as the text "4".
    const auto text = [&profile](const char* key) {
        return json::toVariant(json::member(profile, key)).toString();
    };
    arcade::ArcadeLearnerRecord r;
    r.name = text("name");
    r.language = text("language");
    r.learningLanguage = text("learning_language");
    r.centreId = text("centreId");
    // The profile may spell this key either way; "centre_id" is read only when "centreId" gives an
    // empty text, so "centreId" wins when both are filled.
    if (r.centreId.isEmpty())
        r.centreId = text("centre_id");
    r.schoolGrade = arcade::arcadeSchoolGrade(text("school_grade"), text("grade"));
    return r;
}

} // namespace

// Optional entries are left out of the map when unset instead of being stored as empty values, so
// a reader has to test for the key.
QVariantMap ChildArcadeLaunch::screenOptions() const {
    arcade::ArcadeRoutePlayer player = arcade::ArcadeRoutePlayer::named(arcadeId, displayName);
    player.student = profileLearner(profile);
    // "emptyWallet" is derived from serverRewards, so the two flags are always opposite.
    QVariantMap o{{QStringLiteral("childMode"), childMode},
                  {QStringLiteral("serverRewards"), serverRewards},
                  {QStringLiteral("emptyWallet"), !serverRewards},
                  {QStringLiteral("initialTab"), request.tab}};
    ui::putScreenArgument(o, arcade::kArcadePlayer, std::move(player));
    if (missionMode)
        o.insert(QStringLiteral("familyMissionChoice"), true);
    // An empty callback adds no argument. This is tested apart from missionMode, so a launch may
    // carry either one without the other.
    if (onRewardSessionIssued)
        ui::putScreenArgument(o, arcade::kArcadeRewardSessionIssued, onRewardSessionIssued);
    if (request.packId)
        o.insert(QStringLiteral("initialPackId"), *request.packId);
    if (request.checkId)
        o.insert(QStringLiteral("initialCheckId"), *request.checkId);
    if (request.practice)
        ui::putScreenArgument(o, arcade::kArcadeInitialPractice, *request.practice);
    return o;
}

ChildArcadeLaunch childArcadeLaunch(const PlayerHome& home, ChildArcadeRequest request) {
    // This check has to come first: arcadeId is dereferenced below, which is only valid once it is
    // known to hold a value.
    if (!home.hasCapabilities || !home.arcadeId || !home.completePlayer)
        throw TessalyException(arcade_text::kCouldNotOpen);
    // childMode, missionMode and onRewardSessionIssued keep their defaults here; a caller that
    // needs others sets them on the returned launch before calling screenOptions.
    ChildArcadeLaunch launch;
    launch.arcadeId = *home.arcadeId;
    launch.displayName = home.player.displayName;
    launch.profile = home.player.arcadeProfile();
    launch.serverRewards = home.capabilities.arcadeRewards;
    launch.request = std::move(request);
    return launch;
}

// The coroutine owns its copy of gameId but holds `api` by reference, so the repository must
// outlive the task.
QCoro::Task<bool> childLearningActivated(FamilyRepository& api, QString gameId) {
    auto read = api.request(QStringLiteral("/learning"));
    // The answer stays in a local because the list below is read by reference and looped over.
    const Json answer = co_await std::move(read);
    const Json& activated = json::member(answer, "activated");
    // A list of any other JSON type also counts as not activated. Entries that aren't strings are
    // skipped, so a number never matches a game id.
    if (!activated.is_array())
        co_return false;
    for (const Json& item : activated)
        if (item.is_string() && json::toQString(item) == gameId)
            co_return true;
    co_return false;
}

std::optional<ChildLearningIntent> childLearningIntentFromOptions(const QVariantMap& options) {
    static const QHash<QString, ChildLearningDestination> targets{
        {QStringLiteral("lesson"), ChildLearningDestination::lesson},
        {QStringLiteral("game"), ChildLearningDestination::game},
        {QStringLiteral("pack"), ChildLearningDestination::pack},
        {QStringLiteral("check"), ChildLearningDestination::check},
        {QStringLiteral("store"), ChildLearningDestination::store},
        {QStringLiteral("arcade"), ChildLearningDestination::arcade}};
    // A missing target reads as an empty text, which is not in the table and so ends in no intent.
    // Matching is exact: "Game" is not "game".
    const QString target = options.value(QStringLiteral("target")).toString();
    if (!targets.contains(target))
        return std::nullopt;
    ChildLearningIntent intent;
    intent.target = targets.value(target);
    // Empty text is treated like a missing option, so a set field always holds at least one
    // character.
    const auto text = [&options](const char* key) -> std::optional<QString> {
        const QVariant v = options.value(QString::fromLatin1(key));
        if (!v.isValid() || v.isNull() || v.toString().isEmpty())
            return std::nullopt;
        return v.toString();
    };
    intent.assignmentId = text("assignmentId");
    intent.gameId = text("gameId");
    intent.language = text("language");
    const QVariant difficulty = options.value(QStringLiteral("difficulty"));
    bool ok = false;
    const int level = difficulty.toInt(&ok);
    // Set only when the conversion succeeds: the text "3" gives 3, while "hard" leaves the
    // difficulty unset and the rest of the intent intact.
    if (difficulty.isValid() && ok)
        intent.difficulty = level;
    return intent;
}

} // namespace tessaly::family
