/*
 * Turns loosely typed option maps into the arcade hub's inputs and route. Small readers at the top
 * settle what counts as text, a flag or a typed argument, and the public functions combine them
 * with fallbacks. There are two ways to hub inputs: straight from options, or by finding a player
 * with arcadeRoutePlayer(), settling the route with resolveArcadeRoute() and passing it to
 * arcadeRouteHubInputs(). Nothing is kept between calls, and absent or unsuitable values fall back
 * quietly instead of raising an error.
 */
#include "app/screens/gamification/arcade/arcade_hub_options.h"

namespace tessaly::arcade {

namespace {

// Accepts whatever QVariant can turn into text, so a number 7 reads as "7". Missing, null and
// unconvertible values all become an empty string, and callers test for that alone.
QString optionText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString || v.canConvert<QString>())
        return v.toString();
    return {};
}

// Named by any of the table's keys for the input, the first that is present.
QVariant hubOption(const QVariantMap& options, const char* input) {
    // Table order decides between several keys for one input. Presence is enough: a key holding a
    // null value still wins, and later keys are not tried.
    for (const ArcadeHubOptionName& name : kArcadeHubOptionNames)
        if (qstrcmp(name.input, input) == 0 && options.contains(QString::fromLatin1(name.key)))
            return options.value(QString::fromLatin1(name.key));
    return {};
}

// Only a real bool counts; the text "true" or the number 1 reads as false.
bool hubFlag(const QVariantMap& options, const char* input) {
    const QVariant v = hubOption(options, input);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Blank text counts as absent: "  stats " gives "stats", while "   " gives nothing.
std::optional<QString> hubText(const QVariantMap& options, const char* input) {
    const QVariant v = hubOption(options, input);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool exactlyTrue(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Typed arguments travel as a shared_ptr to a const value, and the stored type must match exactly.
// The caller receives its own copy, so moving from it leaves the map's value untouched.
template <class Value>
std::optional<Value> typedArgument(const QVariantMap& map, ui::ScreenArgumentKey<Value> key) {
    using Held = std::shared_ptr<const Value>;
    const QVariant v = map.value(QString::fromLatin1(key.name));
    if (v.metaType() != QMetaType::fromType<Held>() || !v.value<Held>())
        return std::nullopt;
    return *v.value<Held>();
}

bool knownTab(const QString& tab) {
    return tab == u"games" || tab == u"stats" || tab == u"store";
}

} // namespace

ArcadeLearnerRecord arcadeLearnerRecord(const QVariantMap& map) {
    ArcadeLearnerRecord r;
    r.name = optionText(map, "name");
    r.language = optionText(map, "language");
    r.learningLanguage = optionText(map, "learning_language");
    r.centreId = optionText(map, "centreId");
    // Both spellings are accepted, and centreId wins when both hold text.
    if (r.centreId.isEmpty())
        r.centreId = optionText(map, "centre_id");
    r.schoolGrade = arcadeSchoolGrade(optionText(map, "school_grade"), optionText(map, "grade"));
    r.arcadeOnly = exactlyTrue(map, "arcadeOnly");
    return r;
}

ArcadeHubInputs arcadeHubInputsFromOptions(const QVariantMap& options) {
    ArcadeHubInputs in;
    // Without a player the hub is the guest's.
    if (const auto player = typedArgument(options, kArcadePlayer)) {
        in.studentSlug = player->slug;
        in.studentName = player->name;
        in.avatar = player->avatar;
        in.student = player->student;
    }
    in.initialTab = hubText(options, "initialTab");
    in.practiceKey = hubText(options, "practiceKey");
    in.familyMissionChoice = hubFlag(options, "familyMissionChoice");
    in.childMode = hubFlag(options, "childMode");
    in.kidLibrary = hubFlag(options, "kidLibrary");
    in.rewardsPaused = hubFlag(options, "rewardsPaused");
    // This can only pause rewards, never resume them: false pauses, while true or a missing value
    // leaves what rewardsPaused said.
    const QVariant serverRewards = options.value(QStringLiteral("serverRewards"));
    if (serverRewards.typeId() == QMetaType::Bool && !serverRewards.toBool())
        in.rewardsPaused = true;
    in.parentView = hubFlag(options, "parentView");
    in.studentLibrary = hubFlag(options, "studentLibrary");
    in.libraryOnly = hubFlag(options, "libraryOnly");
    in.packId = hubText(options, "packId");
    in.checkId = hubText(options, "checkId");
    // walletSource is set only for a real true. The source then answers with a value built from
    // default fields.
    if (exactlyTrue(options, "emptyWallet"))
        in.walletSource = []() -> QCoro::Task<DodarAderur> {
            co_return DodarAderur(DodarAderur::Fields{});
        };
    // Each typed argument below replaces its field only when present and of the exact type;
    // otherwise the default of ArcadeHubInputs stays.
    if (auto active = typedArgument(options, kArcadeLearningActive))
        in.isLearningActive = std::move(*active);
    if (auto practice = typedArgument(options, kArcadeInitialPractice))
        in.practice = std::move(*practice);
    if (auto panel = typedArgument(options, kArcadeCompletionPanel))
        in.completionPanel = std::move(*panel);
    if (auto issued = typedArgument(options, kArcadeRewardSessionIssued))
        in.onRewardSessionIssued = std::move(*issued);
    if (auto request = typedArgument(options, kArcadeProfessionalAssessment))
        in.onRequestProfessionalAssessment = std::move(*request);
    if (auto create = typedArgument(options, kArcadeCreateMission))
        in.onCreateMission = std::move(*create);
    return in;
}

namespace {

// Fills each field from the map first, then from the screen's fields, then from a default. Every
// candidate is trimmed before the test, so a blank entry doesn't stop the search.
ArcadeRoutePlayer playerFromMap(const QVariantMap& map, const ArcadeScreenFields& fields) {
    ArcadeRoutePlayer p;
    QString slug;
    // The first key with text wins, so slug beats studentNumber when both are filled.
    for (const char* key : {"slug", "student_slug", "studentSlug", "studentNumber"}) {
        slug = optionText(map, key).trimmed();
        if (!slug.isEmpty())
            break;
    }
    // An id is used only when none of the slug keys has text, and it gets a prefix: id 42 becomes
    // "arcade_player:42".
    if (slug.isEmpty()) {
        const QString id = optionText(map, "id").trimmed();
        if (!id.isEmpty())
            slug = QStringLiteral("arcade_player:") + id;
    }
    // A map that names nobody keeps the screen's own player.
    if (slug.isEmpty())
        slug = fields.playerSlug.trimmed();
    p.slug = slug.isEmpty() ? ArcadeRoutePlayer::kGuestSlug : slug;
    QString name = optionText(map, "name").trimmed();
    if (name.isEmpty())
        name = optionText(map, "screen_name").trimmed();
    if (name.isEmpty())
        name = fields.playerName.trimmed();
    p.name = name.isEmpty() ? ArcadeRoutePlayer::kDefaultName : name;
    QString avatar = optionText(map, "avatar").trimmed();
    if (avatar.isEmpty())
        avatar = fields.avatar.trimmed();
    if (!avatar.isEmpty())
        p.avatar = avatar;
    p.student = arcadeLearnerRecord(map);
    return p;
}

} // namespace

// A typed player is returned as it is, without looking at the other arguments or the screen's
// fields. Otherwise the player is read from the map, with a nested student map merged in when
// there is one.
ArcadeRoutePlayer arcadeRoutePlayer(const QVariantMap& arguments,
                                    const ArcadeScreenFields& fields) {
    if (auto typed = typedArgument(arguments, kArcadePlayer))
        return std::move(*typed);
    const QVariant student = arguments.value(QStringLiteral("student"));
    if (student.typeId() != QMetaType::QVariantMap)
        return playerFromMap(arguments, fields);
    // Top-level arguments override the nested student. With student {name: "A", grade: "3"} and a
    // top-level name "B", the player is named "B" and keeps grade "3".
    QVariantMap normalised = student.toMap();
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        if (it.key() != u"student")
            normalised.insert(it.key(), it.value());
    return playerFromMap(normalised, fields);
}

std::optional<ArcadeRoutePlayer> givenArcadePlayer(const QVariantMap& options) {
    return typedArgument(options, kArcadePlayer);
}

// A given player beats the remembered one, and with neither the route keeps its default player.
// ownPlayer is true only for a given player, so a remembered one does not set it.
ArcadeScreenRoute resolveArcadeRoute(const std::optional<ArcadeRoutePlayer>& player,
                                     const std::optional<QVariantMap>& arguments,
                                     const QString& initialTab,
                                     const std::optional<ArcadeRoutePlayer>& remembered) {
    ArcadeScreenRoute route;
    route.ownPlayer = player.has_value();
    if (player)
        route.player = *player;
    else if (remembered)
        route.player = *remembered;
    const QString tab = arguments ? optionText(*arguments, "arcadeTab") : QString();
    // An unknown tab falls through to the next choice: arcadeTab "shop" with initialTab "stats"
    // opens "stats", and if neither is known the tab is "games".
    route.tab = knownTab(tab) ? tab : (knownTab(initialTab) ? initialTab : QStringLiteral("games"));
    route.parentView = arguments && exactlyTrue(*arguments, "parentView");
    route.destinationOnly = arguments && exactlyTrue(*arguments, "destinationOnly");
    return route;
}

// Takes player, tab and view from the resolved route; the arguments add just the two callbacks.
// Other inputs, such as the practice or pack, keep their defaults on this path.
ArcadeHubInputs arcadeRouteHubInputs(const ArcadeScreenRoute& route,
                                     const std::optional<QVariantMap>& arguments) {
    ArcadeHubInputs in;
    in.studentSlug = route.player.slug;
    in.studentName = route.player.name;
    in.avatar = route.player.avatar;
    in.student = route.player.student;
    in.initialTab = route.tab;
    in.parentView = route.parentView;
    // On only for a named player outside the parent view; a guest or a parent gets false.
    in.studentLibrary = !route.parentView && !route.player.guest();
    in.libraryOnly = route.destinationOnly;
    if (arguments) {
        if (auto create = typedArgument(*arguments, kArcadeCreateMission))
            in.onCreateMission = std::move(*create);
        if (auto request = typedArgument(*arguments, kArcadeProfessionalAssessment))
            in.onRequestProfessionalAssessment = std::move(*request);
    }
    return in;
}

} // namespace tessaly::arcade
