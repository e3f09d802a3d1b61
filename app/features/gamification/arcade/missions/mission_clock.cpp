/*
 * Keeps one pending callback on a single-shot timer and adds up active time in stopwatches that
 * read the same clock. Scheduling again replaces the callback, and cancelling drops it.
 */
#include "app/features/gamification/arcade/missions/mission_clock.h"

#include <QDateTime>

namespace tessaly::arcade {

PreciseMissionClock::PreciseMissionClock() {
    elapsed_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The action may schedule the next timer, so it runs from a copy.
        const std::function<void()> fire = std::exchange(fire_, nullptr);
        if (fire)
            fire();
    });
}

void PreciseMissionClock::schedule(qint64 delayMs, std::function<void()> fire) {
    fire_ = std::move(fire);
    // QTimer takes an int, so longer delays are cut to its maximum and negative ones become 0.
    timer_.start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
}

void PreciseMissionClock::cancel() {
    timer_.stop();
    fire_ = nullptr;
}

ArcadeTime PreciseMissionClock::wallNow() const {
    return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc());
}

void MissionStopwatch::start() {
    if (!running())
        startedAt_ = clock_->nowMs();
}

void MissionStopwatch::stop() {
    if (!running())
        return;
    // Banks the finished stretch, so two runs of 300 and 200 ms read 500. A second stop adds
    // nothing.
    banked_ += clock_->nowMs() - startedAt_;
    startedAt_ = -1;
}

void MissionStopwatch::reset() {
    banked_ = 0;
    startedAt_ = -1;
}

qint64 MissionStopwatch::elapsedMs() const {
    return banked_ + (running() ? clock_->nowMs() - startedAt_ : 0);
}

} // namespace tessaly::arcade
