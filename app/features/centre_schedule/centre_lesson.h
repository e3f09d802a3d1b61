#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::centre_schedule {

// An answer or a stored copy that is not what the schedule expects; the text is fit for people.
class CentreScheduleFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// One booked centre lesson of one learner as the family sees it. Its JSON form is stored in the
// schedule caches and exchanged with the gateway, so the key order of toJson is fixed.
struct ParentCentreLesson {
    QString studentSlug;
    QString centreId;
    QString slot; // normally HH:MM, may be a range such as "9:00 - 10:00"
    QString teachingSpaceName;
    QString classSessionName;
    QString teachingSpaceSlug;
    QString classSessionSlug;
    QDate day;
    QString endTime;
    std::optional<QColor> classSessionColour;
    std::optional<QColor> teachingSpaceColour;
    QString status;
    QString target;
    QString requestType;   // "attending", "not_attending", "do_at_home" or empty
    QString requestStatus; // "requested", "approved", a refusal, or empty

    static inline const QString kInvalid = QStringLiteral("Invalid centre lesson");

    // Throws CentreScheduleFormatError("Invalid centre lesson").
    static ParentCentreLesson fromJson(const Json& map);
    Json toJson() const;

    static QString dayIso(const QDate& date);
    // Identifies one occurrence across loads, caches and attendance answers.
    QString key() const;

    bool cancelled() const;
    bool completed() const;
    bool requestDeclined() const;
    // The answer that still stands: empty once the centre refused it.
    QString selection() const;
    QString displayTime() const;
    // The family's answer in English words; empty when there is none to show.
    QString responseLabel() const;
    bool canRespond(const QDateTime& now) const;
    ParentCentreLesson withResponse(const QString& requestType) const;

    bool operator==(const ParentCentreLesson&) const = default;
};

struct ParentCentreSchedule {
    QList<ParentCentreLesson> items;
    // Straight from a server answer that also reported the family's attendance requests.
    bool fresh = false;

    bool operator==(const ParentCentreSchedule&) const = default;
};

struct ParentScheduleStudent {
    QString linkedStudentId;
    QString name;
    QString avatar;
    QStringList aliases;
    QString centreId; // empty: any centre

    bool operator==(const ParentScheduleStudent&) const = default;
};

struct ParentScheduleBranding {
    QString centreName;
    QString logoUrl;
    QString phone;
    QString email;
    QString address;
    QString website;

    bool operator==(const ParentScheduleBranding&) const = default;
};

// The centre's wall-clock time (UTC plus two hours; the centre's zone keeps no daylight saving),
// as a local date-time carrying those fields, fractions of a second dropped.
QDateTime centreScheduleNow(const std::optional<QDateTime>& now = std::nullopt);

} // namespace tessaly::centre_schedule
