#pragma once

#include "tests/support/test_paths.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaly::test {

// The built programs of this tree (bin/Tessaly and friends).
QString tessalyProgram();

// Runs a built program as a child with its own environment, for tests that need real processes.
class ChildProcess {
public:
    ChildProcess(QString program, QStringList arguments, QProcessEnvironment env);
    ~ChildProcess();
    bool start(int timeoutMs = 10000);
    // Exit code, or -1 when it did not exit in time (it is then killed).
    int waitForExit(int timeoutMs = 20000);
    bool running() const;
    qint64 pid() const;
    QByteArray standardError();
    void terminate();

private:
    std::unique_ptr<QProcess> process_;
    QByteArray stderr_;
};

// A minimal environment for a child that runs offscreen with private runtime folders.
QProcessEnvironment childEnvironment(const QString& runtimeDir);

} // namespace tessaly::test
