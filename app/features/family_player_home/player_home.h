#pragma once

#include "app/features/family_core/family_records.h"
#include "app/features/family_core/learning_documents.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/features/family_presentation/learning_provider.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// The home's switches, each on only when it is exactly true.
struct PlayerHomeCapabilities {
    bool zovu = false;
    bool arcade = false;
    bool arcadeRewards = false;
    bool homeLessons = false;
    bool familyMessages = false;
};

// The home's "homeLesson" object as the lesson opener reads it.
struct PlayerHomeLessonState {
    std::optional<QString> assignmentId; // a text only
    bool completed = false;              // exactly true
    bool submissionPending = false;      // exactly true
};

// The child's home document of the player service as the Kid Mode home reads it, read once when
// the controller takes a home (the outbox state of its home lesson laid over it). A field that is
// no text reads as empty.
struct PlayerHome {
    QString playerId;
    std::optional<QString> arcadeId; // none when the home names no arcade player as text
    QString sourceKind;              // "student" for a linked centre's learner
    QString centreId;
    bool hasCapabilities = false; // the home carries a "capabilities" object
    PlayerHomeCapabilities capabilities;
    // The child for display: the player record, or, when the document is no complete one, what it
    // does carry (a name, an avatar, its progress).
    FamilyPlayer player;
    bool completePlayer = false; // the document reads as a whole player record
    // What the child's learning shelf draws; none without a "learning" object.
    std::optional<LearningHomeObject> learning;
    // The player's own centre; none for a personal player or a world of another centre.
    std::optional<LearningProviderIdentity> provider;
    std::optional<PlayerHomeLessonState> lesson; // none without a "homeLesson" object
    // The home lesson card as this home fills it (its lesson and centre); the page adds the
    // action and the flags.
    HomeLessonCardInput lessonCard;

    // A student whose centre id is not blank.
    bool fromCentre() const { return sourceKind == u"student" && !centreId.trimmed().isEmpty(); }
};

} // namespace tessaly::family
