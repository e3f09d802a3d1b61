#pragma once

#include "app/api/scoped_refresh.h"
#include "app/features/affiliated/institution_dashboard/providers/leased_family.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_loading.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/affiliated/institution_dashboard/services/centre_assignment_reader.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/session/session_scope.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {
class NodeBackendApi;
}
namespace tessaly::db {
class DBHelper;
}

namespace tessaly::screens {

// What the centre dashboard's catch-up providers are built over: the one application-API client
// of the run, the process-wide database, the report card sections that keep the saved lists,
// and the session's sync scope.
struct CatchupProviderDeps {
    std::shared_ptr<api::NodeBackendApi> api;
    db::DBHelper* database = nullptr;
    std::shared_ptr<report_cards::SectionStore> sections;
    std::function<std::optional<QString>()> currentSyncScope;
    SyncScopeResolver resolveSyncScope;
    api::Clock clock;
    std::chrono::milliseconds keepAlive{std::chrono::minutes(30)};
    std::chrono::milliseconds sourceLimit{std::chrono::seconds(15)};
    report_cards::SectionLimits sectionLimits;
};

// The catch-up tab's providers, one per centre: the assignment reader and the home-results
// loader (while watched), the two refresh counters (while watched) and the workflow list, which
// lives while watched and for 30 minutes after its last watcher leaves, and is built anew on
// every change of the session scope revision. The list first shows the device's rows (the saved
// workflow list reconciled with catchup_requests), then the rows joined with the back-end, which
// it writes back and saves.
class CatchupWorkflowProviders {
public:
    using ReaderLease = LeasedFamily<institution::CentreAssignmentReader>::Lease;
    using HomeResultsLease = LeasedFamily<institution::RowsLoader>::Lease;
    using CounterLease = LeasedFamily<RefreshCounter>::Lease;

    // A watcher of a centre's workflow list; dropping it lets the list go after the keep-alive.
    class WorkflowWatch {
    public:
        ~WorkflowWatch();
        WorkflowWatch(const WorkflowWatch&) = delete;
        WorkflowWatch& operator=(const WorkflowWatch&) = delete;
        // The last section the list showed, if any.
        std::optional<report_cards::RowsSection> latest() const;
        // Which build of the centre's entry is showing (1 for the first).
        int build() const;

    private:
        friend class CatchupWorkflowProviders;
        struct Hold;
        explicit WorkflowWatch(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}
        std::shared_ptr<Hold> hold_;
    };

    // Every dependency is required.
    explicit CatchupWorkflowProviders(CatchupProviderDeps deps);
    ~CatchupWorkflowProviders();

    // The one application-API client (the assignment API of the catch-ups).
    const std::shared_ptr<api::NodeBackendApi>& assignmentApi() const;
    std::unique_ptr<ReaderLease> watchReader(const QString& centreId);
    std::unique_ptr<HomeResultsLease> watchHomeResults(const QString& centreId);
    // Bumping the first asks for a refresh that shows the device rows first; the second for a
    // quiet one.
    std::unique_ptr<CounterLease> watchRefreshCounter(const QString& centreId);
    std::unique_ptr<CounterLease> watchBackgroundRefreshCounter(const QString& centreId);

    std::unique_ptr<WorkflowWatch> watchWorkflow(const QString& centreId,
                                                 report_cards::SectionHandler onSection);
    // Disposes the centre's entry; a watched one is built again.
    void invalidateWorkflow(const QString& centreId);
    bool workflowAlive(const QString& centreId) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::screens
