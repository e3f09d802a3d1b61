#pragma once

#include "app/features/centre_schedule/centre_schedule_repository.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::family {
class FamilyRepository;
}

namespace tessaly::centre_schedule {

struct KidCentreScheduleOptions {
    // The calendar owner of the current scope and child credential; none:
    // currentCalendarOwnerKey.
    std::function<QCoro::Task<std::optional<QString>>()> owner;
    // none: Preferences::instance().
    std::shared_ptr<Preferences> preferences;
    // none: the current time.
    std::function<QDateTime()> now;
    // All pages of one load within this.
    std::chrono::milliseconds deadline = std::chrono::seconds(20);
    // For the base part, whose client and caches the child's operations never use.
    ParentCentreScheduleRepository::Options base;
};

// The centre schedule as a child's own credential reads it: the child's calendar entries of the
// family calendar service, each embedding a lesson. Bound to the account and credential it was
// made under; afterwards every operation fails and its owner makes a new one.
class KidCentreScheduleRepository : public ParentCentreScheduleRepository {
public:
    using KidOptions = KidCentreScheduleOptions;

    static inline const QString kAccountChanged = QStringLiteral("Account changed");
    static inline const QString kUnavailable = QStringLiteral("Centre schedule unavailable");
    static inline const QString kUnfinished =
        QStringLiteral("Schedule could not finish refreshing");
    static inline const QString kParentOnly =
        QStringLiteral("Attendance responses require a parent");
    static inline const QString kCachePrefix = QStringLiteral("kid-centre-schedule-v1:");
    static constexpr int kMaxCursors = 50;

    // The family client stays the caller's; this repository never closes it.
    KidCentreScheduleRepository(std::shared_ptr<family::FamilyRepository> family, QString playerId,
                                KidOptions options = {});
    ~KidCentreScheduleRepository() override;

    QCoro::Task<ParentCentreSchedule> load(QString studentSlug, QDate from, QDate to,
                                           bool reuseRecent = false) override;
    QCoro::Task<std::optional<ParentCentreSchedule>> loadCached(QString studentSlug, QDate from,
                                                                QDate to) override;
    // Always fails: children do not answer attendance.
    QCoro::Task<void> respond(ParentCentreLesson lesson, QString requestType) override;

    struct KidState;

private:
    std::shared_ptr<KidState> kid_;
};

} // namespace tessaly::centre_schedule
