#pragma once

#include "app/api/backend_config.h"
#include "app/api/identity_api.h"
#include "app/api/scoped_refresh.h"
#include "app/api/session_links.h"
#include "app/api/students_api.h"
#include "app/app_contract/dashboard_records.h"
#include "app/core/json.h"
#include "app/session/app_session.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::api {
class NodeApiClient;
}
namespace tessaly::contract {
class TessalyRepository;
class TessalyFirestoreStore;
} // namespace tessaly::contract
namespace tessaly::repositories {
class GatewayStudentRepository;
}
namespace tessaly::session {
class ActiveTenantStore;
}
namespace tessaly::storage {
class StudentStore;
}

namespace tessaly::parent {

// The parent dashboard's data: the family's home tasks (the gateway first; the contract's
// catch-ups merged with the tenant's cloud tasks when it fails), the learners of the signed-in
// parent or staff member, and the viewed mark of a home task. One per open dashboard.
class ParentDashboardFacade {
public:
    struct Deps {
        // The application-API clients (the home-task transport and each viewed mark) are built
        // over these; transport null gives each client its own connections.
        api::BackendConfig backend;
        api::SessionLinks links;
        std::shared_ptr<http::HttpTransport> transport;

        std::shared_ptr<repositories::GatewayStudentRepository> gatewayStudents;
        std::shared_ptr<storage::StudentStore> students;
        std::shared_ptr<contract::TessalyRepository> contract;
        std::shared_ptr<contract::TessalyFirestoreStore> cloudStore;
        session::ActiveTenantStore* tenants = nullptr;
        std::function<std::optional<AppSession>()> session;
        std::function<std::optional<QString>()> currentSyncScope;
        SyncScopeResolver resolveScope;
        Preferences* preferences = nullptr; // the linked learners' cache
    };

    static constexpr int kMaxRefreshEntries = 32;
    static constexpr std::chrono::seconds kMaxAge{30};
    static inline const QString kDisposed = QStringLiteral("Parent dashboard is disposed");

    // Every dependency is required.
    explicit ParentDashboardFacade(Deps deps);
    ~ParentDashboardFacade();
    ParentDashboardFacade(const ParentDashboardFacade&) = delete;
    ParentDashboardFacade& operator=(const ParentDashboardFacade&) = delete;

    QCoro::Task<api::HomeTasksResponse> fetchIdentityHomeTasks(bool force = false);
    QCoro::Task<QList<Json>> fetchTessalyHomeTasks();
    QCoro::Task<api::StudentFetchResult>
    fetchStudentsForSession(SessionData session,
                            std::function<void(const QList<api::StudentDto>&)> onCached);
    // Invalidates the home tasks whether or not the mark was sent; a failed post fails.
    QCoro::Task<void> markHomeTaskViewed(QString assignmentId);
    void dispose();

    bool disposed() const;
    // Whether the home-task client is open (made on first use, closed by dispose).
    bool homeTaskTransportOpen() const;

    // A gateway assignment or tenant cloud task in the dashboard's task shape.
    static Json normaliseTask(const Json& item);
    static Json taskFromCatchup(const contract::Catchup& catchup);
    // Tenant tasks then contract tasks, one per merge key; a later or equal time replaces.
    static QList<Json> mergeTasks(const QList<Json>& contractTasks, const QList<Json>& tenantTasks);
    static QString mergeKey(const Json& task);

    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace tessaly::parent
