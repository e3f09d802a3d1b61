/*
 * Declares the roster logic of one dashboard and the set of functions it is built from. The
 * controller drives it through DashboardRosterLogic, and dayAccess() returns the same object for
 * day changes and refreshes. The writer and the day loader hold it as their RosterWriteHost and
 * ask it what the screen shows. The controller is held weakly while the loads hold the logic
 * strongly, so a load can outlast its dashboard and then finds nothing to update.
 */
#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_placement_writer.h"

#include <QPointer>
#include <memory>

namespace tessaly::institution {

// What the roster's loads and writes reach beyond the dashboard's facade, filled once by the
// composition root.
struct StandardRosterServices {
    // Each function is copied into the units that use it, while the originals stay in the logic.
    // State that a function carries therefore has to be shared through a pointer or reference, as
    // a value captured in it would be duplicated.
    std::function<QCoro::Task<SessionData>()> storedSession;
    std::function<std::optional<AppSession>()> appSession;
    std::function<QCoro::Task<QList<api::StudentDto>>(std::optional<QString> tenantId,
                                                      QString centreId)>
        listStudents;
    std::function<QCoro::Task<QList<repositories::GatewayParent>>()> listFreshParents;
    // The logic's own query passes the canonical centre id here.
    std::function<QCoro::Task<bool>(QString day, QString centreId)> hasPendingSchedule;
    std::function<int()> scheduleRevision;
    std::function<QCoro::Task<void>()> drainOutbox;
    std::function<std::optional<QString>()> currentSyncScope;
    // Called anew whenever the canonical id is needed and answered without a wait, so it should
    // return the session's present ids quickly.
    std::function<session::FranchiseSessionIds()> sessionIds;
    std::function<QString()> userSlug;
};

// The learner list, the day's load with its pull and the placement writes of one dashboard,
// over the logic units, with the controller's state as what they read and change.
class StandardRosterLogic : public DashboardRosterLogic,
                            public DashboardDayAccess,
                            public dashboard::RosterWriteHost,
                            public std::enable_shared_from_this<StandardRosterLogic> {
public:
    // Every service is required.
    StandardRosterLogic(StandardRosterServices services, InstitutionDashboardController& dashboard);
    // Built so, it also reloads the day after the back-end's copy replaced it.
    static std::shared_ptr<StandardRosterLogic> create(StandardRosterServices services,
                                                       InstitutionDashboardController& dashboard);
    ~StandardRosterLogic() override;

    // The controller's entry, where the profile may be missing. The overload further down is the
    // one the write host offers; both end in applyTiming.
    QCoro::Task<void>
    applyRosterTimingFromProfile(InstitutionDashboardController& dashboard,
                                 std::optional<affiliated::TimetableProfile> profile,
                                 bool reload) override;
    QCoro::Task<void> loadStudents(InstitutionDashboardController& dashboard) override;
    QCoro::Task<void> loadRoster(InstitutionDashboardController& dashboard, bool pull) override;
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController& dashboard, int slotIndex,
                                          bool showFeedback, bool syncCloud) override;

    // What the loads and writes read of the screen.
    bool rosterMounted() const override;
    // With the controller gone, the questions about the screen get empty answers: a null date, an
    // empty string or list, a slot count of 0. Callers have to cope with those.
    QDate shownDay() const override;
    QString shownTeachingSpace() const override;
    QList<QVariantMap> rosterStudents() const override;
    std::optional<contract::ClassSession>
    rosterSessionForSlot(const InstitutionTimetableState& state, int slotIndex) const override;
    int shownSlotCount() const override;
    QString slotTimeString(int slotIndex) const override;
    dashboard::RosterTiming rosterTiming() const override;
    QList<db::LearnerRow> slotLearners(int slotIndex) const override;
    void showDashboardSnackBar(const QString& message) override;
    void cacheCurrentRosterAssignments() override;
    // Starts the reload and returns at once; the rows are not there yet when it comes back.
    void reloadRosterAfterWrites() override;
    void applyRosterTimingFromProfile(const affiliated::TimetableProfile& profile,
                                      bool reload) override;
    void afterNextFrame(std::function<void()> fn) override;
    QString dashboardText(const QString& key) const override;

    // Day changes, the live schedule and the refreshes.
    DashboardDayAccess* dayAccess() override { return this; }
    void cacheShownRosterDay() override;
    std::optional<roster::RosterViewSnapshot>
    cachedRosterDay(const QDate& day, const QString& teachingSpaceSlug) const override;
    // The refresh flag comes first here, the other way round from runLoad.
    QCoro::Task<void> loadRosterDay(bool refreshFromCloud, bool background) override;
    QCoro::Task<void> settleRosterWrites() override;
    QCoro::Task<void> drainOutbox() override;
    void clearQueuedRosterCloudSeeds() override;
    dashboard::RosterWriteCounters rosterWrites() const override;
    QCoro::Task<bool> hasPendingSchedule(QString day) override;
    QCoro::Task<QStringList> resolveScheduleFranchiseIds() override;
    QString canonicalFranchiseId() const override;
    QCoro::Task<void> replaceRosterRowsFromCloud(QStringList franchiseIds, QString day,
                                                 RosterRows rows,
                                                 std::function<bool()> stillCurrent,
                                                 QString teachingSpaceSlug,
                                                 QString weekDay) override;
    std::optional<QString> currentSyncScope() const override;

    // Timetable edits from the roster.
    QCoro::Task<bool> saveRoster(std::function<QCoro::Task<bool>()> write) override;
    QString currentUserSlug() const override;

private:
    // Each holds the logic while it waits; the dashboard may go meanwhile.
    static QCoro::Task<void> runLoad(std::shared_ptr<StandardRosterLogic> self, bool background,
                                     bool pull);
    // self is taken by value because a coroutine copies its parameters into its frame. A
    // reference, or the this pointer of a member coroutine, would not keep the logic alive across
    // a wait.
    static QCoro::Task<void> runStudents(std::shared_ptr<StandardRosterLogic> self);
    // Changes the state before it returns; only the reload it may start goes on afterwards.
    void applyTiming(const affiliated::TimetableProfile& profile, bool reload);

    StandardRosterServices services_;
    // The id the dashboard was opened on, fixed at construction. canonicalFranchiseId() resolves
    // it against the session.
    QString centre_;
    // Turns null by itself when the controller is destroyed, so test it before use and again after
    // every co_await.
    QPointer<InstitutionDashboardController> alive_;
    // Filled by finished loads and by cacheCurrentRosterAssignments, under the same kind of key,
    // so a later entry for a day and space stands for the most recent view of it.
    roster::RosterViewCache viewCache_;
    // Declared before days_, which is built with this writer's counters. Members are destroyed in
    // reverse order, so the day loader goes first; keep this order.
    std::unique_ptr<dashboard::RosterPlacementWriter> writer_;
    std::unique_ptr<dashboard::RosterDayLoader> days_;
    std::unique_ptr<dashboard::CentreLearnerLoader> learners_;
};

// The factory the dashboard's services take.
std::function<std::shared_ptr<DashboardRosterLogic>(InstitutionDashboardController&)>
standardRosterLogic(StandardRosterServices services);

} // namespace tessaly::institution
