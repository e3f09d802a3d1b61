#pragma once

#include <QString>
#include <memory>

namespace tessaly::host {

enum class UpdatingProbe { Absent, Present, AccessDenied };

// Held for the whole run; releasing it lets the next start proceed.
class RunningLock {
public:
    virtual ~RunningLock() = default;
};

struct RunningLockResult {
    std::unique_ptr<RunningLock> lock; // set when this process now holds it
    bool alreadyHeld = false;          // another instance holds it
};

// The operating-system calls the start guard makes, so the guard can be tested with fakes.
class StartGuardOs {
public:
    virtual ~StartGuardOs() = default;
    virtual UpdatingProbe probeUpdating() = 0;
    virtual RunningLockResult createRunningLock() = 0;
    virtual void bringExistingInstanceForward() = 0;
    virtual void showUpdatingMessage(const QString& text, const QString& caption) = 0;
    virtual QString executableDirectory() = 0;
    virtual bool fileExists(const QString& path) = 0;
    virtual bool setWorkingDirectory(const QString& path) = 0;
};

// The real calls of this system.
std::unique_ptr<StartGuardOs> makeStartGuardOs();

} // namespace tessaly::host
