#pragma once

#include "app/api/session_links.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tessaly::evaluation {

class EvaluationLocalDb;
class EvaluationRemoteApi;

// Sends a generated evaluation and keeps the saved copy in step: "syncing" before the request,
// "synced" or "failed" after it. The last failure of each session is kept for as long as the
// account and centre it was sent under stay active.
class EvaluationSyncService {
public:
    EvaluationSyncService(std::shared_ptr<EvaluationLocalDb> store,
                          std::shared_ptr<EvaluationRemoteApi> remoteApi,
                          std::shared_ptr<api::SessionScopeLink> scope);

    // The saved "synced" or "failed" copy, or the session unchanged when nothing was sent.
    QCoro::Task<EvaluationSession> queueForSync(EvaluationSession session);
    // The same, as the replacement of the chosen remote evaluation.
    QCoro::Task<EvaluationSession> updateExisting(EvaluationSession session,
                                                  EvaluationReplacement replacement);
    // The failure recorded for the session under the scope that is active now.
    std::optional<QString> failureFor(const QString& sessionId) const;

    static QString submissionNameKey() { return QStringLiteral("_tessaly_submission_name"); }
    static QString replacementKey() { return QStringLiteral("corvanta_explicit_replacement"); }

private:
    QCoro::Task<EvaluationSession> _syncSession(EvaluationSession session,
                                                std::optional<EvaluationReplacement> replacement);

    std::shared_ptr<EvaluationLocalDb> store_;
    std::shared_ptr<EvaluationRemoteApi> remoteApi_;
    std::shared_ptr<api::SessionScopeLink> scope_;
    QHash<QString, std::pair<int, QString>> failures_; // session id: revision, text
};

// The text the screens show for a failed send, in the evaluation's language.
QString evaluationSyncFailureMessage(std::exception_ptr error, bool af);

} // namespace tessaly::evaluation
