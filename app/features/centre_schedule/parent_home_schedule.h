#pragma once

#include "app/core/json.h"
#include "app/features/centre_schedule/centre_lesson.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace tessaly::centre_schedule {
class ParentCentreScheduleRepository;
}

namespace tessaly::family {

struct ParentHomeScheduleOptions {
    // The roster's repository; none: the roster's own default.
    std::shared_ptr<centre_schedule::ParentCentreScheduleRepository> repository;
    // none: the current time.
    std::function<QDateTime()> clock;
};

// The centre lessons of the parent's linked learners for this week and next, reused for 60 s
// per set of learners. It serves the scope it was made in: a scope change empties it for good.
class ParentHomeSchedule : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReuseMs = 60000;

    explicit ParentHomeSchedule(ParentHomeScheduleOptions options = {}, QObject* parent = nullptr);
    ~ParentHomeSchedule() override;

    // Completes when the load it started or joined has finished, a requested follow-up
    // included.
    QCoro::Task<void> refresh(bool force, QList<centre_schedule::ParentScheduleStudent> students);
    // The roster's calendar rows while available, else none.
    QList<Json> rows() const;
    bool available() const;
    // Some learner's lessons failed to load in the last refresh.
    bool failed() const;
    bool loaded() const;
    // The roster's lesson source.
    std::shared_ptr<centre_schedule::ParentCentreScheduleRepository> repository() const;
    void dispose();

    // The Monday of the week the centre's clock is in, and the Sunday of the week after.
    static QPair<QDate, QDate> rangeAt(const QDateTime& now);
    static QString loadKey(const QDate& monday,
                           const QList<centre_schedule::ParentScheduleStudent>& students);

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

// One centre lesson still to come within the next seven days, placed in its own time zone.
struct ParentHomeOccurrence {
    Json entry;
    QDateTime start;
    QDateTime end;
    QString timeZone;
    // The entry's texts as shown; "" where a member is missing or not text.
    QString key;
    QString title;
    QString linkedStudentName;
    QString worldName;

    // The rows that are lessons still to come (or running) within 7 days of now, earliest first;
    // a row that cannot be placed in time is left out.
    static QList<ParentHomeOccurrence> upcoming(const QList<Json>& rows, const QDateTime& now);
    // "Tue, 4 Mar · 15:00 · South Africa"; in Afrikaans the day, the month and the place are
    // Afrikaans ("Di., 4 Mrt. · 15:00 · Suid-Afrika").
    QString timeLabel(bool afrikaans = false) const;
};

// The instant a wall-clock time of a day has in a zone; the earlier one where the zone repeats
// it. Throws "Invalid calendar clock" for a bad clock and "Invalid local time" for a time the
// zone skips.
QDateTime parentHomeInstant(const QDate& day, const QString& clock, const QTimeZone& zone);

// "South Africa" for Africa/Johannesburg (in Afrikaans "Suid-Afrika"), else the zone's name with
// spaces for "_".
QString parentHomeZoneLabel(const QString& zone, bool afrikaans = false);

} // namespace tessaly::family
