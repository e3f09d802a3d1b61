#pragma once

#include "app/db_helper/sql.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"
#include "app/features/affiliated/timetable_models.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tessaly::db {
class WriteTx;
}

// What the roster does to the centre's timetable besides timing it: a slot's class session, the
// linked teaching space, deleting sessions and spaces with their local clean-ups, where a session
// is used and the roster's default session.
namespace tessaly::institution::timetable_edits {

using affiliated::SlotAssignments;
using affiliated::TimetableProfile;
using contract::ClassSession;
using contract::TeachingSpace;

inline const QString kSessionFallbackColour = QStringLiteral("#5FBF3F");
inline const QString kSpaceFallbackColour = QStringLiteral("#673AB7");

// ---- Slot sessions ----

// The assignments after giving the slot of `day` the session (trimmed) from that day on: a
// session drops the slot's undated entry; "" stores the empty text and keeps it.
SlotAssignments assignSlotSession(const SlotAssignments& current, const QDate& day,
                                  const QString& slotLabel, const QString& sessionSlug);

// The roster timing profile made for a space that has none: 08:00, 45-minute slots.
TimetableProfile newRosterProfileForSpace(const TeachingSpace& space,
                                          const InstitutionTimetableState& state,
                                          const QString& currentUserSlug);

// ---- Where a session is used ----

struct SessionUsageEntry {
    QString spaceSlug;
    QString spaceName;
    QString day;
    QString slot;
    int studentCount = 0;
    bool operator==(const SessionUsageEntry&) const = default;
};

// One entry per space, day and slot (all trimmed); a slot left empty adds nothing. A count given
// for a present entry replaces its count; none leaves it.
class SessionUsageList {
public:
    explicit SessionUsageList(const QList<TeachingSpace>& spaces);
    void addUsage(const QString& spaceSlug, const QString& day, const QString& slot,
                  std::optional<int> studentCount = std::nullopt);
    // By day, then slot.
    QList<SessionUsageEntry> sorted() const;

private:
    QHash<QString, QString> spaceNames_;
    QList<SessionUsageEntry> entries_;
    QHash<QString, int> index_;
};

// The profiles' assignments of the session, then the grouped schedule rows (day, week_day, slot,
// teaching_space_slug, student_count).
QList<SessionUsageEntry> sessionUsage(const InstitutionTimetableState& state,
                                      const ClassSession& session, const db::SqlRows& bookedGroups);

// The grouped count of the session's rows under the centre's ids.
QCoro::Task<db::SqlRows> bookedSessionGroups(ScheduleStore& schedule, QStringList franchiseIds,
                                             QString sessionSlug);
// Its SQL and arguments (for the query plan).
QString bookedSessionGroupsSql(int idCount, bool blankSlug);

// ---- Deleting ----

bool profileRefersToSession(const TimetableProfile& profile, const QString& sessionSlug);
bool profileRefersToSpace(const TimetableProfile& profile, const QString& spaceSlug);

// The first session of the timetable other than the deleted one in the profile's space; else an
// empty one in #5FBF3F with the profile's duration, language, level and space.
ClassSession replacementSession(const InstitutionTimetableState& state, const QString& deletedSlug,
                                const TimetableProfile& profile);
// The profile without the session: its assignments to it dropped and, when it was the profile's
// own session, the replacement's fields taken.
TimetableProfile profileWithoutSession(const TimetableProfile& profile, const QString& deletedSlug,
                                       const ClassSession& replacement);
// The profile of a deleted space: no space, no session, no assignments; timing kept.
TimetableProfile profileWithoutSpace(const TimetableProfile& profile);

using institution::ScheduleColumn;
// The local schedule rows of the ids whose column (null read as '') is the slug.
QCoro::Task<int> countScheduleRows(ScheduleStore& schedule, QStringList franchiseIds,
                                   ScheduleColumn column, QString slug);
// class_session_slug set to '' on the session's rows; the rows stay.
void clearSessionFromSchedule(const db::WriteTx& tx, const QStringList& franchiseIds,
                              const QString& sessionSlug);
// The space's weekly rows, then its schedule rows, deleted.
void clearSpaceFromSchedule(const db::WriteTx& tx, const QStringList& franchiseIds,
                            const QString& spaceSlug);

// The confirmation's texts through the dashboard's copy (keys "tt.*").
using TextLookup = std::function<QString(const QString& key)>;
QString deleteSessionMessage(const TextLookup& text, int profileCount, int rowCount);
QString deleteSpaceMessage(const TextLookup& text, int rowCount);

// ---- The dashboard's operations ----
// Each holds the dashboard weakly and, after every wait, does nothing more on screen once it has
// gone. Messages go to the dashboard's snack bar in its language.

using Dashboard = QPointer<InstitutionDashboardController>;
// _confirmTimetableDelete(title, message): yes only for "Delete".
using ConfirmDelete = std::function<QCoro::Task<bool>(QString title, QString message)>;

// _saveRosterTeachingSpaceLink.
QCoro::Task<void> saveRosterTeachingSpaceLink(Dashboard dashboard, InstitutionTimetableState state,
                                              TeachingSpace space);
// _saveRosterSlotSessionAssignment: the profile, then one roster write of the day's rows with
// the day's outbox row. None or "" clears the slot from the shown day on.
QCoro::Task<void> saveRosterSlotSessionAssignment(Dashboard dashboard,
                                                  InstitutionTimetableState state, int slotIndex,
                                                  std::optional<QString> sessionSlug);
// _deleteSession and _deleteTeachingSpace.
QCoro::Task<void> deleteSession(Dashboard dashboard, ClassSession session, ConfirmDelete confirm);
QCoro::Task<void> deleteTeachingSpace(Dashboard dashboard, TeachingSpace space,
                                      ConfirmDelete confirm);
// _countLocalScheduleRowsForSession / ...ForTeachingSpace: 0 for a blank slug or a failure.
QCoro::Task<int> countLocalScheduleRowsForSession(Dashboard dashboard, QString sessionSlug);
QCoro::Task<int> countLocalScheduleRowsForTeachingSpace(Dashboard dashboard, QString spaceSlug);
// The usage entries of the sheet; a failed lookup leaves the profiles' entries.
QCoro::Task<QList<SessionUsageEntry>> loadSessionUsage(Dashboard dashboard, ClassSession session);
// _setRosterDefaultSession; failures reach the caller.
QCoro::Task<void> setRosterDefaultSession(Dashboard dashboard, ClassSession session);

// "Timetable could not be saved: " and the failure's user text, on the dashboard's snack bar.
void showProfileSaveFailure(Dashboard dashboard, std::exception_ptr failure);

} // namespace tessaly::institution::timetable_edits
