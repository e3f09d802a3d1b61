/*
 * Keeps the marks of learners whose changes still have to reach the cloud. Revisions tie the
 * functions together: a first change writes revision 1 and a push reads it; if another edit raises
 * it to 2 meanwhile, clearing with 1 deletes nothing and the learner stays marked.
 */
#include "app/roster/roster_tables.h"

#include "app/db_helper/db_helper.h"

#include <QDateTime>

namespace tessaly::roster {

namespace {

void ensureModule(const db::SchemaTx& tx) {
    tx.exec(kRosterPendingSchema);
}

} // namespace

const db::TableModule& rosterTables() {
    // The column list repeats the names in kRosterPendingSchema, so the two have to change
    // together.
    static const db::TableModule module{
        "centre roster",
        &ensureModule,
        {{"roster_pending_pushes", "student_slug revision marked_at"}},
    };
    return module;
}

void ensureRosterTables(const db::WriteTx& tx) {
    tx.exec(QString::fromLatin1(kRosterPendingSchema));
}

void markLearnerChange(const db::WriteTx& tx, db::RosterChange change, const QString& slug) {
    if (slug.trimmed().isEmpty())
        return;
    // A learner write can come before anything else of the run has touched the roster.
    ensureRosterTables(tx);
    if (change == db::RosterChange::Deactivate) {
        tx.exec(QStringLiteral("DELETE FROM roster_pending_pushes WHERE student_slug = ?"),
                {slug.trimmed()});
        return;
    }
    // A new learner starts at revision 1 and a marked one goes up by 1. The slug is trimmed here
    // and in the delete above, so both reach the same row.
    tx.exec(QStringLiteral("INSERT INTO roster_pending_pushes (student_slug, revision, marked_at) "
                           "VALUES (?, 1, ?) ON CONFLICT(student_slug) DO UPDATE SET revision = "
                           "revision + 1, marked_at = excluded.marked_at"),
            {slug.trimmed(), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void keepLearnerPending(const db::WriteTx& tx, const QString& slug) {
    ensureRosterTables(tx);
    // An existing mark keeps its revision and time, since a failed push is not a new change.
    tx.exec(QStringLiteral("INSERT OR IGNORE INTO roster_pending_pushes (student_slug, revision, "
                           "marked_at) VALUES (?, 1, ?)"),
            {slug, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

void clearLearnerMark(const db::WriteTx& tx, const QString& slug, qint64 revision) {
    // Marks start at revision 1, so 0 or less cannot belong to one.
    if (revision <= 0)
        return;
    tx.exec(
        QStringLiteral("DELETE FROM roster_pending_pushes WHERE student_slug = ? AND revision = ?"),
        {slug, revision});
}

QHash<QString, qint64> readLearnerMarks(const db::ReadTx& tx) {
    QHash<QString, qint64> marks;
    // The revisions read here are what clearLearnerMark() later compares against.
    for (const db::SqlRow& row :
         tx.select(QStringLiteral("SELECT student_slug, revision FROM roster_pending_pushes")))
        marks.insert(row.value(QStringLiteral("student_slug")).toString(),
                     row.value(QStringLiteral("revision")).toLongLong());
    return marks;
}

} // namespace tessaly::roster
