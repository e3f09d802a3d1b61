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
// nowhere else:
//
//   opener's key              hub input
//   playerName, displayName   studentName
//   playerId                  studentSlug
//   profile                   student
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
    {"studentSlug", "studentSlug"},
    {"playerId", "studentSlug"},
    {"studentName", "studentName"},
    {"playerName", "studentName"},
    {"displayName", "studentName"},
    {"student", "student"},
    {"profile", "student"},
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
    {"avatar", "avatar"},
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

// The arcade route's player. `arguments` is the route's argument map when it had one; the
// screen's own fields serve when it had none, and for what the map leaves blank.
struct ArcadeScreenFields {
    QString playerSlug;
    QString playerName;
    QString avatar;
    QString initialTab = QStringLiteral("games"); // games, stats or store
};

struct ArcadeScreenRoute {
    // The normalised map: a `student` map with every other member laid over it.
    std::optional<QVariantMap> routePlayer;
    ArcadeRoutePlayer player;
    QString tab = QStringLiteral("games");
    bool parentView = false;
    bool destinationOnly = false;
};

// The route player (none when neither the map nor the fields name one), then the player from it
// or from the remembered one, the tab and the flags.
ArcadeScreenRoute resolveArcadeRoute(const std::optional<QVariantMap>& arguments,
                                     const ArcadeScreenFields& fields,
                                     const std::optional<ArcadeRoutePlayer>& remembered);

// The player a normalised map names: slug, name, avatar and record.
ArcadeRoutePlayer arcadePlayerFromMap(const QVariantMap& map, const ArcadeScreenFields& fields);

// The hub's inputs for the arcade route's player.
ArcadeHubInputs arcadeRouteHubInputs(const ArcadeScreenRoute& route,
                                     const std::optional<QVariantMap>& arguments);

} // namespace tessaly::arcade
