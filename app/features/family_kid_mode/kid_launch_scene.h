#pragma once

#include "app/features/family_core/child_learning_intent.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// The learning intent travels to the Kid Mode home inside the screen's options.
Q_DECLARE_METATYPE(tessaly::family::ChildLearningIntent)

namespace tessaly::family {

// How long the rocket scenes take, in milliseconds.
namespace kid_launch_timing {
inline constexpr int kBurnMs = 1000;       // one flicker cycle of the flame and the sky
inline constexpr int kFlightMs = 360;      // the take-off
inline constexpr int kCloseAfterMs = 400;  // from the launch to the scene's removal
inline constexpr int kSceneFadeInMs = 120; // the enter and return scenes appearing
inline constexpr int kHomeFadeInMs = 400;  // the Kid Mode home appearing over the scene
} // namespace kid_launch_timing

// Page names of the enter and return scenes.
inline const QString kKidLaunchPage = QStringLiteral("/family/kid-launch");
inline const QString kParentReturnPage = QStringLiteral("/family/parent-return");

// A caption as copy keys: the English text is the key; `%1` in a line takes `argument`.
struct KidLaunchCaption {
    QString title;
    QString line;
    QString argument;

    bool operator==(const KidLaunchCaption&) const = default;
};

// What the scene says: a launch with a label keeps its words whatever `ready` says; the return
// and the entry change theirs once the rocket flies.
KidLaunchCaption kidLaunchCaption(const QString& childName, const std::optional<QString>& label,
                                  bool returning, bool ready);

// Where the compact scene's content begins: the screen's height less 520, kept between 70 and
// 190 pixels.
int kidLaunchCompactTop(int height);

// The Kid Mode home's options: the family, the player, the child's name and, when there is one,
// the learning intent under kKidHomeIntentKey, and also as the flat keys "target",
// "assignmentId", "gameId", "language" and "difficulty".
inline const QString kKidHomeIntentKey = QStringLiteral("learningIntent");
// "lesson", "game", "pack", "check", "store" or "arcade".
QString kidModeIntentTarget(ChildLearningDestination target);
QVariantMap kidModeHomeOptions(const QString& familyId, const QString& playerId,
                               const QString& childName,
                               const std::optional<ChildLearningIntent>& intent);
// The learning intent of the home's options; none when absent or of another type.
std::optional<ChildLearningIntent> kidModeHomeIntent(const QVariantMap& options);

} // namespace tessaly::family
