#pragma once

#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::evaluation {

class EvaluationLocalDb;
class EvaluationSyncService;

// The one evaluation a therapist is entering for a learner at a grade. Every operation makes a
// new session the state and saves it; the saves of one notifier run strictly in the order they
// were queued, and their progress goes to the save-status callback. An editing operation ends
// when its save has, and never fails because of it: the failure shows in the status and in
// flushToLocal.
class EvaluationNotifier : public QObject {
    Q_OBJECT
public:
    using SaveStatusCallback = std::function<void(EvaluationSaveStatus)>;
    // The saves queued and their outcome; shared with the saves still running.
    struct SaveChain;

    EvaluationNotifier(EvaluationSessionArgs key, std::shared_ptr<EvaluationLocalDb> store,
                       std::shared_ptr<EvaluationSyncService> sync, SaveStatusCallback saveStatus);
    ~EvaluationNotifier() override;

    const EvaluationSession& state() const { return state_; }

    // True when an unfinished saved session was resumed.
    QCoro::Task<bool> resumeOrCreateSession();
    // By id, or the learner's latest when the id is empty.
    QCoro::Task<void> loadExistingSession(QString sessionId = {});
    QCoro::Task<void> initializeNewSession(int grade, QString studentId,
                                           AppLanguage language = AppLanguage::af,
                                           QString studentName = {});
    QCoro::Task<void> setStudentProfile(AppLanguage language, int readingLevelUsed,
                                        QString studentName);

    QCoro::Task<void> updateOneMinuteReading(int score);
    QCoro::Task<void> updateInput(double value);
    QCoro::Task<void> updateFormPerceptionInput(int index, int value);
    QCoro::Task<void> overrideFormPerceptionTotal(int total);
    QCoro::Task<void> updateSequenceInput(int index, int value);
    QCoro::Task<void> overrideSequenceTotal(int total);
    QCoro::Task<void> updateAuditoryInput(int index, int value);
    QCoro::Task<void> overrideAuditoryTotal(int total);
    QCoro::Task<void> updateSpacialRelationsInput(int index, int value);
    QCoro::Task<void> overrideSpacialRelationsTotal(int total);

    struct SpellingInfo {
        std::optional<QString> spellingGrade;
        std::optional<QString> spellingTerm;
        std::optional<bool> wilkinsTest;
    };
    QCoro::Task<void> updateSpellingInfo(SpellingInfo info);
    struct DominanceSelections {
        std::optional<QString> dominantEye;
        std::optional<QString> dominantEar;
        std::optional<QString> dominantHand;
        std::optional<bool> crossDominance;
    };
    QCoro::Task<void> updateDominanceSelections(DominanceSelections selections);
    QCoro::Task<void> updateEyeMovementNote(QString note);
    QCoro::Task<void> updateReadingResult(ReadingEvaluationResult result);
    QCoro::Task<void> markSectionCompleted(EvaluationSectionType type);

    // Calculates, saves (a failed save throws and nothing is sent) and hands the session to the
    // sync service, whose outcome becomes the state.
    QCoro::Task<void> generateReport();
    EvaluationReport generateReportForState() const;
    QCoro::Task<void> flushToLocal();
    // Ends when this save has finished; never fails.
    QCoro::Task<void> saveToLocal();
    std::optional<QString> syncFailure() const;

    // The form-perception band of a total: 1 to 4.
    static int formPerceptionBand(int grade, int total);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(EvaluationSession next);
    EvaluationSectionData sectionOf(EvaluationSectionType type) const;
    QCoro::Task<void> _updateSection(EvaluationSectionType type, EvaluationSectionData section,
                                     EvaluationSession::Changes overrides);

    EvaluationSession state_;
    std::shared_ptr<EvaluationLocalDb> store_;
    std::shared_ptr<EvaluationSyncService> sync_;
    std::shared_ptr<SaveChain> chain_;
};

} // namespace tessaly::evaluation
