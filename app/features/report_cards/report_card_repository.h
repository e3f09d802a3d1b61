#pragma once

#include "app/features/report_cards/report_card_binary_file.h"
#include "app/features/report_cards/report_card_record.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::api {
class NodeApiClient;
}
namespace tessaly::evaluation {
class EvaluationRemoteApi;
struct EvaluationReportBinaryResult;
} // namespace tessaly::evaluation

namespace tessaly::report_cards {

// A list answer: the records in the server's order and whether the server lets this account
// create, edit, publish and delete reports of the listed scope.
struct ReportCardListResult {
    QList<ReportCardRecord> records;
    bool canManage = false;

    bool operator==(const ReportCardListResult&) const = default;
};

struct NewReportCard {
    QString reportType;
    QMap<QString, QString> reviewFields;
    QString source;
    std::optional<QString> sourceEvaluationSlug;
    QString studentName;
    QString studentSlug;
    std::optional<QString> term;
    QString title;
    std::optional<qint64> year;
    std::optional<QString> fileName;
    std::optional<QString> sourceSessionId;
};

// Only the values given are sent; none can be cleared.
struct ReportCardChanges {
    std::optional<QMap<QString, QString>> reviewFields;
    std::optional<QString> status;
    std::optional<QString> term;
    std::optional<QString> title;
    std::optional<bool> visibleToParents;
    std::optional<qint64> year;
};

// The gateway's report card endpoints, over the run's one application-API client. It keeps no
// state; failures of the client reach the caller unchanged and nothing is retried. Callers that
// need a time limit set their own.
class ReportCardRepository {
public:
    static inline const QString kInvalidDownload =
        QStringLiteral("Report card PDF download was invalid.");

    // Refuses a null client (std::invalid_argument).
    explicit ReportCardRepository(std::shared_ptr<api::NodeApiClient> client);

    QCoro::Task<ReportCardListResult> listForStudent(QString studentSlug);
    QCoro::Task<ReportCardListResult> listForCentre();
    QCoro::Task<ReportCardRecord> create(NewReportCard card);
    QCoro::Task<ReportCardRecord> update(QString reportCardId, QString studentSlug,
                                         ReportCardChanges changes);
    QCoro::Task<void> remove(QString reportCardId, QString studentSlug);
    QCoro::Task<ReportCardRecord> uploadPdf(QByteArray bytes, QString fileName,
                                            QString reportCardId, QString studentSlug);
    QCoro::Task<ReportCardBinaryFile> downloadPdf(QString reportCardId, QString studentSlug);
    QCoro::Task<ReportCardBinaryFile> downloadReviewedPdf(QString reportCardId, QString studentSlug,
                                                          qint64 reviewRevision);
    // Sends only for a record with a new share.
    QCoro::Task<void> markViewed(ReportCardRecord record, QString studentSlug);
    // Approves (true) or shares with parents (false) the record's current revision.
    QCoro::Task<ReportCardRecord> reviewAction(QString studentSlug, ReportCardRecord record,
                                               bool approve);

    // The bodies the calls send, for the tests of their keys.
    static Json createBody(const NewReportCard& card);
    static Json updateBody(const ReportCardChanges& changes);
    static ReportCardListResult listResultOf(const Json& answer);
    // The name a content-disposition gives, as a bare file name; "ReportCard.pdf" without one.
    static QString downloadFileName(const QString& contentDisposition);
    // The server's message in an answer body (decoded JSON, bytes or text); empty when none.
    static QString messageOf(const Json& decoded);
    static QString messageOf(const QByteArray& body);

private:
    QCoro::Task<ReportCardBinaryFile> download(QString path, std::optional<qint64> revision);

    std::shared_ptr<api::NodeApiClient> client_;
};

// The PDF of a synced evaluation, from the evaluation service rather than the report cards.
class CorvantaReportService {
public:
    explicit CorvantaReportService(std::shared_ptr<evaluation::EvaluationRemoteApi> api);
    QCoro::Task<evaluation::EvaluationReportBinaryResult> fetchEvaluationPdf(QString evaluationSlug,
                                                                             QString reportType);

private:
    std::shared_ptr<evaluation::EvaluationRemoteApi> api_;
};

} // namespace tessaly::report_cards
