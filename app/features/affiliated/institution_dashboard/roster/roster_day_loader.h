#pragma once

#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Loading a roster day from the device and pulling the authoritative day from the gateway, each
// guarded so that a slow answer never overwrites a placement write, a newer load or pull, or a
// day or teaching space the user has left.
namespace tessaly::institution::dashboard {

// The placement writes' counters (_rosterWriteRevision, _pendingRosterSaves), shared by the
// writer that moves them and the loads and pulls that check them.
struct RosterWriteCounters {
    int revision = 0;
    int pending = 0;
};

// What the loads read of the screen at the moment they check.
class RosterDayHost {
public:
    virtual ~RosterDayHost() = default;
    virtual bool rosterMounted() const = 0;
    // _selectedDay's date.
    virtual QDate shownDay() const = 0;
    // _activeScheduleTeachingSpaceSlug of the current timetable state.
    virtual QString shownTeachingSpace() const = 0;
    // _students.
    virtual QList<QVariantMap> rosterStudents() const = 0;
};

struct RosterLoadLimits {
    std::chrono::milliseconds openDatabase{3000};
    std::chrono::milliseconds resolveIds{2000};
    std::chrono::milliseconds migrateIds{2000};
    std::chrono::milliseconds readDay{2000};
};

// What the loads and pulls reach of the services.
struct RosterDataDeps {
    std::shared_ptr<ScheduleStore> schedule;
    // InstitutionDashboardFacade::loadScheduleDayFromCloud.
    std::function<QCoro::Task<std::optional<RosterRows>>(QString day, QString franchiseId)>
        loadScheduleDayFromCloud;
    // NodeSyncService::hasPendingSchedule, scheduleRevision and drainPending (limit 50).
    std::function<QCoro::Task<bool>(QString day, QString centreId)> hasPendingSchedule;
    std::function<int()> scheduleRevision;
    std::function<QCoro::Task<void>()> drainOutbox;
    // currentSyncScope.
    std::function<std::optional<QString>()> currentSyncScope;
    std::function<session::FranchiseSessionIds()> sessionIds;
    RosterLoadLimits limits;
};
// The deps over the facade's roster-day access and the session's sync scope now.
RosterDataDeps rosterDataDeps(const RosterDayAccess& access,
                              std::function<std::optional<QString>()> currentSyncScope);

// The roster day as the gateway holds it, replacing the day on this device: pulled in the
// background once per day and space, pulled at once, or applied from rows already fetched.
class RosterCloudPull {
public:
    // `owner` is the screen's object: when it goes, every pull gives up at its next check.
    RosterCloudPull(RosterDataDeps deps, QString franchiseId, QObject* owner, RosterDayHost* host,
                    std::shared_ptr<const RosterWriteCounters> writes);
    ~RosterCloudPull();

    // Starts one background pull per day and space until clearQueuedSeeds; the seeded handler
    // hears (day, space) when it replaced the day and that day and space are still shown (the
    // screen then reloads the roster without catch-ups).
    void queueRosterCloudSeed(QString day, QStringList franchiseIds, QString teachingSpaceSlug,
                              QString weekDay);
    void setOnSeeded(std::function<void(QString day, QString space)> onSeeded);
    void clearQueuedSeeds();

    // On when the local day was replaced and the pull is still current at its end.
    QCoro::Task<bool> seedRosterFromFirestore(QStringList franchiseIds, QString day,
                                              QString teachingSpaceSlug, QString weekDay);
    // Replaces the day's rows for the whole centre with the pulled rows of that day (rows of
    // other days are skipped and counted in the log) and marks the day for every known space,
    // in one transaction under the write lock, unless `stillCurrent` is off by then.
    QCoro::Task<void> replaceRosterRowsFromCloud(QStringList franchiseIds, QString day,
                                                 RosterRows rows,
                                                 std::function<bool()> stillCurrent,
                                                 QString teachingSpaceSlug, QString weekDay);

    int seedRevision(const QString& day) const;
    bool seedQueued(const QString& day, const QString& space) const;

    struct State;

private:
    std::shared_ptr<State> s_;
};

struct RosterLoadRequest {
    bool background = false;
    bool refreshCatchups = true;
    bool refreshFromCloud = false;
};

// What one _loadRoster found. The caller applies `rows` (applyLoadedRoster, the search reset,
// the view cache, the catch-ups when asked) only when they are set: every guard held when the
// load ended. When `newest`, the caller turns _rosterLoading off, prunes the selection and sets
// _firstRosterSlug.
struct RosterLoadOutcome {
    int generation = 0;
    bool newest = false;
    QDate day;
    QString teachingSpaceSlug;
    QString weekDay;
    std::optional<QList<roster::RosterDayRow>> rows;
    bool refreshCatchups = false;
};

// Loads the shown roster day from the device (pulling it first when asked, and in the
// background when the device has no rows for it) and leaves the redraws to the caller, which
// turns _rosterLoading on before the call when no learner is placed and the load is not
// background.
class RosterDayLoader {
public:
    RosterDayLoader(RosterDataDeps deps, QString franchiseId, QObject* owner, RosterDayHost* host,
                    std::shared_ptr<const RosterWriteCounters> writes);
    ~RosterDayLoader();

    // Raises the generation at once (before its first wait). Never fails.
    QCoro::Task<RosterLoadOutcome> loadRoster(RosterLoadRequest request);
    int generation() const;

    // _scheduleFranchiseIdFallbacks and _scheduleStorageFranchiseId of the screen's centre.
    QStringList scheduleFranchiseIdFallbacks() const;
    QString scheduleStorageFranchiseId() const;
    // _resolveScheduleFranchiseIds.
    QCoro::Task<QStringList> resolveScheduleFranchiseIds();
    // Tried once per screen, whatever the outcome.
    QCoro::Task<void> migrateLegacyScheduleFranchiseIds(QStringList franchiseIds);
    bool legacyScheduleIdsMigrated() const;

    RosterCloudPull& cloudPull();

    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace tessaly::institution::dashboard
