/*
 * Delays a single step on a precise timer; starting again replaces the pending step.
 */
#include "app/features/reading/perception_services.h"

namespace tessaly::reading {

OneShot::OneShot(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void OneShot::start(int ms, std::function<void()> step) {
    step_ = std::move(step);
    timer_.start(std::max(0, ms));
}

void OneShot::cancel() {
    timer_.stop();
    step_ = nullptr;
}

void OneShot::fire() {
    timer_.stop();
    // The member is emptied before the call, so the step may itself call start.
    if (auto step = std::exchange(step_, nullptr))
        step();
}

} // namespace tessaly::reading
