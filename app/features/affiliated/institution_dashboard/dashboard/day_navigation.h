#pragma once

#include "app/api/scoped_refresh.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/roster/roster_student_index.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::institution {

class InstitutionDashboardController;

// What a day change, the live schedule of the shown day and the manual refresh reach of the
// roster's loads, its view cache and its placement writes.
class DashboardDayAccess {
public:
    virtual ~DashboardDayAccess() = default;
    // Keeps the shown day's roster in the view cache.
    virtual void cacheShownRosterDay() = 0;
    // A copy of the cached view of a day and teaching space; none when it was never shown.
    virtual std::optional<roster::RosterViewSnapshot>
    cachedRosterDay(const QDate& day, const QString& teachingSpaceSlug) const = 0;
    // The shown day from the device without catch-ups, with the back-end's day pulled first
    // when asked; a background load leaves the loading mark alone. Never fails.
    virtual QCoro::Task<void> loadRosterDay(bool refreshFromCloud, bool background) = 0;
    // Ends once every placement write scheduled before the call has run.
    virtual QCoro::Task<void> settleRosterWrites() = 0;
    // Sends the outbox (at most 50 rows).
    virtual QCoro::Task<void> drainOutbox() = 0;
    // Background pulls of a day may run again.
    virtual void clearQueuedRosterCloudSeeds() = 0;
    // The placement writes' revision and how many are pending now.
    virtual dashboard::RosterWriteCounters rosterWrites() const = 0;
    // Whether the outbox holds unsent changes of the day for the centre.
    virtual QCoro::Task<bool> hasPendingSchedule(QString day) = 0;
    // The ids the centre's schedule rows are stored under, and the one new rows take.
    virtual QCoro::Task<QStringList> resolveScheduleFranchiseIds() = 0;
    virtual QString canonicalFranchiseId() const = 0;
    // Replaces the day's rows with the back-end's, under the write lock, unless no longer
    // current by then.
    virtual QCoro::Task<void> replaceRosterRowsFromCloud(QStringList franchiseIds, QString day,
                                                         RosterRows rows,
                                                         std::function<bool()> stillCurrent,
                                                         QString teachingSpaceSlug,
                                                         QString weekDay) = 0;
    virtual std::optional<QString> currentSyncScope() const = 0;
};

// The schedule slug of a learner or row record: the first of slug ("slug", else "student_slug"),
// number ("studentNumber", else "student_number") and external id ("externalSlug", else
// "externalId") that is not blank, not a made-up "student-…" or "new_student_…" key and not
// "-1"; when none is, the slug, else the number (possibly empty). Each trimmed.
QString scheduleStudentSlug(const QVariantMap& record);
// The same of a learner record: its slug and number columns first, the other spellings from the
// keys it keeps beside them.
QString scheduleStudentSlug(const db::LearnerRow& learner);

// The dates the day picker offers around the shown day: 1 January of the year before to
// 31 December of the year after.
struct DayPickRange {
    QDate first;
    QDate last;
};
DayPickRange dayPickRange(const QDate& shownDay);

// Changing the shown day, the one live subscription to the shown day's schedule, "Refresh
// roster" and the periodic timetable refresh of one dashboard. Lives inside its controller;
// every wait checks that both are still there.
class DayNavigation : public QObject {
    Q_OBJECT
public:
    // The texts of the manual refresh, by the keys of the dashboard's copy.
    static inline const QString kRefreshLoading = QStringLiteral("refresh.loading");
    static inline const QString kRefreshDone = QStringLiteral("refresh.done");
    static inline const QString kRefreshFailed = QStringLiteral("refresh.failed");

    explicit DayNavigation(InstitutionDashboardController& dashboard);
    ~DayNavigation() override;

    // Shows the day at local midnight: its cached roster at once when it was seen before, else
    // its template slots; then rebinds the live schedule and loads the day and its catch-ups
    // without waiting.
    void changeRosterDay(const QDateTime& day);
    // The previous (-1) or next (+1) calendar day: a step is a day also where summer time
    // begins or ends, which 24 hours are not.
    void stepRosterDay(int days);
    // The cached roster of a day laid onto the state; false (and nothing changed) without one.
    bool applyCachedRosterAssignments(const QDate& day);

    // (Re)subscribes to the shown day's schedule; each update that is still current replaces
    // the day on the device and reloads it in the background.
    void bindScheduleDayStream();
    void cancelScheduleDayStream();
    bool scheduleDayStreamActive() const { return watch_.isActive(); }

    // "Refresh roster": the timetable (forced), the placement writes queued before it, the
    // outbox, then the authoritative day; one at a time. Never fails.
    QCoro::Task<void> refreshTessalyRoster();
    // At most once per 5 minutes per scope unless forced; only while the dashboard is shown and
    // nothing else holds the roster. A failure reaches the caller.
    QCoro::Task<void> refreshTimetableProfilesIfDue(bool force = false);
    // The current sync scope, the session scope revision and the centre id, joined by ":".
    QString timetableRefreshScope() const;
    // Counts the scope as refreshed now (the first timetable load).
    void markTimetableRefreshed();

private:
    static QCoro::Task<void> applyLiveRows(QPointer<DayNavigation> self, int generation,
                                           QString day, QString space, std::optional<QString> scope,
                                           QString weekDay, RosterRows rows);
    static QCoro::Task<void> runRefresh(QPointer<DayNavigation> self);
    static QCoro::Task<void> runTimetableRefresh(QPointer<DayNavigation> self, bool force);
    bool alive() const;
    QString shownSpace() const;

    InstitutionDashboardController& dashboard_;
    RosterDayWatch watch_;
    api::ReferenceRefreshPolicy timetablePolicy_;
};

} // namespace tessaly::institution
