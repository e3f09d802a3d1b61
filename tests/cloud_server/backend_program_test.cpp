/*
 * Runs the backend as a separate process and checks what only a real start and exit can show: that
 * its state outlives it, and that it refuses to start without a data path. The restart test starts
 * the program twice with the same arguments, and the wire keeps its address and bearer token
 * across both runs.
 */
#include "tests/cloud_server/wire.h"
#include "tests/support/child_process.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace tessaly::cloud::test {
namespace {

// Port 0 lets the system choose a free port. The probe closes on return, which frees the number
// for the child to listen on.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Makes up to 100 attempts, each waiting at most 100 ms to connect and then sleeping 50 ms, so it
// gives up after about 15 seconds at worst.
bool waitForPort(quint16 port) {
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Accounts, the key that signed their tokens, refresh tokens and documents all survive a restart.
TEST(CloudBackendProgram, DataFileSurvivesARestart) {
    QTemporaryDir dir;
    const quint16 port = freePort();
    const QStringList args{QStringLiteral("--data"), dir.filePath(QStringLiteral("cloud")),
                           QStringLiteral("--port"), QString::number(port)};
    const QProcessEnvironment env = tessaly::test::childEnvironment(dir.path());
    // The checks are EXPECT because the fatal ASSERT macros return without a value, which a lambda
    // returning the child cannot do.
    auto startChild = [&] {
        auto child = std::make_unique<tessaly::test::ChildProcess>(
            QStringLiteral(TESSALY_CLOUD_BACKEND), args, env);
        EXPECT_TRUE(child->start());
        EXPECT_TRUE(waitForPort(port)) << child->standardError().toStdString();
        return child;
    };
    // The key and project are not among the child's arguments, so they must match what the program
    // uses by itself.
    Wire wire(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("local-api-key"),
              QStringLiteral("projects/demo-tessaly/databases/(default)/documents"));
    const Json doc = Json{{"n", Json{{"integerValue", "7"}}}, {"r", Json{{"doubleValue", 7.0}}}};

    Json session;
    {
        auto child = startChild();
        const Answer up =
            wire.accounts(QStringLiteral("signUp"),
                          Json{{"email", "dev@example.org"}, {"password", "dev-password"}});
        ASSERT_EQ(up.status, 200) << up.body.toStdString();
        session = up.json();
        // The second process is sent this same token, so it can accept it only if the signing key
        // was kept.
        wire.setBearer(QByteArray::fromStdString(session["idToken"]));
        wire.update(QStringLiteral("rooms/kept"), doc);
        child->terminate();
        child->waitForExit();
    }
    // Proves that the first process is gone, so the read below cannot be answered by it.
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/rooms/kept")).error,
              QNetworkReply::ConnectionRefusedError);

    auto child = startChild();
    const Answer read = wire.documents("GET", QStringLiteral("/rooms/kept"));
    ASSERT_EQ(read.status, 200) << read.body.toStdString();
    EXPECT_EQ(read.json()["fields"], doc);
    EXPECT_EQ(wire.accounts(QStringLiteral("signInWithPassword"),
                            Json{{"email", "dev@example.org"}, {"password", "dev-password"}})
                  .status,
              200);
    EXPECT_EQ(wire.refresh(QString::fromStdString(session["refreshToken"])).status, 200);
    EXPECT_EQ(wire.accounts(QStringLiteral("signInWithPassword"),
                            Json{{"email", "dev@example.org"}, {"password", "wrong-password"}})
                  .errorMessage(),
              "INVALID_PASSWORD");
}

TEST(CloudBackendProgram, RefusesAMissingDataFolder) {
    QTemporaryDir dir;
    tessaly::test::ChildProcess child(QStringLiteral(TESSALY_CLOUD_BACKEND), {},
                                      tessaly::test::childEnvironment(dir.path()));
    ASSERT_TRUE(child.start());
    // No arguments are passed at all, and the message has to name the option that is needed.
    EXPECT_EQ(child.waitForExit(), 2);
    EXPECT_TRUE(child.standardError().contains("--data"));
}

} // namespace
} // namespace tessaly::cloud::test
