#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_values.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// One skill value of a saved check, with the module round it comes from.
struct ArcadeCheckMetric {
    ArcadeGameSession session;
    QString skill;
    double value = 0; // a share, 0 to 1

    // The module's game id, ":" and the skill id.
    QString key() const { return session.gameId + u':' + skill; }
};

// A saved check of either kind: a quick reading check or a multi-module result. A cheap value;
// the record it wraps is shared.
class ArcadeSavedCheck {
public:
    explicit ArcadeSavedCheck(QuickReadingCheckResult reading);
    explicit ArcadeSavedCheck(ArcadeAssessmentResult result);

    // Exactly one of the two is set.
    const QuickReadingCheckResult* reading() const { return reading_.get(); }
    const ArcadeAssessmentResult* result() const { return result_.get(); }

    QString id() const;
    QString playerId() const;
    QString gameId() const;
    ArcadeTime completedAt() const;
    QList<ArcadeGameSession> modules() const;
    // Of the first module; a result without modules has none (ArcadeStateError "No element").
    qint64 difficulty() const;
    QString language() const;
    // One per skill result of each module, in module and result order.
    QList<ArcadeCheckMetric> metrics() const;

    bool isComparableTo(const ArcadeSavedCheck& other) const;

private:
    const ArcadeGameSession& first() const;

    std::shared_ptr<const QuickReadingCheckResult> reading_;
    std::shared_ptr<const ArcadeAssessmentResult> result_;
};

// The feedback after a check: history, the previous comparable check, the changes since it and
// the games to play next. Pure functions.
class ArcadeAssessmentFeedbackService {
public:
    // The checks in the language, newest first.
    static QList<ArcadeSavedCheck> history(const QList<ArcadeAssessmentResult>& results,
                                           const QString& language,
                                           const QList<QuickReadingCheckResult>& readingChecks);
    // The newest other check of the history completed strictly before this one and comparable
    // with it.
    static std::optional<ArcadeSavedCheck>
    previousComparable(const ArcadeSavedCheck& check, const QList<ArcadeSavedCheck>& history);
    // By metric key, the shown value minus the previous one; empty without a comparable previous.
    static ArcadeOrderedMap<double> changes(const ArcadeSavedCheck& check,
                                            const std::optional<ArcadeSavedCheck>& previous);
    // How strongly a game is suggested after the check: 20 for a weak skill (below 0.8), 5 for a
    // measured one, 1 for the checked game's category.
    static int priority(const ArcadeSavedCheck& check, const ArcadeGameDefinition& game);
    // The two playable games of highest priority, ties by id.
    static QList<ArcadeGameDefinition> nextGames(const ArcadeSavedCheck& check);
};

// The texts of the check history and detail pages (English only).
namespace check_texts {
// The share as a whole percentage, halves away from zero.
qint64 percent(double share);
// The skill table's label, else the id.
QString skill(const QString& skillId);
// The catalogue title of the checked game, else "Your check".
QString title(const ArcadeSavedCheck& check);
// "7/3/2026 · English · difficulty 2", the date in local time.
QString dateLine(const ArcadeSavedCheck& check);
// The line under a metric for a change of the share.
QString changeLine(double change);
// The skill label alone for a one-module check, else the module game's title, ": " and it.
QString metricLabel(const ArcadeSavedCheck& check, const ArcadeCheckMetric& metric);
// The module game's catalogue title, else "Activity".
QString moduleTitle(const ArcadeGameSession& module);
} // namespace check_texts

} // namespace tessaly::arcade
