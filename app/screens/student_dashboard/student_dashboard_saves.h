#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace tessaly::screens {

class SaveTurn;

// Runs one save at a time. A request made while a save runs does not start a second one: all
// such requests are carried by a single following save, which reads the latest values when it
// starts. A slider dragged over a hundred steps so stores its end value with at most two saves
// after the first, never two at once.
class LatestValueSaves {
public:
    // The save reads what it stores when it starts; its failure is logged, not passed on.
    explicit LatestValueSaves(std::function<QCoro::Task<void>()> save);

    // Completes when a save that started after this request has ended.
    QCoro::Task<void> request();

    bool running() const { return s_->running; }
    int started() const { return s_->started; }
    int mostAtOnce() const { return s_->mostAtOnce; }

private:
    struct State {
        std::function<QCoro::Task<void>()> save;
        bool running = false;
        int inFlight = 0;
        int started = 0;
        int mostAtOnce = 0;
        // Opened when the save that carries the waiting requests has ended.
        std::shared_ptr<SaveTurn> next;
    };
    static QCoro::Task<void> drive(std::shared_ptr<State> s);
    std::shared_ptr<State> s_;
};

} // namespace tessaly::screens
