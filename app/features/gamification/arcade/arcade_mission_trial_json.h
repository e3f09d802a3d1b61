#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_mission_trial.h"

namespace tessaly::arcade {

// A trial from its map form: "prompt" (text), "options" and "sequence" (lists of texts) are
// required; "answer", "clue", "rule", "passage", "explanation" and "reference" are texts,
// "target" a yes or no, "ink" and "frameInk" 32-bit colours, "cognitiveStep", "previewMs" and
// "responseWindowMs" integers and "flankers" a list of texts, each absent or null when unset.
// A missing or mistyped required member, or a mistyped optional one, fails with
// ArcadeFormatError; "trialId" and other members are not read.
ArcadeMissionTrial missionTrialFromJson(const Json& map);

} // namespace tessaly::arcade
