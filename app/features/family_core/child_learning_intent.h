#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// What a child's side opens next. `arcade` is the parent dashboard's plain arcade hand-over: the
// arcade on its games tab without a practice.
enum class ChildLearningDestination { lesson, game, pack, check, store, arcade };

// Made by the parent side, carried through Kid Mode and opened once by the Kid Mode home.
struct ChildLearningIntent {
    ChildLearningDestination target = ChildLearningDestination::lesson;
    std::optional<QString> assignmentId; // target lesson
    std::optional<QString> gameId;       // target game
    std::optional<QString> language;     // target game: "en" or "af"
    std::optional<int> difficulty;       // target game

    bool operator==(const ChildLearningIntent&) const = default;
};

namespace intent_text {
inline const QString kMissingAssignment = QStringLiteral(
    "This lesson is missing a valid assignment. Refresh your lessons and try again.");
inline const QString kNoLongerAvailable =
    QStringLiteral("This lesson is no longer available. Refresh your lessons and try again.");
inline const QString kActivityUnavailable =
    QStringLiteral("That activity is not available. Please choose it again.");
} // namespace intent_text

// The arcade tab an intent opens on: "store", "packs", "checks", else "games".
QString arcadeTabFor(ChildLearningDestination target);

// The lesson intent of `selected`, else of the first of `lessons` (a JSON array of lesson
// maps); none without a lesson. Throws a TessalyException with one of the intent texts when the
// lesson is done or names no usable assignment.
std::optional<ChildLearningIntent> centreLessonIntent(const Json& lessons,
                                                      const std::optional<Json>& selected = {});

// Whether the home lesson names the learner, by the learner row's aliases or its slug.
bool homeLessonMatchesStudent(const Json& lesson, const Json& student, const QString& slug);

} // namespace tessaly::family
