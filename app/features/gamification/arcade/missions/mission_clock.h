#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_time.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessaly::arcade {

// The time a mission runs on: a monotonic millisecond count for its stopwatches, one pending
// timer at a time for its windows, previews and advances, and the wall time its round records.
class MissionClock {
public:
    virtual ~MissionClock() = default;
    virtual qint64 nowMs() const = 0;
    // Replaces the pending timer, if any; a delay below zero fires as soon as possible.
    virtual void schedule(qint64 delayMs, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool scheduled() const = 0;
    virtual ArcadeTime wallNow() const = 0;
};

// The product's clock: a precise timer over the system's monotonic clock.
class PreciseMissionClock : public MissionClock {
public:
    PreciseMissionClock();
    qint64 nowMs() const override { return elapsed_.elapsed(); }
    void schedule(qint64 delayMs, std::function<void()> fire) override;
    void cancel() override;
    bool scheduled() const override { return timer_.isActive(); }
    ArcadeTime wallNow() const override;
    // For measuring how late the timer fires.
    qint64 nowNs() const { return elapsed_.nsecsElapsed(); }

private:
    QElapsedTimer elapsed_;
    QTimer timer_;
    std::function<void()> fire_;
};

// Active time that can be stopped and started again.
class MissionStopwatch {
public:
    explicit MissionStopwatch(const MissionClock& clock) : clock_(&clock) {}
    void start();
    void stop();
    void reset();
    bool running() const { return startedAt_ >= 0; }
    qint64 elapsedMs() const;

private:
    const MissionClock* clock_;
    qint64 banked_ = 0;
    qint64 startedAt_ = -1;
};

} // namespace tessaly::arcade
