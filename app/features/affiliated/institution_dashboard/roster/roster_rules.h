#pragma once

#include "app/features/affiliated/timetable_models.h"
#include "app/roster/exact_roster_layout.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

// The small rules of the centre dashboard's roster: how flags, slot texts, days and learners are
// read, and the names and colours derived from them. No state, no waiting.
namespace tessaly::institution::dashboard {

// A loose flag: none stays none, a boolean as it is, a number true unless 0, and the texts
// 1/true/yes/y/selected/online and 0/false/no/n/unselected/offline (trimmed, any case).
std::optional<bool> coerceBool(const QVariant& value);

// The record's "slug", else "student_slug", else "studentNumber" (an empty text counts), trimmed.
QString studentSlug(const QVariantMap& record);
// The roster's learner key: "slug", else "studentNumber", as text (not trimmed).
QString rosterStudentKey(const QVariantMap& record);

// "HH:mm" of "9:5", "7:30:00" or "25:70" (clamped) and of "730"/"1545"; other texts trimmed and
// unchanged (a range stays a range); none for a blank text.
std::optional<QString> normalizeSlot(const QString& text);
// A booking of the legacy back-end or of a roster override, as a map or its JSON text.
std::optional<QVariantMap> decodeCorvantaBooking(const QVariant& value);

// "yyyy-MM-dd".
QString isoDate(const QDate& day);
// "Mon" .. "Sun".
QString actualWeekDayLabelForDay(const QDate& day);
// "Mon" .. "Fri" for 1..5; below 1 gives "Mon", above 5 "Fri".
QString weekdayKey(int weekday);
// "" at weekends, else the weekday key; it only labels diagnostics.
QString scheduleKeyForDay(const QDate& day);
// "yyyy-MM-dd|space" (space trimmed; "yyyy-MM-dd|" without one).
QString rosterCacheKeyFor(const QDate& day, const QString& teachingSpaceSlug);

// ISO 8601 week number, 1 to 53.
int weekOfYear(const QDate& day);
// Seven weekday names, Monday first.
using WeekdayNames = std::array<QString, 7>;
// "Mon" .. "Sun", the names stored rows and the back-end carry.
const WeekdayNames& englishWeekdayNames();
// The weekday names of the dashboard's copy, keys "card.mon" .. "card.sun".
WeekdayNames weekdayNames(const std::function<QString(const QString& key)>& text);
// "Mon, 05/01/2026"; with names of another language, its name in place of "Mon".
QString dayLabel(const QDate& day);
QString dayLabel(const QDate& day, const WeekdayNames& names);
bool isSameCalendarDay(const QDateTime& a, const QDateTime& b);
// False at weekends (by now's weekday), else whether the shown day is today.
bool isViewingToday(const QDateTime& now, const QDate& selectedDay);
// The slot that holds now (start inclusive, end exclusive): the exact slot's end where there is
// one, else start plus the slot length; -1 when none.
int currentSlotIndex(const QDateTime& now, const QList<QDateTime>& slotList,
                     const QList<roster::ExactRosterSlotPtr>& exactSlots,
                     std::chrono::minutes slotLength);

// The tone of a learner or slot key: grey-blue for "", else one of eight fixed colours by a
// hash of the key's code points, the same on every device.
quint32 toneFromKey(const QString& key);

// Trimmed, a leading "corvanta:" dropped, braces around it dropped (not from "{}"), trimmed.
QString cleanSlug(const QString& slug);
// The first four letters or digits of the space's name in upper case ("AUTO" when none), then
// the slot length in minutes: Room 2 with 45 minutes gives ROOM45.
QString defaultSessionCodeForSpace(const QString& spaceName, std::chrono::minutes slotLength);
// "2025-03-04|08:15".
QString rosterSlotSessionAssignmentKey(const QDate& day, const QString& slotLabel);
// Whether some key lacks the day ("08:15" instead of "2025-03-04|08:15").
bool hasLegacySlotAssignments(const affiliated::SlotAssignments& assignments);
// Keys and values trimmed, blank entries dropped, bare slot keys dated to the shown day.
affiliated::SlotAssignments migratedSlotAssignments(const affiliated::SlotAssignments& assignments,
                                                    const QDate& shownDay);

} // namespace tessaly::institution::dashboard
