#pragma once

#include "app/features/family_core/family_records.h"
#include "app/features/family_core/learning_documents.h"
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::family {

class FamilyRepository;

// What one refresh of a parent's learning plan read.
struct LearningPlanRead {
    FamilyPlayer player;
    std::optional<LearningResultsDocument> results; // none when that read failed
    bool resultsFailed = false;
};

// The player's progress and learning results, read side by side. A failing results read only
// marks the results as failed; a failing progress read fails the whole.
QCoro::Task<LearningPlanRead> readLearningPlan(std::shared_ptr<FamilyRepository> repository,
                                               QString familyId, QString playerId);

// "af" for a player whose language is "af" or "afrikaans" in any case, else "en".
QString learningPlanLanguage(const QString& playerLanguage);

// The practice this device's journal suggests for the player, fewest rounds first, at most
// 100. Fails without a slug and whenever the journal cannot be read.
QCoro::Task<QList<arcade::ArcadeRecommendation>>
learningPlanSuggestions(std::shared_ptr<arcade::ArcadeJournals> journals, FamilyPlayer player);

} // namespace tessaly::family
