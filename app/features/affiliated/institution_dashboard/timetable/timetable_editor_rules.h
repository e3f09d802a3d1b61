#pragma once

#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/features/affiliated/timetable_models.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// What the timetable's editors preset, accept and build, without their widgets: the class
// session and teaching space editors, the roster time sheet and its special session dialog.
namespace tessaly::institution::editors {

using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;
using contract::ClassSession;
using contract::TeachingSpace;

// The sheets' six colours, and the special session dialog's same six in its own order.
const QStringList& timetableSwatches();
const QStringList& specialSessionSwatches();
// The class session editor's thirteen language keys and seventeen level codes.
const QStringList& classSessionLanguages();
const QStringList& classSessionLevels();

// A colour text as the sheets draw it: "#" and six digits opaque, eight digits as AARRGGBB, other
// lengths as a number whose missing high bits are zero; empty or unreadable gives #673AB7.
QColor _parseHexColor(const QString& text);

// Why a field was refused; each has its fixed message.
enum class FieldError {
    none,
    enterName,     // "Enter a name"
    enterCode,     // "Enter a code"
    maxCode,       // "Max 20 characters"
    validDuration, // "Enter a valid duration"
    hexColour,     // "Enter a hex colour"
    chooseSpace,   // "Choose a teaching space"
    validCapacity, // "Enter a valid capacity"
    useClock,      // "Use HH:mm"
    enterDuration, // "Enter a duration"
    enterTitle,    // "Enter a title"
};
// The English message of an error; "" for none.
QString fieldErrorText(FieldError error);

inline constexpr int kMaxSessionCodeLength = 20;

// A whole number of at least 1 after trimming.
std::optional<int> positiveWhole(const QString& text);
// "#" and exactly six hexadecimal digits after trimming.
bool isHexColourText(const QString& text);
// Exactly two digits, ":" and two digits after trimming (the form only: 25:70 passes).
bool isClockText(const QString& text);

// The reference timing profile of the editors: the roster timing profile of the active space,
// else the active profile.
std::optional<TimetableProfile> editorReferenceProfile(const InstitutionTimetableState& state);

// ---- Class session editor ----

// The editor's presets; a value given is used unchanged, even when empty.
struct SessionPresets {
    std::optional<ClassSession> initialSession;
    std::optional<QString> initialTeachingSpaceSlug;
    std::optional<int> initialDurationMinutes;
    std::optional<QString> initialName, initialCode, initialColour, initialLanguageKey,
        initialLevelCode;
};

// The editor's fields as the user sees and edits them.
struct SessionDraft {
    QString name, code, duration, colour;
    // The slug the selector shows; none when no offered space has the chosen slug.
    std::optional<QString> teachingSpaceSlug;
    QString languageKey, levelCode;
};

// The spaces offered (the state's deduplicated ones) and the fields preset from the presets,
// the edited session, the reference profile and the last resorts, in that order.
struct SessionEditorStart {
    bool editing = false;
    QList<TeachingSpace> spaces;
    SessionDraft draft;
};
SessionEditorStart sessionEditorStart(const SessionPresets& presets,
                                      const InstitutionTimetableState& state);

struct SessionErrors {
    FieldError name = FieldError::none, code = FieldError::none, duration = FieldError::none,
               colour = FieldError::none, teachingSpace = FieldError::none;
    bool ok() const;
};
SessionErrors validateSession(const SessionDraft& draft);

// What a valid draft saves: trimmed texts, the duration as a number, "" for no space; no slug.
ClassSession sessionValues(const SessionDraft& draft);

// ---- Teaching space editor ----

struct SpacePresets {
    std::optional<TeachingSpace> initialSpace;
    std::optional<QString> initialName;
    std::optional<int> initialCapacity;
    std::optional<QString> initialColour;
};
struct SpaceDraft {
    QString name, capacity, colour;
};
struct SpaceEditorStart {
    bool editing = false;
    SpaceDraft draft;
};
SpaceEditorStart spaceEditorStart(const SpacePresets& presets,
                                  const InstitutionTimetableState& state);

struct SpaceErrors {
    FieldError name = FieldError::none, capacity = FieldError::none, colour = FieldError::none;
    bool ok() const;
};
SpaceErrors validateSpace(const SpaceDraft& draft);

// The same for a space: its name, capacity and colour; no slug and no therapist.
TeachingSpace spaceValues(const SpaceDraft& draft);

// ---- Roster time sheet ----

struct RosterTimeStart {
    QString startTime, duration, colour;
    QList<TimetableSpecialSession> specialSessions; // sorted
};
RosterTimeStart rosterTimeStart(const std::optional<TimetableProfile>& profile);

struct RosterTimeErrors {
    FieldError startTime = FieldError::none, duration = FieldError::none;
    bool ok() const;
};
RosterTimeErrors validateRosterTime(const QString& startTime, const QString& duration);

// The sheet's values as the profile to save (or, with a duration that is no number, the
// provisional timing "Add Special Session" suggests from: the opening profile's length, else
// 45). The start time is the trimmed text, unchecked. A linked space whose roster has no timing
// of its own yet gives the new timing its slug, name, capacity and colour.
dashboard::ProfileForSaving rosterTimeProfileInput(const InstitutionTimetableState& opened,
                                                   const QString& startTime,
                                                   const QString& duration, const QString& colour,
                                                   const QList<TimetableSpecialSession>& specials);

// The working list after the dialog answered for the entry at `index` (edit) or for a new one
// (index none), sorted again. Entries are found by their place in the list: stored lists may
// hold several entries without an id.
QList<TimetableSpecialSession> withSpecialSession(const QList<TimetableSpecialSession>& working,
                                                  std::optional<qsizetype> index,
                                                  const TimetableSpecialSession& session);
QList<TimetableSpecialSession> withoutSpecialSession(const QList<TimetableSpecialSession>& working,
                                                     qsizetype index);

// ---- Special session dialog ----

struct SpecialSessionDraft {
    QString title, startTime, duration, colour;
};
SpecialSessionDraft specialSessionStart(const std::optional<TimetableSpecialSession>& initial,
                                        const std::optional<QString>& suggestedStartTime);

struct SpecialSessionErrors {
    FieldError title = FieldError::none, startTime = FieldError::none, duration = FieldError::none;
    bool ok() const;
};
SpecialSessionErrors validateSpecialSession(const SpecialSessionDraft& draft);

// The dialog's answer: the edited session's id (an empty one too) or "special_" and the time;
// the start padded to "HH:mm", a start that is no clock time giving `dayStartTime`.
TimetableSpecialSession specialSessionFrom(const SpecialSessionDraft& draft,
                                           const std::optional<TimetableSpecialSession>& initial,
                                           const QString& dayStartTime, qint64 nowMs);

// One slot after the end of the day's last special session (one slot after the day's first slot
// without any); the end itself when every slot starts before it; the start without slots.
QString suggestNextSpecialSessionStart(const TimetableProfile& profile, const QDate& day,
                                       const dashboard::RosterTiming& timing);

} // namespace tessaly::institution::editors
