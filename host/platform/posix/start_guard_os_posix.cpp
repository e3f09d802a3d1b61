/*
 * Answers the start guard's questions on POSIX systems with flock on two files, one for a running
 * update and one for a running host. The update lock is probed and let go at once, while the
 * running lock lives in the returned object until that is destroyed. The kernel ties each lock to
 * an open file, so a file that merely exists means nothing, and neither is deleted here.
 */
#include "host/instance_channel.h"
#include "host/platform/start_guard_os.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tessaly::host {
namespace {

// A Linux updater holds an exclusive flock on this file while it installs; the host only probes.
QString updatingLockPath() {
    // An unset variable and an empty one both lead to the default path.
    const QString overridden = qEnvironmentVariable("TESSALY_UPDATING_LOCK");
    return overridden.isEmpty() ? QStringLiteral("/run/lock/Tessaly.A7D29F3E.Updating")
                                : overridden;
}

QString runningLockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Tessaly.A7D29F3E.Running");
}

// Takes over a descriptor that is already open and locked; nothing else may close it while this
// object lives.
class FlockLock : public RunningLock {
public:
    explicit FlockLock(int fd) : fd_(fd) {}
    ~FlockLock() override { ::close(fd_); } // closing drops the lock; a crash drops it too

private:
    int fd_;
};

class PosixStartGuardOs : public StartGuardOs {
public:
    UpdatingProbe probeUpdating() override {
        const QByteArray path = QFile::encodeName(updatingLockPath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // A missing file is the normal case without an update. Lack of permission is reported
        // separately, and other open errors count as Absent.
        if (fd < 0)
            return (errno == EACCES || errno == EPERM) ? UpdatingProbe::AccessDenied
                                                       : UpdatingProbe::Absent;
        // The file may outlive a crashed updater; only a held lock means an update is running.
        UpdatingProbe result = UpdatingProbe::Absent;
        // A shared request conflicts only with an exclusive holder, so two hosts probing at the
        // same moment do not take each other for an updater.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            result = UpdatingProbe::Present;
        ::close(fd);
        return result;
    }

    RunningLockResult createRunningLock() override {
        const QByteArray path = QFile::encodeName(runningLockPath());
        // Without O_CLOEXEC a spawned update process would inherit the descriptor, and its copy
        // would keep the lock held after the host has gone.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Read errno before close(), which may overwrite it. If held is false, the result
            // tells the guard that locking failed, not that another instance runs.
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return {nullptr, held};
        }
        return {std::make_unique<FlockLock>(fd), false};
    }

    void bringExistingInstanceForward() override { requestRaiseOfRunningInstance(); }

    void showUpdatingMessage(const QString& text, const QString& caption) override {
        // Tests record the message instead of showing it.
        const QString log = qEnvironmentVariable("TESSALY_TEST_MESSAGE_LOG");
        if (!log.isEmpty()) {
            QFile file(log);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write((caption + u'\t' + text + u'\n').toUtf8());
            // Returns even when the log could not be opened, so a test run never blocks on a
            // dialog.
            return;
        }
        QMessageBox::information(nullptr, caption, text, QMessageBox::Ok);
    }

    // Qt needs the application object for this path, so it must exist before the call.
    QString executableDirectory() override { return QCoreApplication::applicationDirPath(); }

    bool fileExists(const QString& path) override { return QFileInfo::exists(path); }

    bool setWorkingDirectory(const QString& path) override { return QDir::setCurrent(path); }
};

} // namespace

std::unique_ptr<StartGuardOs> makeStartGuardOs() {
    return std::make_unique<PosixStartGuardOs>();
}

} // namespace tessaly::host
