#pragma once

#include "app/core/json.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/roster/exact_roster_layout.h"
#include "app/roster/roster_entry.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {
class WriteTx;
}
namespace tessaly::institution {
class ScheduleStore;
}

// The weekly roster generator: the linked teaching space's weekly pattern laid out as a
// Monday-to-Friday week, saved back as each day's own pattern in one write.
namespace tessaly::institution::week {

using contract::ClassSession;

struct WeeklyRosterSlotPreview {
    QString label;
    // The learners placed, with the slot's class session and booking as their marks.
    QList<roster::RosterEntry> students;
    std::optional<ClassSession> session;
};

struct WeeklyRosterDayPreview {
    QDate date;
    QList<WeeklyRosterSlotPreview> daySlots; // not `slots`: Qt reserves the word
    QList<dashboard::DaySpecialSession> specials;
    // The back-end's day could not be pulled and the device holds nothing of its own for it:
    // its learners are unknown, so it has no slots and is shown, printed and never saved as such.
    bool unread = false;
};

// Always five days, Monday to Friday; built once per opening of the sheet.
using WeeklyRosterPreview = QList<WeeklyRosterDayPreview>;

// The Monday of the week (Monday to Sunday) that holds the date.
QDate startOfWorkWeek(const QDate& day);
QList<QDate> workWeekDays(const QDate& day);

// The slot's recurring class session on the day from the roster timing's assignments.
std::optional<ClassSession> rosterSessionForSlotOnDay(const InstitutionTimetableState& state,
                                                      const QDate& day, const QString& slotLabel);

// One exact slot of a day with its learners joined to the centre's list (a learner missing from
// it is named after its number).
WeeklyRosterSlotPreview slotPreview(const roster::ExactRosterSlot& slot, const QDate& day,
                                    const InstitutionTimetableState& state,
                                    const QList<QVariantMap>& students);

// What one week is built from, read when the generator opens.
struct WeekInputs {
    InstitutionTimetableState timetable;
    QDate selectedDay;
    QList<QVariantMap> students;
    dashboard::RosterTiming timing;
    QStringList franchiseIds;
    // Days whose learners could not be read (see WeeklyRosterDayPreview::unread).
    QSet<QDate> unreadDays;
};
QCoro::Task<WeeklyRosterPreview> buildWeeklyRosterPreview(ScheduleStore& schedule, WeekInputs in);

// The rows of a day sent to the back-end, in slot and learner order; learners without a
// schedule slug are left out.
QList<Json> dayRowsForSync(const WeeklyRosterDayPreview& day, const QString& teachingSpaceSlug);

// The day's rows of the space replaced by the preview's, the day marked authored; inside the
// caller's write.
void savePatternForDay(const db::WriteTx& tx, const WeeklyRosterDayPreview& day,
                       const QStringList& franchiseIds, const QString& canonicalId,
                       const QString& teachingSpaceSlug);

// ---- The dashboard's operations ----

using Dashboard = QPointer<InstitutionDashboardController>;

// Whether any day of the week could not be read.
bool hasUnreadDay(const WeeklyRosterPreview& preview);

// The preview of the dashboard's selected week; none once the dashboard has gone. Each day is
// pulled from the back-end first, as opening it in the day view would, so that days never opened
// on this device show their learners; a day neither pulled nor held on the device comes back
// unread. A failed local read reaches the caller.
QCoro::Task<std::optional<WeeklyRosterPreview>>
buildWeeklyRosterPreview(Dashboard dashboard, InstitutionTimetableState state);

// "Save Week": one job of the roster's write chain. The five days land locally in one write
// with their SCHEDULE_SYNC_DAY rows, then go out Monday first. True when the sheet may close;
// false when the local save failed (the dashboard says so; nothing is stored or queued) or a day
// of the week was not read (saving it would send that day's bookings away as empty).
// `notice`, when given, carries the messages instead of the dashboard's snack bar (a sheet over
// the dashboard shows them where they can be seen).
QCoro::Task<bool> saveGeneratedWeek(Dashboard dashboard, InstitutionTimetableState state,
                                    WeeklyRosterPreview preview,
                                    std::function<void(const QString&)> notice = {});

} // namespace tessaly::institution::week
