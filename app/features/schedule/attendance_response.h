#pragma once

#include "app/core/json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::schedule {

// A family's answer to a booked centre lesson, as the gateway lists it among the day's schedule
// requests: attending, not attending or do at home, with the centre's handling status.
struct AttendanceResponse {
    QString studentSlug;
    QString day;
    QString slot; // normalised
    QString teachingSpaceSlug;
    QString classSessionSlug;
    QString requestType;
    QString status;
    QDateTime updatedAt; // 1 January 1970 local time when the answer carries no time

    // Reads camelCase and snake_case keys; never fails.
    static AttendanceResponse fromJson(const Json& map);
    static AttendanceResponse fromMap(const QVariantMap& map);

    // "9:00" and "09:00:00" give "09:00"; other texts are only trimmed.
    static QString normalizeSlot(const QString& text);
    // The ids a learner may appear under in answers, each also without leading zeros.
    static QSet<QString> aliases(const QVariantMap& learner);
    // The latest answer of the three kinds for the booking and one of the learner's aliases.
    static std::optional<AttendanceResponse>
    forBooking(const QList<AttendanceResponse>& responses, const QString& day,
               const QString& teachingSpaceSlug, const QString& classSessionSlug,
               const QString& slot, const QSet<QString>& aliases);

    // The roster badge: "Parent: Attending", "Parent: Can’t make it", "Parent: Home requested",
    // "Home requested · Approved", or the base text with " · " and a refusing status.
    QString rosterLabel() const;

    bool operator==(const AttendanceResponse&) const = default;
};

inline const QString kAttending = QStringLiteral("attending");
inline const QString kNotAttending = QStringLiteral("not_attending");
inline const QString kDoAtHome = QStringLiteral("do_at_home");

} // namespace tessaly::schedule
