/*
 * Works out what a shared report's tile shows from its record, and carries out a bulk delete. Type
 * and status strings are trimmed and lower-cased before they are compared, and the buttons follow
 * from the record's state and the viewer's rights. For a delete, selectedSharedReports narrows the
 * list to the chosen records, and deleteSharedReportsInOrder awaits one removal at a time,
 * returning a failure in its result instead of throwing it.
 */
#include "app/features/report_cards/shared_report_tiles.h"

#include <QRegularExpression>

namespace tessaly::report_cards {

QString sharedReportNormalizedType(const QString& reportType) {
    QString t = reportType.trimmed().toLower();
    // Underscores turn into hyphens before runs are collapsed, so mixed runs shrink too: "
    // Reading_-Report" becomes "reading-report".
    t.replace(u'_', u'-');
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    t.replace(dashes, QStringLiteral("-"));
    return t;
}

QString sharedReportTypeLabel(const QString& reportType) {
    const QString t = sharedReportNormalizedType(reportType);
    if (t == u"reading-report")
        return QStringLiteral("Reading Report");
    if (t == u"reading-skills-test")
        return QStringLiteral("Reading Skills Test");
    if (t == u"uploaded-pdf")
        return QStringLiteral("Uploaded PDF");
    // Starts again from the raw text: "term_1--summary" becomes "TERM 1 SUMMARY", while "__" ends
    // up empty and shows "--".
    QString shown = reportType.trimmed();
    shown.replace(u'_', u' ').replace(u'-', u' ');
    shown = shown.simplified().toUpper();
    return shown.isEmpty() ? QStringLiteral("--") : shown;
}

QString sharedReportStatusKind(const QString& status) {
    const QString s = status.trimmed().toLower();
    if (s == u"published" || s == u"archived")
        return s;
    return QStringLiteral("other");
}

QList<SharedReportButton> sharedReportButtons(const ReportCardRecord& r, bool canManage) {
    const bool file = r.hasFile();
    QList<SharedReportButton> out{{QStringLiteral("view"), file},
                                  {QStringLiteral("download"), file}};
    if (!canManage) {
        out.append({QStringLiteral("share"), file});
        return out;
    }
    if (r.reviewManaged)
        out.append({QStringLiteral("review"), true});
    // Both conditions are needed: a published report hidden from parents still offers "publish".
    const bool shownToParents = r.visibleToParents && r.isPublished();
    out.append({shownToParents ? QStringLiteral("published") : QStringLiteral("publish"),
                !shownToParents});
    out.append({QStringLiteral("email"), file});
    if (!r.isDraft())
        out.append({QStringLiteral("draft"), true});
    if (!r.isArchived())
        out.append({QStringLiteral("archive"), true});
    out.append({QStringLiteral("delete"), true});
    return out;
}

QString sharedReportsEmptyKey(bool checking, bool offline, bool canManage) {
    if (checking)
        return QStringLiteral("shared.checking");
    if (offline)
        return QStringLiteral("shared.offline");
    return canManage ? QStringLiteral("shared.emptyManager") : QStringLiteral("shared.empty");
}

QList<ReportCardRecord> selectedSharedReports(const QList<ReportCardRecord>& records,
                                              const QStringList& selectedIds) {
    QList<ReportCardRecord> out;
    // Walking the records, not the ids, keeps list order and drops ids that have no record.
    for (const ReportCardRecord& r : records)
        if (selectedIds.contains(r.id))
            out.append(r);
    return out;
}

QCoro::Task<SharedReportDeletion>
deleteSharedReportsInOrder(QList<ReportCardRecord> records,
                           std::function<QCoro::Task<void>(QString id)> remove) {
    SharedReportDeletion out;
    for (const ReportCardRecord& r : records) {
        if (out.error) {
            out.left.append(r.id);
            continue;
        }
        try {
            // records and remove are taken by value, so they live in the coroutine frame across
            // each wait.
            auto run = remove(r.id);
            co_await std::move(run);
            out.deleted.append(r.id);
        } catch (...) {
            // With a, b, c and b failing, deleted holds a and left holds b, c; c is never tried.
            out.error = std::current_exception();
            out.left.append(r.id);
        }
    }
    co_return out;
}

} // namespace tessaly::report_cards
