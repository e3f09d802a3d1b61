/*
 * Builds the bundle of services the student dashboard screen runs on, out of what the application
 * has already set up. One set of parts goes to the controllers, which are created here and handed
 * the set by move; the rest goes straight onto the screen's own bundle, and the centre's stories,
 * settings and database serve both. Work that needs a learner is stored as callbacks, so nothing
 * is fetched or opened while the bundle is built. The callbacks hold copies, shared or weak
 * pointers and one plain pointer, not the services argument itself, and so can run after the
 * function has returned.
 */
#include "app/main/student_dashboard_services.h"

#include "app/api/node_api_client.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/public/home_task_results.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/main/app_services.h"
#include "app/providers/legacy_providers.h"
#include "app/screens/evaluation/centre_student_evaluations.h"
#include "app/screens/gamification/lumarok/lumarok_journey.h"
#include "app/widgets/dashboard_view_mode.h"

namespace tessaly::app {

namespace {

// Both arguments come by value because a coroutine can be suspended after its caller's own
// variables are gone. The rows keep the order in which they were loaded, and no rows give an empty
// list.
QCoro::Task<QList<QVariantMap>> completedHomeLessons(api::NodeApiClient::Options client,
                                                     QString slug) {
    auto load = parent::loadCompletedHomeResults(std::move(client), slug, false);
    const QList<Json> rows = co_await std::move(load);
    QList<QVariantMap> out;
    for (const Json& row : rows)
        out.append(db::variantMapFromJson(row));
    co_return out;
}

} // namespace

std::shared_ptr<const screens::StudentDashboardScreenServices>
studentDashboardServices(const AppServices& services) {
    // One local copy serves both the controllers and the screen, so they work on the same story
    // store; the second use, further down, moves it away.
    std::shared_ptr<stories::CentreStoryRepo> centreStories = services.centreStories;

    student_dashboard::StudentDashboardServices c;
    c.database = &db::DBHelper::instance();
    c.settings = services.settings;
    c.migration = services.studentMigration;
    c.cloudResults = services.studentResults;
    c.reportCards = services.reportCards;
    c.centreStories = centreStories;
    const api::BackendConfig backend = services.backend;
    const api::SessionLinks links = services.links;
    // The backend settings and links are captured as copies, and each call fills fresh client
    // options from them, so one request can give its options away without emptying those of the
    // next.
    c.homeResults = [backend, links](QString slug) {
        api::NodeApiClient::Options o;
        o.config = backend;
        o.links = links;
        return completedHomeLessons(std::move(o), std::move(slug));
    };
    // A weak pointer keeps this callback from prolonging the providers' life. Once they are gone,
    // invalidating the students does nothing.
    std::weak_ptr<providers::LegacyProviders> legacy = services.legacy;
    c.invalidateStudents = [legacy] {
        if (auto providers = legacy.lock())
            providers->invalidateStudents();
    };

    auto s = std::make_shared<screens::StudentDashboardScreenServices>();
    // The set of parts is moved into the controllers here, so whatever they need has to be
    // assigned to it above this line.
    s->controllers = std::make_shared<student_dashboard::StudentDashboardControllers>(std::move(c));
    s->store = std::make_shared<student_dashboard::StandardStudentDashboardStore>(
        db::DBHelper::instance());
    s->centreStories = std::move(centreStories);
    s->settings = services.settings;
    s->centreDashboard = services.centreDashboard;
    s->rewards = services.rewardsDisplay;
    s->learnerComponents = services.learnerComponents;
    // Without saved evaluations the callback is not assigned, so code that uses it has to check
    // for it first. When it is assigned, the evaluation API is read from its provider at each
    // call, not captured once.
    if (std::shared_ptr<const evaluation::SavedEvaluationServices> saved =
            services.savedEvaluations)
        s->centreEvaluations = [saved](QWidget* context, QString name, QString slug) {
            return evaluation::showCentreStudentEvaluations(
                context, saved, saved->centreEvaluationApiProvider->read(), std::move(name),
                std::move(slug));
        };
    // Assigned only when there is a rewards loader, as with the evaluations above. The callback
    // shares ownership of the loader.
    if (std::shared_ptr<gamification::RewardsDisplayLoader> rewards = services.rewardsDisplay)
        s->gameSummary = [rewards](QString slug) {
            return rewards->studentGameSummaryProvider(slug);
        };
    s->look = services.dashboardLook;
    s->artwork = services.storeArtwork;
    // The journey callback captures this plain pointer, which owns nothing: the cache has to
    // outlive both the callback and the widgets it makes.
    arcade::StoreAssetCache* artwork = services.storeArtwork.get();
    // Each call makes a new widget without giving it a parent here, so the caller has to place or
    // delete it.
    s->journey = [artwork](QString slug, std::function<void(QString)> openWorld) -> QWidget* {
        gamification::LumarokJourneyServices j;
        j.cloud = &arcade::ArcadeCloudService::instance();
        j.accounts = &gamification::RewardAccountStore::instance();
        j.preferences = &Preferences::instance();
        j.artwork = artwork;
        return new gamification::LumarokJourney(j, std::move(slug), std::move(openWorld));
    };
    return s;
}

} // namespace tessaly::app
