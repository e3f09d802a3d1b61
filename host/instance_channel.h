#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tessaly::host {

// Per-user local socket through which a second start asks the first to come forward.
QString instanceSocketName();

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    // Only called while holding the running lock, so a leftover socket is stale.
    bool listen();

Q_SIGNALS:
    void raiseRequested();

private:
    QLocalServer* server_;
};

// True when a running instance took the request.
bool requestRaiseOfRunningInstance(int timeoutMs = 1000);

} // namespace tessaly::host
