/*
 * Carries a second start's request to come forward over a local socket. The second process
 * connects, writes one short line and leaves; in the first process the server, driven by the event
 * loop, turns that line into the raiseRequested signal. Both ends compute the socket name with the
 * same function, so they meet only when it gives both the same result.
 */
#include "host/instance_channel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tessaly::host {
namespace {
constexpr char kRaise[] = "raise\n";
}

QString instanceSocketName() {
#ifdef Q_OS_WIN
    // Named pipes live in one namespace; the user name keeps them per user.
    return QStringLiteral("Tessaly.A7D29F3E.Running.") + qEnvironmentVariable("USERNAME");
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/Tessaly.A7D29F3E.Running.sock");
#endif
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets, so the queue is drained
        // until it returns null.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(QByteArrayLiteral("raise")))
                    Q_EMIT raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool InstanceServer::listen() {
    const QString name = instanceSocketName();
    // On Unix a socket file left by a crash would make listen() fail, because the address still
    // looks taken.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool requestRaiseOfRunningInstance(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(instanceSocketName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaise);
    // Pushes the bytes out without an event loop. Connecting and writing each get the full
    // timeout, so the default of 1000 ms allows about two seconds in total.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}

} // namespace tessaly::host
