#include "app/main/arcade_launcher_services.h"

#include "app/api/node_api_client.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/main/app_nav.h"
#include "app/main/app_services.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"

namespace tessaly::app {

std::shared_ptr<const arcade::ArcadeLauncherServices>
arcadeLauncherServices(const AppServices& services) {
    auto s = std::make_shared<arcade::ArcadeLauncherServices>();
    api::NodeApiClient::Options client;
    client.config = services.backend;
    client.links = services.links;
    s->loadContent = [client](arcade::ArcadePlatformStore journal,
                              arcade::ArcadeStageContentRequest r) {
        return arcade::loadArcadeStageContent(std::move(journal), client, std::move(r));
    };
    s->syncConfirmed = [client](arcade::ArcadePracticeGrades grades, QString game,
                                QString language) {
        return arcade::syncArcadeConfirmed(std::move(grades), client, std::move(game),
                                           std::move(language));
    };
    s->missionRewards = [](const arcade::ArcadeLaunchRun& run) {
        return arcade::cloudMissionRewards(run, arcade::ArcadeCloudService::instance());
    };
    return s;
}

std::shared_ptr<const arcade::ArcadeHubHandoffs> arcadeHubHandoffs() {
    auto h = std::make_shared<arcade::ArcadeHubHandoffs>();
    h->parentSignedIn = [] { return arcade::arcadeParentSignedIn(); };
    h->toParentDashboard = [](QWidget* hub) {
        AppNav::toParentDashboard(hub, true, ParentDashboardNav{.replace = false});
    };
    h->toPublicLogin = [](QWidget* hub) { AppNav::toPublicLogin(hub, false); };
    return h;
}

} // namespace tessaly::app
