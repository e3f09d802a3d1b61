/*
 * Checks that a file is shown through the desktop's file manager on D-Bus, and that its folder is
 * opened by a program when no manager is there. Each test gets its own bus daemon and a file whose
 * path holds quotes, blanks and a semicolon. Who receives the call depends on what the test sets
 * up before revealFile: a registered manager, a recording script first on the PATH, or neither.
 */
#include "app/core/platform/reveal_file.h"
#include "tests/support/coro.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The file manager's side of the call, as a desktop's would receive it.
class RecordingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    // The slot is exported under its own name and signature, so renaming it or changing its
    // arguments would make the D-Bus call miss it.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// A private session bus for the test, never the desktop's.
class Reveal : public ::testing::Test {
protected:
    void SetUp() override {
        bus.setProgram(QStringLiteral("dbus-daemon"));
        // Without forking, the daemon stays this process's child, so kill reaches it in TearDown.
        // It prints its address on standard output, which is read below as one line.
        bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(5000));
        ASSERT_TRUE(test::waitUntil([this] { return bus.canReadLine(); }));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        ASSERT_TRUE(dir.isValid());
        folder = QDir(dir.path()).filePath(QStringLiteral("x y; 'z' \"q\""));
        ASSERT_TRUE(QDir().mkpath(folder));
        file = QDir(folder).filePath(QStringLiteral("Reading Report; 'Thandi' \"(Excel)\".xlsx"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("reveal-test-fm"));
        bus.kill();
        bus.waitForFinished(3000);
        if (!oldPath.isNull())
            qputenv("PATH", oldPath);
    }
    // A folder opener first on the PATH that writes each argument it gets on a line.
    QString recordingOpener() {
        const QString bin = QDir(dir.path()).filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString script = QDir(bin).filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // The argument count comes first, so a path split at its blanks would show up as a number
        // above 1.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n")
                    .arg(QDir(dir.path()).filePath(QStringLiteral("opened")))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);
        return QDir(dir.path()).filePath(QStringLiteral("opened"));
    }

    QProcess bus;
    QString address;
    QTemporaryDir dir;
    QString folder, file;
    QByteArray oldPath;
};

} // namespace

TEST_F(Reveal, FileManagerOnTheBusGetsTheFileUri) {
    QDBusConnection fm = QDBusConnection::connectToBus(address, QStringLiteral("reveal-test-fm"));
    ASSERT_TRUE(fm.isConnected());
    RecordingFileManager manager;
    // The object is registered before the service name, so the manager is complete once a caller
    // can find it by name.
    ASSERT_TRUE(fm.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                  QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fm.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QString opened = recordingOpener();

    platform::RevealOptions o;
    o.busAddress = address;
    test::runTask(platform::revealFile(file, o));
    ASSERT_EQ(manager.shown.size(), 1);
    // Going back through QUrl proves the escaping: the quotes and blanks must decode to the very
    // same path.
    EXPECT_EQ(QUrl(manager.shown.first()).toLocalFile(), file);
    EXPECT_TRUE(manager.shown.first().startsWith(QStringLiteral("file:///")));
    EXPECT_FALSE(QFile::exists(opened)); // the folder opener was not needed
}

TEST_F(Reveal, WithoutAFileManagerTheFolderOpenerGetsTheFolderAsOneArgument) {
    const QString opened = recordingOpener();
    platform::RevealOptions o;
    o.busAddress = address;
    test::runTask(platform::revealFile(file, o));
    QFile f(opened);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // One argument, and it is the folder, not the file in it.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), folder}));
}

TEST_F(Reveal, NothingToStartFails) {
    platform::RevealOptions o;
    o.busAddress = address;
    // No manager is on the bus and the opener's path doesn't exist, so both ways fail.
    o.folderOpener = QDir(dir.path()).filePath(QStringLiteral("no-such-opener"));
    EXPECT_THROW(test::runTask(platform::revealFile(file, o)), platform::RevealFailed);
}

#include "reveal_file_test.moc"
