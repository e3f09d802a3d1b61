// A guardian's move to a centre and the catch-up lessons of a learner.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/sql_internal.h"

#include <QDateTime>

namespace tessaly::db {

QCoro::Task<void> DBHelper::linkParentToFranchise(qint64 parentId, QString franchiseId) {
    auto write = this->write([&](WriteTx& tx) {
        const QString now = formatLocalTimestamp(QDateTime::currentDateTime());
        tx.exec(QStringLiteral("UPDATE parents SET franchise_id = ?, updated_at = ? WHERE id = ?"),
                {franchiseId, now, parentId});
        tx.exec(QStringLiteral("UPDATE students SET franchise_id = ?, status = 'pending', "
                               "updated_at = ? WHERE parent_id = ?"),
                {franchiseId, now, parentId});
    });
    co_await std::move(write);
    debugLog(QStringLiteral("🔗 Linked parent ") + QString::number(parentId) +
             QStringLiteral(" and their students to franchise ") + franchiseId +
             QStringLiteral(" (pending)."));
}

QCoro::Task<void> DBHelper::addCatchupRequest(QString franchiseId, QString day, QString slot,
                                              QString studentSlug, bool assignedToParent,
                                              bool isDoAtHome, QString target) {
    auto write = this->write([&](WriteTx& tx) {
        ensureCatchupTable(tx.db_);
        const QString now = formatLocalTimestamp(QDateTime::currentDateTime());
        const bool home = isDoAtHome || target == QLatin1String("home");
        if (home)
            tx.exec(QStringLiteral("UPDATE catchup_requests SET status = 'overridden', "
                                   "updated_at = ? WHERE franchise_id = ? AND student_slug = ? AND "
                                   "(is_do_at_home = 1 OR target = ?) AND status IN "
                                   "('assigned','in_progress')"),
                    {now, franchiseId, studentSlug, QStringLiteral("home")});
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
        const QString table = QStringLiteral("catchup_requests");
        try {
            tx.insert(table, row, OnConflict::Replace);
        } catch (const DatabaseException& e) {
            if (!e.message().contains(QLatin1String("no such table: catchup_requests")))
                throw;
            ensureCatchupTable(tx.db_);
            tx.insert(table, row, OnConflict::Replace);
        }
    });
    co_await std::move(write);
}

} // namespace tessaly::db
