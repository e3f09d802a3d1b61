#include "app/main/app_services.h"

#include "app/cloud/cloud_auth_client.h"
#include "app/cloud/cloud_config.h"
#include "app/core/log.h"
#include "app/main/app_screens.h"
#include "engine/plugin_registry.h"
#include "plugins/plugin_names.h"

namespace tessaly::app {
namespace {

void buildCloud(AppServices& services, const engine::PluginRegistry& plugins) {
    const auto core = plugins.get(plugins::kCloudCore);
    const auto auth = plugins.get(plugins::kCloudAuth);
    if (!core || !core->config() || !auth || !auth->config())
        return; // the "not available" line is start-up's
    const auto store = plugins.get(plugins::kSecureStorage);
    if (!store) {
        debugLog(QStringLiteral("[cloud-auth] no secure store: the cloud sign-in is off"));
        return;
    }
    cloud::CloudAuthOptions options;
    options.config = *auth->config();
    options.secureStore = store;
    auto client = std::make_shared<cloud::CloudAuthClient>(std::move(options));
    services.cloudAuth = client;
    services.cloudCore = std::make_shared<cloud::CloudCore>(core, client);
    // The document store client joins here once it is built.
}

} // namespace

std::shared_ptr<const AppServices> AppServices::standard(const engine::PluginRegistry* plugins) {
    auto services = std::make_shared<AppServices>();
    services->screens = appScreens();
    services->copy = appCopy();
    if (plugins)
        buildCloud(*services, *plugins);
    return services;
}

} // namespace tessaly::app
