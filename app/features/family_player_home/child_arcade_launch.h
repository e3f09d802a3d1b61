#pragma once

#include "app/core/json.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_core/learning_documents.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::family {

class FamilyRepository;
struct PlayerHome;

// Where the arcade opens: its tab ("games", "store", "packs", "checks") and a pack or check.
struct ChildArcadeRequest {
    QString tab = QStringLiteral("games");
    std::optional<QString> packId;
    std::optional<QString> checkId;
    // A game to open at once at its step ("Your game" for an intent of a game).
    std::optional<arcade::ArcadePracticeLaunch> practice;

    bool operator==(const ChildArcadeRequest&) const = default;
};

// The hub's open-pack-or-check action: "packs" for a pack, else "checks".
ChildArcadeRequest arcadeRequestFromHub(const QString& kind, const QString& id);
// The learning pages' open action: "checks" for a check, else "packs".
ChildArcadeRequest arcadeRequestFromLearning(const QString& kind, const QString& id);

// The arcade as the child's home opens it.
struct ChildArcadeLaunch {
    QString arcadeId;
    QString displayName;
    Json profile;
    // "arcadeRewards" is on: the arcade waits for the child's reward account. Off: the arcade
    // runs without server-confirmed rewards and with an empty wallet.
    bool serverRewards = false;
    ChildArcadeRequest request;
    // Kid Mode's library and pages; off for a parent's own device.
    bool childMode = true;
    // A family mission's game: the arcade offers the mission games only, and hands every round's
    // issued reward session to `onRewardSessionIssued`.
    bool missionMode = false;
    arcade::ArcadeRewardSessionIssued onRewardSessionIssued;

    // The arcade screen's options (childMode, the player, the flags, the tab).
    QVariantMap screenOptions() const;
};

// Throws a TessalyException with arcade_text::kCouldNotOpen when the home has no
// "capabilities" object, no "arcadeId" text or no whole player record.
ChildArcadeLaunch childArcadeLaunch(const PlayerHome& home, ChildArcadeRequest request = {});

// Whether the child's learning has the game activated: GET "/learning" on the player service;
// an absent "activated" list counts as empty. Network failures reach the caller.
QCoro::Task<bool> childLearningActivated(FamilyRepository& api, QString gameId);

// The learning intent a page was opened with: "target" and its fields; none without a known
// target.
std::optional<ChildLearningIntent> childLearningIntentFromOptions(const QVariantMap& options);

} // namespace tessaly::family
