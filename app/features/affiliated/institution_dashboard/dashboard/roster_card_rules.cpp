/*
 * Works out what the roster cards show from the dashboard state and the timetable: labels, slot
 * lengths, the class session of a slot, the slot in focus and a parent's answer to a booking.
 * rosterTimetableOf gathers the timetable's part once, and the result is passed along with the
 * state. rosterSessionForSlot is the shared step: it decides which slots count as available, which
 * in turn limits the focus, and it supplies a session for looking up answers. One slot index ties
 * slotStarts, exactSlots and slotAssignments together.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/roster_card_rules.h"

#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"

#include <array>

namespace tessaly::institution::roster_card {

namespace {

// The ids an answer may name a placed learner by: its slug and number, and the other spellings
// of them a back-end sends, which the record keeps beside its columns.
QSet<QString> placedAliases(const db::LearnerRow& learner) {
    // A column that is not set adds nothing, so a learner known only by number brings no empty
    // slug into the match.
    QVariantMap ids;
    if (learner.slug.isSet())
        ids.insert(QStringLiteral("slug"), *learner.slug.value);
    if (learner.studentNumber.isSet())
        ids.insert(QStringLiteral("studentNumber"), *learner.studentNumber.value);
    if (!learner.extra.isEmpty())
        for (const char* key :
             {"studentSlug", "student_slug", "student_number", "externalSlug", "externalId"}) {
            const auto at = learner.extra.constFind(QString::fromLatin1(key));
            if (at != learner.extra.cend())
                ids.insert(at.key(), at.value());
        }
    return schedule::AttendanceResponse::aliases(ids);
}

// Finds the first slot whose start reads as slotText, then the learner placed there whose ids
// overlap the given ones. That placement supplies the session and further ids. The session passed
// in counts when no placement matches, and the slot's own session when there is still none. A
// slotText that fits no slot leaves the ids and session as given.
std::optional<schedule::AttendanceResponse>
requestFor(const QList<schedule::AttendanceResponse>& responses, const RosterTimetable& t,
           const InstitutionDashboardState& s, const QString& day, const QString& slotText,
           const QSet<QString>& aliases, QString session) {
    int index = -1;
    for (int i = 0; i < s.slotStarts.size() && index < 0; ++i)
        if (roster::rosterClockLabel(s.slotStarts[i]) == slotText)
            index = i;
    QSet<QString> bookingAliases = aliases;
    if (index >= 0)
        for (const roster::RosterEntry& placed : s.slotAssignments.value(index)) {
            const QSet<QString> ids = placedAliases(placed.learner);
            if (ids.intersects(aliases)) {
                // The placement's session replaces the one passed in even when it is empty; the
                // step after the loop then takes the slot's session instead.
                session = placed.sessionSlug;
                bookingAliases = ids;
                break;
            }
        }
    if (session.isEmpty() && index >= 0)
        if (const auto linked = rosterSessionForSlot(t, s, index))
            session = linked->slug;
    return schedule::AttendanceResponse::forBooking(responses, day, t.activeSpaceSlug, session,
                                                    slotText, aliases | bookingAliases);
}

} // namespace

QString learnerKey(const QVariantMap& learner) {
    return dashboard::rosterStudentKey(learner);
}

QRgb toneFromKey(const QString& key) {
    return dashboard::toneFromKey(key);
}

// The selected day is turned into local time before its date is taken, because the calendar day
// depends on the zone: 23:30 UTC is already the next day at UTC+1.
bool isViewingToday(const QDateTime& now, const QDateTime& selectedDay) {
    return dashboard::isViewingToday(now, selectedDay.toLocalTime().date());
}

QString dayLabel(const QDateTime& day) {
    return dashboard::dayLabel(day.toLocalTime().date());
}

QString dayLabel(const QDateTime& day, const dashboard::WeekdayNames& names) {
    return dashboard::dayLabel(day.toLocalTime().date(), names);
}

// A space named "Room A" in week 12 gives the day label followed by " • Room A • Week 12"; a blank
// name drops out together with its bullet.
QString dayTitle(const QDateTime& day, const QString& spaceName) {
    QString title = dayLabel(day);
    const QString space = spaceName.trimmed();
    if (!space.isEmpty())
        title += QStringLiteral(" • ") + space;
    return title + QStringLiteral(" • Week ") +
           QString::number(dashboard::weekOfYear(day.toLocalTime().date()));
}

// exactSlots may be shorter than slotStarts or hold an empty place, so both are tested before use.
// An index outside both lists gives an empty string.
QString slotTimeString(const InstitutionDashboardState& s, int index) {
    if (index >= 0 && index < s.exactSlots.size() && s.exactSlots[index])
        return s.exactSlots[index]->slot();
    if (index >= 0 && index < s.slotStarts.size())
        return roster::rosterClockLabel(s.slotStarts[index]);
    return QString();
}

qint64 slotMinutes(const InstitutionDashboardState& s, int index) {
    if (index >= 0 && index < s.exactSlots.size() && s.exactSlots[index])
        return std::chrono::duration_cast<std::chrono::minutes>(s.exactSlots[index]->duration())
            .count();
    return s.slotLength.count();
}

int currentSlotIndex(const QDateTime& now, const InstitutionDashboardState& s) {
    return dashboard::currentSlotIndex(now, s.slotStarts, s.exactSlots, s.slotLength);
}

// Looks in two places, in order: the day's exact slot when it has students, then the profile's
// weekly assignment for the selected day and slot label. An index outside slotStarts has no
// session.
std::optional<contract::ClassSession>
rosterSessionForSlot(const RosterTimetable& t, const InstitutionDashboardState& s, int index) {
    if (index < 0 || index >= s.slotStarts.size())
        return std::nullopt;
    const QList<contract::ClassSession> sessions =
        t.timetable ? t.timetable->classSessions : QList<contract::ClassSession>();
    auto bySlug = [&](const QString& slug) -> std::optional<contract::ClassSession> {
        // Only the listed slug is trimmed here, so callers must pass one that is trimmed already.
        for (const auto& session : sessions)
            if (session.slug.trimmed() == slug)
                return session;
        return std::nullopt;
    };
    if (index < s.exactSlots.size() && s.exactSlots[index] &&
        !s.exactSlots[index]->students.isEmpty()) {
        const roster::ExactRosterSlot& exact = *s.exactSlots[index];
        const QString slug = exact.sessionSlug().trimmed();
        const std::optional<contract::ClassSession> matched = bySlug(slug);
        // Such a slot is settled inside this branch and never falls back to the weekly assignment.
        // Name and colour come from the booking first, then from the listed session, then from a
        // fixed default; code, language and level stay empty when no listed session matches.
        if (exact.fromCorvanta()) {
            if (slug.isEmpty())
                return std::nullopt;
            const QVariantMap booking = exact.booking().value_or(QVariantMap());
            contract::ClassSession made;
            made.slug = exact.sessionSlug();
            const QString bookedName = booking.value(QStringLiteral("classSessionName")).toString();
            made.name = !bookedName.isEmpty() ? bookedName
                        : matched             ? matched->name
                                              : QStringLiteral("Scheduled session");
            made.code = matched ? matched->code : QString();
            const QString bookedColour =
                booking.value(QStringLiteral("classSessionColour")).toString();
            made.colour = !bookedColour.isEmpty() ? bookedColour
                          : matched               ? matched->colour
                                                  : QStringLiteral("#5FBF3F");
            made.duration = static_cast<int>(
                std::chrono::duration_cast<std::chrono::minutes>(exact.duration()).count());
            made.language = matched ? matched->language : QString();
            made.levelCode = matched ? matched->levelCode : QString();
            made.teachingSpaceSlug = t.activeSpaceSlug;
            return made;
        }
        // A slug that is not in the timetable's list does not end the search; the weekly
        // assignment still gets its turn.
        if (matched)
            return matched;
    }
    const affiliated::SlotAssignments assignments =
        t.rosterProfile ? t.rosterProfile->assignments() : affiliated::SlotAssignments();
    const QString slug =
        affiliated::recurringSlotSession(assignments, s.selectedDay, slotTimeString(s, index))
            .trimmed();
    if (slug.isEmpty())
        return std::nullopt;
    return bySlug(slug);
}

std::optional<contract::TeachingSpace> rosterLinkedTeachingSpace(const RosterTimetable& t) {
    if (!t.timetable)
        return std::nullopt;
    return dashboard::rosterLinkedTeachingSpace(*t.timetable);
}

// The result keeps the caller's pointer without owning the state, so it must not outlive it.
RosterTimetable rosterTimetableOf(const InstitutionTimetableState* timetable) {
    RosterTimetable t;
    t.timetable = timetable;
    if (timetable) {
        t.rosterProfile = dashboard::rosterTimingProfile(*timetable);
        t.activeSpaceSlug = dashboard::activeRosterTeachingSpaceSlug(*timetable);
    }
    return t;
}

QList<int> availableRosterSessionSlots(const RosterTimetable& t,
                                       const InstitutionDashboardState& s) {
    QList<int> found;
    for (int i = 0; i < s.slotStarts.size(); ++i) {
        if (!s.slotAssignments.value(i).isEmpty() || rosterSessionForSlot(t, s, i))
            found.append(i);
    }
    if (!found.isEmpty())
        return found;
    for (int i = 0; i < s.slotStarts.size(); ++i)
        found.append(i);
    return found;
}

// Keeps the current focus while its slot is available, else takes the slot holding now when today
// is shown, else the first available one. With slots 2 and 5 available, focus 3 and now in slot 4,
// the answer is 2. It is -1 only when the day has no slots.
int resolvedRosterSessionFocus(const RosterTimetable& t, const InstitutionDashboardState& s,
                               const QDateTime& now) {
    const QList<int> available = availableRosterSessionSlots(t, s);
    if (available.isEmpty())
        return -1;
    if (available.contains(s.focusedSessionIndex))
        return s.focusedSessionIndex;
    if (isViewingToday(now, s.selectedDay)) {
        const int current = currentSlotIndex(now, s);
        if (available.contains(current))
            return current;
    }
    return available.first();
}

RosterAnchor rosterAnchor(const InstitutionDashboardState& s, int focus) {
    RosterAnchor anchor;
    // In the session view a focused slot without learners still becomes the anchor, with no slug.
    if (s.rosterViewMode == DashboardRosterView::session) {
        if (focus >= 0)
            anchor.slotIndex = focus;
    } else {
        for (auto it = s.slotAssignments.cbegin(); it != s.slotAssignments.cend(); ++it) {
            if (!it.value().isEmpty()) {
                anchor.slotIndex = it.key();
                break;
            }
        }
    }
    if (anchor.slotIndex) {
        const QList<roster::RosterEntry> learners = s.slotAssignments.value(*anchor.slotIndex);
        if (!learners.isEmpty())
            anchor.slug = learners.first().key();
    }
    return anchor;
}

// A row of the centre's list brings no session of its own, so an empty one is passed and
// requestFor has to find it from the placement or the slot.
std::optional<schedule::AttendanceResponse>
scheduleRequestFor(const QList<schedule::AttendanceResponse>& responses, const RosterTimetable& t,
                   const InstitutionDashboardState& s, const QString& day, const QString& slotText,
                   const QVariantMap& learner) {
    if (responses.isEmpty())
        return std::nullopt;
    return requestFor(responses, t, s, day, slotText,
                      schedule::AttendanceResponse::aliases(learner), QString());
}

std::optional<schedule::AttendanceResponse>
scheduleRequestFor(const QList<schedule::AttendanceResponse>& responses, const RosterTimetable& t,
                   const InstitutionDashboardState& s, const QString& day, const QString& slotText,
                   const roster::RosterEntry& learner) {
    if (responses.isEmpty())
        return std::nullopt;
    return requestFor(responses, t, s, day, slotText, placedAliases(learner.learner),
                      learner.sessionSlug);
}

} // namespace tessaly::institution::roster_card
