#pragma once

#include "app/features/report_cards/report_card_record.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace tessaly::report_cards {

// Trimmed, lower-cased, "_" as "-", runs of "-" as one.
QString sharedReportNormalizedType(const QString& reportType);
// The badge of a learner's shared report: the three known types by name, any other type as its
// words in capitals, "--" when blank.
QString sharedReportTypeLabel(const QString& reportType);
// "published", "archived" or "other", from the trimmed lower-cased status.
QString sharedReportStatusKind(const QString& status);

// One action button of a tile, in the order shown.
struct SharedReportButton {
    QString key; // view, download, review, publish, published, email, draft, archive, delete, share
    bool enabled = true;
    bool operator==(const SharedReportButton&) const = default;
};
QList<SharedReportButton> sharedReportButtons(const ReportCardRecord& record, bool canManage);

// The copy key of the line an empty list shows.
QString sharedReportsEmptyKey(bool checking, bool offline, bool canManage);

// The selected records in list order.
QList<ReportCardRecord> selectedSharedReports(const QList<ReportCardRecord>& records,
                                              const QStringList& selectedIds);

// Deletes one after another; the first failure stops the run.
struct SharedReportDeletion {
    QStringList deleted;
    QStringList left; // the selected ids not deleted, in order
    std::exception_ptr error;
    bool complete() const { return !error; }
};
QCoro::Task<SharedReportDeletion>
deleteSharedReportsInOrder(QList<ReportCardRecord> records,
                           std::function<QCoro::Task<void>(QString id)> remove);

} // namespace tessaly::report_cards
