#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class TokenStore;
}
namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::api {
class TessalyAuthenticatedClient;
}

namespace tessaly::evaluation {

// A publish that failed; message is the text for the user (the back-end's or a fixed one).
class EvaluationSyncException : public TessalyException {
public:
    struct Details {
        std::optional<QString> code;
        std::optional<QString> remoteEvaluationSlug;
        std::optional<Json> fieldErrors; // read when an object of field key to list of texts
        std::optional<int> statusCode;
    };

    explicit EvaluationSyncException(QString message, Details details = {})
        : TessalyException(std::move(message)), details_(std::move(details)) {}

    const std::optional<QString>& code() const { return details_.code; }
    const std::optional<QString>& remoteEvaluationSlug() const {
        return details_.remoteEvaluationSlug;
    }
    const std::optional<Json>& fieldErrors() const { return details_.fieldErrors; }
    std::optional<int> statusCode() const { return details_.statusCode; }

    // The message, then " details=" and the field errors when there are any.
    QString toString() const;
    QString logDetail() const override { return toString(); }

private:
    Details details_;
};

struct EvaluationSyncResult {
    std::optional<QString> corvantaStudentSlug;
    QString remoteEvaluationSlug;
    QString syncStatus;
    std::optional<QString> firestorePath;
    std::optional<QString> syncMode;
};

// The gateway's assessment endpoints: publishing a session as a new remote evaluation or as the
// replacement of one, the field map a publish sends, the server-made report files and the
// resolver of which remote evaluation a session became. It keeps no state between calls.
class EvaluationRemoteApi {
public:
    struct Options {
        api::BackendConfig config; // the gateway's origin
        api::SessionLinks links; // the validity gate sees every answer; the scope guards publishes
        std::shared_ptr<TokenStore> tokens;
        std::shared_ptr<http::HttpTransport> transport;
        // Where a downloaded report may be saved, in order of preference.
        std::function<QStringList()> reportFolders;
        std::chrono::milliseconds publishTimeout = std::chrono::seconds(90);
        std::chrono::milliseconds downloadTimeout = std::chrono::seconds(60);
        std::chrono::milliseconds resolverTimeout = std::chrono::seconds(25);
    };

    explicit EvaluationRemoteApi(Options options);

    QCoro::Task<EvaluationSyncResult> syncEvaluation(EvaluationSession session);
    QCoro::Task<EvaluationSyncResult>
    _publishAssessment(EvaluationSession session,
                       std::optional<EvaluationReplacement> replacement = std::nullopt);
    // Exactly the fields a publish would send, before its checks.
    static Json assessmentPreviewFields(const EvaluationSession& session);
    static Json _buildInformation(const EvaluationSession& session);

    QCoro::Task<EvaluationReportBinaryResult>
    downloadEvaluationReportBytes(QString slug, QString reportType,
                                  QString format = QStringLiteral("pdf"));
    QCoro::Task<EvaluationReportDownloadResult>
    downloadEvaluationReport(QString slug, QString reportType, QString format);
    QCoro::Task<EvaluationReportLinkResult> resolveEvaluationReportLink(EvaluationSession session);

    static std::optional<QString> _fileNameFromDisposition(const QString& header);
    static QString _fallbackReportFileName(const QString& slug, const QString& format,
                                           const QString& reportType);
    // The downloads folder when the platform has one, then the documents folder.
    static QStringList standardReportFolders();

private:
    QCoro::Task<QString> _readNodeToken();

    Options options_;
    std::shared_ptr<api::TessalyAuthenticatedClient> http_;
};

} // namespace tessaly::evaluation
