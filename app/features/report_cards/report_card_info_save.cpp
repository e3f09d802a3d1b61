/*
 * Saves edited report card info for one session and reports the outcome as a status, plus the
 * session to go on with. Scope is tested first, synced sessions return without a write, and local
 * ones are saved and then queued for sync.
 */
#include "app/features/report_cards/report_card_info_save.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"

namespace tessaly::report_cards {

// Both saved and keptForReport fall to the default and give no text.
QString ReportCardInfoSaveOutcome::notice() const {
    switch (status) {
    case ReportCardInfoSaveStatus::saveFailed:
        return kReportInfoSaveFailed;
    case ReportCardInfoSaveStatus::accountChanged:
        return kReportInfoAccountChanged;
    case ReportCardInfoSaveStatus::learnerChanged:
        return kReportInfoLearnerChanged;
    default:
        return {};
    }
}

QCoro::Task<ReportCardInfoSaveOutcome> saveReportCardInfo(evaluation::EvaluationSession edited,
                                                          bool synced,
                                                          ReportCardInfoSaveLinks links) {
    ReportCardInfoSaveOutcome out;
    // A missing scopeCurrent counts as a changed account, so nothing is saved without a positive
    // answer.
    if (!links.scopeCurrent || !links.scopeCurrent()) {
        out.status = ReportCardInfoSaveStatus::accountChanged;
        co_return out;
    }
    if (synced) {
        out.status = ReportCardInfoSaveStatus::keptForReport;
        out.session = edited;
        co_return out;
    }
    if (edited.studentId() != links.learnerSlug) {
        out.status = ReportCardInfoSaveStatus::learnerChanged;
        co_return out;
    }
    try {
        auto save = links.saveLocal(edited);
        co_await std::move(save);
    } catch (...) {
        debugLog(QStringLiteral("[report-card] info not saved: ") +
                 logErrorText(std::current_exception()));
        out.status = ReportCardInfoSaveStatus::saveFailed;
        co_return out;
    }
    // Filled in before the sync: if queueForSync throws, the outcome already says saved and holds
    // the edited session. A successful sync replaces only the session.
    out.status = ReportCardInfoSaveStatus::saved;
    out.session = edited;
    if (!links.queueForSync)
        co_return out;
    try {
        auto queue = links.queueForSync(edited);
        evaluation::EvaluationSession sent = co_await std::move(queue);
        out.session = sent;
    } catch (...) {
        // The copy on this device stands; the sync service retries it later.
        debugLog(QStringLiteral("[report-card] info not sent: ") +
                 logErrorText(std::current_exception()));
    }
    co_return out;
}

} // namespace tessaly::report_cards
