#include "host/update_checks.h"

namespace tessaly::host {

UpdateChecks::UpdateChecks(UpdateProcessOs& os, QString executableDirectory)
    : os_(os), executableDirectory_(std::move(executableDirectory)) {}

bool UpdateChecks::scriptExists() {
    return os_.fileExists(os_.scriptPath(executableDirectory_));
}

bool UpdateChecks::launchUpdateClient(quint64 ownerWindow, bool startup) {
    const bool previousRunning = slot_ && slot_->isRunning();
    if (startup) {
        // Used up even when another update process is still running.
        if (startupChecked_)
            return false;
        startupChecked_ = true;
    }
    if (previousRunning)
        return false;
    slot_.reset();
    const QString script = os_.scriptPath(executableDirectory_);
    if (!os_.fileExists(script))
        return false;
    auto process = os_.start(script, os_.currentProcessId(), ownerWindow, startup);
    if (!process)
        return false;
    slot_ = std::move(process);
    return true;
}

void UpdateChecks::handleCall(const engine::MethodCall& call, const engine::MethodResult& result,
                              quint64 ownerWindow) {
    if (call.method != QLatin1String("check")) {
        result.notImplemented();
        return;
    }
    if (launchUpdateClient(ownerWindow, false))
        result.success();
    else
        result.error(QStringLiteral("updater_unavailable"),
                     QStringLiteral("Update check could not be opened."));
}

} // namespace tessaly::host
