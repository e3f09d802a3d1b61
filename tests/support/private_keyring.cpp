#include "tests/support/private_keyring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::test {

bool insidePrivateKeyring() {
    return !qEnvironmentVariableIsEmpty(kInsidePrivateKeyring);
}

void runInsidePrivateKeyring(const QString& gtestFilter, int timeoutMs) {
    for (const char* tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "no " << tool;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsidePrivateKeyring), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // A keyring daemon finds a running one through its runtime folder and hands its unlock over
    // instead of serving this bus: a shared folder made two such tests meet.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    // The daemon's parent returns before the secrets name is on the bus; the test starts only
    // once it is, so the store never activates a second, locked daemon.
    static const QString script = QStringLiteral(
        "head -c 18 /dev/urandom | base64 | tr -d '\\n' | gnome-keyring-daemon --unlock "
        "--components=secrets >/dev/null || exit 90\n"
        "i=0\n"
        "until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
        "| grep -q 'boolean true'; do\n"
        "  i=$((i+1)); [ $i -gt 200 ] && { echo 'no secrets service on the bus'; exit 91; }\n"
        "  sleep 0.1\n"
        "done\n"
        "exec \"$0\" \"$1\"");

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
             QCoreApplication::applicationFilePath(),
             QStringLiteral("--gtest_filter=") + gtestFilter});
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished)
        p.kill();
    const std::string out = p.readAll().toStdString();
    ASSERT_TRUE(finished) << out;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(p.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

} // namespace tessaly::test
