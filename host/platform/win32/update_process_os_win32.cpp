/*
 * Starts the update script through PowerShell and follows it by its process handle. start() finds
 * the interpreter, builds the parameter string and launches both hidden; it returns null when the
 * interpreter's path cannot be built or the launch fails.
 */
#include "host/platform/update_process_os.h"
#include "host/platform/win32/win32_calls.h"

namespace tessaly::host {
namespace {

// Owns the process handle; the update process itself is never stopped.
class Win32Process : public UpdateProcess {
public:
    // The handle may be null even after a successful start. isRunning() then reports false and the
    // destructor has nothing to close.
    explicit Win32Process(win32::Handle handle) : handle_(handle) {}
    ~Win32Process() override { win32::closeHandle(handle_); }
    bool isRunning() override { return win32::processRunning(handle_); }

private:
    win32::Handle handle_;
};

class Win32UpdateProcessOs : public UpdateProcessOs {
public:
    QString scriptPath(const QString& executableDirectory) override {
        return QString::fromStdWString(win32::updateScriptPath(executableDirectory.toStdWString()));
    }

    bool fileExists(const QString& path) override { return win32::fileExists(path.toStdWString()); }

    std::unique_ptr<UpdateProcess> start(const QString& scriptPath, qint64 ownerProcessId,
                                         quint64 ownerWindow, bool startup) override {
        const std::wstring powerShell = win32::powerShellPath();
        if (powerShell.empty())
            return nullptr;
        // Windows process ids are 32-bit values, so the cast loses nothing of an id from
        // currentProcessId().
        const std::wstring parameters = win32::updateParameters(
            scriptPath.toStdWString(), static_cast<std::uint32_t>(ownerProcessId), ownerWindow,
            startup);
        // The window is passed twice: inside the parameters for the script, and here as the owner
        // of prompts raised during the launch.
        const win32::StartedProcess started =
            win32::startHidden(powerShell, parameters, ownerWindow);
        if (!started.started)
            return nullptr;
        return std::make_unique<Win32Process>(started.process);
    }

    qint64 currentProcessId() override { return win32::currentProcessId(); }
};

} // namespace

std::unique_ptr<UpdateProcessOs> makeUpdateProcessOs() {
    return std::make_unique<Win32UpdateProcessOs>();
}

} // namespace tessaly::host
