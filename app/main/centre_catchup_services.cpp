#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/completed_catchup_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/main/app_services.h"
#include "app/session/session_scope.h"

#include <QDateTime>

namespace tessaly::app {

// One application-API client serves every catch-up load of the run.
void buildCentreCatchupProviders(AppServices& services) {
    api::NodeApiClient::Options o;
    o.config = services.backend;
    o.links = services.links;
    screens::CatchupProviderDeps d;
    d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
    d.database = &db::DBHelper::instance();
    d.sections = services.reportCardSections;
    d.currentSyncScope = [] { return currentSyncScope(); };
    d.resolveSyncScope = defaultSyncScopeResolver();
    d.clock = [] { return QDateTime::currentDateTime(); };
    services.centreCatchups = std::make_shared<screens::CatchupWorkflowProviders>(d);
    services.centreCatchupViews = std::make_shared<screens::CompletedCatchupProviders>(d);
    services.centreStudents = std::make_shared<screens::InstitutionStudentsProviders>();
}

} // namespace tessaly::app
