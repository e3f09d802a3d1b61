#pragma once

#include "app/core/errors.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_sources.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace tessaly::report_cards {

// A failed report action: a text fit for people (prefixed by the step where one applies) and a
// stable code. A batch counts a skipped one as skipped and a cancelled one as cancelled.
class ReportActionFailure : public TessalyException {
public:
    ReportActionFailure(QString code, QString message, bool skipped = false, bool cancelled = false)
        : TessalyException(std::move(message)), code_(std::move(code)), skipped_(skipped),
          cancelled_(cancelled) {}

    const QString& code() const { return code_; }
    bool skipped() const { return skipped_; }
    bool cancelled() const { return cancelled_; }

private:
    QString code_;
    bool skipped_;
    bool cancelled_;
};

namespace report_codes {
inline const QString kNoLinkedParent = QStringLiteral("NO_LINKED_PARENT");
inline const QString kReportNotReady = QStringLiteral("REPORT_NOT_READY");
inline const QString kBatchStopped = QStringLiteral("BATCH_STOPPED");
inline const QString kActionFailed = QStringLiteral("REPORT_ACTION_FAILED");
inline const QString kNetworkUnconfirmed = QStringLiteral("REPORT_NETWORK_UNCONFIRMED");
inline const QString kPrintCancelled = QStringLiteral("PRINT_CANCELLED");
} // namespace report_codes

// Any failure of a report action as a ReportActionFailure; stage (a step name) goes before the
// message where the rule allows it. A ReportActionFailure comes back unchanged.
ReportActionFailure reportFailure(const std::exception_ptr& error,
                                  const std::optional<QString>& stage = std::nullopt);

enum class ReportBatchStatus { succeeded, failed, skipped, cancelled };

struct ReportBatchIdentity {
    QString studentName;
    QString evaluationName;
    QString detail;
    QString action;

    // The non-empty ones of name, evaluation and detail joined with " · ".
    QString description() const;
    bool operator==(const ReportBatchIdentity&) const = default;
};

struct ReportBatchEntry {
    ReportBatchIdentity identity;
    ReportBatchStatus status = ReportBatchStatus::succeeded;
    QString message;
    std::optional<QString> code;
    bool operator==(const ReportBatchEntry&) const = default;
};

struct ReportBatchResult {
    QList<ReportBatchEntry> entries;

    int succeeded() const;
    // Every entry coded NO_LINKED_PARENT, whatever its status.
    int missingParent() const;
    // Failed entries that are not NO_LINKED_PARENT.
    int failed() const;
    int skipped() const;
    int cancelled() const;
    // "1 completed · 0 no linked parent · 0 failed · 0 skipped", and " · N cancelled" when any.
    QString message() const;
};

struct ReportBatchJob {
    ReportStudent student;
    ManagedReportType type = ManagedReportType::reading;
    std::optional<ReportSource> source;
    std::optional<ReportCardRecord> report;
    QString sourceName;
    QString completedMessage = QStringLiteral("Completed");

    ReportBatchIdentity identity(const QString& action) const;
};

template <class Job> struct ReportBatchHooks {
    std::function<void(const ReportBatchEntry&)> onResult;
    // The message of the jobs a stop leaves unstarted.
    std::function<QString()> stopReason;
    std::function<QString(const Job&)> successMessage;
};

namespace batch_detail {
inline const QString kStoppedText =
    QStringLiteral("The account changed. This report was not processed.");
inline const QString kCompletedText = QStringLiteral("Completed");
ReportBatchStatus statusOf(const ReportActionFailure& failure);
} // namespace batch_detail

// Runs the jobs one after another; a job's failure becomes its entry and the batch goes on.
// keepGoing is asked before each job: once it says no, that job and the rest are skipped.
template <class Job>
QCoro::Task<ReportBatchResult>
runReportBatch(QList<Job> jobs, std::function<QCoro::Task<void>(Job)> run,
               std::function<ReportBatchIdentity(const Job&)> identity,
               std::function<bool()> keepGoing, ReportBatchHooks<Job> hooks = {}) {
    const QList<Job> snapshot = jobs;
    ReportBatchResult result;
    const auto add = [&](ReportBatchEntry entry) {
        result.entries.append(entry);
        if (hooks.onResult)
            hooks.onResult(entry);
    };
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const Job& job = snapshot[i];
        if (keepGoing && !keepGoing()) {
            const QString reason =
                hooks.stopReason ? hooks.stopReason() : batch_detail::kStoppedText;
            for (qsizetype j = i; j < snapshot.size(); ++j) {
                ReportBatchEntry stopped{identity(snapshot[j]), ReportBatchStatus::skipped, reason,
                                         report_codes::kBatchStopped};
                add(stopped);
            }
            co_return result;
        }
        std::exception_ptr error;
        try {
            auto task = run(job);
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            const QString text =
                hooks.successMessage ? hooks.successMessage(job) : batch_detail::kCompletedText;
            ReportBatchEntry done{identity(job), ReportBatchStatus::succeeded, text, std::nullopt};
            add(done);
        } else {
            const ReportActionFailure failure = reportFailure(error);
            ReportBatchEntry failed{identity(job), batch_detail::statusOf(failure),
                                    failure.message(), failure.code()};
            add(failed);
        }
    }
    co_return result;
}

} // namespace tessaly::report_cards
