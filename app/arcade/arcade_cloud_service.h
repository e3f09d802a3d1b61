#pragma once

#include <QObject>

namespace tessaly::arcade {

// The arcade's cloud service: player binding, outbox, leaderboards and the store. Only its
// start is built so far; it says so and runs no sync.
class ArcadeCloudService : public QObject {
    Q_OBJECT
public:
    static ArcadeCloudService& instance();

    // Once per run; a second call does nothing.
    void start();
    bool started() const { return started_; }

private:
    bool started_ = false;
};

} // namespace tessaly::arcade
