/*
 * Reads a calendar row into a CalendarEntry and keeps the row inside it for later use. Reading is
 * lenient: a missing or unfitting field becomes an empty text, a zero or none instead of an error.
 * The family's answer to a centre lesson is worded by calendarLessonResponse during the read. The
 * row is stored last and can be had back through CalendarEntryWire::row.
 */
#include "app/core/json_numbers.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_calendar/calendar_lesson_label.h"

namespace tessaly::family {

namespace {

QString rowText(const Json& row, const char* key) {
    return json::asString(json::member(row, key)).value_or(QString());
}

// Stricter than rowText: a number gives an empty text here, not its digits.
QString onlyText(const Json& row, const char* key) {
    const Json& value = json::member(row, key);
    return value.is_string() ? json::toQString(value) : QString();
}

} // namespace

CalendarEntry CalendarEntryWire::read(Json row) {
    CalendarEntry entry;
    entry.id = rowText(row, "id");
    entry.key = rowText(row, "key");
    entry.kind = rowText(row, "kind");
    entry.source = rowText(row, "source");
    entry.day = rowText(row, "day");
    entry.title = rowText(row, "title");
    entry.description = rowText(row, "description");
    entry.visualId = rowText(row, "visualId");
    entry.characterId = rowText(row, "characterId");
    entry.worldName = rowText(row, "worldName");
    const Json& timing = json::member(row, "timing");
    // Compared with the JSON value true, so the text "true" does not make an entry last all day.
    entry.timing.allDay = json::member(timing, "allDay") == Json(true);
    entry.timing.startTime = rowText(timing, "startTime");
    // Set only when present, so an entry without an end time differs from one whose end time reads
    // as empty.
    if (json::present(timing, "endTime"))
        entry.timing.endTime = rowText(timing, "endTime");
    entry.playerIds = json::stringsOf(json::member(row, "playerIds"));
    const Json& states = json::member(row, "states");
    if (states.is_object())
        for (auto it = states.begin(); it != states.end(); ++it)
            entry.states.append(
                {json::toQString(it.key()), json::asString(it.value()).value_or(QString())});
    // Raviz are counted as the missions hub counts them: a fraction, a negative, text or an
    // amount beyond the integers is none.
    entry.stars = double(json::asCount<qint64>(json::member(row, "stars")).value_or(0));
    if (json::present(row, "missionId"))
        entry.missionId = rowText(row, "missionId");
    entry.occurrence = json::asWhole<qint64>(json::member(row, "occurrence"));
    if (const Json& activity = json::member(row, "activity"); activity.is_object())
        entry.activity = CalendarActivity{rowText(activity, "kind"), onlyText(activity, "game")};
    // Only the presence of a version matters here; its value stays in the row.
    entry.versioned = json::present(row, "version");
    const Json& lesson = json::member(row, "lesson");
    // Without a request type the response stays none. With one, it can still be none if the
    // lesson's other fields do not hold up.
    if (lesson.is_object() && !rowText(lesson, "requestType").isEmpty())
        entry.lessonResponse = calendarLessonResponse(lesson);
    entry.assignmentId = onlyText(row, "assignmentId");
    entry.studentSlug = onlyText(row, "studentSlug");
    entry.pending = json::member(row, "pending") == Json(true);
    entry.needsReview = json::member(row, "needsReview") == Json(true);
    if (const Json& error = json::member(row, "syncError"); error.is_string())
        entry.syncError = json::toQString(error);
    // This has to come after the reads above, because timing, states and lesson refer into the row
    // that is moved away here. Copies of the entry share this one unchangeable row.
    entry.source_ =
        std::make_shared<const CalendarEntrySource>(CalendarEntrySource{std::move(row)});
    return entry;
}

const Json& CalendarEntryWire::row(const CalendarEntry& entry) {
    // Static, so the reference returned for an entry without a row stays valid. A reference to a
    // real row lasts only while some copy of the entry holds it.
    static const Json none = Json::object();
    return entry.source_ ? entry.source_->row : none;
}

} // namespace tessaly::family
