#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

class FactoryCatalogueApi;

// On which track a learner plays each stage game, and what the server confirmed of the
// learner's progression: graded games by practice grade (starting at the school grade), tiered
// games at the challenge tier only a confirmation raises. Everything lives in named checkpoints
// of the player's journal and is read afresh by every operation.
class ArcadePracticeGrades {
public:
    // The learner's school grade (ArcadeProfile::schoolGrade of the learner's record).
    ArcadePracticeGrades(ArcadePlatformStore journal, std::optional<int> schoolGrade);

    const ArcadePlatformStore& journal() const { return journal_; }

    // The school grade for a graded game when it is 1 to 10, else none.
    std::optional<int> baseGrade(const QString& gameId) const;
    // The grade a graded game earns at: the larger of the school and the confirmed grade.
    QCoro::Task<std::optional<int>> earningGrade(QString gameId) const;
    // The confirmed track, 1 without one.
    QCoro::Task<int> challengeTier(QString gameId) const;
    // The practice grade to play; none for games without grades or without an earning grade.
    QCoro::Task<std::optional<int>> selected(QString gameId, QString language) const;
    // The stage progress on the chosen track.
    QCoro::Task<ArcadeLaunchProgressStore> progress(QString gameId, QString language) const;
    // The grades the learner may choose, ascending.
    QCoro::Task<QList<int>> choices(QString gameId, QString language) const;
    // ArcadeStateError "Complete and review this grade before trying the next one." for a grade
    // not among the choices; nothing is written then.
    QCoro::Task<void> choose(QString gameId, QString language, int grade) const;
    // Whether fresh server content of the grade said the next grade is available.
    QCoro::Task<void> availability(QString gameId, QString language, int grade,
                                   bool available) const;
    // Counts a finished stage round once as evidence of its content grade.
    QCoro::Task<void> record(ArcadeGameSession session) const;
    // Fetches the confirmed progression (5 s in all) and stores it: the confirmed track, a newly
    // confirmed grade selected in both languages, and its stars merged into that track.
    QCoro::Task<void> syncConfirmed(QString gameId, QString language,
                                    const FactoryCatalogueApi& api) const;

    static QString confirmedTrackId(const QString& gameId);
    static QString choiceId(const QString& gameId, const QString& language);
    static QString evidenceId(const QString& gameId, const QString& language, int grade);

private:
    ArcadePlatformStore journal_;
    std::optional<int> schoolGrade_;
};

} // namespace tessaly::arcade
