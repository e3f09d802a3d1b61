/*
 * Adds up the running stretches of a stopwatch, keeping finished ones in a total and measuring the
 * current one from its start.
 */
#include "app/features/reading/pacing_clock.h"

#include <memory>
#include <stdexcept>

namespace tessaly::reading {

PacingClock::Source steadyMicros() {
    // Shared so that copies of the returned function keep one origin.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->nsecsElapsed() / 1000; };
}

PacingClock::PacingClock() : PacingClock(steadyMicros()) {}

PacingClock::PacingClock(Source source) : source_(std::move(source)) {
    if (!source_)
        throw std::invalid_argument("a pacing clock needs a time source");
}

void PacingClock::restart() {
    accumulated_ = 0;
    startedAt_ = source_();
    running_ = true;
}

void PacingClock::reset() {
    accumulated_ = 0;
    running_ = false;
}

void PacingClock::start() {
    if (running_)
        return;
    startedAt_ = source_();
    running_ = true;
}

void PacingClock::stop() {
    if (!running_)
        return;
    // Started at 100 and stopped at 250, this adds 150; restarted at 400, elapsed at 450 gives
    // 200.
    accumulated_ += source_() - startedAt_;
    running_ = false;
}

PacingClock::Micros PacingClock::elapsed() const {
    return Micros(running_ ? accumulated_ + (source_() - startedAt_) : accumulated_);
}

} // namespace tessaly::reading
