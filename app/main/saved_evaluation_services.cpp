/*
 * Builds the callbacks and shared objects the saved evaluation screens work through, and opens one
 * of those screens by a development name. The coroutines ahead of the builder do the loading
 * behind the callbacks and take their inputs by value, so they own them while suspended. The
 * builder copies the backend, links and stores out of AppServices instead of keeping the
 * reference, so the callbacks can run long after it has returned.
 */
#include "app/main/saved_evaluation_services.h"

#include "app/api/node_api_client.h"
#include "app/auth/token_store.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/platform/reveal_file.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/evaluation/store/evaluation_report_list_cache.h"
#include "app/features/public/home_task_results.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/main/app_services.h"
#include "app/screens/evaluation/centre_student_evaluations.h"
#include "app/screens/evaluation/evaluation_results_screen.h"
#include "app/ui/navigator.h"

#include <QPointer>

namespace tessaly::app {

namespace {

QCoro::Task<QList<QVariantMap>>
cloudResults(std::weak_ptr<student_sync::StudentResultsCloudRepository> results, QString slug) {
    QList<QVariantMap> rows;
    // The locked pointer stays in the coroutine frame across the await, so the repository cannot
    // be destroyed halfway through its load. If it is already gone, the result is an empty list,
    // just as for a learner without results.
    if (auto repository = results.lock()) {
        auto load = repository->loadRemoteResults(slug, false);
        rows = co_await std::move(load);
    }
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> homeResults(api::NodeApiClient::Options client, QString slug) {
    auto load = parent::loadCompletedHomeResults(std::move(client), slug, false);
    const QList<Json> rows = co_await std::move(load);
    QList<QVariantMap> out;
    // Rows are turned into QVariantMap, the form cloudResults returns too, so results from both
    // sources have one shape.
    for (const Json& row : rows)
        out.append(db::variantMapFromJson(row));
    co_return out;
}

QCoro::Task<QList<evaluation::EvaluationSession>>
loadList(std::shared_ptr<evaluation::EvaluationLocalDb> store,
         evaluation::EvaluationReportListArgs args) {
    // The loader receives the store by reference; the shared pointer held as this coroutine's
    // parameter keeps that reference valid until the list is complete.
    auto load = evaluation::loadEvaluationReportList(*store, db::DBHelper::instance(), args);
    QList<evaluation::EvaluationSession> sessions = co_await std::move(load);
    co_return sessions;
}

// As the dashboards will: the dialog, then the journey when the therapist records an assessment.
QCoro::Task<void>
openCentreEvaluations(std::shared_ptr<const evaluation::SavedEvaluationServices> s,
                      QVariantMap arguments, QPointer<Navigator> navigator) {
    if (!s || !navigator || !navigator->currentPage())
        co_return;
    const QString slug = arguments.value(QStringLiteral("studentId")).toString();
    // The slug stands in for the name only when the key is missing; a name that is present but
    // empty stays empty.
    const QString name = arguments.value(QStringLiteral("name"), slug).toString();
    auto dialog = evaluation::showCentreStudentEvaluations(
        navigator->currentPage(), s, s->centreEvaluationApiProvider->read(), name, slug);
    const std::optional<bool> record = co_await std::move(dialog);
    // No answer and an answer of false both end here. The navigator is tested a second time
    // because it may have been destroyed while the dialog was open, which the QPointer then shows
    // as null.
    if (record != std::optional<bool>(true) || !navigator)
        co_return;
    // Without a grade argument the route is pushed with grade 1, while a grade text that is not a
    // number becomes 0 through toInt.
    navigator->pushNamed(QStringLiteral("/evaluate"),
                         QVariantMap{{QStringLiteral("studentId"), slug},
                                     {QStringLiteral("grade"),
                                      arguments.value(QStringLiteral("grade"), 1).toInt()}});
}

} // namespace

DevelopmentOpener
developmentOpener(std::shared_ptr<const evaluation::SavedEvaluationServices> services) {
    // Any other name is ignored. The plain navigator pointer becomes a QPointer as the coroutine
    // is called, so its later deletion can be noticed.
    return [services](const QString& name, const QVariantMap& arguments, Navigator* navigator) {
        if (name == u"dev:centreStudentEvaluations")
            async::detach(QStringLiteral("demo launch"),
                          openCentreEvaluations(services, arguments, navigator));
    };
}

std::shared_ptr<const evaluation::SavedEvaluationServices>
savedEvaluationServices(const AppServices& services) {
    auto s = std::make_shared<evaluation::SavedEvaluationServices>();
    // The store gets a function, not the database itself, so DBHelper::instance() is looked up
    // when the store asks for it.
    s->store = std::make_shared<evaluation::StandardEvaluationStore>(
        []() -> db::DBHelper& { return db::DBHelper::instance(); });
    s->evaluation = services.evaluation;
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    // Each call builds a new client with its own TokenStore; the options are filled afresh because
    // they are moved into the client.
    s->remoteApi = [backend, links] {
        evaluation::EvaluationRemoteApi::Options o;
        o.config = backend;
        o.links = links;
        o.tokens = std::make_shared<TokenStore>();
        o.reportFolders = [] { return evaluation::EvaluationRemoteApi::standardReportFolders(); };
        return std::make_shared<evaluation::EvaluationRemoteApi>(std::move(o));
    };
    // Must come before centreEvaluationApiProvider is made below, since the provider is handed the
    // value corvantaApi has at that moment. Without evaluationSend the field keeps its default.
    if (services.evaluationSend)
        s->corvantaApi = services.evaluationSend->corvantaApi;
    s->scope = links.scope;
    // Held weakly, so these services do not keep the repository alive; cloudResults locks it anew
    // for each load.
    std::weak_ptr<student_sync::StudentResultsCloudRepository> results = services.studentResults;
    s->remoteResults = [results](QString slug) { return cloudResults(results, std::move(slug)); };
    s->homeResults = [backend, links](QString slug) {
        api::NodeApiClient::Options o;
        o.config = backend;
        o.links = links;
        return homeResults(std::move(o), std::move(slug));
    };
    s->reveal = [](QString path) { return platform::revealFile(std::move(path)); };
    s->files = services.reportCardFiles;
    s->learnerComponents = services.learnerComponents;
    std::shared_ptr<evaluation::EvaluationLocalDb> store =
        services.evaluation ? services.evaluation->localDb() : nullptr;
    // The loader captures the shared pointer, so the local store lives at least as long as this
    // callback does.
    s->lists = std::make_shared<evaluation::EvaluationReportListCache>(
        [store](evaluation::EvaluationReportListArgs args) { return loadList(store, args); });
    s->centreEvaluationApiProvider =
        std::make_shared<evaluation::CentreEvaluationApiProvider>(s->corvantaApi);
    return s;
}

} // namespace tessaly::app
