#pragma once

#include "app/app_contract/dashboard_records.h"
#include "app/core/json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::affiliated {

// A colour text: trimmed, the first "#" removed, "FF" put in front of six digits, read as
// hexadecimal ARGB; an empty or unreadable text gives the fallback.
QColor _parseColor(const QString& text, const QColor& fallback);

// Black on a colour whose relative luminance is above 0.55, white otherwise.
QColor readableForeground(const QColor& colour);

// The first key whose value, as trimmed text, is not empty; else the fallback.
QString _readString(const Json& map, json::Keys keys, const QString& fallback = QString());
// The first key whose value is an integer, a number (truncated) or decimal integer text.
qint64 _readInt(const Json& map, json::Keys keys, qint64 fallback);

// Slot keys ("07:30" or "2024-05-06|07:30") to class session slugs, in map order, keys unique.
using SlotAssignments = QList<QPair<QString, QString>>;

// A break or other fixed item of a teaching space's roster day.
struct TimetableSpecialSession {
    QString id;
    QString title = QStringLiteral("Break");
    QString startTime = QStringLiteral("10:00"); // hours:minutes
    int durationMinutes = 15;
    QString colour = QStringLiteral("#EF6C00");

    QColor foreground() const;

    static TimetableSpecialSession fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const TimetableSpecialSession&) const = default;
};

// A class session and a teaching space as the timetable reads them: its own keys and aliases,
// and the record's defaults for a value absent or blank (a duration or capacity below 1 reads
// as 1).
contract::ClassSession readClassSession(const Json& map);
contract::TeachingSpace readTeachingSpace(const Json& map);

// The space's colour; #673AB7 when it is unreadable.
QColor spaceColour(const contract::TeachingSpace& space);

// A member of staff who can run a teaching space.
struct TimetableTherapist {
    QString slug;
    QString name;
    QString role;

    static TimetableTherapist fromJson(const Json& map);
    bool operator==(const TimetableTherapist&) const = default;
};

// The roster timing of one teaching space.
struct TimetableProfile {
    QString profileId;
    QString profileName = QStringLiteral("Tessaly");
    QString teachingSpaceName = QStringLiteral("Tessaly");
    int teachingSpaceCapacity = 10;
    QString teachingSpaceSlug;
    QString classSessionSlug;
    QString classSessionName = QStringLiteral("Tessaly");
    QString classSessionCode = QStringLiteral("011");
    QString therapistSlug;
    QString startTime = QStringLiteral("08:00");
    int durationMinutes = 45;
    QString teachingSpaceColour = QStringLiteral("#673AB7");
    QString classSessionColour = QStringLiteral("#5FBF3F");
    QString languageKey = QStringLiteral("english");
    QString levelCode = QStringLiteral("grade 2");
    // None for a profile built in code; readers take it as empty.
    std::optional<SlotAssignments> slotSessionAssignments;
    QList<TimetableSpecialSession> specialSessions;
    std::optional<QString> updatedAt;

    // Throws TessalyException when the assignments are not a map or the special sessions
    // not a list.
    static TimetableProfile fromJson(const Json& map);
    Json toJson() const;

    // Fields not given keep their value; updatedAt is always kept.
    struct Changes {
        std::optional<QString> profileId, profileName, teachingSpaceName;
        std::optional<int> teachingSpaceCapacity;
        std::optional<QString> teachingSpaceSlug, classSessionSlug, classSessionName,
            classSessionCode, therapistSlug, startTime;
        std::optional<int> durationMinutes;
        std::optional<QString> teachingSpaceColour, classSessionColour, languageKey, levelCode;
        std::optional<SlotAssignments> slotSessionAssignments;
        std::optional<QList<TimetableSpecialSession>> specialSessions;
    };
    TimetableProfile copyWith(const Changes& changes) const;

    SlotAssignments assignments() const {
        return slotSessionAssignments.value_or(SlotAssignments());
    }
    bool operator==(const TimetableProfile&) const = default;
};

// The class session booked in a slot on a date: the latest dated key of the same weekday not
// after the date, else the undated key of the slot; "" when none.
QString recurringSlotSession(const SlotAssignments& assignments, const QDateTime& date,
                             const QString& slot);

} // namespace tessaly::affiliated
