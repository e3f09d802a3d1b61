/*
 * Maps the start guard's operations onto the Win32 helpers, converting between QString and
 * std::wstring at the border. Two named mutexes carry the state: the update mutex is only probed,
 * while the running mutex is created and its handle kept in the returned lock. What counts is that
 * the name exists, not who owns the mutex, so no thread ever waits on it here.
 */
#include "host/instance_channel.h"
#include "host/platform/start_guard_os.h"
#include "host/platform/win32/win32_calls.h"

#include <QFile>

namespace tessaly::host {
namespace {

// Sole owner of the handle. Windows removes the mutex name when the last handle closes, also when
// the process crashes, and the next start can then create it.
class MutexLock : public RunningLock {
public:
    explicit MutexLock(win32::Handle handle) : handle_(handle) {}
    ~MutexLock() override { win32::closeHandle(handle_); }

private:
    win32::Handle handle_;
};

class Win32StartGuardOs : public StartGuardOs {
public:
    UpdatingProbe probeUpdating() override {
        switch (win32::probeMutex(win32::kUpdatingMutexName)) {
        case win32::MutexProbe::Present:
            return UpdatingProbe::Present;
        case win32::MutexProbe::AccessDenied:
            return UpdatingProbe::AccessDenied;
        case win32::MutexProbe::Absent:
            break;
        }
        return UpdatingProbe::Absent;
    }

    RunningLockResult createRunningLock() override {
        const win32::CreatedMutex created = win32::createMutex(win32::kRunningMutexName);
        // Test this before the handle, which is null in both failure cases; the other order would
        // report a running instance as a plain failure.
        if (created.alreadyExists)
            return {nullptr, true};
        if (!created.handle)
            return {};
        return {std::make_unique<MutexLock>(created.handle), false};
    }

    void bringExistingInstanceForward() override {
        // We were started by the user, so we may hand the foreground to the first instance;
        // without this its window would only flash in the taskbar.
        win32::allowAnyForegroundWindow();
        if (requestRaiseOfRunningInstance())
            return;
        // Fallback for when no server took the request in time: it looks for the window by class
        // name and needs no help from the other process.
        win32::restoreWindowOfClass(win32::kMainWindowClass);
    }

    void showUpdatingMessage(const QString& text, const QString& caption) override {
        // Tests record the message instead of showing it.
        const QString log = qEnvironmentVariable("TESSALY_TEST_MESSAGE_LOG");
        if (!log.isEmpty()) {
            QFile file(log);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write((caption + u'\t' + text + u'\n').toUtf8());
            // Returns even when the log could not be opened, so a test run never waits for a
            // click.
            return;
        }
        win32::showMessageBox(text.toStdWString(), caption.toStdWString());
    }

    QString executableDirectory() override {
        return QString::fromStdWString(win32::executableDirectory());
    }

    bool fileExists(const QString& path) override { return win32::fileExists(path.toStdWString()); }

    bool setWorkingDirectory(const QString& path) override {
        return win32::setCurrentDirectory(path.toStdWString());
    }
};

} // namespace

std::unique_ptr<StartGuardOs> makeStartGuardOs() {
    return std::make_unique<Win32StartGuardOs>();
}

} // namespace tessaly::host
