/*
 * Shows a file in the file manager, or failing that opens its folder. Outside Windows, revealFile
 * first asks over D-Bus through askFileManager, which reports failure as false, and then hands the
 * parent folder to runProgram; on Windows it goes straight to runProgram. A RevealFailed thrown
 * there passes through revealFile to its caller. In runProgram, one timer and two gates turn the
 * process's signals into two waits, first for the start and then for the end.
 */
#include "app/core/platform/reveal_file.h"

#include "app/core/async.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <chrono>

namespace tessaly::platform {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kRunLimit = std::chrono::seconds(60);

QCoro::Task<void> runProgram(QString program, QStringList arguments) {
    // A missing program fails at once rather than after the start limit.
    const QString found = program.contains(u'/')
                              ? (QFileInfo(program).isExecutable() ? program : QString())
                              : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        throw RevealFailed(program + QStringLiteral(" was not found"));
    // Declared before the gates, so it is destroyed after them: destroying a running QProcess
    // kills it, and by then its connections to the gates are gone.
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The process's own signals, each bound to a gate of this frame, so none can reach a waiter
    // that is gone: the library's process awaiter was reached by the end of a quick program
    // after it had gone, and the process crashed.
    async::Gate settled;
    async::Gate ended;
    bool started = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&process, &QProcess::started, &settled, [&] {
        started = true;
        settled.open();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &settled, &async::Gate::open);
    // Only a failed start ends the run here; after a crash, finished still follows and opens the
    // gate.
    QObject::connect(&process, &QProcess::errorOccurred, &ended, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            ended.open();
    });
    QObject::connect(&process, &QProcess::finished, &ended, &async::Gate::open);
    QObject::connect(&limit, &QTimer::timeout, &settled, &async::Gate::open);
    QObject::connect(&limit, &QTimer::timeout, &ended, &async::Gate::open);
    process.start(found, arguments, QIODevice::ReadOnly);
    limit.start(kStartLimit);
    co_await settled.wait();
    if (!started)
        throw RevealFailed(program + QStringLiteral(" could not be started: ") +
                           process.errorString());
    // A quick program may have finished before this point, and then there is nothing left to wait
    // for.
    if (!ended.isOpen()) {
        // Restarts the same timer with the longer limit. Running into it is no error: the wait
        // ends and the function returns normally.
        limit.start(kRunLimit);
        co_await ended.wait();
    }
}

#ifndef Q_OS_WIN
// True when a file manager on the bus took the file.
QCoro::Task<bool> askFileManager(QString path, QString busAddress) {
    const QString name = QStringLiteral("tessaly-reveal-") + QUuid::createUuid().toString();
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                               : QDBusConnection::connectToBus(busAddress, name);
    bool shown = false;
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // No answer within 5 seconds counts as an error, so `shown` stays false and the folder
        // opener gets its turn.
        QDBusPendingCall pending = bus.asyncCall(call, 5000);
        co_await qCoro(pending).waitForFinished();
        shown = !pending.isError();
    }
    if (!busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(name);
    co_return shown;
}
#endif

} // namespace

QCoro::Task<void> revealFile(QString path, RevealOptions options) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
#ifdef Q_OS_WIN
    (void)options;
    auto run = runProgram(QStringLiteral("explorer"),
                          {QStringLiteral("/select,"), QDir::toNativeSeparators(absolute)});
    co_await std::move(run);
#else
    auto ask = askFileManager(absolute, options.busAddress);
    const bool shown = co_await std::move(ask);
    if (shown)
        co_return;
    // The opener gets only the folder, so for "/tmp/a/b.pdf" it opens "/tmp/a" with nothing
    // selected.
    auto run = runProgram(options.folderOpener, {QFileInfo(absolute).absolutePath()});
    co_await std::move(run);
#endif
}

} // namespace tessaly::platform
