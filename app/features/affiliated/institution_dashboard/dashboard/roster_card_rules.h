#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/dashboard_state.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/features/schedule/attendance_response.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::institution::roster_card {

// What identifies a learner of the centre's list: "slug", else "studentNumber", as text.
QString learnerKey(const QVariantMap& learner);
// What identifies a placed learner: its slug, else its number.
inline QString learnerKey(const roster::RosterEntry& entry) {
    return entry.key();
}
// The tone of a key as the roster draws it.
QRgb toneFromKey(const QString& key);
bool isViewingToday(const QDateTime& now, const QDateTime& selectedDay);
QString dayLabel(const QDateTime& day);
QString dayLabel(const QDateTime& day, const dashboard::WeekdayNames& names);

// The day label, the linked space's name when there is one, and the week.
QString dayTitle(const QDateTime& day, const QString& spaceName);

// The slot's own label when the day's exact slot has one, else its start as a clock label.
QString slotTimeString(const InstitutionDashboardState& s, int index);
// The slot holding now (start inclusive, end exclusive), or -1.
int currentSlotIndex(const QDateTime& now, const InstitutionDashboardState& s);
// Minutes of a slot: its exact slot's length, else the state's slot length.
qint64 slotMinutes(const InstitutionDashboardState& s, int index);

// What the roster reads of the timetable for one redraw: the timing profile of the roster's
// space and that space's slug.
struct RosterTimetable {
    const InstitutionTimetableState* timetable = nullptr;
    std::optional<affiliated::TimetableProfile> rosterProfile;
    QString activeSpaceSlug;
};

// The class session of a slot: the exact slot's own, else the profile's weekly assignment.
std::optional<contract::ClassSession>
rosterSessionForSlot(const RosterTimetable& t, const InstitutionDashboardState& s, int index);
// The space the roster belongs to; made up from the timing profile when the timetable does not
// list it yet.
std::optional<contract::TeachingSpace> rosterLinkedTeachingSpace(const RosterTimetable& t);
// The roster's timing profile and space of a timetable state (none without one).
RosterTimetable rosterTimetableOf(const InstitutionTimetableState* timetable);

// Slots with learners or a class session; every slot when none has either.
QList<int> availableRosterSessionSlots(const RosterTimetable& t,
                                       const InstitutionDashboardState& s);
int resolvedRosterSessionFocus(const RosterTimetable& t, const InstitutionDashboardState& s,
                               const QDateTime& now);

// The anchor learner of the guided tour: the focus in the session view, else the lowest slot
// with learners.
struct RosterAnchor {
    std::optional<int> slotIndex;
    std::optional<QString> slug;
};
RosterAnchor rosterAnchor(const InstitutionDashboardState& s, int focus);

// The parent's latest answer for a learner's booking on a day ("yyyy-MM-dd") in the slot whose
// clock label is slotText: matched by the learner's ids and those of the learner placed in that
// slot, the booking's class session and the roster's space. None without one. The learner is a
// row of the centre's list, or a placed learner, whose own class session then counts too.
std::optional<schedule::AttendanceResponse>
scheduleRequestFor(const QList<schedule::AttendanceResponse>& responses, const RosterTimetable& t,
                   const InstitutionDashboardState& s, const QString& day, const QString& slotText,
                   const QVariantMap& learner);
std::optional<schedule::AttendanceResponse>
scheduleRequestFor(const QList<schedule::AttendanceResponse>& responses, const RosterTimetable& t,
                   const InstitutionDashboardState& s, const QString& day, const QString& slotText,
                   const roster::RosterEntry& learner);

} // namespace tessaly::institution::roster_card
