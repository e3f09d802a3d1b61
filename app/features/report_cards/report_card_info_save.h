#pragma once

#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::report_cards {

// Where the report card info of one evaluation session is kept: a session saved on this
// computer is saved and queued for sync; one synced from the evaluation back-end is kept only
// in the screen's source list, until a report carries its values.
struct ReportCardInfoSaveLinks {
    // The account and centre the screen opened with are still the current ones.
    std::function<bool()> scopeCurrent;
    QString learnerSlug;
    std::function<QCoro::Task<void>(evaluation::EvaluationSession)> saveLocal;
    std::function<QCoro::Task<evaluation::EvaluationSession>(evaluation::EvaluationSession)>
        queueForSync;
};

enum class ReportCardInfoSaveStatus {
    saved,
    keptForReport,
    saveFailed,
    accountChanged,
    learnerChanged
};

struct ReportCardInfoSaveOutcome {
    ReportCardInfoSaveStatus status = ReportCardInfoSaveStatus::saveFailed;
    // The session to go on with: as the sync service gave it back, else as saved or kept.
    std::optional<evaluation::EvaluationSession> session;
    // What the screen says; empty after a save.
    QString notice() const;
};

inline const QString kReportInfoAccountChanged =
    QStringLiteral("The active account changed. Reopen reports from the current Centre.");
inline const QString kReportInfoLearnerChanged =
    QStringLiteral("The selected student changed. Reopen the report.");
inline const QString kReportInfoSaveFailed =
    QStringLiteral("Could not save the report card details. Your entries are kept.");

// Saves the edited session; never throws. A changed account or learner saves nothing; a failed
// local save keeps nothing either, so the caller can offer the entries again; a failed sync
// still counts as saved.
QCoro::Task<ReportCardInfoSaveOutcome> saveReportCardInfo(evaluation::EvaluationSession edited,
                                                          bool synced,
                                                          ReportCardInfoSaveLinks links);

} // namespace tessaly::report_cards
