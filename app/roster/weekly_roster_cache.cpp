/*
 * Carries a weekly schedule forward: a day without its own rows takes those of the latest earlier
 * day with the same weekday. read() finds that template day, materialize() writes its rows out as
 * the day's own, and mark() records a day as known and, if authored, clears later copies that
 * would hide it. The state lives in the tables schedule and schedule_weekly_days, and each method
 * works inside the caller's transaction.
 */
#include "app/roster/weekly_roster_cache.h"

#include "app/db_helper/db_helper.h"

namespace tessaly::roster {

namespace {

QString idList(const QStringList& ids) {
    return db::placeholders(int(ids.size()), QStringLiteral(","));
}

void appendIds(QVariantList& args, const QStringList& ids) {
    for (const QString& id : ids)
        args.append(id);
}

// "franchise_id IN (?,?) AND COALESCE(teaching_space_slug, '') = ?" with its arguments.
QString scopeFilter(const QStringList& ids, const QString& space, QVariantList& args) {
    // Arguments go in the order of the question marks, ids first and then the space. A caller must
    // add those for its own conditions after this call.
    appendIds(args, ids);
    args.append(space);
    // COALESCE makes a row with a NULL space belong to the main roster.
    return QStringLiteral("franchise_id IN (") + idList(ids) +
           QStringLiteral(") AND COALESCE(teaching_space_slug, '') = ?");
}

// The main roster's space is the empty text. A null text would bind as NULL and match nothing,
// and the record table refuses NULL.
QString spaceOf(const QString& teachingSpaceSlug) {
    return teachingSpaceSlug.isNull() ? QString(QLatin1String("")) : teachingSpaceSlug;
}

} // namespace

db::SqlRows WeeklyRosterCache::read(const db::ReadTx& tx, const QStringList& franchiseIds,
                                    const QString& day, const QString& space) {
    if (franchiseIds.isEmpty())
        return {};
    const QString teachingSpaceSlug = spaceOf(space);
    QVariantList args;
    const QString inSchedule = scopeFilter(franchiseIds, teachingSpaceSlug, args);
    // The text equals the first filter, but the query has two inner selects, so the second call is
    // needed to add the arguments again.
    const QString inRecords = scopeFilter(franchiseIds, teachingSpaceSlug, args);
    args.append(day);
    args.append(day);
    // Recorded days count even without schedule rows. For Monday the 15th, with rows on the 1st
    // and only a record on the 8th, the 8th is the template and the result is empty, so a cleared
    // day stays cleared in later weeks. Days are compared as text, which needs the year-month-day
    // form.
    const QVariant templateDay = tx.selectValue(
        QStringLiteral("SELECT MAX(day) FROM (SELECT day FROM schedule WHERE ") + inSchedule +
            QStringLiteral(" UNION SELECT day FROM schedule_weekly_days WHERE ") + inRecords +
            QStringLiteral(") WHERE day <= ? AND strftime('%w', day) = strftime('%w', ?)"),
        args);
    // MAX over no rows still gives one row holding NULL, hence the null check.
    if (!templateDay.isValid() || templateDay.isNull())
        return {};
    QVariantList rowArgs;
    const QString filter = scopeFilter(franchiseIds, teachingSpaceSlug, rowArgs);
    rowArgs.append(templateDay);
    db::SqlRows rows = tx.select(QStringLiteral("SELECT * FROM schedule WHERE ") + filter +
                                     QStringLiteral(" AND day = ? ORDER BY slot ASC"),
                                 rowArgs);
    // The rows come from the template day but are handed out as the requested day's; their ids are
    // still those of the template rows.
    for (db::SqlRow& row : rows)
        row.insert(QStringLiteral("day"), day);
    return rows;
}

void WeeklyRosterCache::mark(const db::WriteTx& tx, const QStringList& franchiseIds,
                             const QString& franchiseId, const QString& day, const QString& space,
                             bool authored) {
    const QString teachingSpaceSlug = spaceOf(space);
    const QString ids = idList(franchiseIds);
    // Later days with the same weekday would be found by read() before this one. Those not
    // authored are removed so that the new schedule reaches them: authoring the 8th drops a copied
    // 15th but leaves an authored 22nd.
    if (authored) {
        QVariantList args;
        appendIds(args, franchiseIds);
        args << teachingSpaceSlug << day << day;
        const db::SqlRows later = tx.select(
            QStringLiteral(
                "SELECT DISTINCT day FROM schedule_weekly_days WHERE franchise_id IN (") +
                ids +
                QStringLiteral(") AND teaching_space_slug = ? AND day > ? AND strftime('%w', day) "
                               "= strftime('%w', ?)"),
            args);
        for (const db::SqlRow& record : later) {
            const QVariant laterDay = record.value(QStringLiteral("day"));
            QVariantList checkArgs;
            const QString filter = scopeFilter(franchiseIds, teachingSpaceSlug, checkArgs);
            checkArgs.append(laterDay);
            const bool keep =
                tx.selectValue(QStringLiteral("SELECT 1 FROM schedule_weekly_days WHERE ") +
                                   filter + QStringLiteral(" AND day = ? AND authored = 1 LIMIT 1"),
                               checkArgs)
                    .isValid();
            // An authored day protects only itself; the loop goes on, and copies after it are
            // removed too.
            if (keep)
                continue;
            tx.exec(QStringLiteral("DELETE FROM schedule WHERE ") + filter +
                        QStringLiteral(" AND day = ?"),
                    checkArgs);
            // The record has to go with the rows. Left behind, it would make the emptied day the
            // template for the weeks after it.
            tx.exec(QStringLiteral("DELETE FROM schedule_weekly_days WHERE ") + filter +
                        QStringLiteral(" AND day = ?"),
                    checkArgs);
        }
    }
    QVariantList args;
    appendIds(args, franchiseIds);
    args << teachingSpaceSlug << day;
    // Must be read before the insert below, which replaces the record. A day once authored stays
    // so when it is marked again without the flag, even if the earlier record is under another of
    // the ids.
    const bool wasAuthored =
        tx.selectValue(
              QStringLiteral("SELECT 1 FROM schedule_weekly_days WHERE franchise_id IN (") + ids +
                  QStringLiteral(") AND teaching_space_slug = ? AND day = ? AND authored = 1 "
                                 "LIMIT 1"),
              args)
            .isValid();
    QVariantMap record;
    record.insert(QStringLiteral("franchise_id"), franchiseId);
    record.insert(QStringLiteral("day"), day);
    record.insert(QStringLiteral("teaching_space_slug"), teachingSpaceSlug);
    record.insert(QStringLiteral("authored"), (authored || wasAuthored) ? 1 : 0);
    tx.insert(QStringLiteral("schedule_weekly_days"), record, db::OnConflict::Replace);
}

void WeeklyRosterCache::materialize(const db::WriteTx& tx, const QStringList& franchiseIds,
                                    const QString& franchiseId, const QString& day,
                                    const QString& space) {
    const QString teachingSpaceSlug = spaceOf(space);
    // Read before the delete, because the day may be its own template and its rows would otherwise
    // be lost.
    const db::SqlRows rows = read(tx, franchiseIds, day, teachingSpaceSlug);
    if (franchiseIds.isEmpty())
        return;
    QVariantList args;
    const QString filter = scopeFilter(franchiseIds, teachingSpaceSlug, args);
    args.append(day);
    tx.exec(QStringLiteral("DELETE FROM schedule WHERE ") + filter + QStringLiteral(" AND day = ?"),
            args);
    // Limits the copy to columns that can be written, and leaves out "id" so that a copy does not
    // claim the id of its template row.
    const QStringList writable = tx.helper().writableColumns().columns(QStringLiteral("schedule"));
    for (const db::SqlRow& row : rows) {
        QVariantMap copy;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (writable.contains(it.key()) && it.key() != QLatin1String("id"))
                copy.insert(it.key(), it.value());
        // Rows may have been found under any of the ids; the copies are all stored under this one.
        copy.insert(QStringLiteral("franchise_id"), franchiseId);
        tx.insert(QStringLiteral("schedule"), copy);
    }
}

} // namespace tessaly::roster
