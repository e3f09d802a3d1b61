/*
 * Works out what the timetable editors start with, which field errors they report and what their
 * input becomes. The class session, teaching space and special session editors follow the same
 * order: a start function fills a draft, a validate function marks errors per field, and a last
 * function turns the draft into a record. The roster time sheet does the same with separate texts.
 * Nothing is remembered between calls, and the conversions replace unreadable numbers with
 * fallbacks without reporting them, so validation belongs before them.
 */
#include "app/features/affiliated/institution_dashboard/timetable/timetable_editor_rules.h"

#include "app/roster/exact_roster_layout.h"

#include <QRegularExpression>
#include <algorithm>

namespace tessaly::institution::editors {

namespace {

const QColor kEditorViolet = QColor::fromRgba(0xFF673AB7);

bool isBlankText(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

const QStringList& timetableSwatches() {
    static const QStringList swatches{"#673AB7", "#5FBF3F", "#4A90E2",
                                      "#FF9800", "#E91E63", "#009688"};
    return swatches;
}

const QStringList& specialSessionSwatches() {
    static const QStringList swatches{"#FF9800", "#E91E63", "#4A90E2",
                                      "#009688", "#5FBF3F", "#673AB7"};
    return swatches;
}

// sessionValues copies the draft's key into the record unchanged, so renaming an entry would leave
// records with the old key without a match here. "english" is also the fallback in
// sessionEditorStart, as "grade 2" is for the levels.
const QStringList& classSessionLanguages() {
    static const QStringList keys{"afrikaans", "english", "ndebele", "pedi",   "sa sign language",
                                  "sotho",     "swati",   "tsonga",  "tswana", "venda",
                                  "xhosa",     "zulu",    "other"};
    return keys;
}

const QStringList& classSessionLevels() {
    static const QStringList codes{"preschool", "grade r",    "grade 1",  "grade 2",  "grade 3",
                                   "grade 4",   "grade 5",    "grade 6",  "grade 7",  "grade 8",
                                   "grade 9",   "grade 10",   "grade 11", "grade 12", "grade 1-3",
                                   "grade 4-7", "high school"};
    return codes;
}

// More lenient than isHexColourText: the # may be missing and alpha digits may be given, so
// "673AB7" yields a colour here yet fails validation. Six digits get FF in front and become
// opaque: "#4A90E2" turns into FF4A90E2.
QColor _parseHexColor(const QString& text) {
    QString rest = text.trimmed();
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest.remove(hash, 1);
    if (rest.isEmpty())
        return kEditorViolet;
    if (rest.size() == 6)
        rest.prepend(QStringLiteral("FF"));
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]+$"));
    bool ok = false;
    // Checking the digits first keeps out signs and other forms the number parser might accept. A
    // value beyond 64 bits overflows and clears ok, which gives the violet.
    const qulonglong value = digits.match(rest).hasMatch() ? rest.toULongLong(&ok, 16) : 0;
    if (!ok)
        return kEditorViolet;
    const auto argb = quint32(value & 0xFFFFFFFFull);
    return QColor::fromRgba(argb);
}

QString fieldErrorText(FieldError error) {
    switch (error) {
    case FieldError::none:
        return {};
    case FieldError::enterName:
        return QStringLiteral("Enter a name");
    case FieldError::enterCode:
        return QStringLiteral("Enter a code");
    // The 20 is written out in the text, so it has to follow kMaxSessionCodeLength, the limit that
    // validateSession applies.
    case FieldError::maxCode:
        return QStringLiteral("Max 20 characters");
    case FieldError::validDuration:
        return QStringLiteral("Enter a valid duration");
    case FieldError::hexColour:
        return QStringLiteral("Enter a hex colour");
    case FieldError::chooseSpace:
        return QStringLiteral("Choose a teaching space");
    case FieldError::validCapacity:
        return QStringLiteral("Enter a valid capacity");
    case FieldError::useClock:
        return QStringLiteral("Use HH:mm");
    case FieldError::enterDuration:
        return QStringLiteral("Enter a duration");
    case FieldError::enterTitle:
        return QStringLiteral("Enter a title");
    }
    return {};
}

// The pattern admits a sign and the range check decides: " +45 " gives 45, while "0", "-5" and
// "45.5" give nothing. Digits beyond the int range, such as "2147483648", fail in toInt and also
// give nothing.
std::optional<int> positiveWhole(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

bool isHexColourText(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text.trimmed()).hasMatch();
}

// Checks the shape alone, two digits on each side of the colon: "08:00" passes and "8:00" does
// not.
bool isClockText(const QString& text) {
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}$"));
    return clock.match(text.trimmed()).hasMatch();
}

// The roster's timing profile comes before the active profile, so the editors' defaults follow the
// roster where it has one.
std::optional<TimetableProfile> editorReferenceProfile(const InstitutionTimetableState& state) {
    if (std::optional<TimetableProfile> roster = dashboard::rosterTimingProfile(state))
        return roster;
    return state.activeProfile();
}

// ---- Class session editor ----

SessionEditorStart sessionEditorStart(const SessionPresets& p,
                                      const InstitutionTimetableState& state) {
    const std::optional<TimetableProfile> profile = editorReferenceProfile(state);
    const std::optional<ClassSession>& session = p.initialSession;
    SessionEditorStart start;
    start.editing = session.has_value();
    start.spaces = state.dedupedTeachingSpaces();
    SessionDraft& d = start.draft;
    // Each field falls through on its own: the preset, then the session being edited, then the
    // reference profile, then a constant. With no preset, a session of 60 minutes and a profile of
    // 45, the duration text is "60". A preset counts as given even when it is blank.
    d.name = p.initialName ? *p.initialName
             : session     ? session->name
             : profile     ? profile->classSessionName
                           : QStringLiteral("Tessaly");
    d.code = p.initialCode ? *p.initialCode
             : session     ? session->code
             : profile     ? profile->classSessionCode
                           : QStringLiteral("011");
    const int minutes = p.initialDurationMinutes ? *p.initialDurationMinutes
                        : session                ? session->duration
                        : profile                ? profile->durationMinutes
                                                 : 45;
    d.duration = QString::number(minutes);
    d.colour = p.initialColour ? *p.initialColour
               : session       ? session->colour
               : profile       ? profile->classSessionColour
                               : QStringLiteral("#5FBF3F");
    d.languageKey = p.initialLanguageKey ? *p.initialLanguageKey
                    : session            ? session->language
                    : profile            ? profile->languageKey
                                         : QStringLiteral("english");
    d.levelCode = p.initialLevelCode ? *p.initialLevelCode
                  : session          ? session->levelCode
                  : profile          ? profile->levelCode
                                     : QStringLiteral("grade 2");

    std::optional<QString> chosen;
    // For the space, blank text does not count as a choice. A blank preset still takes the place
    // of the session's slug, and the search moves on to the profile, the active space and then the
    // first listed space.
    const std::optional<QString> candidate =
        p.initialTeachingSpaceSlug
            ? p.initialTeachingSpaceSlug
            : (session ? std::optional<QString>(session->teachingSpaceSlug) : std::nullopt);
    if (candidate && !isBlankText(*candidate))
        chosen = candidate->trimmed();
    else if (profile && !profile->teachingSpaceSlug.trimmed().isEmpty())
        chosen = profile->teachingSpaceSlug.trimmed();
    else if (state.activeTeachingSpaceSlug && !isBlankText(*state.activeTeachingSpaceSlug))
        chosen = state.activeTeachingSpaceSlug->trimmed();
    else if (!start.spaces.isEmpty())
        chosen = start.spaces.first().slug.trimmed();
    if (chosen) {
        // The slug is kept only if a listed space has it, and no further candidate is tried. A
        // session in "room-b" with only "room-a" listed opens without a space, and validateSession
        // then asks for one.
        const bool offered =
            std::any_of(start.spaces.cbegin(), start.spaces.cend(),
                        [&](const TeachingSpace& s) { return s.slug.trimmed() == *chosen; });
        if (offered)
            d.teachingSpaceSlug = chosen;
    }
    return start;
}

// A new error field has to be added here too, or its error would not stop the draft from counting
// as valid.
bool SessionErrors::ok() const {
    return name == FieldError::none && code == FieldError::none && duration == FieldError::none &&
           colour == FieldError::none && teachingSpace == FieldError::none;
}

SessionErrors validateSession(const SessionDraft& d) {
    SessionErrors e;
    if (isBlankText(d.name))
        e.name = FieldError::enterName;
    // Blank is tested before length, so the code shows one error at a time. The length is that of
    // the trimmed text, which is what sessionValues keeps, so surrounding spaces do not count.
    if (isBlankText(d.code))
        e.code = FieldError::enterCode;
    else if (d.code.trimmed().size() > kMaxSessionCodeLength)
        e.code = FieldError::maxCode;
    if (!positiveWhole(d.duration))
        e.duration = FieldError::validDuration;
    if (!isHexColourText(d.colour))
        e.colour = FieldError::hexColour;
    if (!d.teachingSpaceSlug || isBlankText(*d.teachingSpaceSlug))
        e.teachingSpace = FieldError::chooseSpace;
    return e;
}

// Expects a draft that validateSession has passed; otherwise a bad duration becomes 0 and a
// missing space an empty slug. The record's own slug stays unset because the draft carries none:
// for an edit, the controller takes it as a separate argument.
ClassSession sessionValues(const SessionDraft& d) {
    ClassSession v;
    v.name = d.name.trimmed();
    v.code = d.code.trimmed();
    v.colour = d.colour.trimmed();
    v.duration = positiveWhole(d.duration).value_or(0);
    v.language = d.languageKey;
    v.levelCode = d.levelCode;
    v.teachingSpaceSlug = d.teachingSpaceSlug.value_or(QString());
    return v;
}

// ---- Teaching space editor ----

SpaceEditorStart spaceEditorStart(const SpacePresets& p, const InstitutionTimetableState& state) {
    const std::optional<TimetableProfile> profile = editorReferenceProfile(state);
    const std::optional<TeachingSpace>& space = p.initialSpace;
    SpaceEditorStart start;
    start.editing = space.has_value();
    // The fallbacks run as in sessionEditorStart; with nothing given, the draft holds "Tessaly",
    // "10" and "#673AB7".
    start.draft.name = p.initialName ? *p.initialName
                       : space       ? space->name
                       : profile     ? profile->teachingSpaceName
                                     : QStringLiteral("Tessaly");
    const int capacity = p.initialCapacity ? *p.initialCapacity
                         : space           ? space->capacity
                         : profile         ? profile->teachingSpaceCapacity
                                           : 10;
    start.draft.capacity = QString::number(capacity);
    start.draft.colour = p.initialColour ? *p.initialColour
                         : space         ? space->colour
                         : profile       ? profile->teachingSpaceColour
                                         : QStringLiteral("#673AB7");
    return start;
}

bool SpaceErrors::ok() const {
    return name == FieldError::none && capacity == FieldError::none && colour == FieldError::none;
}

SpaceErrors validateSpace(const SpaceDraft& d) {
    SpaceErrors e;
    if (isBlankText(d.name))
        e.name = FieldError::enterName;
    if (!positiveWhole(d.capacity))
        e.capacity = FieldError::validCapacity;
    if (!isHexColourText(d.colour))
        e.colour = FieldError::hexColour;
    return e;
}

TeachingSpace spaceValues(const SpaceDraft& d) {
    TeachingSpace v;
    v.name = d.name.trimmed();
    v.colour = d.colour.trimmed();
    v.capacity = positiveWhole(d.capacity).value_or(0);
    return v;
}

// ---- Roster time sheet ----

RosterTimeStart rosterTimeStart(const std::optional<TimetableProfile>& profile) {
    // The colour is the profile's class session colour, the same field that rosterTimeProfileInput
    // fills. Special sessions are sorted here just as withSpecialSession sorts them after a
    // change.
    RosterTimeStart start;
    start.startTime = profile ? profile->startTime : QStringLiteral("08:00");
    start.duration = QString::number(profile ? profile->durationMinutes : 45);
    start.colour = profile ? profile->classSessionColour : QStringLiteral("#5FBF3F");
    if (profile)
        start.specialSessions = dashboard::sortSpecialSessions(profile->specialSessions);
    return start;
}

bool RosterTimeErrors::ok() const {
    return startTime == FieldError::none && duration == FieldError::none;
}

RosterTimeErrors validateRosterTime(const QString& startTime, const QString& duration) {
    RosterTimeErrors e;
    if (!isClockText(startTime))
        e.startTime = FieldError::useClock;
    if (!positiveWhole(duration))
        e.duration = FieldError::enterDuration;
    return e;
}

dashboard::ProfileForSaving rosterTimeProfileInput(const InstitutionTimetableState& opened,
                                                   const QString& startTime,
                                                   const QString& duration, const QString& colour,
                                                   const QList<TimetableSpecialSession>& specials) {
    dashboard::ProfileForSaving in;
    in.profileId = dashboard::activeRosterProfileId(opened);
    in.classSessionColour = colour;
    // Text that is not a number keeps the timing profile's duration, or 45 without one. The range
    // is left to validateRosterTime.
    bool isNumber = false;
    const int minutes = duration.trimmed().toInt(&isNumber);
    if (isNumber) {
        in.durationMinutes = minutes;
    } else {
        const std::optional<TimetableProfile> profile = dashboard::rosterTimingProfile(opened);
        in.durationMinutes = profile ? profile->durationMinutes : 45;
    }
    in.specialSessions = specials;
    in.startTime = startTime.trimmed();
    // A linked space without a timing profile of its own would otherwise get a profile that
    // names no space: saving it would unlink the roster and lose the timing for that space.
    const std::optional<TimetableProfile> base = dashboard::rosterTimingProfile(opened);
    // A timing profile that already names a space leaves the space fields at their defaults. A
    // missing one, or one with a blank slug, takes slug, name, capacity and colour from the linked
    // space, if there is one.
    if (!base || base->teachingSpaceSlug.trimmed().isEmpty()) {
        if (const std::optional<TeachingSpace> linked =
                dashboard::rosterLinkedTeachingSpace(opened)) {
            in.teachingSpaceSlug = linked->slug.trimmed();
            in.teachingSpaceName = linked->name;
            in.teachingSpaceCapacity = linked->capacity;
            in.teachingSpaceColour = linked->colour;
        }
    }
    return in;
}

// No index adds the session, a valid one replaces that entry, and one out of range leaves the
// entries as they are. Sorting can move entries, so an index into the old list may not fit the new
// one.
QList<TimetableSpecialSession> withSpecialSession(const QList<TimetableSpecialSession>& working,
                                                  std::optional<qsizetype> index,
                                                  const TimetableSpecialSession& session) {
    QList<TimetableSpecialSession> next = working;
    if (!index)
        next.append(session);
    else if (*index >= 0 && *index < next.size())
        next[*index] = session;
    return dashboard::sortSpecialSessions(next);
}

QList<TimetableSpecialSession> withoutSpecialSession(const QList<TimetableSpecialSession>& working,
                                                     qsizetype index) {
    QList<TimetableSpecialSession> next = working;
    if (index >= 0 && index < next.size())
        next.removeAt(index);
    return next;
}

// ---- Special session dialog ----

SpecialSessionDraft specialSessionStart(const std::optional<TimetableSpecialSession>& initial,
                                        const std::optional<QString>& suggestedStartTime) {
    SpecialSessionDraft d;
    d.title = initial ? initial->title : QStringLiteral("Break");
    d.startTime = initial              ? initial->startTime
                  : suggestedStartTime ? *suggestedStartTime
                                       : QStringLiteral("10:00");
    d.duration = QString::number(initial ? initial->durationMinutes : 15);
    d.colour = initial ? initial->colour : QStringLiteral("#FF9800");
    return d;
}

bool SpecialSessionErrors::ok() const {
    return title == FieldError::none && startTime == FieldError::none &&
           duration == FieldError::none;
}

SpecialSessionErrors validateSpecialSession(const SpecialSessionDraft& d) {
    SpecialSessionErrors e;
    if (isBlankText(d.title))
        e.title = FieldError::enterTitle;
    if (!isClockText(d.startTime))
        e.startTime = FieldError::useClock;
    if (!positiveWhole(d.duration))
        e.duration = FieldError::enterDuration;
    return e;
}

TimetableSpecialSession specialSessionFrom(const SpecialSessionDraft& d,
                                           const std::optional<TimetableSpecialSession>& initial,
                                           const QString& dayStartTime, qint64 nowMs) {
    TimetableSpecialSession s;
    // An edited session keeps its id and so stays the same entry; a new one is named after the
    // clock, as in "special_5000" for a nowMs of 5000.
    s.id = initial ? initial->id : QStringLiteral("special_") + QString::number(nowMs);
    s.title = d.title.trimmed();
    s.startTime = dashboard::normalizeRosterStartTime(d.startTime.trimmed(), dayStartTime);
    bool isNumber = false;
    const int minutes = d.duration.trimmed().toInt(&isNumber);
    s.durationMinutes = isNumber ? minutes : 15;
    s.colour = d.colour;
    return s;
}

// Proposes a time one slot length after a slot's start, which leaves that slot in front of the new
// session. A day without slots gives the roster's start time.
QString suggestNextSpecialSessionStart(const TimetableProfile& profile, const QDate& day,
                                       const dashboard::RosterTiming& timing) {
    const std::optional<TimetableProfile> p = profile;
    const qint64 lengthSecs =
        std::chrono::seconds(dashboard::effectiveRosterSlotLength(p, timing)).count();
    const QList<QDateTime> slotStarts = dashboard::buildDaySlots(day, p, timing);
    if (slotStarts.isEmpty())
        return dashboard::effectiveRosterStartTime(p, timing);
    const QList<dashboard::DaySpecialSession> specials =
        dashboard::specialSessionsForDay(day, p, timing);
    // With the first slot at 08:00 and a length of 45 minutes, the answer is 08:45.
    if (specials.isEmpty())
        return roster::rosterClockLabel(slotStarts.first().addSecs(lengthSecs));
    QDateTime end;
    // Looks for the latest end, not the end of the last entry, since an early long session can
    // outlast a later one: 10:00 for 90 minutes ends at 11:30, but 10:30 for 15 minutes ends at
    // 10:45.
    for (const dashboard::DaySpecialSession& s : specials) {
        const QDateTime e = s.start.addSecs(qint64(s.session.durationMinutes) * 60);
        if (!end.isValid() || e > end)
            end = e;
    }
    // With 45-minute slots at 08:00, 08:45 and 09:45 and one special session from 09:30 for 15
    // minutes, end is 09:45, so the third slot is taken and the answer is 10:30.
    for (const QDateTime& start : slotStarts) {
        if (start >= end)
            return roster::rosterClockLabel(start.addSecs(lengthSecs));
    }
    // No slot starts at or after the latest end, so the new session follows straight on from it.
    return roster::rosterClockLabel(end);
}

} // namespace tessaly::institution::editors
