#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

namespace tessaly::family {

class PlayerRepository;

// Uploads the learning results the child's arcade journal has queued, in rounds of at most 20,
// and acknowledges only what the back-end accepted, so nothing is lost or counted twice. One per
// child session on the device; its owner keeps the client alive longer than the sync.
class PlayerLearningSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{30000};
    static constexpr int kRounds = 3;

    PlayerLearningSync(PlayerRepository& api, QString arcadeId, arcade::ArcadePlatformStore store,
                       std::shared_ptr<arcade::ArcadeJournals> journals, QObject* parent = nullptr);
    ~PlayerLearningSync() override;

    // Opens the player's journal under the current scope and starts a sync on it;
    // ArcadePlatformScopeChanged when the scope moved on.
    static QCoro::Task<std::unique_ptr<PlayerLearningSync>>
    open(PlayerRepository& api, QString arcadeId, std::shared_ptr<arcade::ArcadeJournals> journals);

    // Never fails; returns at once while another flush runs or nothing may be waiting.
    QCoro::Task<void> flush();
    void dispose();

    // What the lifecycle events reach: the application becoming active flushes.
    void applicationStateChanged(Qt::ApplicationState state);

    const QString& arcadeId() const { return arcadeId_; }
    bool dirty() const { return dirty_; }
    bool running() const { return running_; }
    bool disposed() const { return disposed_; }

private:
    bool current() const;
    void trigger();
    QCoro::Task<bool> round();

    PlayerRepository& api_;
    QString arcadeId_;
    arcade::ArcadePlatformStore store_;
    std::shared_ptr<arcade::ArcadeJournals> journals_;
    int revision_;
    QMetaObject::Connection subscription_;
    QMetaObject::Connection lifecycle_;
    QTimer timer_;
    bool running_ = false;
    bool disposed_ = false;
    bool dirty_ = true;
};

} // namespace tessaly::family
