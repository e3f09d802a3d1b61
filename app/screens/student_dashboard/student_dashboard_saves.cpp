/*
 * Serialises an asynchronous save and folds requests made meanwhile into one following save. The
 * first request() runs the loop in drive(); later ones wait at a shared gate that drive() opens.
 * Each coroutine holds the shared state itself, so it outlasts the LatestValueSaves object.
 */
#include "app/screens/student_dashboard/student_dashboard_saves.h"

#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tessaly::screens {

class SaveTurn : public async::Gate {};

LatestValueSaves::LatestValueSaves(std::function<QCoro::Task<void>()> save)
    : s_(std::make_shared<State>()) {
    if (!save)
        throw std::invalid_argument("LatestValueSaves needs a save");
    s_->save = std::move(save);
}

QCoro::Task<void> LatestValueSaves::request() {
    const std::shared_ptr<State> s = s_;
    if (s->running) {
        if (!s->next)
            s->next = std::make_shared<SaveTurn>();
        const std::shared_ptr<SaveTurn> turn = s->next;
        auto wait = turn->wait();
        co_await std::move(wait);
        co_return;
    }
    auto run = drive(s);
    co_await std::move(run);
}

QCoro::Task<void> LatestValueSaves::drive(std::shared_ptr<State> s) {
    s->running = true;
    std::shared_ptr<SaveTurn> carried;
    for (;;) {
        ++s->started;
        ++s->inFlight;
        s->mostAtOnce = std::max(s->mostAtOnce, s->inFlight);
        try {
            auto save = s->save();
            co_await std::move(save);
        } catch (...) {
            debugLog(QStringLiteral("[student.dashboard] save failed: ") +
                     logErrorText(std::current_exception()));
        }
        --s->inFlight;
        if (carried)
            carried->open();
        if (!s->next)
            break;
        // Emptying next before the coming save starts sends requests made during it to a new gate.
        // That save may already have read its values, so it must not release them.
        carried = std::exchange(s->next, nullptr);
    }
    s->running = false;
}

} // namespace tessaly::screens
