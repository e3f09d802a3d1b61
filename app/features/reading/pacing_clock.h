#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <functional>

namespace tessaly::reading {

// A monotonic stopwatch that can be paused: the time while stopped does not count, so every
// deadline measured on it keeps its place across a pause.
class PacingClock {
public:
    using Micros = std::chrono::microseconds;
    // Monotonic microseconds from any origin.
    using Source = std::function<qint64()>;

    // The steady clock of the process.
    PacingClock();
    // Tests hand in a clock they move themselves; an empty source is refused.
    explicit PacingClock(Source source);

    // Back to zero and running.
    void restart();
    // Back to zero and stopped.
    void reset();
    void start();
    void stop();
    bool running() const { return running_; }
    Micros elapsed() const;

private:
    Source source_;
    qint64 accumulated_ = 0;
    qint64 startedAt_ = 0;
    bool running_ = false;
};

// The process's steady clock in microseconds.
PacingClock::Source steadyMicros();

} // namespace tessaly::reading
