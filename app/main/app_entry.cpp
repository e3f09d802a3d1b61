#include "app/config/backend_file.h"
#include "app/core/log.h"
#include "app/db_helper/database_location.h"
#include "app/main/app_startup.h"
#include "app/main/demo_launch.h"
#include "app/main/global_errors.h"
#include "app/main/startup_links.h"
#include "engine_view/engine.h"

#include <QDir>
#include <QTimer>

// The application library's entry point. Start-up runs on the host's event loop, from its next
// turn: by then the host has registered its plug-ins with the engine, and the services are built
// from them. The host shows its window after the first frame of the tree start-up puts up.
extern "C" __attribute__((visibility("default"))) int
tessaly_app_main(tessaly::engine::Engine* engine) {
    // The back-end addresses are fixed for the run before any client is built.
    QString why;
    const auto urls = tessaly::config::readBackendFile(
        QDir(tessaly::db::databasesFolder())
            .filePath(QString::fromLatin1(tessaly::config::kBackendFileName)),
        tessaly::config::BackendUrls::fromBuild(), &why);
    if (urls) {
        tessaly::config::BackendUrls::setOverride(*urls);
        tessaly::debugLog(QStringLiteral("STARTUP: back-end addresses from the data folder"));
    } else {
        tessaly::debugLog(QStringLiteral("STARTUP: build back-end addresses (") + why + u')');
    }
    QString launchError;
    auto launch = tessaly::app::DemoLaunch::fromArguments(engine->project().entrypointArguments,
                                                          &launchError);
    if (!launchError.isEmpty()) {
        tessaly::debugLog(QStringLiteral("[demo] not opening a route: ") + launchError);
    } else if (launch && !tessaly::app::demoLaunchAllowed(urls)) {
        tessaly::debugLog(QStringLiteral(
            "[demo] --open and --refresh-rewards are honoured only against a back-end on this "
            "machine, named by the data folder's back-end file"));
        launch.reset();
    }
    QTimer::singleShot(0, engine->view(), [engine, launch = std::move(launch)] {
        // Owned by the engine's view, which goes before the library is unloaded.
        tessaly::app::StartupOptions options;
        options.app = tessaly::app::AppServices::standard(&engine->plugins(), &engine->messenger());
        options.identity = std::make_shared<tessaly::app::IdentityStartup>(options.app->backend);
        options.demoLaunch = launch;
        tessaly::app::installSessionLink(*options.app);
        tessaly::app::connectCloudSignIn(options.services, options.app->cloudAuth);
        tessaly::LocalSessionCleanup::setCollaborators(
            tessaly::app::sessionCleanupSteps(options.app->cloudAuth, options.auth.get()));
        const auto errors = options.app->errors;
        auto* startup = new tessaly::app::AppStartup(engine, std::move(options), engine->view());
        tessaly::app::spawnGuarded(errors, startup->run());
    });
    return 0;
}
