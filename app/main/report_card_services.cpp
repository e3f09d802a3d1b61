/*
 * Builds the services behind the report screens and stores them in the application's services.
 * Result rows reach the providers through three callbacks, reading the device database, the cloud
 * repository and the completed home results. The sections, student results and file service are
 * taken from the application's services as they stand, so they must be filled in before this runs.
 */
#include "app/features/report_cards/report_card_services.h"

#include "app/api/node_api_client.h"
#include "app/db_helper/db_helper.h"
#include "app/features/public/home_task_results.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/main/app_services.h"
#include "app/session/session_scope.h"

#include <QDateTime>

namespace tessaly::app {

namespace {

QCoro::Task<db::SqlRows>
cloudRows(std::weak_ptr<student_sync::StudentResultsCloudRepository> results, QString slug) {
    // The locked pointer stays in the coroutine's frame and keeps the repository alive until the
    // load has finished. If the repository is already gone, the exception reaches whoever awaits
    // the task.
    const auto repository = results.lock();
    if (!repository)
        throw TessalyException(QStringLiteral("Student cloud session unavailable"));
    auto load = repository->loadRemoteResults(slug, true);
    co_return co_await std::move(load);
}

QCoro::Task<db::SqlRows> localRows(QString slug) {
    auto load = db::DBHelper::instance().getAllResultsBySlug(std::move(slug));
    co_return co_await std::move(load);
}

} // namespace

// One repository over one application-API client serves every report screen of the run.
void buildReportCardServices(AppServices& services) {
    // These options serve twice: the repository's client is made from them, and the home results
    // callback keeps its own copy.
    api::NodeApiClient::Options o;
    o.config = services.backend;
    o.links = services.links;
    auto s = std::make_shared<report_cards::ReportCardServices>();
    s->repository = std::make_shared<report_cards::ReportCardRepository>(
        std::make_shared<api::NodeApiClient>(o));

    report_cards::ReportCardProviderDeps d;
    d.repository = s->repository;
    d.sections = services.reportCardSections;
    d.resolveSyncScope = defaultSyncScopeResolver();
    // Held weakly so that the providers do not prolong the repository's life; once its owners let
    // go, cloud reads fail instead of using it.
    std::weak_ptr<student_sync::StudentResultsCloudRepository> results = services.studentResults;
    d.results.localRows = [](QString slug) { return localRows(std::move(slug)); };
    d.results.cloudRows = [results](QString slug) { return cloudRows(results, std::move(slug)); };
    d.results.homeRows = [o](QString slug) {
        return parent::loadCompletedHomeResults(o, std::move(slug), true);
    };
    s->providers = std::make_shared<report_cards::ReportCardProviders>(std::move(d));
    s->files = services.reportCardFiles;
    // The clock is passed as a function, so the time is read at each call and not fixed at
    // start-up.
    s->parentLists = std::make_shared<report_cards::ParentDocumentLists>(
        report_cards::ParentDocumentScope::session(), services.backend.gatewayOrigin(),
        [] { return QDateTime::currentDateTime(); });
    // Stored only when complete: if a step above throws, the application's services keep what they
    // had.
    services.reportCardServices = std::move(s);
}

} // namespace tessaly::app
