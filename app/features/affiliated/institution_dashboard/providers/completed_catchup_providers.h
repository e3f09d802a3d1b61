#pragma once

#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tessaly::screens {

// A value loaded once while watched and shared by everyone who asks; invalidate() makes the next
// ask load again and tells the values built on it.
class CatchupFuture {
public:
    using Load = std::function<QCoro::Task<QList<Json>>()>;
    explicit CatchupFuture(Load load) : load_(std::move(load)) {}
    ~CatchupFuture();

    QCoro::Task<QList<Json>> value();
    void invalidate();
    int onInvalidated(std::function<void()> listener);
    void forget(int listener);
    // Kept with the value so that what it is built on stays watched.
    std::vector<std::shared_ptr<void>> holds;

    struct Shared;

private:
    Load load_;
    std::shared_ptr<Shared> current_;
    int next_ = 0;
    QHash<int, std::function<void()>> listeners_;
};

// The centre dashboard's views of finished and daily catch-ups: saved rows first, then rows
// joined with the back-end. Each is built when first watched and goes with its last watcher;
// the back-end is asked through the one application-API client of the run.
class CompletedCatchupProviders {
public:
    using FutureLease = LeasedFamily<CatchupFuture>::Lease;
    using Watchers = WatcherFamily<report_cards::SectionHandler>;
    using ListHandler = std::function<void(const QList<Json>&)>;

    // Stops the view it watches when dropped.
    class ViewWatch {
    public:
        ~ViewWatch();
        ViewWatch(const ViewWatch&) = delete;
        ViewWatch& operator=(const ViewWatch&) = delete;

    private:
        friend class CompletedCatchupProviders;
        struct Hold;
        explicit ViewWatch(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}
        std::shared_ptr<Hold> hold_;
    };

    // The api, database, sections and scope resolver are required.
    explicit CompletedCatchupProviders(CatchupProviderDeps deps);
    ~CompletedCatchupProviders();

    // The back-end's completed assignments of the centre (8 s), and what is built on them.
    std::unique_ptr<FutureLease> watchCompletedRemoteAssignments(const QString& centreId);
    std::unique_ptr<FutureLease> watchCompletedIdentityRemote(const QString& centreId);
    std::unique_ptr<FutureLease> watchCompletedDoAtHomeRemote(const QString& centreId);
    // Learners with a finished lesson ("lesson_done") and the date of their latest one.
    std::unique_ptr<FutureLease> watchCompletedOnlineStudents(const QString& centreId);

    std::unique_ptr<ViewWatch> watchCompletedIdentityHomeTasks(const QString& centreId,
                                                               ListHandler onList);
    std::unique_ptr<ViewWatch> watchCompletedDoAtHomeAssignments(const QString& centreId,
                                                                 ListHandler onList);
    std::unique_ptr<ViewWatch>
    watchCatchupAssignmentsForDay(const QString& day, const QString& centreId,
                                  report_cards::SectionHandler onSection);

    void invalidateCompletedIdentityHomeTasks(const QString& centreId);
    void invalidateCompletedDoAtHomeAssignments(const QString& centreId);
    void invalidateCatchupAssignmentsForDay(const QString& day, const QString& centreId);
    void invalidateCompletedOnlineStudents(const QString& centreId);
    // The three back-end sources load again.
    void invalidateInstitutionCatchupSources(const QString& centreId);

    struct Core;

private:
    std::unique_ptr<ViewWatch> watchView(std::unique_ptr<Watchers::Watch> watch);

    std::shared_ptr<Core> core_;
};

namespace completed_catchups {
// A completed identity row of a back-end assignment.
Json identityRow(const Json& assignment);
// An active catch-up row of the day view.
Json activeRow(const Json& assignment);
// The local completed home lessons enriched from the back-end's home assignments.
QList<Json> enrichHomeLessons(const QList<Json>& local, const QList<Json>& remote,
                              const QString& centreId);
// An object, or JSON text decoded once to an object; else an empty object.
Json normalizeCatchupPayload(const Json& value);
} // namespace completed_catchups

} // namespace tessaly::screens
