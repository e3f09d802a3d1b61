#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::family {

struct CalendarEntrySource;

// When an entry happens, as its "timing" object gives it.
struct CalendarTiming {
    bool allDay = false; // exactly true
    QString startTime;
    std::optional<QString> endTime; // none when absent
};

// One player's state on an entry: "PENDING", "APPROVED", and for lessons "COMPLETED" and the
// like; "" when the state is no text.
struct CalendarPlayerState {
    QString playerId;
    QString state;
};

// What an entry's activity is, as its picture and its actions read it.
struct CalendarActivity {
    QString kind; // "home" marks a home activity
    QString game;
};

// One occurrence of the family calendar as the store shows it, read once from its row: a text
// that is a number reads as its digits, a missing one as empty. The row itself stays inside, for
// the commands the store builds from it.
struct CalendarEntry {
    QString id;     // the item, shared by the occurrences of a series
    QString key;    // this occurrence
    QString kind;   // "lesson", "player_task", "mission", "team_task", "home_lesson"
    QString source; // "learning" for a centre lesson, "team" for a family item
    QString day;    // YYYY-MM-DD
    QString title;
    QString description;
    QString visualId;
    QString characterId;
    QString worldName;
    CalendarTiming timing;
    QStringList playerIds;
    QList<CalendarPlayerState> states; // as the row lists them
    double stars = 0;                  // the Raviz it awards
    std::optional<QString> missionId;  // the mission behind a mission item
    std::optional<qint64> occurrence;
    std::optional<CalendarActivity> activity; // none when the row has no activity object
    bool versioned = false;                   // an editable team item: it carries a "version"
    // The family's answer to a centre lesson in words; none when the lesson names no request
    // or does not read as a centre lesson.
    std::optional<QString> lessonResponse;
    QString assignmentId; // a home lesson's assignment; a text only
    QString studentSlug;  // a text only
    // Local only: the row shows a command that waits.
    bool pending = false;
    bool needsReview = false;
    std::optional<QString> syncError;

private:
    friend struct CalendarEntryWire;
    std::shared_ptr<const CalendarEntrySource> source_;
};

// A player the calendar serves.
struct CalendarPlayer {
    QString playerId;
    QString displayName;
};

} // namespace tessaly::family
