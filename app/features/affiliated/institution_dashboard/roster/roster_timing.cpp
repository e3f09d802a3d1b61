/*
 * Works out which timetable profile governs the roster and turns it into the start times of a
 * day's slots. rosterTimingProfile makes the choice, and the space, the profile id and the base
 * for saving follow from it. buildDaySlots then takes start, slot length and special sessions and
 * lays slots around those sessions; planRosterTiming runs it to tell whether a profile would
 * change what is shown. These steps only read the state they are given and return new values.
 * Storing happens in saveTimetableProfile alone, through the timetable controller.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"

#include <QRegularExpression>
#include <algorithm>

namespace tessaly::institution::dashboard {

using contract::ClassSession;
using contract::TeachingSpace;

namespace {

const QString kRosterTime = QStringLiteral("roster_time");
const QString kRosterSpacePrefix = QStringLiteral("roster_space_");

// Hour and minute of an accepted start text.
std::optional<std::pair<int, int>> readStart(const QString& text) {
    // The minute needs two digits and nothing may follow it: "9:05" passes, while "9:5" and
    // "08:15:00" do not. The pattern limits only the number of digits, so "24:00" is turned away
    // by the range check below.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return std::make_pair(hour, minute);
}

// The text is not checked here: a missing or unreadable part counts as 0, so callers pass a start
// that is already normalised. The result is in local time.
QDateTime atClock(const QDate& day, const QString& hhmm) {
    const QStringList parts = hhmm.split(u':');
    const int hour = parts.value(0).toInt();
    const int minute = parts.value(1).toInt();
    return QDateTime(day, QTime(hour, minute));
}

} // namespace

std::optional<TimetableProfile> rosterTimingProfile(const InstitutionTimetableState& state) {
    const QString active = state.activeTeachingSpaceSlug.value_or(QString()).trimmed();
    // With an active space this lookup is final. The fallbacks below are not tried, even when it
    // finds no profile.
    if (!active.isEmpty())
        return state.rosterProfileForSpace(active);
    // The active profile counts only if its id is a roster id, so an ordinary timetable's hours do
    // not shape the roster.
    if (std::optional<TimetableProfile> profile = state.activeProfile();
        profile && isRosterProfileId(profile->profileId))
        return profile;
    // The shared roster profile gets a pass of its own so that it wins over the profiles of single
    // spaces wherever it stands in the list. Only without it does the first roster profile in list
    // order apply.
    for (const TimetableProfile& p : state.profiles) {
        if (p.profileId.trimmed() == kRosterTime)
            return p;
    }
    for (const TimetableProfile& p : state.profiles) {
        if (isRosterProfileId(p.profileId))
            return p;
    }
    return std::nullopt;
}

QString activeRosterTeachingSpaceSlug(const InstitutionTimetableState& state) {
    const QString active = state.activeTeachingSpaceSlug.value_or(QString()).trimmed();
    if (!active.isEmpty())
        return active;
    // Reached only without an active space, so the profile comes from the fallbacks and its space
    // stands in. The result is empty when that profile names no space either.
    if (const std::optional<TimetableProfile> profile = rosterTimingProfile(state))
        return profile->teachingSpaceSlug.trimmed();
    return {};
}

bool isRosterProfileId(const QString& id) {
    const QString trimmed = id.trimmed();
    return trimmed == kRosterTime || trimmed.startsWith(kRosterSpacePrefix);
}

QString rosterProfileIdForTeachingSpace(const QString& slug) {
    const QString trimmed = slug.trimmed();
    if (trimmed.isEmpty())
        return kRosterTime;
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString cleaned = trimmed;
    // A whole run of other characters becomes one underscore and case is kept: "Room 2 - B" gives
    // "roster_space_Room_2_B".
    cleaned.replace(others, QStringLiteral("_"));
    return kRosterSpacePrefix + cleaned;
}

// An existing profile's own id comes first, so a save goes back to the same profile; an id is
// derived from the space only when there is none. The result is never blank.
QString activeRosterProfileId(const InstitutionTimetableState& state) {
    if (const std::optional<TimetableProfile> profile = rosterTimingProfile(state)) {
        const QString id = profile->profileId.trimmed();
        if (!id.isEmpty())
            return id;
    }
    const QString space = activeRosterTeachingSpaceSlug(state);
    if (!space.isEmpty())
        return rosterProfileIdForTeachingSpace(space);
    return kRosterTime;
}

std::optional<TeachingSpace> rosterLinkedTeachingSpace(const InstitutionTimetableState& state) {
    const QString slug = activeRosterTeachingSpaceSlug(state);
    if (slug.isEmpty())
        return std::nullopt;
    for (const TeachingSpace& space : state.dedupedTeachingSpaces()) {
        if (space.slug.trimmed() == slug)
            return space;
    }
    // The slug is known but no listed space carries it, so a space is assembled from defaults and
    // whatever the roster profile holds. Blank names and colours and a capacity of 0 or less leave
    // the defaults in place; the therapist is taken over even when blank. Nothing is added to the
    // state.
    TeachingSpace made;
    made.slug = slug;
    made.name = QStringLiteral("Teaching Space");
    made.capacity = 10;
    made.colour = QStringLiteral("#673AB7");
    made.therapistSlug.clear();
    if (const std::optional<TimetableProfile> profile = rosterTimingProfile(state)) {
        if (!profile->teachingSpaceName.trimmed().isEmpty())
            made.name = profile->teachingSpaceName;
        if (profile->teachingSpaceCapacity > 0)
            made.capacity = profile->teachingSpaceCapacity;
        if (!profile->teachingSpaceColour.trimmed().isEmpty())
            made.colour = profile->teachingSpaceColour;
        made.therapistSlug = profile->therapistSlug;
    }
    return made;
}

QList<ClassSession> sessionsForTeachingSpace(const InstitutionTimetableState& state,
                                             const QString& teachingSpaceSlug) {
    const QString slug = teachingSpaceSlug.trimmed();
    QList<ClassSession> out;
    // Without this exit a blank slug would match every session that has no space.
    if (slug.isEmpty())
        return out;
    for (const ClassSession& session : state.classSessions) {
        if (session.teachingSpaceSlug.trimmed() == slug)
            out << session;
    }
    return out;
}

// Gives "HH:mm" with both parts padded, so "9:05" becomes "09:05". The fallback is returned as it
// stands, without a check of its own.
QString normalizeRosterStartTime(const QString& text, const QString& fallback) {
    const std::optional<std::pair<int, int>> start = readStart(text);
    if (!start)
        return fallback;
    return QStringLiteral("%1:%2")
        .arg(start->first, 2, 10, QLatin1Char('0'))
        .arg(start->second, 2, 10, QLatin1Char('0'));
}

QString effectiveRosterStartTime(const std::optional<TimetableProfile>& profile,
                                 const RosterTiming& timing) {
    if (!profile)
        return timing.dayStartTime;
    return normalizeRosterStartTime(profile->startTime, timing.dayStartTime);
}

std::chrono::minutes effectiveRosterSlotLength(const std::optional<TimetableProfile>& profile,
                                               const RosterTiming& timing) {
    // Only a profile's length is clamped; the screen's own length is passed on unchanged.
    if (!profile)
        return timing.slotLength;
    return std::chrono::minutes(
        std::clamp(profile->durationMinutes, kMinSlotMinutes, kMaxSlotMinutes));
}

// Minutes since midnight, read more loosely than readStart: "9:5" gives 9 * 60 + 5 = 545. A part
// that is no number counts as 0, so an unreadable start sorts to the front.
int specialSessionSortKey(const QString& startTime) {
    const QStringList parts = startTime.trimmed().split(u':');
    bool hourOk = false;
    bool minuteOk = false;
    int hour = parts.value(0).trimmed().toInt(&hourOk);
    int minute = parts.value(1).trimmed().toInt(&minuteOk);
    if (!hourOk)
        hour = 0;
    if (!minuteOk)
        minute = 0;
    return hour * 60 + minute;
}

QList<TimetableSpecialSession> sortSpecialSessions(const QList<TimetableSpecialSession>& sessions) {
    QList<TimetableSpecialSession> sorted = sessions;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimetableSpecialSession& a, const TimetableSpecialSession& b) {
                         const int ka = specialSessionSortKey(a.startTime);
                         const int kb = specialSessionSortKey(b.startTime);
                         if (ka != kb)
                             return ka < kb;
                         // Sessions with equal starts are ordered by title regardless of case, and
                         // the stable sort leaves full ties in their stored order.
                         return a.title.toLower() < b.title.toLower();
                     });
    return sorted;
}

QList<DaySpecialSession> specialSessionsForDay(const QDate& day,
                                               const std::optional<TimetableProfile>& profile,
                                               const RosterTiming& timing) {
    QList<DaySpecialSession> out;
    if (!profile)
        return out;
    // The sort key reads the stored start; the normalised start places the session on the day.
    for (const TimetableSpecialSession& s : sortSpecialSessions(profile->specialSessions)) {
        DaySpecialSession d;
        d.session = s;
        d.session.startTime = normalizeRosterStartTime(s.startTime, timing.dayStartTime);
        d.start = atClock(day, d.session.startTime);
        out << d;
    }
    // Normalising can move a session, so the order is made again. "9:5" sorts as 545, but
    // readStart refuses it; with a day start of 08:00 it lands at 08:00 and has to come before one
    // at 08:30. buildDaySlots walks this list once and relies on rising starts.
    std::stable_sort(
        out.begin(), out.end(),
        [](const DaySpecialSession& a, const DaySpecialSession& b) { return a.start < b.start; });
    return out;
}

// Lays slots end to end from the start time and restarts after each special session. From 08:00
// with 45 minutes and a special session from 09:00 to 09:30, the slots are 08:00, 09:30, 10:15 and
// so on; the quarter of an hour from 08:45 stays empty because a full slot does not fit. The slot
// length has to be above 0, or the time would never advance.
QList<QDateTime> buildDaySlots(const QDate& day,
                               const std::optional<TimetableProfile>& timingProfile,
                               const RosterTiming& timing,
                               const std::optional<TimetableProfile>& currentRosterProfile) {
    const QString startText = effectiveRosterStartTime(timingProfile, timing);
    const qint64 lengthSecs =
        std::chrono::seconds(effectiveRosterSlotLength(timingProfile, timing)).count();
    const QDateTime end = atClock(day, kDayEnd);
    // Without a timing profile the start and length come from the screen's timing, while the
    // special sessions still come from the current roster profile.
    const QList<DaySpecialSession> specials =
        specialSessionsForDay(day, timingProfile ? timingProfile : currentRosterProfile, timing);
    qsizetype i = 0;
    QDateTime t = atClock(day, startText);
    QList<QDateTime> result;
    while (true) {
        // Uses up every special session that has begun by t, since several may overlap or follow
        // each other directly.
        while (t < end) {
            if (i < specials.size() && specials[i].start <= t) {
                const QDateTime specialEnd =
                    specials[i].start.addSecs(qint64(specials[i].session.durationMinutes) * 60);
                // Time only moves forward: after a session from 09:00 to 10:00, one from 09:15 to
                // 09:30 inside it must not pull t back to 09:30.
                if (specialEnd > t)
                    t = specialEnd;
                ++i;
            } else {
                break;
            }
        }
        // Only the start is held against the day's end, so the last slot may run past it. A start
        // at or after the end gives an empty list.
        if (t >= end)
            break;
        // The slot would run into the next special session, so it is dropped and t jumps to that
        // session's start. The next pass finds the session begun and steps over it, so the loop
        // still makes progress.
        if (i < specials.size() && specials[i].start < t.addSecs(lengthSecs)) {
            t = specials[i].start;
            continue;
        }
        result << t;
        t = t.addSecs(lengthSecs);
    }
    return result;
}

// Only computes the change and leaves applying it to the caller. An unreadable start in the
// profile keeps the current one.
RosterTimingChange planRosterTiming(const TimetableProfile& profile, const QDate& shownDay,
                                    const RosterTiming& current,
                                    const QList<QDateTime>& shownSlots) {
    RosterTimingChange change;
    change.timing.dayStartTime = normalizeRosterStartTime(profile.startTime, current.dayStartTime);
    change.timing.slotLength =
        std::chrono::minutes(std::clamp(profile.durationMinutes, kMinSlotMinutes, kMaxSlotMinutes));
    change.slotStarts = buildDaySlots(shownDay, profile, current);
    // Differing sizes settle the answer at once, so the loop indexes both lists only when they are
    // equally long. Comparing the slots also catches a new special session that leaves start and
    // length as they were.
    bool slotsChanged = change.slotStarts.size() != shownSlots.size();
    for (qsizetype k = 0; !slotsChanged && k < shownSlots.size(); ++k)
        slotsChanged = change.slotStarts[k] != shownSlots[k];
    change.changed = slotsChanged || change.timing.dayStartTime != current.dayStartTime ||
                     change.timing.slotLength != current.slotLength;
    return change;
}

TimetableProfile profileForSaving(const ProfileForSaving& in,
                                  const InstitutionTimetableState& state,
                                  const QString& currentUserSlug) {
    // A roster id builds on the profile the roster is using, any other id on the active profile,
    // so the two kinds do not take over each other's fields.
    std::optional<TimetableProfile> base = isRosterProfileId(in.profileId.trimmed())
                                               ? rosterTimingProfile(state)
                                               : state.activeProfile();
    // With nothing to build on, a full set of defaults serves as the base, with the current user
    // as therapist. The changes below are applied to it in the same way as to an existing profile.
    if (!base) {
        TimetableProfile made;
        made.profileId = in.profileId;
        made.profileName = QStringLiteral("Tessaly");
        made.teachingSpaceName = QStringLiteral("Tessaly");
        made.teachingSpaceCapacity = 10;
        made.classSessionName = QStringLiteral("Tessaly");
        made.classSessionCode = QStringLiteral("011");
        made.therapistSlug = currentUserSlug;
        made.startTime = QStringLiteral("08:00");
        made.durationMinutes = 45;
        made.teachingSpaceColour = QStringLiteral("#673AB7");
        made.classSessionColour = QStringLiteral("#5FBF3F");
        made.languageKey = QStringLiteral("english");
        made.levelCode = QStringLiteral("grade 2");
        base = made;
    }
    TimetableProfile::Changes c;
    c.profileId = in.profileId;
    c.startTime = in.startTime;
    c.durationMinutes = in.durationMinutes;
    c.specialSessions = in.specialSessions;
    c.classSessionColour = in.classSessionColour;
    // A therapist missing from the input is filled in from the base here, so the changes always
    // carry one.
    c.therapistSlug = in.therapistSlug ? in.therapistSlug : std::optional(base->therapistSlug);
    c.profileName = in.profileName;
    c.teachingSpaceSlug = in.teachingSpaceSlug;
    c.teachingSpaceName = in.teachingSpaceName;
    c.teachingSpaceCapacity = in.teachingSpaceCapacity;
    c.teachingSpaceColour = in.teachingSpaceColour;
    c.classSessionSlug = in.classSessionSlug;
    c.classSessionName = in.classSessionName;
    c.classSessionCode = in.classSessionCode;
    c.languageKey = in.languageKey;
    c.levelCode = in.levelCode;
    c.slotSessionAssignments = in.slotSessionAssignments;
    return base->copyWith(c);
}

// The arguments are taken by value, so the coroutine holds its own share of the controller across
// both waits. If the save throws, the exception reaches the awaiting caller and no notice is
// given.
QCoro::Task<TimetableProfile>
saveTimetableProfile(std::shared_ptr<InstitutionTimetableController> controller,
                     TimetableProfile profile, std::function<void(const QString&)> notice) {
    auto save = controller->saveRosterTime(std::move(profile));
    const TimetableProfile saved = co_await std::move(save);
    // Asked only once the save has finished, so the answer includes what that save left waiting.
    // The notice may be an empty function, and the profile returned is the one the controller gave
    // back, not the one passed in.
    auto pending = controller->hasPendingSaves();
    const bool waiting = co_await std::move(pending);
    if (waiting && notice)
        notice(kTimetableSavedOffline);
    co_return saved;
}

} // namespace tessaly::institution::dashboard
