#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tessaly::host {

// A started update process; the host never stops it.
class UpdateProcess {
public:
    virtual ~UpdateProcess() = default;
    virtual bool isRunning() = 0; // never blocks
};

class UpdateProcessOs {
public:
    virtual ~UpdateProcessOs() = default;
    virtual QString scriptPath(const QString& executableDirectory) = 0;
    virtual bool fileExists(const QString& path) = 0;
    // Starts the script hidden and detached; null when it cannot be started.
    virtual std::unique_ptr<UpdateProcess> start(const QString& scriptPath, qint64 ownerProcessId,
                                                 quint64 ownerWindow, bool startup) = 0;
    virtual qint64 currentProcessId() = 0;
};

std::unique_ptr<UpdateProcessOs> makeUpdateProcessOs();

} // namespace tessaly::host
