// The catch-up and home lesson rows of DBHelper (`catchup_requests`).

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/row_ops_internal.h"
#include "app/db_helper/sql_internal.h"

#include <QDateTime>

namespace tessaly::db {

namespace {

const QString kCatchups = QStringLiteral("catchup_requests");
// A request with this target counts as a home lesson even where is_do_at_home is not set, which is
// why the queries test both.
const QString kHome = QStringLiteral("home");

// " AND <column> IN (?, ?)" for the statuses, appending them to the arguments.
QString statusFilter(const QString& column, const QStringList& statuses, QVariantList& args) {
    // The values are bound, not written into the SQL. They go to the end of args, so the filter
    // must be added to the statement after the conditions whose values are already there. Callers
    // leave the filter out for an empty list.
    for (const QString& status : statuses)
        args.append(status);
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (") +
           placeholders(int(statuses.size())) + QLatin1Char(')');
}

// Told by the message, because SQLite reports a missing table with its general error code, which
// it also uses for faults such as a syntax error.
bool isMissingCatchupTable(const DatabaseException& e) {
    return e.message().contains(QStringLiteral("no such table: catchup_requests"));
}

} // namespace

// Stores a new request as 'assigned'. For a home lesson, the learner's open home lessons in the
// same franchise are first set to 'overridden', so the new one takes their place. If the table
// turns out to be missing, the whole step is run once more.
QCoro::Task<void> DBHelper::addCatchupRequest(QString franchiseId, QString day, QString slot,
                                              QString studentSlug, bool assignedToParent,
                                              bool isDoAtHome, QString target) {
    const QString now = rowops::nowText();
    // Either sign is enough: isDoAtHome false with target "home" is still stored with
    // is_do_at_home = 1.
    const bool home = isDoAtHome || target == kHome;
    QVariantMap row;
    row.insert(QStringLiteral("franchise_id"), franchiseId);
    row.insert(QStringLiteral("day"), day);
    row.insert(QStringLiteral("slot"), slot);
    row.insert(QStringLiteral("student_slug"), studentSlug);
    row.insert(QStringLiteral("target"), target);
    row.insert(QStringLiteral("status"), QStringLiteral("assigned"));
    row.insert(QStringLiteral("is_do_at_home"), home ? 1 : 0);
    row.insert(QStringLiteral("assigned_to_parent"), assignedToParent ? 1 : 0);
    row.insert(QStringLiteral("assigned_at"), now);
    row.insert(QStringLiteral("created_at"), now);
    row.insert(QStringLiteral("updated_at"), now);
    row.insert(QStringLiteral("completed_at"), QVariant());

    // The supersede and the insert commit together: a failing insert must not leave the
    // learner's older home lesson overridden with nothing in its place.
    auto attempt = [&]() -> QCoro::Task<void> {
        // attempt is a coroutine lambda whose captures live in the lambda object, so that object
        // has to stay in scope until the task has finished. A temporary lambda would leave the
        // running task with dangling references.
        auto write = this->write([&](WriteTx& tx) {
            // The statements below name these columns, so a table from an older file has to gain
            // them first, in the same transaction.
            ensureCatchupTable(tx.db_);
            ensureColumn(tx.db_, kCatchups, QStringLiteral("status"), QStringLiteral("TEXT"));
            ensureColumn(tx.db_, kCatchups, QStringLiteral("updated_at"), QStringLiteral("TEXT"));
            ensureDoAtHomeColumns(tx.db_);
            // Runs before the insert: the new row is itself an assigned home lesson and would
            // otherwise be overridden along with the old ones. Completed lessons are left alone.
            if (home)
                tx.exec(QStringLiteral("UPDATE catchup_requests SET status = 'overridden', "
                                       "updated_at = ? WHERE franchise_id = ? AND student_slug = "
                                       "? AND (is_do_at_home = 1 OR target = ?) AND status IN "
                                       "('assigned','in_progress')"),
                        {now, franchiseId, studentSlug, kHome});
            tx.insert(kCatchups, row, OnConflict::Replace);
        });
        co_await std::move(write);
    };
    // C++ does not allow co_await inside a catch handler, so the handler only notes that a retry
    // is due.
    bool retry = false;
    try {
        auto first = attempt();
        co_await std::move(first);
    } catch (const DatabaseException& e) {
        // Other failures, a locked file among them, go straight to the caller, as does a failure
        // of the second attempt.
        if (!isMissingCatchupTable(e))
            throw;
        retry = true;
    }
    if (retry) {
        auto again = attempt();
        co_await std::move(again);
    }
}

// Notes the remote id on the request that matches all five values. An empty id is ignored, and
// when no row matches nothing changes and no error is raised.
QCoro::Task<void> DBHelper::bindInstitutionCatchup(QString day, QString franchiseId,
                                                   QString remoteAssignmentId, QString slot,
                                                   QString studentSlug, QString target) {
    if (remoteAssignmentId.isEmpty())
        co_return;
    auto write = this->write([&](WriteTx& tx) {
        // The update would fail on a table without this column, so it is added first where needed.
        ensureColumn(tx.db_, kCatchups, QStringLiteral("remote_assignment_id"),
                     QStringLiteral("TEXT"));
        tx.exec(QStringLiteral("UPDATE catchup_requests SET remote_assignment_id = ? WHERE "
                               "franchise_id = ? AND day = ? AND slot = ? AND student_slug = ? "
                               "AND target = ?"),
                {remoteAssignmentId, franchiseId, day, slot, studentSlug, target});
    });
    co_await std::move(write);
}

// The franchise is part of the condition, so an id that belongs to another franchise changes
// nothing.
QCoro::Task<void> DBHelper::setInstitutionCatchupStatus(QString franchiseId, qint64 id,
                                                        QString status,
                                                        std::optional<QString> completedAt) {
    const QString now = rowops::nowText();
    auto write = this->write([&](WriteTx& tx) {
        ensureCatchupTable(tx.db_);
        if (status == QLatin1String("completed")) {
            // An absent or empty completion time falls back to the time of this call.
            const QString at = completedAt && !completedAt->isEmpty() ? *completedAt : now;
            tx.exec(QStringLiteral("UPDATE catchup_requests SET status = ?, updated_at = ?, "
                                   "completed_at = ? WHERE id = ? AND franchise_id = ?"),
                    {status, now, at, id, franchiseId});
        } else {
            // completed_at is not written here; only the 'completed' branch sets it.
            tx.exec(QStringLiteral("UPDATE catchup_requests SET status = ?, updated_at = ? WHERE "
                                   "id = ? AND franchise_id = ?"),
                    {status, now, id, franchiseId});
        }
    });
    co_await std::move(write);
}

QCoro::Task<SqlRows> DBHelper::getInstitutionCatchupAssignments(QString franchiseId) {
    // A file opened afresh may be an older one: its table is brought up to date once per open.
    if (catchupEnsuredOpen_ != openCount_ || openCount_ == 0) {
        // The step runs as a write, which also opens the file if that has not happened yet.
        auto ensure = runSchemaStep(&DBHelper::ensureCatchupTable);
        co_await std::move(ensure);
        // Read only after the await, because the step itself may have opened the file and raised
        // the count from 0 to 1. If the step throws, the mark stays as it was and the next call
        // tries again.
        catchupEnsuredOpen_ = openCount_;
    }
    auto read = this->read([&](ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT * FROM catchup_requests WHERE franchise_id = ? "
                                        "ORDER BY day ASC, slot ASC, id ASC"),
                         {franchiseId});
    });
    co_return co_await std::move(read);
}

// An empty status list means no filter: requests of every status are returned.
QCoro::Task<SqlRows> DBHelper::getCatchupsForDay(QString franchiseId, QString day,
                                                 QStringList statuses) {
    auto read = this->read([&](ReadTx& tx) {
        // The order follows the ? marks: franchise and day first, then the statuses. With two
        // statuses, four values are bound.
        QVariantList args{franchiseId, day};
        QString sql =
            QStringLiteral("SELECT * FROM catchup_requests WHERE franchise_id = ? AND day = ?");
        if (!statuses.isEmpty())
            sql += statusFilter(QStringLiteral("status"), statuses, args);
        sql += QStringLiteral(" ORDER BY slot ASC, created_at DESC");
        return tx.select(sql, args);
    });
    co_return co_await std::move(read);
}

// Runs as a write although it only selects, because bringing the columns up to date may alter the
// table. A non-empty status list decides alone: {"completed"} returns completed lessons even with
// includeCompleted false.
QCoro::Task<SqlRows> DBHelper::getDoAtHomeAssignmentsForParent(qint64 parentId,
                                                               QStringList statuses,
                                                               bool includeCompleted) {
    auto write = this->write([&](WriteTx& tx) {
        ensureDoAtHomeColumns(tx.db_);
        QVariantList args{parentId};
        // The parent is known only through the students table, so requests whose learner has no
        // row there are not returned.
        QString sql = QStringLiteral(
            "SELECT c.* FROM catchup_requests c JOIN students s ON s.slug = c.student_slug WHERE "
            "s.parent_id = ? AND (c.is_do_at_home = 1 OR c.target = 'home')");
        if (!statuses.isEmpty())
            sql += statusFilter(QStringLiteral("c.status"), statuses, args);
        else if (!includeCompleted)
            sql += QStringLiteral(" AND c.status != 'completed'");
        sql +=
            QStringLiteral(" ORDER BY datetime(c.assigned_at) DESC, datetime(c.created_at) DESC");
        return tx.select(sql, args);
    });
    co_return co_await std::move(write);
}

// Returns completed home lessons only, newest assignment first; it is a write because of the
// column step.
QCoro::Task<SqlRows> DBHelper::getDoAtHomeAssignmentsForFranchise(QString franchiseId) {
    auto write = this->write([&](WriteTx& tx) {
        ensureDoAtHomeColumns(tx.db_);
        return tx.select(QStringLiteral("SELECT * FROM catchup_requests WHERE franchise_id = ? "
                                        "AND (is_do_at_home = 1 OR target = ?) AND status = "
                                        "'completed' ORDER BY datetime(assigned_at) DESC, "
                                        "datetime(created_at) DESC"),
                         {franchiseId, kHome});
    });
    co_return co_await std::move(write);
}

QCoro::Task<std::optional<SqlRow>>
DBHelper::_latestDoAtHomeForStudent(QString studentSlug, std::optional<QString> franchiseId) {
    auto write = this->write([&](WriteTx& tx) {
        ensureDoAtHomeColumns(tx.db_);
        QVariantList args{studentSlug, kHome, kHome};
        QString sql = QStringLiteral("SELECT * FROM catchup_requests WHERE student_slug = ? AND "
                                     "target = ? AND (is_do_at_home = 1 OR target = ?)");
        // Without a franchise, or with an empty one, the search covers the learner's home lessons
        // of all franchises.
        if (franchiseId && !franchiseId->isEmpty()) {
            sql += QStringLiteral(" AND franchise_id = ?");
            args.append(*franchiseId);
        }
        sql += QStringLiteral(" ORDER BY datetime(assigned_at) DESC, datetime(created_at) DESC, "
                              "id DESC LIMIT 1");
        return rowops::firstRow(tx.select(sql, args));
    });
    co_return co_await std::move(write);
}

// Completes the learner's latest home lesson in two steps, a lookup and then an update. Without
// such a lesson it ends quietly and writes nothing.
QCoro::Task<void> DBHelper::setDoAtHomeStatus(std::optional<QString> franchiseId,
                                              QString studentSlug) {
    auto latest = _latestDoAtHomeForStudent(studentSlug, franchiseId);
    const std::optional<SqlRow> row = co_await std::move(latest);
    if (!row)
        co_return;
    const QString now = rowops::nowText();
    const QVariant id = row->value(QStringLiteral("id"));
    auto write = this->write([&](WriteTx& tx) {
        // Addressed by id, so a newer lesson added between the two transactions is not completed
        // by mistake.
        tx.exec(QStringLiteral("UPDATE catchup_requests SET updated_at = ?, is_do_at_home = 1, "
                               "status = 'completed', completed_at = ? WHERE id = ?"),
                {now, now, id});
    });
    co_await std::move(write);
}

} // namespace tessaly::db
