/*
 * Runs a program as a child process with a time limit on each wait, and gathers its error output
 * for the test. Standard output is discarded. The environment helper points the child's runtime,
 * config and data folders into one given folder, away from the user's own.
 */
#include "tests/support/child_process.h"

#include "tests/support/coro.h"

namespace tessaly::test {

QString tessalyProgram() {
    return binDir() + QStringLiteral("/Tessaly");
}

ChildProcess::ChildProcess(QString program, QStringList arguments, QProcessEnvironment env)
    : process_(std::make_unique<QProcess>()) {
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardOutputFile(QProcess::nullDevice());
}

ChildProcess::~ChildProcess() {
    if (running()) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool ChildProcess::start(int timeoutMs) {
    process_->start();
    return process_->waitForStarted(timeoutMs);
}

// Returns -1 for a timeout or a crash. Qt's wait also answers false when the process has already
// ended, so running() is checked too: a child that exited earlier with 3 still gives 3.
int ChildProcess::waitForExit(int timeoutMs) {
    if (!process_->waitForFinished(timeoutMs) && running()) {
        process_->kill();
        process_->waitForFinished(5000);
        return -1;
    }
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

bool ChildProcess::running() const {
    return process_->state() != QProcess::NotRunning;
}

qint64 ChildProcess::pid() const {
    return process_->processId();
}

QByteArray ChildProcess::standardError() {
    // Reading empties Qt's buffer, so the pieces are collected and each call returns everything so
    // far.
    stderr_ += process_->readAllStandardError();
    return stderr_;
}

void ChildProcess::terminate() {
    process_->terminate();
}

QProcessEnvironment childEnvironment(const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), runtimeDir + QStringLiteral("/data"));
    env.insert(QStringLiteral("TESSALY_UPDATING_LOCK"),
               runtimeDir + QStringLiteral("/updating.lock"));
    return env;
}

} // namespace tessaly::test
