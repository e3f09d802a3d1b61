#pragma once

#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/features/affiliated/timetable_models.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Which teaching space the roster shows, which profile times it, and the day's slots from it.
namespace tessaly::institution::dashboard {

using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;

// The roster's own timing when no profile gives one (the state's _dayStartTime, _slotLength).
struct RosterTiming {
    QString dayStartTime = QStringLiteral("07:30");
    std::chrono::minutes slotLength{45};
};

inline constexpr int kMinSlotMinutes = 5;
inline constexpr int kMaxSlotMinutes = 240;
inline const QString kDayEnd = QStringLiteral("17:00");

// The state's active space, else the roster timing profile's space, trimmed; "" for none.
QString activeRosterTeachingSpaceSlug(const InstitutionTimetableState& state);
// With an active space only that space's roster profile; else the active profile when it is a
// roster profile, the first "roster_time", the first roster profile, none.
std::optional<TimetableProfile> rosterTimingProfile(const InstitutionTimetableState& state);
// "roster_time" or "roster_space_..." (trimmed).
bool isRosterProfileId(const QString& id);
QString activeRosterProfileId(const InstitutionTimetableState& state);
// "roster_time" for "", else "roster_space_" and the slug with runs of other characters than
// letters and digits as one "_": Room A-1 gives roster_space_Room_A_1.
QString rosterProfileIdForTeachingSpace(const QString& slug);

// The teaching space whose roster is shown: the timetable's space of the active roster slug, else
// one made up from the roster timing profile; none without an active roster slug.
std::optional<contract::TeachingSpace>
rosterLinkedTeachingSpace(const InstitutionTimetableState& state);
// The timetable's class sessions of one space (trimmed slugs compared), in order.
QList<contract::ClassSession> sessionsForTeachingSpace(const InstitutionTimetableState& state,
                                                       const QString& teachingSpaceSlug);

// "H:mm"/"HH:mm" with hour 0-23 and minute 0-59 as "HH:mm"; else `fallback`.
QString normalizeRosterStartTime(const QString& text, const QString& fallback);
QString effectiveRosterStartTime(const std::optional<TimetableProfile>& profile,
                                 const RosterTiming& timing);
std::chrono::minutes effectiveRosterSlotLength(const std::optional<TimetableProfile>& profile,
                                               const RosterTiming& timing);

// A special session of a day, its start normalised, with its start on the day.
struct DaySpecialSession {
    TimetableSpecialSession session;
    QDateTime start;
};
// Minutes since midnight of a start text; an unreadable hour or minute counts 0.
int specialSessionSortKey(const QString& startTime);
// By start, ties by title in lower case.
QList<TimetableSpecialSession> sortSpecialSessions(const QList<TimetableSpecialSession>& sessions);
// The profile's special sessions on the day, by start; none without a profile.
QList<DaySpecialSession> specialSessionsForDay(const QDate& day,
                                               const std::optional<TimetableProfile>& profile,
                                               const RosterTiming& timing);

// The day's template slot starts: from the timing profile's start and length (else the
// timing's) in steps of the slot length up to 17:00, a slot laid only where it ends by the next
// special session's start, slots going on at the special's end. Without a timing profile the
// special sessions are those of `currentRosterProfile` (_rosterTimingProfile of the timetable
// now).
QList<QDateTime> buildDaySlots(const QDate& day,
                               const std::optional<TimetableProfile>& timingProfile,
                               const RosterTiming& timing,
                               const std::optional<TimetableProfile>& currentRosterProfile = {});

// What applying a profile changes on the roster (the state part of
// _applyRosterTimingFromProfile): the new timing and template slots, and whether that differs
// from what is shown (a redraw; the slots are taken only while no exact slots are shown).
struct RosterTimingChange {
    RosterTiming timing;
    QList<QDateTime> slotStarts; // not `slots`: Qt reserves the word
    bool changed = false;
};
RosterTimingChange planRosterTiming(const TimetableProfile& profile, const QDate& shownDay,
                                    const RosterTiming& current,
                                    const QList<QDateTime>& shownSlots);

// The inputs of _profileForSaving; the optional ones keep the base's value when not given.
struct ProfileForSaving {
    QString profileId;
    QString startTime;
    int durationMinutes = 45;
    QList<TimetableSpecialSession> specialSessions;
    QString classSessionColour;
    std::optional<QString> profileName, teachingSpaceSlug, teachingSpaceName;
    std::optional<int> teachingSpaceCapacity;
    std::optional<QString> teachingSpaceColour, therapistSlug, classSessionSlug, classSessionName,
        classSessionCode, languageKey, levelCode;
    std::optional<affiliated::SlotAssignments> slotSessionAssignments;
};
// The base is the roster timing profile for a roster id, else the active profile, else a default
// profile whose therapist is `currentUserSlug`.
TimetableProfile profileForSaving(const ProfileForSaving& input,
                                  const InstitutionTimetableState& state,
                                  const QString& currentUserSlug);

inline const QString kTimetableSavedOffline =
    QStringLiteral("Timetable saved on this device. Waiting to sync online.");
// Saves through the controller; when saves wait to be sent, `notice` hears
// kTimetableSavedOffline. Failures of the controller reach the caller.
QCoro::Task<TimetableProfile>
saveTimetableProfile(std::shared_ptr<InstitutionTimetableController> controller,
                     TimetableProfile profile, std::function<void(const QString&)> notice);

} // namespace tessaly::institution::dashboard
