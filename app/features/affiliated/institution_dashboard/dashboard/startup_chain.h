#pragma once

#include "app/app_contract/dashboard_records.h"
#include "app/core/json.h"
#include "app/roster/centre_roster_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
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

namespace tessaly::screens {
class InstitutionStudentsProviders;
}

namespace tessaly::institution {

class InstitutionDashboardController;
class ScheduleStore;

// What the dashboard's start-up and live refreshes reach beyond its facade, filled once by the
// composition root. A missing one leaves its source out (said once in the log).
struct DashboardLiveServices {
    // The app-contract snapshot of a centre for a day ("yyyy-MM-dd").
    std::function<QCoro::Task<contract::DashboardSnapshot>(QString day, QString centreId)>
        loadInstitutionDashboard;
    // The sync scope now; none while nobody is signed in or credentials change.
    std::function<std::optional<QString>()> currentSyncScope;
    // The learners tab's shared lists: the source rows, their loading mark, the catch-up
    // targets.
    std::shared_ptr<screens::InstitutionStudentsProviders> students;
};

// The learner records of a contract roster day: one per learner slug in first-appearance order
// ("slug", "studentNumber", "name" and "displayName", the space and session when named).
QList<QVariantMap> placeholderStudentsFromRosterDay(const contract::RosterDay& day);
// The snapshot's learner summaries as records, else the placeholders of its roster day.
QList<QVariantMap> studentsFromSnapshot(const contract::DashboardSnapshot& snapshot);
// Learner slug -> target of the snapshot's catch-ups (trimmed, blanks skipped, the later wins).
QMap<QString, QString> catchupTargetsFromSnapshot(const contract::DashboardSnapshot& snapshot);

// The presence answer's items with each "expiresAt" moved onto the local clock: the time left
// at the server's time (0 to 90 seconds) after localNow. Without a readable "serverTime" the
// items are kept as received.
QList<QVariantMap> presenceInLocalTime(const Json& response, const QDateTime& localNow);

// The learner list after a live event: the event's learners by lower-cased slug, the learners
// of the last full load the event lacks kept, the current list kept while no full load has
// confirmed one and the event is empty; sorted by name (else slug).
QList<QVariantMap> mergeLiveLearnerEvent(const QList<QVariantMap>& event,
                                         const QList<QVariantMap>& current,
                                         const QSet<QString>& knownStudentSlugs);

// What the contract seed wrote of a roster day.
struct ContractScheduleSeed {
    enum class Outcome { written, weeklyPattern, dayHasRows, nothing };
    Outcome outcome = Outcome::nothing;
    int rows = 0;
    int otherDays = 0; // rows naming another day, left out
};
// Writes the roster day's rows into `schedule` under the canonical id (a conflicting row
// replaced) when none of the ids has a weekly pattern for its weekday starting on or before it
// and none holds a row of that day. Rows of another day are left out.
QCoro::Task<ContractScheduleSeed> seedScheduleFromContractRosterDay(ScheduleStore& schedule,
                                                                    QStringList franchiseIds,
                                                                    QString canonicalId,
                                                                    contract::RosterDay day);

// The dashboard's start-up loads, the live learner list and the refreshes behind its timers
// (centre activity, the authoritative roster, the catch-up signals). Lives inside its
// controller; every wait checks that both are still there.
class StartupChain : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAuthoritativeRosterEvery{12};
    static constexpr std::chrono::seconds kLiveRosterSignalsEvery{60};
    static constexpr std::chrono::milliseconds kRosterAfterStudentsDelay{120};

    StartupChain(InstitutionDashboardController& dashboard,
                 std::shared_ptr<const DashboardLiveServices> live);
    ~StartupChain() override;

    // Shows the learners stored on this device while the list is still empty.
    QCoro::Task<void> seedStudentsFromLocalCache();
    // The initial chain: contract seed, learner list, login roster sync (not awaited), the day
    // with its pull, the catch-ups. Once, or again when forced; a failed chain runs again on the
    // next call. Never fails.
    QCoro::Task<void> ensureInitialDashboardDataLoaded(bool force = false);
    // Seeds learners, the shown day's schedule and catch-up targets from the contract snapshot.
    // Never fails.
    QCoro::Task<void> seedFromTessalyContract();
    QCoro::Task<void> syncStudentsAfterLogin();
    // Schedules the first timetable load once, for after the first frame.
    void queueInitialTimetableLoad();
    bool firstTimetableLoadPending() const { return firstTimetablePending_; }
    // (Re)subscribes to the centre's live learner list.
    void bindRosterStudentsStream();
    void cancelRosterStudentsStream();
    // Presence (and, once they are built, the centre's notifications), on a visible screen.
    QCoro::Task<void> refreshCentreActivity();
    // The shown day from the back-end in the background, at most every 12 seconds, roster tab
    // only, while nothing is being saved and the initial chain is done.
    QCoro::Task<void> refreshAuthoritativeRosterIfDue();
    // The catch-ups again, at most every 60 seconds.
    QCoro::Task<void> refreshLiveRosterSignals();
    // One roster reload after the learner list, after the next frame and a short pause.
    void queueRosterRefreshAfterStudents();

private:
    static QCoro::Task<void> runChain(QPointer<StartupChain> self);
    static QCoro::Task<void> runContractSeed(QPointer<StartupChain> self);
    static QCoro::Task<void> runFirstTimetableLoad(QPointer<StartupChain> self);
    static QCoro::Task<void> runRosterAfterStudents(QPointer<StartupChain> self);
    static QCoro::Task<void> fetchPresence(QPointer<StartupChain> self);
    void onLiveLearners(const roster::RosterRows& rows);
    void publishStudents(const QList<QVariantMap>& students);
    std::optional<QString> syncScope() const;
    bool alive() const;

    InstitutionDashboardController& dashboard_;
    std::shared_ptr<const DashboardLiveServices> live_;
    roster::RosterWatch learnersWatch_;
    bool firstTimetablePending_ = false;
};

} // namespace tessaly::institution
