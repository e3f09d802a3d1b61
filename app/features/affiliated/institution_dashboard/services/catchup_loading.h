#pragma once

#include "app/core/json.h"
#include "app/features/report_cards/report_card_cache.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace tessaly::institution {

using RowsLoader = std::function<QCoro::Task<QList<Json>>()>;

// The assignments followed by the home-lesson results, both asked for at once, each within the
// limit. One failing source gives the other's rows with remoteFailed; both failing fails with
// "Centre lessons unavailable".
QCoro::Task<report_cards::RowsSection>
loadCentreCatchupSources(RowsLoader assignments, RowsLoader homeResults,
                         std::chrono::milliseconds limit = std::chrono::seconds(15));

// The saved rows of the section joined with the local rows (active: merged by row key, only
// open lessons; otherwise the local rows over their saved twins by id), then the remote rows,
// which are saved. Never fails: failures become the flags of the sections.
report_cards::SectionWatch loadSavedCatchups(QObject* owner, report_cards::ReportCardCache cache,
                                             RowsLoader local, RowsLoader remote, QString section,
                                             bool active, report_cards::SectionHandler onSection,
                                             std::function<void()> onEnd = {},
                                             report_cards::SectionLimits limits = {});

// The first rows (saved or back-end) joined with the local rows by row key: the first rows'
// fields win, the local status wins; only rows still open remain. One learner's lessons of a
// day and target in two slots become one row.
QList<Json> mergeSavedCatchups(const QList<Json>& first, const QList<Json>& local);

// "slug|day|target", the values as they stand ("center" without a target).
QString catchupRowKey(const Json& row);

// Whether a back-end row belongs to the centre: its franchiseId, franchise_id, centreId or
// centre_id equals the id; a row without any belongs to every centre.
bool catchupBelongsToCentre(const Json& row, const QString& centreId);

} // namespace tessaly::institution
