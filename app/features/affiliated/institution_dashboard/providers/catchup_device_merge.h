#pragma once

#include "app/db_helper/sql.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/report_cards/report_card_cache.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::screens {

// What a refresh of a centre's workflow list hands its merge: the saved list's rows as stored
// and the centre's catchup_requests rows a page at a time as SQLite wrote them, with the
// back-end's rows when it has them. Plain values read once, so the merge may run on another
// thread.
struct CatchupMergeSources {
    QString centreId;
    report_cards::PackedRows saved;
    // The table's columns in name order, and per page a JSON array of rows, each the array of
    // those columns' values.
    QStringList columns;
    QList<QByteArray> localPages;
    int localCount = 0; // rows in the pages
    // Rows already as workflow sources: pages SQLite could not write as JSON, or the rows of an
    // earlier read that stand in for a failed one.
    institution::CatchupRows localRows;
    bool localFailed = false;
    // Joined with the back-end: its rows (of any centre), and the fixes are wanted.
    bool joined = false;
    institution::CatchupRows remote;
};

// A local row the joined list has gone past: completed since, or bound to its assignment.
struct CatchupLocalFix {
    qint64 id = 0;
    bool complete = false;
    QString completedAt;
    QString remoteId; // bind to it when not empty
    QString day, slot, studentSlug, target;
};

struct CatchupMerge {
    institution::CatchupRows rows;
    // Only when joined: what the local rows take over from the joined list, in its order.
    QList<CatchupLocalFix> fixes;
};

// Gives the local rows of one read to another (one whose local read failed).
void takeLocalRows(CatchupMergeSources& into, const CatchupMergeSources& from);

// The saved list and the centre's local rows, read on the database's thread. Each page is a
// read of its own and the next waits for a later turn of the event loop, so no step holds a
// frame. A failed local read gives no local rows and the flag; the saved rows never fail.
QCoro::Task<CatchupMergeSources> readCatchupMergeSources(report_cards::ReportCardCache cache,
                                                         db::DBHelper* database, QString centreId);

// The sources parsed and reconciled (reconcileCatchupWorkflow), with the fixes when joined. Touches
// nothing but its argument: any thread may run it.
CatchupMerge mergeCatchupSources(CatchupMergeSources sources);

// mergeCatchupSources on a thread of the pool, the caller's thread only waiting; a small list
// (a few hundred rows) at once on the caller's.
QCoro::Task<CatchupMerge> mergeCatchupSourcesAway(CatchupMergeSources sources);

} // namespace tessaly::screens
