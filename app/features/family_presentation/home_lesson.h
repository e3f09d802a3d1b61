#pragma once

#include "app/core/json.h"
#include "app/features/family_presentation/learning_provider.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly::family {

// The assignment's status as text, trimmed and lower-cased; absent reads as empty.
QString homeLessonStatus(const Json& assignment);
// Done: `completed` is exactly true, or the status is "completed" or "submitted".
bool homeLessonSubmitted(const Json& assignment);
// Open and neither submitted nor waiting to be sent.
bool homeLessonPlayable(const Json& assignment);
// The one lesson a child should see: the first playable candidate not among `recent`, else the
// first recent one; none when both lists are empty. The map is the caller's to change.
std::optional<Json> homeLessonPresentation(const std::vector<Json>& candidates,
                                           const std::vector<Json>& recent);

enum class HomeLessonState { Submitted, Pending, New, Available, Idle };

// What the home lesson card shows for its inputs; the card only draws this.
struct HomeLessonCardView {
    HomeLessonState state = HomeLessonState::Idle;
    QString title;
    QString message;
    bool showsButton = false;
    QString buttonLabel; // empty without a button
    bool buttonEnabled = false;
    bool spinning = false; // a progress spinner in place of the play icon
    bool muted = false;    // grey accent: submitted or pending
    bool glowing = false;  // new
};

// The card's inputs, also carried by a learning world that shows the card.
struct HomeLessonCardInput {
    std::optional<Json> homeLesson;
    std::function<void()> onPlay; // empty: the button is disabled
    bool showingSaved = false;
    bool preparing = false;
    std::optional<LearningProviderIdentity> provider;
};

// What a player home answer gives the learning world it shows, read once.
struct PlayerHomeLesson {
    HomeLessonCardInput card; // the home lesson of "assignments" and "recent", and the provider
    bool ready = false;       // the lesson is new and available
    QString centreId;         // "learningWorld"."centreId"; "" when not text
    QString assignmentId;     // the lesson's; "" without one
    // Of the last assignment whose id is the lesson's; none when no assignment matches.
    std::optional<QString> franchiseId;
    std::optional<QString> assignmentDay;

    static PlayerHomeLesson fromPlayerHome(const Json& home);
};

HomeLessonCardView homeLessonCardView(const std::optional<Json>& homeLesson, bool hasPlay,
                                      bool showingSaved, bool preparing);

} // namespace tessaly::family
