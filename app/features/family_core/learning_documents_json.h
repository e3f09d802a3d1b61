#pragma once

#include "app/core/json.h"
#include "app/features/family_core/learning_documents.h"

#include <QList>

// Readers of the learning API's answers and the bodies of its commands. A reader never throws
// for a missing or mistyped field: it reads what it can and leaves the rest at its default.
namespace tessaly::family {

LearningDocument learningDocumentFromJson(const Json& answer);
LearningHomeObject learningHomeFromJson(const Json& learning);
QList<LearningLeaderboardEntry> learningLeaderboardFromJson(const Json& answer);
LearningResultsDocument learningResultsFromJson(const Json& answer);

// Keeps the rows of a results answer as sent, for the progress summary to check.
struct LearningResultsWire {
    static void keepItems(LearningResultsDocument& document, const Json& items);
};
QList<LearningFocusPick> learningFocusPlanFromJson(const Json& list);

// The command envelopes; the hub sends no version and no request id.
Json learningActivationCommand(const QString& contentId, bool active);
Json learningSharingCommand(bool enabled);

// Lays the fields of a confirmed command's answer over the document held.
Json learningOverlay(Json document, const Json& answer);

// The body of the child's upload.
Json learningUploadBody(const QList<Json>& items);

} // namespace tessaly::family
