/*
 * Reads and writes roster placements in the schedule table, next to schedule_weekly_days, which
 * records that a day was laid down for a space even when it has no rows. A day without rows or a
 * record of its own takes the placements of the latest earlier day on the same weekday. The first
 * group of methods opens its own reads and transactions, some under the database write lock; the
 * second group works inside a transaction the caller holds, so that several steps commit together.
 * Edits of one slot first copy the inherited pattern into the day, then change it, then mark the
 * day. Lookups accept a list of centre ids, while day records are written under the scope's
 * canonical id.
 */
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"

namespace tessaly::institution {

namespace {

// The values come in list order, one for each placeholder of an id list, so they must be added at
// the point where that list stands in the SQL.
QVariantList idArgs(const QStringList& ids) {
    QVariantList args;
    for (const QString& id : ids)
        args << id;
    return args;
}

// A text bound as '' rather than NULL, which COALESCE(teaching_space_slug, '') = ? never equals.
QString nonNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The count must equal the number of ids bound for this clause: with three ids, three values have
// to come before those of any later condition.
QString idFilter(int count) {
    return QStringLiteral("franchise_id IN (") + db::placeholders(count) + u')';
}

// "franchise_id IN (?,?) AND COALESCE(teaching_space_slug, '') = ?" with its arguments.
QString scopeFilter(const QStringList& ids, const QString& space, QVariantList& args) {
    // Adds to args instead of replacing them, so two calls with one list give the arguments of two
    // clauses in a row. Values for conditions after the clause have to be appended afterwards.
    args += idArgs(ids);
    args.append(nonNull(space));
    return QStringLiteral("franchise_id IN (") +
           db::placeholders(int(ids.size()), QStringLiteral(",")) +
           QStringLiteral(") AND COALESCE(teaching_space_slug, '') = ?");
}

// The column compared, from the fixed list. A slug that is not blank is compared plainly, so the
// column's index serves it; NULL never equals it either way.
QString columnTest(ScheduleColumn column, bool blank) {
    const QString name = column == ScheduleColumn::classSession
                             ? QStringLiteral("class_session_slug")
                             : QStringLiteral("teaching_space_slug");
    // Rows holding NULL and rows holding '' both count as blank here, so the bound value must be
    // '' and not NULL.
    if (blank)
        return QStringLiteral("COALESCE(") + name + QStringLiteral(", '') = ?");
    return name + QStringLiteral(" = ?");
}

// With Abort, a clash with a stored unique key makes the insert fail; callers that may meet the
// same placement again pass Replace, where the newer row wins.
void insertPlacement(const db::WriteTx& tx, const RosterPlacement& placement,
                     db::OnConflict onConflict = db::OnConflict::Abort) {
    tx.insert(QStringLiteral("schedule"), placement.toRow(), onConflict);
}

} // namespace

// ---- Each one read or write of its own ----

QCoro::Task<void> ScheduleStore::open() {
    return database_.open();
}

// Widens the given ids to the other names the same centre goes by, looking each up as id,
// franchise_id and slug. The fallbacks keep their place at the front, and newly found names follow
// without duplicates.
QCoro::Task<QStringList> ScheduleStore::centreIds(QStringList fallbacks) {
    if (fallbacks.isEmpty())
        co_return fallbacks;
    QStringList ids = fallbacks;
    try {
        const QString list = db::placeholders(int(fallbacks.size()));
        QVariantList args;
        // The id list stands in three IN clauses, so it is bound three times: two fallbacks make
        // six arguments.
        for (int round = 0; round < 3; ++round)
            args += idArgs(fallbacks);
        // The lambda borrows list and args, which stay alive in this coroutine until the read has
        // been awaited.
        auto read = database_.read([&](db::ReadTx& tx) {
            return tx.select(QStringLiteral("SELECT id, franchise_id, slug FROM franchises WHERE "
                                            "id IN (") +
                                 list + QStringLiteral(") OR franchise_id IN (") + list +
                                 QStringLiteral(") OR slug IN (") + list + u')',
                             args);
        });
        const db::SqlRows rows = co_await std::move(read);
        for (const db::SqlRow& row : rows) {
            const QVariant id = row.value(QStringLiteral("id"));
            if (id.isValid() && !id.isNull() && !ids.contains(id.toString()))
                ids << id.toString();
            for (const char* column : {"franchise_id", "slug"}) {
                const QString value = variantText(row.value(QString::fromLatin1(column)));
                if (!value.isEmpty() && !ids.contains(value))
                    ids << value;
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ roster centre ids: keeping the fallbacks: ") +
                 logErrorText(std::current_exception()));
        // Gives back the list as it came in, not the partly extended ids, so a failed lookup
        // narrows the search but does not stop the caller.
        co_return fallbacks;
    }
    co_return ids;
}

// Gives what the roster shows for the day, which may be an earlier week's placements with their
// day rewritten. The canonical id is left empty because patternDay does not use it.
QCoro::Task<QList<RosterPlacement>> ScheduleStore::readDay(QStringList centreIds, QString day,
                                                           QString space) {
    const ScheduleDayScope scope{centreIds, QString(), day, space};
    auto read = database_.read([&](db::ReadTx& tx) { return patternDay(tx, scope); });
    QList<RosterPlacement> placements = co_await std::move(read);
    co_return placements;
}

// Tells whether the day stands on its own instead of following an earlier week. A record without
// placements counts too, so a day that was emptied on purpose is still held.
QCoro::Task<bool> ScheduleStore::holdsOwnDay(QStringList ids, QString day, QString space) {
    if (ids.isEmpty())
        co_return false;
    co_await database_.open();
    auto read = database_.read([&](db::ReadTx& tx) {
        const QVariantList args = idArgs(ids) + QVariantList{day, space};
        const QString filter = QStringLiteral(" WHERE ") + idFilter(int(ids.size())) +
                               QStringLiteral(" AND day = ? AND COALESCE(teaching_space_slug, '') "
                                              "= ?");
        // The same filter serves both tables, hence the doubled arguments: two ids, a day and a
        // space make four values, bound twice.
        return tx.selectValue(QStringLiteral("SELECT EXISTS(SELECT 1 FROM schedule") + filter +
                                  QStringLiteral(") OR EXISTS(SELECT 1 FROM "
                                                 "schedule_weekly_days") +
                                  filter + u')',
                              args + args)
                   .toInt() != 0;
    });
    const bool held = co_await std::move(read);
    co_return held;
}

// A blank slug gives 0 and not the number of rows without a session or space, so callers can't use
// it to count unassigned placements.
QCoro::Task<int> ScheduleStore::countRows(QStringList ids, ScheduleColumn column, QString slug) {
    const QString clean = slug.trimmed();
    if (clean.isEmpty() || ids.isEmpty())
        co_return 0;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM schedule WHERE ") +
                        idFilter(int(ids.size())) + QStringLiteral(" AND ") +
                        columnTest(column, false);
    const QVariantList args = idArgs(ids) + QVariantList{clean};
    auto read = database_.read([&](db::ReadTx& tx) { return tx.selectValue(sql, args); });
    const QVariant value = co_await std::move(read);
    bool ok = false;
    const int count = value.toInt(&ok);
    co_return ok ? count : 0;
}

// Gives one row for each group of placements sharing day, weekday, slot and space: three learners
// in one slot of a space come back as one row with student_count 3. A space of NULL and one of ''
// fall into the same group.
QString ScheduleStore::sessionGroupsSql(int idCount, bool blankSlug) {
    return QStringLiteral("SELECT day, COALESCE(week_day, '') AS week_day, slot, "
                          "COALESCE(teaching_space_slug, '') AS teaching_space_slug, "
                          "COUNT(*) AS student_count FROM schedule WHERE ") +
           idFilter(idCount) + QStringLiteral(" AND ") +
           columnTest(ScheduleColumn::classSession, blankSlug) +
           QStringLiteral(" GROUP BY day, week_day, slot, COALESCE(teaching_space_slug, '') "
                          "ORDER BY day ASC, slot ASC");
}

// Unlike countRows, a blank slug is a real question here: it asks for the placements that have no
// session.
QCoro::Task<db::SqlRows> ScheduleStore::sessionGroups(QStringList ids, QString sessionSlug) {
    const QString slug = sessionSlug.trimmed();
    // The SQL form and the bound value both come from the trimmed slug; if one used the untrimmed
    // text, a slug of spaces would be tested in the wrong way.
    const QString sql = sessionGroupsSql(int(ids.size()), slug.isEmpty());
    const QVariantList args = idArgs(ids) + QVariantList{nonNull(slug)};
    auto read = database_.read([&](db::ReadTx& tx) { return tx.select(sql, args); });
    db::SqlRows rows = co_await std::move(read);
    co_return rows;
}

// Gives the day and space pairs in which the session is stored, each pair once however many
// learners or slots it has. Days that merely inherit the session from an earlier week are not
// listed.
QCoro::Task<QList<ScheduleDaySpace>> ScheduleStore::sessionDays(QStringList ids,
                                                                QString sessionSlug) {
    QList<ScheduleDaySpace> out;
    if (ids.isEmpty())
        co_return out;
    const QString sql = QStringLiteral("SELECT DISTINCT day, COALESCE(teaching_space_slug, '') AS "
                                       "space FROM schedule WHERE ") +
                        idFilter(int(ids.size())) +
                        QStringLiteral(" AND class_session_slug = ? ORDER BY day, space");
    auto read = database_.read(
        [&](db::ReadTx& tx) { return tx.select(sql, idArgs(ids) + QVariantList{sessionSlug}); });
    const db::SqlRows rows = co_await std::move(read);
    for (const db::SqlRow& row : rows)
        out << ScheduleDaySpace{row.value(QStringLiteral("day")).toString(),
                                row.value(QStringLiteral("space")).toString()};
    co_return out;
}

// Days come from placements and from day records, so an emptied day of the space is still found.
// UNION drops repeats: a day with five placements and a record appears once.
QCoro::Task<QStringList> ScheduleStore::spaceDays(QStringList ids, QString spaceSlug) {
    QStringList out;
    if (ids.isEmpty())
        co_return out;
    const QString filter = idFilter(int(ids.size()));
    const QString sql = QStringLiteral("SELECT day FROM schedule WHERE ") + filter +
                        QStringLiteral(" AND teaching_space_slug = ? UNION SELECT day FROM "
                                       "schedule_weekly_days WHERE ") +
                        filter + QStringLiteral(" AND teaching_space_slug = ? ORDER BY day");
    const QVariantList args = idArgs(ids) + QVariantList{spaceSlug};
    auto read = database_.read([&](db::ReadTx& tx) { return tx.select(sql, args + args); });
    const db::SqlRows rows = co_await std::move(read);
    for (const db::SqlRow& row : rows)
        out << row.value(QStringLiteral("day")).toString();
    co_return out;
}

// Runs the whole change in one write transaction. This is how a caller combines the functions of
// the second group, such as replaceSlot and stageDay, into one commit.
QCoro::Task<void> ScheduleStore::write(std::function<void(const db::WriteTx&)> change) {
    auto commit = database_.write([&](db::WriteTx& tx) { change(tx); });
    co_await std::move(commit);
}

// Holds the write lock over the whole series so that no other lock holder comes between the moves,
// while each id still gets a transaction of its own.
QCoro::Task<void> ScheduleStore::moveToCentreId(QString target, QStringList ids) {
    db::DBHelper& database = database_;
    auto locked = database.withDbWriteLock(
        [&database, target, ids](const db::DbLockToken&) -> QCoro::Task<void> {
            for (const QString& id : ids) {
                // Rows already under the target need no move: target A with the ids A, an empty
                // one and B runs a single update, for B.
                if (id.isEmpty() || id == target)
                    continue;
                // A failure is caught for each id, so moves already committed stay and the
                // remaining ids are still tried.
                try {
                    auto move = database.write([&](db::WriteTx& tx) {
                        return tx.exec(QStringLiteral("UPDATE schedule SET franchise_id = ? "
                                                      "WHERE franchise_id = ?"),
                                       {target, id});
                    });
                    const int moved = co_await std::move(move);
                    if (moved > 0)
                        debugLog(QStringLiteral("🔁 moved ") + QString::number(moved) +
                                 QStringLiteral(" schedule rows from ") + id);
                } catch (...) {
                    debugLog(QStringLiteral("⚠️ schedule id move skipped ") + id +
                             QStringLiteral(": ") + logErrorText(std::current_exception()));
                }
            }
        });
    co_await std::move(locked);
}

// Replaces a day for the whole centre, across its teaching spaces, with the given placements.
// Unlike replaceDay it leaves later weeks alone, since it marks the day as not authored.
QCoro::Task<void> ScheduleStore::replaceCentreDay(ScheduleDayScope scope,
                                                  QList<RosterPlacement> placements,
                                                  std::function<bool()> stillCurrent) {
    db::DBHelper& database = database_;
    auto locked = database.withDbWriteLock([&database, scope, placements, stillCurrent](
                                               const db::DbLockToken&) -> QCoro::Task<void> {
        // Asked only once the lock is held, because the answer may have changed while waiting for
        // it; if so, nothing is written.
        if (!stillCurrent())
            co_return;
        co_await database.open();
        auto write = database.write([&](db::WriteTx& tx) {
            const QString list = db::placeholders(int(scope.centreIds.size()));
            const QVariantList ids = idArgs(scope.centreIds);
            // Collects the spaces that need a day record: the scope's own, those known in either
            // table and those of the new placements. If B is known but the new placements are all
            // in A, B still gets a record and shows an empty day; without it, patternDay would
            // bring back B's placements from an earlier week.
            QStringList spaces{scope.space.trimmed()};
            const db::SqlRows known = tx.select(
                QStringLiteral("SELECT teaching_space_slug FROM schedule WHERE franchise_id IN (") +
                    list +
                    QStringLiteral(") UNION SELECT teaching_space_slug FROM "
                                   "schedule_weekly_days WHERE franchise_id IN (") +
                    list + u')',
                ids + ids);
            for (const db::SqlRow& row : known) {
                const QString slug = variantText(row.value(QStringLiteral("teaching_space_slug")));
                if (!spaces.contains(slug))
                    spaces << slug;
            }
            for (const RosterPlacement& p : placements)
                if (!spaces.contains(p.teachingSpaceSlug))
                    spaces << p.teachingSpaceSlug;
            // There is no space condition here, so the day's rows go for all spaces of the centre
            // before the new ones come in.
            tx.exec(QStringLiteral("DELETE FROM schedule WHERE franchise_id IN (") + list +
                        QStringLiteral(") AND day = ?"),
                    ids + QVariantList{scope.day});
            for (const RosterPlacement& p : placements) {
                // A placement without learner or slot is not stored, but its space was collected
                // above and is still marked.
                if (p.learnerSlug.isEmpty() || p.slot.isEmpty())
                    continue;
                insertPlacement(tx, p, db::OnConflict::Replace);
            }
            for (const QString& space : spaces) {
                ScheduleDayScope marked = scope;
                marked.space = space;
                // Passing false keeps an authored mark that the day already has, and does not
                // clear later days.
                markDay(tx, marked, false);
            }
        });
        co_await std::move(write);
    });
    co_await std::move(locked);
}

// Fills a day only when nothing speaks for it yet: a day record on the same weekday, on or before
// the day, or rows on the day itself make it stop, and the outcome says which. Both checks and the
// inserts share one transaction, so the answer can't go stale in between. No day record is
// written.
QCoro::Task<ScheduleSeedOutcome> ScheduleStore::seedDay(QStringList centreIds, QString day,
                                                        QList<RosterPlacement> placements) {
    db::DBHelper& database = database_;
    // Shared with the lambdas below, which fill it in while the lock is held; it is read only
    // after the lock has been awaited.
    const auto outcome = std::make_shared<ScheduleSeedOutcome>(ScheduleSeedOutcome::nothing);
    auto locked = database.withDbWriteLock([&database, centreIds, day, placements,
                                            outcome](const db::DbLockToken&) -> QCoro::Task<void> {
        auto write = database.write([&](db::WriteTx& tx) {
            const QVariantList ids = idArgs(centreIds);
            const QString in = db::placeholders(int(centreIds.size()));
            // The %w of strftime is the weekday number, so a record from last Monday stops the
            // seeding of this Monday but not of this Tuesday. The record may belong to any space
            // of the centre.
            const QVariant weekly = tx.selectValue(
                QStringLiteral("SELECT 1 FROM schedule_weekly_days WHERE franchise_id IN (") + in +
                    QStringLiteral(") AND day <= ? AND strftime('%w', day) = "
                                   "strftime('%w', ?) LIMIT 1"),
                ids + QVariantList{day, day});
            if (weekly.isValid() && !weekly.isNull()) {
                *outcome = ScheduleSeedOutcome::weeklyPattern;
                // Leaves only the transaction's lambda, so the coroutine goes on to return the
                // outcome set above.
                return;
            }
            const QVariant count = tx.selectValue(
                QStringLiteral("SELECT COUNT(*) FROM schedule WHERE franchise_id IN (") + in +
                    QStringLiteral(") AND day = ?"),
                ids + QVariantList{day});
            bool ok = false;
            const int stored = count.toInt(&ok);
            if (ok && stored > 0) {
                *outcome = ScheduleSeedOutcome::dayHasRows;
                return;
            }
            for (const RosterPlacement& p : placements)
                insertPlacement(tx, p, db::OnConflict::Replace);
            *outcome =
                placements.isEmpty() ? ScheduleSeedOutcome::nothing : ScheduleSeedOutcome::written;
        });
        co_await std::move(write);
    });
    co_await std::move(locked);
    const ScheduleSeedOutcome seeded = *outcome;
    co_return seeded;
}

// ---- Inside the caller's transaction ----

QList<RosterPlacement> ScheduleStore::storedDay(const db::ReadTx& tx,
                                                const ScheduleDayScope& scope) {
    // Gives the rows stored under this very day, without falling back to an earlier week as
    // patternDay does.
    return RosterPlacement::fromRows(
        tx.select(QStringLiteral("SELECT * FROM schedule WHERE franchise_id IN (") +
                      db::placeholders(int(scope.centreIds.size())) +
                      QStringLiteral(") AND day = ? AND COALESCE(teaching_space_slug, '') = ?"),
                  idArgs(scope.centreIds) + QVariantList{scope.day, nonNull(scope.space)}));
}

// Finds the latest day up to the asked one that has the same weekday and either rows or a record,
// and gives its rows. If Monday of week 1 has five placements and Monday of week 3 only a record,
// week 2 shows the five and week 4 shows none.
QList<RosterPlacement> ScheduleStore::patternDay(const db::ReadTx& tx,
                                                 const ScheduleDayScope& scope) {
    if (scope.centreIds.isEmpty())
        return {};
    // The order follows the SQL: the schedule filter, the record filter, then the day for each of
    // the two date tests. Two ids make 3 + 3 + 2 = 8 arguments.
    QVariantList args;
    const QString inSchedule = scopeFilter(scope.centreIds, scope.space, args);
    const QString inRecords = scopeFilter(scope.centreIds, scope.space, args);
    args.append(scope.day);
    args.append(scope.day);
    // MAX and <= compare days as text, which is date order only as long as days are stored with
    // year, month and day in that order and zero-padded.
    const QVariant templateDay = tx.selectValue(
        QStringLiteral("SELECT MAX(day) FROM (SELECT day FROM schedule WHERE ") + inSchedule +
            QStringLiteral(" UNION SELECT day FROM schedule_weekly_days WHERE ") + inRecords +
            QStringLiteral(") WHERE day <= ? AND strftime('%w', day) = strftime('%w', ?)"),
        args);
    // MAX over no days still gives a row, holding NULL, so both checks are needed to see that
    // there is no template.
    if (!templateDay.isValid() || templateDay.isNull())
        return {};
    QVariantList rowArgs;
    const QString filter = scopeFilter(scope.centreIds, scope.space, rowArgs);
    rowArgs.append(templateDay);
    QList<RosterPlacement> placements = RosterPlacement::fromRows(
        tx.select(QStringLiteral("SELECT * FROM schedule WHERE ") + filter +
                      QStringLiteral(" AND day = ? ORDER BY slot ASC"),
                  rowArgs));
    // The rows are handed out as the asked day's own, so storing them again puts them on that day
    // and not on the template day.
    for (RosterPlacement& p : placements)
        p.day = scope.day;
    return placements;
}

// Records that the day stands on its own. An authored day also becomes the pattern for the weeks
// after it: later records of the same weekday and space that are not authored are removed with
// their rows. If week 1 is authored, an unauthored week 2 goes and follows week 1 again, while an
// authored week 3 stays.
void ScheduleStore::markDay(const db::WriteTx& tx, const ScheduleDayScope& scope, bool authored) {
    const QString space = nonNull(scope.space);
    const QStringList& centreIds = scope.centreIds;
    const QString ids = db::placeholders(int(centreIds.size()), QStringLiteral(","));
    if (authored) {
        const QVariantList args = idArgs(centreIds) + QVariantList{space, scope.day, scope.day};
        const db::SqlRows later = tx.select(
            QStringLiteral(
                "SELECT DISTINCT day FROM schedule_weekly_days WHERE franchise_id IN (") +
                ids +
                QStringLiteral(") AND teaching_space_slug = ? AND day > ? AND strftime('%w', day) "
                               "= strftime('%w', ?)"),
            args);
        for (const db::SqlRow& record : later) {
            const QVariant laterDay = record.value(QStringLiteral("day"));
            // The three statements below share these arguments, so each must keep the same shape:
            // the scope filter first, the day last.
            QVariantList checkArgs;
            const QString filter = scopeFilter(centreIds, space, checkArgs);
            checkArgs.append(laterDay);
            // An authored record under any of the centre's ids is enough to keep the later day.
            const bool keep =
                tx.selectValue(QStringLiteral("SELECT 1 FROM schedule_weekly_days WHERE ") +
                                   filter + QStringLiteral(" AND day = ? AND authored = 1 LIMIT 1"),
                               checkArgs)
                    .isValid();
            if (keep)
                continue;
            // Rows and record have to go together, because patternDay takes either one as a sign
            // that the day has its own pattern.
            tx.exec(QStringLiteral("DELETE FROM schedule WHERE ") + filter +
                        QStringLiteral(" AND day = ?"),
                    checkArgs);
            tx.exec(QStringLiteral("DELETE FROM schedule_weekly_days WHERE ") + filter +
                        QStringLiteral(" AND day = ?"),
                    checkArgs);
        }
    }
    const QVariantList args = idArgs(centreIds) + QVariantList{space, scope.day};
    // Must be read before the insert below, which replaces the record: a day once authored stays
    // so when it is marked again with false.
    const bool wasAuthored =
        tx.selectValue(
              QStringLiteral("SELECT 1 FROM schedule_weekly_days WHERE franchise_id IN (") + ids +
                  QStringLiteral(") AND teaching_space_slug = ? AND day = ? AND authored = 1 "
                                 "LIMIT 1"),
              args)
            .isValid();
    // The record goes under the canonical id whatever id the older ones had, so a caller that
    // marks a day must fill that field in.
    const QVariantMap record{{QStringLiteral("franchise_id"), scope.canonicalId},
                             {QStringLiteral("day"), scope.day},
                             {QStringLiteral("teaching_space_slug"), space},
                             {QStringLiteral("authored"), (authored || wasAuthored) ? 1 : 0}};
    tx.insert(QStringLiteral("schedule_weekly_days"), record, db::OnConflict::Replace);
}

// Turns an inherited day into stored rows so that part of it can be changed without losing the
// rest. It writes no day record; replaceSlot and storeSlotSession do that through markDay
// afterwards.
void ScheduleStore::materializeDay(const db::WriteTx& tx, const ScheduleDayScope& scope) {
    // Read before the delete, because the day's own rows may themselves be the pattern.
    const QList<RosterPlacement> pattern = patternDay(tx, scope);
    if (scope.centreIds.isEmpty())
        return;
    QVariantList args;
    const QString filter = scopeFilter(scope.centreIds, scope.space, args);
    args.append(scope.day);
    tx.exec(QStringLiteral("DELETE FROM schedule WHERE ") + filter + QStringLiteral(" AND day = ?"),
            args);
    for (RosterPlacement p : pattern) {
        // Rows found under another of the centre's ids are stored again under the canonical one.
        p.centreId = scope.canonicalId;
        insertPlacement(tx, p);
    }
}

// Sets who is in one slot and leaves the day's other slots as shown, apart from learners who move
// in from them. An empty list clears the slot.
void ScheduleStore::replaceSlot(const db::WriteTx& tx, const ScheduleDayScope& scope,
                                const QString& slot, const QList<RosterPlacement>& placements) {
    const QString list = db::placeholders(int(scope.centreIds.size()));
    const QVariantList ids = idArgs(scope.centreIds);
    const QString space = nonNull(scope.space);
    // Has to come first: once the day is marked it no longer inherits, so slots not copied by then
    // would vanish from it.
    materializeDay(tx, scope);
    tx.exec(QStringLiteral("DELETE FROM schedule WHERE franchise_id IN (") + list +
                QStringLiteral(") AND day = ? AND slot = ? AND COALESCE(teaching_space_slug, '') "
                               "= ?"),
            ids + QVariantList{scope.day, slot, space});
    for (const RosterPlacement& p : placements) {
        // A learner has one place per day in a space: someone at 08:15 who is now placed at 09:00
        // loses the 08:15 row. Rows in other spaces stay.
        tx.exec(QStringLiteral("DELETE FROM schedule WHERE franchise_id IN (") + list +
                    QStringLiteral(") AND day = ? AND student_slug = ? AND "
                                   "COALESCE(teaching_space_slug, '') = ?"),
                ids + QVariantList{scope.day, p.learnerSlug, space});
        insertPlacement(tx, p);
    }
    markDay(tx, scope, true);
}

// No copy of the pattern is needed, since nothing of the day is kept. With an empty list the
// record alone remains, and it makes this day and the following weeks empty instead of showing an
// older pattern.
void ScheduleStore::replaceDay(const db::WriteTx& tx, const ScheduleDayScope& scope,
                               const QList<RosterPlacement>& placements) {
    tx.exec(QStringLiteral("DELETE FROM schedule WHERE franchise_id IN (") +
                db::placeholders(int(scope.centreIds.size())) +
                QStringLiteral(") AND day = ? AND COALESCE(teaching_space_slug, '') = ?"),
            idArgs(scope.centreIds) + QVariantList{scope.day, nonNull(scope.space)});
    for (const RosterPlacement& p : placements)
        insertPlacement(tx, p);
    markDay(tx, scope, true);
}

// Gives the slot's placements another session. The pattern is copied first so that inherited rows
// are reached too; a slot without learners has no row to carry the session, though the day is
// still marked.
void ScheduleStore::storeSlotSession(const db::WriteTx& tx, const ScheduleDayScope& scope,
                                     const QString& slot, const QString& sessionSlug) {
    materializeDay(tx, scope);
    // The session is bound before the ids because SET stands before WHERE.
    tx.exec(QStringLiteral("UPDATE schedule SET class_session_slug = ? WHERE ") +
                idFilter(int(scope.centreIds.size())) +
                QStringLiteral(" AND day = ? AND slot = ? AND COALESCE(teaching_space_slug, "
                               "'') = ?"),
            QVariantList{sessionSlug} + idArgs(scope.centreIds) +
                QVariantList{scope.day, slot, nonNull(scope.space)});
    markDay(tx, scope, true);
}

// Takes the session off the placements on all days but keeps the learners in their slots. A blank
// slug changes nothing.
void ScheduleStore::clearSession(const db::WriteTx& tx, const QStringList& centreIds,
                                 const QString& sessionSlug) {
    const QString slug = sessionSlug.trimmed();
    if (slug.isEmpty() || centreIds.isEmpty())
        return;
    tx.exec(QStringLiteral("UPDATE schedule SET class_session_slug = '' WHERE ") +
                idFilter(int(centreIds.size())) + QStringLiteral(" AND ") +
                columnTest(ScheduleColumn::classSession, false),
            idArgs(centreIds) + QVariantList{slug});
}

// Touches only rows stored for the day itself: the pattern is not copied and the day is not
// marked, so an inherited day is left as it is.
void ScheduleStore::clearSessionOnDay(const db::WriteTx& tx, const ScheduleDayScope& scope,
                                      const QString& sessionSlug) {
    tx.exec(QStringLiteral("UPDATE schedule SET class_session_slug = '' WHERE ") +
                idFilter(int(scope.centreIds.size())) +
                QStringLiteral(" AND class_session_slug = ? AND day = ? AND "
                               "COALESCE(teaching_space_slug, '') = ?"),
            idArgs(scope.centreIds) + QVariantList{sessionSlug, scope.day, nonNull(scope.space)});
}

// Removes the space's placements together with its day records; records left behind would still
// make spaceDays list those days. A blank slug returns early, as it would otherwise match rows
// that belong to no space.
void ScheduleStore::clearSpace(const db::WriteTx& tx, const QStringList& centreIds,
                               const QString& spaceSlug) {
    const QString slug = spaceSlug.trimmed();
    if (slug.isEmpty() || centreIds.isEmpty())
        return;
    const QString ids = idFilter(int(centreIds.size()));
    tx.exec(QStringLiteral("DELETE FROM schedule_weekly_days WHERE ") + ids +
                QStringLiteral(" AND teaching_space_slug = ?"),
            idArgs(centreIds) + QVariantList{slug});
    tx.exec(QStringLiteral("DELETE FROM schedule WHERE ") + ids + QStringLiteral(" AND ") +
                columnTest(ScheduleColumn::teachingSpace, false),
            idArgs(centreIds) + QVariantList{slug});
}

// Placements that have no payload form are left out, so the result can be shorter than the input.
QList<Json> ScheduleStore::payloadRows(const QList<RosterPlacement>& placements) {
    QList<Json> rows;
    for (const RosterPlacement& p : placements)
        if (std::optional<Json> row = p.toPayload())
            rows << std::move(*row);
    return rows;
}

// Queues the day for sending as it stands in this transaction, so it has to be called after the
// changes. Because the outbox row is staged in the same transaction, the change and its message
// are committed together.
ScheduleStore::StagedDay ScheduleStore::stageDay(db::WriteTx& tx, sync::NodeSyncService& outbox,
                                                 sync::OutboxRow row,
                                                 const ScheduleDayScope& scope) {
    StagedDay out;
    out.rows = payloadRows(storedDay(tx, scope));
    // Starts as an array so that a day without placements is sent as an empty list and not as a
    // missing value.
    Json rows = Json::array();
    for (const Json& r : out.rows)
        rows.push_back(r);
    row.stampedPayload["rows"] = std::move(rows);
    out.staged = outbox.stage(tx, row);
    return out;
}

} // namespace tessaly::institution
