#pragma once

#include "app/features/centre_schedule/centre_lesson.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::api {
class NodeApiClient;
}

namespace tessaly::centre_schedule {

struct ParentCentreScheduleRepositoryOptions {
    // The centre's schedule mirror in place of the family view.
    bool centreAccess = false;
    // The gateway's application API; none: one of its own over the process's session.
    std::shared_ptr<api::NodeApiClient> client;
    // none: Preferences::instance().
    std::shared_ptr<Preferences> preferences;
    // The current sync scope; none: resolveCurrentSyncScope.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
    // none: the current time.
    std::function<QDateTime()> now;
    // Drops the family calendar's short-lived answers before an answer is sent; none:
    // SharedCalendarStore::invalidateRecent.
    std::function<void()> invalidateCalendar;
    std::chrono::milliseconds loadDeadline = std::chrono::seconds(20);
};

// The family view of a learner's centre timetable: shared in-flight loads, 30-second recent
// results, a per-account copy in the preferences, and the family's attendance answers. Work
// begun for one account never reports, caches or reuses data after the account changed.
class ParentCentreScheduleRepository {
public:
    using Options = ParentCentreScheduleRepositoryOptions;

    static inline const QString kSessionChanged = QStringLiteral("Schedule session changed");
    static inline const QString kAttendanceChanged =
        QStringLiteral("Attendance changed while loading");
    static inline const QString kScheduleChanged = QStringLiteral("Schedule changed while loading");
    static inline const QString kInvalidResponse =
        QStringLiteral("Invalid centre schedule response");
    static inline const QString kCachePrefix = QStringLiteral("parent_centre_schedule_v1_");
    static constexpr int kMaxRecent = 32;
    static constexpr qint64 kRecentMs = 30000;

    explicit ParentCentreScheduleRepository(Options options = {});
    virtual ~ParentCentreScheduleRepository();
    ParentCentreScheduleRepository(const ParentCentreScheduleRepository&) = delete;
    ParentCentreScheduleRepository& operator=(const ParentCentreScheduleRepository&) = delete;

    // The lessons from the first day through the last, both included.
    virtual QCoro::Task<ParentCentreSchedule> load(QString studentId, QDate from, QDate to,
                                                   bool reuseRecent = false);
    // This account's stored copy of the range; never touches the network, never fails.
    virtual QCoro::Task<std::optional<ParentCentreSchedule>> loadCached(QString studentId,
                                                                        QDate from, QDate to);
    // Sends one attendance answer, then patches this account's stored copies.
    virtual QCoro::Task<void> respond(ParentCentreLesson lesson, QString requestType);

    // "parent_centre_schedule_v1_" + encoded scope + "_" + encoded learner id.
    static QString cacheKey(const QString& scope, const QString& studentId);
    // UTF-8, every byte outside A-Z, a-z, 0-9 and "-._~" as upper-case %XX.
    static QString uriComponent(const QString& text);

    struct State;

protected:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::centre_schedule
