// Real starts of the built program, each with private runtime folders.
#include "tests/support/child_process.h"
#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// A temporary folder that the child processes get as their runtime folder through env(), so the
// socket and lock of one test never meet those of another. Each test declares it before its
// processes; it is therefore destroyed, and the folder removed, after them.
struct Sandbox {
    QTemporaryDir dir;
    Sandbox() {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString runtime() const { return dir.path(); }
    QProcessEnvironment env() const { return childEnvironment(runtime()); }
    QString socket() const { return runtime() + QStringLiteral("/Tessaly.A7D29F3E.Running.sock"); }
    QString runningLock() const { return runtime() + QStringLiteral("/Tessaly.A7D29F3E.Running"); }
};

// The wait also ends when the process exits, so a failed start is reported at once instead of
// after 15 seconds. The closing running() check turns that early end into false.
bool waitForListening(const Sandbox& s, ChildProcess& p) {
    return waitUntil([&] { return QFileInfo::exists(s.socket()) || !p.running(); }, 15000) &&
           p.running();
}

} // namespace

TEST(HostProcess, SecondStartRaisesTheFirstAndExitsOne) {
    Sandbox s;
    ChildProcess first(tessalyProgram(), {}, s.env());
    ASSERT_TRUE(first.start());
    // The second start must find a first one that is already listening; without this wait either
    // of the two could win the race.
    ASSERT_TRUE(waitForListening(s, first));

    auto env = s.env();
    // The message log is set for the second process alone, so a file at that path could only come
    // from it.
    env.insert(QStringLiteral("TESSALY_TEST_MESSAGE_LOG"),
               s.runtime() + QStringLiteral("/messages"));
    ChildProcess second(tessalyProgram(), {}, env);
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_FALSE(QFileInfo::exists(s.runtime() + QStringLiteral("/messages"))) << "no message";
    // The request reaches the first process separately from the exit of the second, so its error
    // output is polled rather than read once.
    EXPECT_TRUE(waitUntil([&] { return first.standardError().contains("raise requested"); }));

    first.terminate();
    EXPECT_EQ(first.waitForExit(), 0) << "a termination request closes the window normally";
}

TEST(HostProcess, UpdatingLockHeldShowsTheMessageAndNeverTakesTheRunningLock) {
    Sandbox s;
    const QString lock = s.runtime() + QStringLiteral("/updating.lock");
    // Another process holds the updater's lock, as the updater would.
    QProcess holder;
    // -o: the lock stays with flock itself, so killing it ends the "update".
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), lock, QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(lock); }));
    // The existence of the file shows that flock has opened it, not yet that it holds the lock, so
    // the program is started a little later.
    pump(200);

    auto env = s.env();
    const QString messages = s.runtime() + QStringLiteral("/messages");
    env.insert(QStringLiteral("TESSALY_TEST_MESSAGE_LOG"), messages);
    ChildProcess p(tessalyProgram(), {}, env);
    ASSERT_TRUE(p.start());
    EXPECT_EQ(p.waitForExit(), 1);
    QFile f(messages);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("Tessaly\tTessaly is updating. Try again when installation finishes.\n"));
    // No running lock file may appear, which shows that the updating lock is looked at before the
    // running lock is made.
    EXPECT_FALSE(QFileInfo::exists(s.runningLock()));
    holder.kill();
    // Waiting for the exit makes sure the lock is given up before the next start looks at it; the
    // file itself stays.
    holder.waitForFinished();

    // The lock file left behind by a finished updater does not block a start.
    ChildProcess after(tessalyProgram(), {}, s.env());
    ASSERT_TRUE(after.start());
    EXPECT_TRUE(waitForListening(s, after));
}

TEST(HostProcess, InstalledReleaseRunsFromTheInstallRoot) {
    // One installed folder shape and the working folder expected from it. With "releases" and a
    // config file, root/releases/1.2.17+20 moves the process to root. With "Releases", or without
    // the config file, the process stays where it was started.
    struct Layout {
        const char* releases;
        bool config;
        bool movesToRoot;
    };
    for (const Layout& l : {Layout{"releases", true, true}, Layout{"Releases", true, false},
                            Layout{"releases", false, false}}) {
        SCOPED_TRACE(std::string(l.releases) + (l.config ? " with config" : " without config"));
        Sandbox s;
        const QString root = s.runtime() + QStringLiteral("/root");
        const QString exeDir =
            root + u'/' + QString::fromLatin1(l.releases) + QStringLiteral("/1.2.17+20");
        ASSERT_TRUE(QDir().mkpath(exeDir + QStringLiteral("/release-tools")));
        // Copied rather than linked: on Linux /proc/self/exe of a linked program names the target
        // of the link, which would lie outside this layout. The data folder can be a link because
        // it is only read through its path.
        ASSERT_TRUE(QFile::copy(tessalyProgram(), exeDir + QStringLiteral("/Tessaly")));
        QFile::setPermissions(exeDir + QStringLiteral("/Tessaly"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(
            QFile::link(binDir() + QStringLiteral("/data"), exeDir + QStringLiteral("/data")));
        // Opening for writing creates an empty file, which is enough here: its presence makes the
        // difference between the cases, not its content.
        if (l.config) {
            QFile c(exeDir + QStringLiteral("/release-tools/config.json"));
            ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        }
        // A folder that is neither root nor the release folder, so that staying and moving give
        // different results below.
        const QString startDir = s.runtime() + QStringLiteral("/elsewhere");
        QDir().mkpath(startDir);

        QProcess p;
        p.setProcessEnvironment(s.env());
        p.setWorkingDirectory(startDir);
        p.start(exeDir + QStringLiteral("/Tessaly"), {});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitUntil(
            [&] { return QFileInfo::exists(s.socket()) || p.state() == QProcess::NotRunning; },
            15000));
        // The wait above also ends on an exit, so this separates a listening process from one that
        // has failed.
        ASSERT_EQ(p.state(), QProcess::Running);
        // The link under /proc exists only while the process lives, so it is read before
        // terminate(), and after the socket has appeared so that start-up has had time to change
        // the folder.
        const QString cwd =
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(p.processId())).symLinkTarget();
        EXPECT_EQ(cwd, l.movesToRoot ? root : startDir);
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
    }
}
