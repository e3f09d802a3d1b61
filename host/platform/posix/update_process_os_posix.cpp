/*
 * Starts the update script as a child process and lets the caller poll whether it still runs.
 * start() builds the argument list, spawns the script and wraps its pid in the returned object.
 * The poll also reaps the child, so one that has ended stays a zombie until isRunning() is next
 * called or the host exits.
 */
#include "host/platform/update_process_os.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaly::host {
namespace {

// Our own child in a session of its own: it outlives the host, and until then we can tell
// without races whether it still runs.
class SpawnedProcess : public UpdateProcess {
public:
    explicit SpawnedProcess(pid_t pid) : pid_(pid) {}
    bool isRunning() override {
        // Once the child is reaped the system may give its pid to another process, so waitpid must
        // not be asked again.
        if (finished_)
            return false;
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0)
            return true;
        // Both the pid and -1 end up here, so an error such as ECHILD counts as finished instead
        // of being polled forever.
        finished_ = true;
        return false;
    }

private:
    pid_t pid_;
    bool finished_ = false;
};

class PosixUpdateProcessOs : public UpdateProcessOs {
public:
    QString scriptPath(const QString& executableDirectory) override {
        return executableDirectory + QStringLiteral("/release-tools/update-client");
    }

    bool fileExists(const QString& path) override { return QFileInfo::exists(path); }

    std::unique_ptr<UpdateProcess> start(const QString& scriptPath, qint64 ownerProcessId,
                                         quint64 ownerWindow, bool startup) override {
        // With process 4321, window 77 and startup set, the script receives: -OwnerProcessId 4321
        // -OwnerWindow 77 -Startup.
        std::vector<QByteArray> args = {
            QFile::encodeName(scriptPath), QByteArrayLiteral("-OwnerProcessId"),
            QByteArray::number(ownerProcessId), QByteArrayLiteral("-OwnerWindow"),
            QByteArray::number(ownerWindow)};
        if (startup)
            args.push_back(QByteArrayLiteral("-Startup"));
        // These pointers lead into the buffers of args, so args must be complete before the loop
        // and stay unchanged until the spawn returns.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A script that reads its input gets end of file at once instead of taking the host's
        // terminal input. Output and error streams stay inherited.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        pid_t pid = 0;
        // Started by absolute path with an argument list; no shell sees any of it.
        const int rc =
            ::posix_spawn(&pid, args.front().constData(), &actions, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        // posix_spawn returns the error number itself, and pid is meaningful only when that is 0.
        if (rc != 0)
            return nullptr;
        return std::make_unique<SpawnedProcess>(pid);
    }

    qint64 currentProcessId() override { return ::getpid(); }
};

} // namespace

std::unique_ptr<UpdateProcessOs> makeUpdateProcessOs() {
    return std::make_unique<PosixUpdateProcessOs>();
}

} // namespace tessaly::host
