#include "engine/engine_project.h"
#include "host/host_window.h"
#include "host/instance_channel.h"
#include "host/platform/start_guard_os.h"
#include "host/platform/window_os.h"
#include "host/start_guard.h"
#include "host/update_checks.h"
#include "plugins/media_library.h"

#include <QApplication>
#include <cstdio>

using namespace tessaly;

int main(int argc, char** argv) {
    // Read before QApplication takes its own options out of argv.
    std::vector<std::string> arguments = host::readCommandLine(argc, argv);
    QApplication app(argc, argv);

    auto guardOs = host::makeStartGuardOs();
    std::unique_ptr<host::RunningLock> running = host::acquireStartGuard(*guardOs);
    if (!running)
        return 1;
    host::prepareProcess();

    const QString executableDirectory = guardOs->executableDirectory();
    engine::EngineProject project =
        engine::EngineProject::fromDataFolder(executableDirectory + QStringLiteral("/data"));
    project.entrypointArguments = std::move(arguments);

    auto updateOs = host::makeUpdateProcessOs();
    host::UpdateChecks updates(*updateOs, executableDirectory);

    auto window = std::make_unique<host::HostWindow>(project, updates);
    // The media library's load holds the dynamic loader's lock for its few hundred libraries, so
    // it starts once the GUI thread has loaded what its first frame needs: see bench/startup.
    QObject::connect(window.get(), &host::HostWindow::firstFrameShown, window.get(),
                     [] { plugins::startLoadingMediaLibrary(); });

    if (!window->openWindow(QStringLiteral("Tessaly"), QPoint(10, 10), QSize(1280, 720)))
        return 1;

    host::closeOnTerminationRequest(window.get());

    host::InstanceServer instance;
    QObject::connect(&instance, &host::InstanceServer::raiseRequested, window.get(), [&window] {
        std::fprintf(stderr, "[host] raise requested by a second start\n");
        window->bringForward();
    });
    if (!instance.listen())
        std::fprintf(stderr, "[host] cannot listen for a second start\n");

    app.exec();

    host::finishProcess();
    running.reset();
    window.reset();
    return 0;
}
