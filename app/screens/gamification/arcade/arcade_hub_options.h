#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::arcade {

// The names under which openers hand the hub its inputs, mapped to the one set of inputs
// (ArcadeHubInputs). The older loading names and the Kid Mode home's names come here, and
// nowhere else; the player comes typed (kArcadePlayer):
//
//   opener's key              hub input
//   kArcadePlayer             studentSlug, studentName, avatar, student
//   sourceKey                 practiceKey
//   missionGamesOnly          familyMissionChoice
//   practiceOnly              rewardsPaused
//   serverRewards false       rewardsPaused
//   childMode                 childMode and kidLibrary
//   emptyWallet true          walletSource: the empty wallet
//   walletLoader              walletSource
//   initialPackId             packId
//   initialCheckId            checkId
//   initialPractice           practice
//   learningManaged           (isLearningActive decides)
//   arcadeLearningActivated   isLearningActive
//   onClose                   onExit
//   destinationOnly           libraryOnly (the arcade route)
struct ArcadeHubOptionName {
    const char* key;
    const char* input;
};
inline constexpr ArcadeHubOptionName kArcadeHubOptionNames[] = {
    {"practiceKey", "practiceKey"},
    {"sourceKey", "practiceKey"},
    {"familyMissionChoice", "familyMissionChoice"},
    {"missionGamesOnly", "familyMissionChoice"},
    {"rewardsPaused", "rewardsPaused"},
    {"practiceOnly", "rewardsPaused"},
    {"childMode", "childMode"},
    {"kidLibrary", "kidLibrary"},
    {"childMode", "kidLibrary"},
    {"packId", "packId"},
    {"initialPackId", "packId"},
    {"checkId", "checkId"},
    {"initialCheckId", "checkId"},
    {"initialTab", "initialTab"},
    {"parentView", "parentView"},
    {"studentLibrary", "studentLibrary"},
    {"libraryOnly", "libraryOnly"},
};

// Callbacks and records among the options, under their typed keys.
inline constexpr ui::ScreenArgumentKey<std::function<QCoro::Task<bool>(QString)>>
    kArcadeLearningActive{"arcadeLearningActivated"};
inline constexpr ui::ScreenArgumentKey<std::function<void()>> kArcadeProfessionalAssessment{
    "onRequestProfessionalAssessment"};
inline constexpr ui::ScreenArgumentKey<std::function<void(const ArcadeGameDefinition&)>>
    kArcadeCreateMission{"onCreateMission"};

// A learner map read as the hub reads it.
ArcadeLearnerRecord arcadeLearnerRecord(const QVariantMap& map);

// The hub's inputs from a pushed hub's options, by the names of the table; onExit is left to
// the caller.
ArcadeHubInputs arcadeHubInputsFromOptions(const QVariantMap& options);

// What a pusher of the arcade route's screen names beside its player: the player's slug, name
// and avatar for when the learner's map leaves them blank, and the tab.
struct ArcadeScreenFields {
    QString playerSlug;
    QString playerName;
    QString avatar;
    QString initialTab = QStringLiteral("games"); // games, stats or store
};

struct ArcadeScreenRoute {
    // The route named its player; else the player is the one the route last opened, or the guest.
    bool ownPlayer = false;
    ArcadeRoutePlayer player;
    QString tab = QStringLiteral("games");
    bool parentView = false;
    bool destinationOnly = false;
};

// The player of the arcade route's argument map: the typed one its opener put there, else the
// one its plain texts name (a route opened from outside): a `student` map with every other
// member laid over it, then `fields` for what the map leaves blank. Plain texts are read here
// and nowhere else.
ArcadeRoutePlayer arcadeRoutePlayer(const QVariantMap& arguments, const ArcadeScreenFields& fields);

// The player typed in a screen's options, if any.
std::optional<ArcadeRoutePlayer> givenArcadePlayer(const QVariantMap& options);

// The route's player (else the remembered one, else the guest), the tab (the argument map's
// "arcadeTab", else `initialTab`) and the map's flags.
ArcadeScreenRoute resolveArcadeRoute(const std::optional<ArcadeRoutePlayer>& player,
                                     const std::optional<QVariantMap>& arguments,
                                     const QString& initialTab,
                                     const std::optional<ArcadeRoutePlayer>& remembered);

// The hub's inputs for the arcade route's player.
ArcadeHubInputs arcadeRouteHubInputs(const ArcadeScreenRoute& route,
                                     const std::optional<QVariantMap>& arguments);

} // namespace tessaly::arcade
