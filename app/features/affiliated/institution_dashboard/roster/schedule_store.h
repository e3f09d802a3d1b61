#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_placement.h"
#include "app/sync/outbox_staging.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessaly::db {
class DBHelper;
class ReadTx;
class WriteTx;
} // namespace tessaly::db
namespace tessaly::sync {
class NodeSyncService;
}

namespace tessaly::institution {

// What a count or a clean-up matches (the column names are a fixed list, never input).
enum class ScheduleColumn { classSession, teachingSpace };

// The rows of one day of one teaching space of a centre. A centre's rows may be stored under
// any of its ids (its canonical id and its aliases): they are matched under all of them, and
// new rows take the canonical one. The main roster's space is the empty text (a null text is
// taken as it).
struct ScheduleDayScope {
    QStringList centreIds;
    QString canonicalId;
    QString day; // yyyy-MM-dd
    QString space;
};

// A day and a teaching space that rows were found on.
struct ScheduleDaySpace {
    QString day;
    QString space;
};

// How a seed of a day from the start-up snapshot ended.
enum class ScheduleSeedOutcome { nothing, weeklyPattern, dayHasRows, written };

// The centre's roster rows (`schedule`) and the record of the days edited on this device
// (`schedule_weekly_days`): the one place their SQL is written.
//
// A roster repeats weekly: a day reads the rows of the latest day on or before it that falls on
// the same weekday and has rows or a record. A day edited here is recorded as authored; editing
// it discards the later same-weekday days that were not, so they follow the new template.
class ScheduleStore {
public:
    explicit ScheduleStore(db::DBHelper& database) : database_(database) {}

    // ---- Each one read or write of its own ----
    QCoro::Task<void> open();
    // The fallbacks, then the ids `franchises` holds for them; the fallbacks when the read fails.
    QCoro::Task<QStringList> centreIds(QStringList fallbacks);
    // The day's placements as the weekly pattern gives them, by slot.
    QCoro::Task<QList<RosterPlacement>> readDay(QStringList centreIds, QString day, QString space);
    // Whether the day's own rows or record for the space are held (pulled or written before),
    // rather than only an earlier week's pattern.
    QCoro::Task<bool> holdsOwnDay(QStringList centreIds, QString day, QString space);
    // The rows whose column (null read as '') is the slug; 0 for a blank slug.
    QCoro::Task<int> countRows(QStringList centreIds, ScheduleColumn column, QString slug);
    // The session's rows grouped (day, week_day, slot, teaching_space_slug, student_count).
    QCoro::Task<db::SqlRows> sessionGroups(QStringList centreIds, QString sessionSlug);
    static QString sessionGroupsSql(int idCount, bool blankSlug);
    // The distinct days and spaces of the session's rows, by day and space.
    QCoro::Task<QList<ScheduleDaySpace>> sessionDays(QStringList centreIds, QString sessionSlug);
    // The days the space has rows or a record on, in order.
    QCoro::Task<QStringList> spaceDays(QStringList centreIds, QString spaceSlug);
    // A change made of the operations below, in one write.
    QCoro::Task<void> write(std::function<void(const db::WriteTx&)> change);
    // Moves the rows stored under each other id to `target`, one write per id under the write
    // lock; a failure for one id is logged and the next tried.
    QCoro::Task<void> moveToCentreId(QString target, QStringList centreIds);
    // The day replaced for every space of the centre by the placements (the centre's id and the
    // day as given), and the day recorded (not authored) for every known space, in one write
    // under the write lock, unless `stillCurrent` is off by then.
    QCoro::Task<void> replaceCentreDay(ScheduleDayScope scope, QList<RosterPlacement> placements,
                                       std::function<bool()> stillCurrent);
    // The placements written for a day that has neither rows of its own nor a weekly pattern,
    // checked inside the write under the write lock.
    QCoro::Task<ScheduleSeedOutcome> seedDay(QStringList centreIds, QString day,
                                             QList<RosterPlacement> placements);

    // ---- Inside the caller's transaction ----
    // The day's own rows, in the order they were written.
    static QList<RosterPlacement> storedDay(const db::ReadTx& tx, const ScheduleDayScope& scope);
    // The day's rows as the weekly pattern gives them: copies of its template day's rows with
    // the day set, by slot; none without ids or a template day.
    static QList<RosterPlacement> patternDay(const db::ReadTx& tx, const ScheduleDayScope& scope);
    // Records the day. An authored mark first drops the rows and records of later days of the
    // same weekday that are not authored; a mark that is not authored never downgrades one.
    static void markDay(const db::WriteTx& tx, const ScheduleDayScope& scope, bool authored);
    // The day's pattern rows made its own rows, under the canonical id.
    static void materializeDay(const db::WriteTx& tx, const ScheduleDayScope& scope);
    // A slot write: the pattern made the day's own, the slot's rows and the placed learners'
    // other rows of the day replaced by the placements, the day marked authored.
    static void replaceSlot(const db::WriteTx& tx, const ScheduleDayScope& scope,
                            const QString& slot, const QList<RosterPlacement>& placements);
    // The day's rows of the space replaced by the placements, the day marked authored.
    static void replaceDay(const db::WriteTx& tx, const ScheduleDayScope& scope,
                           const QList<RosterPlacement>& placements);
    // The slot's class session set on the day (the pattern made its own), the day marked.
    static void storeSlotSession(const db::WriteTx& tx, const ScheduleDayScope& scope,
                                 const QString& slot, const QString& sessionSlug);
    // class_session_slug set to '' on the session's rows, everywhere or on the scope's day and
    // space only; the rows stay.
    static void clearSession(const db::WriteTx& tx, const QStringList& centreIds,
                             const QString& sessionSlug);
    static void clearSessionOnDay(const db::WriteTx& tx, const ScheduleDayScope& scope,
                                  const QString& sessionSlug);
    // The space's records, then its rows, deleted.
    static void clearSpace(const db::WriteTx& tx, const QStringList& centreIds,
                           const QString& spaceSlug);

    // The day's SCHEDULE_SYNC_DAY row staged with the day's rows read back as its payload's
    // rows (they are also what the cloud copy gets).
    struct StagedDay {
        sync::StagedRow staged;
        QList<Json> rows;
    };
    static StagedDay stageDay(db::WriteTx& tx, sync::NodeSyncService& outbox, sync::OutboxRow row,
                              const ScheduleDayScope& scope);
    // The day's rows as its payload reads them.
    static QList<Json> payloadRows(const QList<RosterPlacement>& placements);

private:
    db::DBHelper& database_;
};

} // namespace tessaly::institution
