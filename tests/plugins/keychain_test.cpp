// The real secure store, in a private D-Bus session with an unlocked keyring.
#include "plugins/keychain_secure_storage.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/coro.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {
constexpr char kInside[] = "TESSALY_TEST_INSIDE_KEYRING";
}

TEST(KeychainSecureStorage, WritesReadsAndDeletesInTheSystemStore) {
    if (qEnvironmentVariableIsEmpty(kInside)) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            GTEST_SKIP() << "no D-Bus session tools";
        // Run this very test again inside its own session bus and keyring.
        QTemporaryDir home;
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(
            QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("head -c 18 /dev/urandom | base64 | tr -d '\\n' | gnome-keyring-daemon "
                            "--unlock --components=secrets >/dev/null && exec \"$0\" "
                            "--gtest_filter=KeychainSecureStorage.*"),
             QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return;
    }
    plugins::KeychainSecureStorage store(QStringLiteral("Tessaly-test"));
    test::runTask(store.write(QStringLiteral("k"), QStringLiteral("välue")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), u"välue");
    test::runTask(store.remove(QStringLiteral("k")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), std::nullopt);
    test::runTask(store.remove(QStringLiteral("k"))); // absent: still fine
}

TEST(MemorySecureStorage, FailuresAreErrorsNotSilence) {
    plugins::MemorySecureStorage store;
    store.failWrites.insert(QStringLiteral("main_api_token"));
    EXPECT_THROW(test::runTask(store.write(QStringLiteral("main_api_token"), QStringLiteral("x"))),
                 plugins::SecureStorageError);
    EXPECT_TRUE(store.values.isEmpty());
}
