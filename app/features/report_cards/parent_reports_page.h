#pragma once

#include "app/features/report_cards/report_card_binary_file.h"
#include "app/features/report_cards/report_card_record.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace tessaly::report_cards {

// The locale whose month names the parent pages use for the interface language.
QLocale parentDocumentLocale(bool afrikaans);
// A date or date-time text as "d MMM yyyy"; text that is no ISO date stays as it came.
QString parentDocumentDate(const QString& text, const QLocale& locale);
// A list refusal that takes the list away: a scope change of the document lists, or an answer
// of 401, 403 or 404. Anything else (no network, time-out, server error) keeps the last list.
bool parentListRefused(std::exception_ptr error);

// Shared with parents, published and with a file; new shares first, then newest share (else
// creation) first.
QList<ReportCardRecord> sortedParentReports(QList<ReportCardRecord> reports);
// "Term 3 · 2024 · Shared 5 Mar 2024"; empty when the report has none of the parts.
QString parentReportDetails(const ReportCardRecord& report, bool afrikaans);
// The name the header uses: the given name, else the first listed learner name that is not the
// learner's id, else "Your child".
QString parentReportLearnerName(const QString& studentName, const QString& studentId,
                                const QList<ReportCardRecord>& reports, bool afrikaans);

// What the reports page reaches outside itself.
struct ParentReportsDeps {
    std::function<QCoro::Task<std::optional<QList<ReportCardRecord>>>(QString studentId)> saved;
    std::function<QCoro::Task<QList<ReportCardRecord>>(QString studentId, bool force)> fetch;
    std::function<QCoro::Task<ReportCardBinaryFile>(QString reportId, QString studentId)> download;
    std::function<QCoro::Task<void>(ReportCardRecord record, QString studentId)> markViewed;
    std::function<QCoro::Task<void>(QString studentId)> forget;
    // The sync scope now, captured when a document opens.
    std::function<std::optional<QString>()> syncScope;
    // Tells the dashboard a document of that scope was read.
    std::function<void(std::optional<QString> scope)> documentViewed;
    // Shows the document and completes when it is closed; throws when it cannot be shown.
    std::function<QCoro::Task<void>(ReportCardRecord record, ReportCardBinaryFile file,
                                    std::function<QCoro::Task<void>()> onViewed)>
        showPreview;
    // A short notice for 4 seconds (English key; the screen translates).
    std::function<void(QString text)> notice;
};

// The state of a learner's report page. Every step checks that the page still exists and that
// its generation is unchanged, so an earlier refresh or account never touches it.
class ParentReportsPage : public QObject {
    Q_OBJECT
public:
    ParentReportsPage(ParentReportsDeps deps, QString studentId, QString studentName,
                      std::optional<QString> focusReportId, QObject* parent = nullptr);

    // Listens to the session revision and runs the first refresh.
    void start();
    QCoro::Task<void> load(bool forceRefresh = true);
    QCoro::Task<void> open(ReportCardRecord report);
    void sessionChanged();

    const QString& studentId() const { return studentId_; }
    const QList<ReportCardRecord>& reports() const { return reports_; }
    QString name(bool afrikaans) const;
    int newCount() const;
    bool loading() const { return loading_; }
    bool refreshing() const { return refreshing_; }
    bool failed() const { return failed_; }
    const std::optional<QString>& openingId() const { return openingId_; }
    int generation() const { return generation_; }

signals:
    void changed();

private:
    static QCoro::Task<void> viewed(QPointer<ParentReportsPage> self, int g,
                                    std::optional<QString> scope, ReportCardRecord report);

    ParentReportsDeps deps_;
    QString studentId_;
    QString studentName_;
    std::optional<QString> focus_;
    QList<ReportCardRecord> reports_;
    bool loading_ = true;
    bool refreshing_ = false;
    bool failed_ = false;
    std::optional<QString> openingId_;
    int generation_ = 0;
    bool focusHandled_ = false;
};

} // namespace tessaly::report_cards
