#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

namespace tessaly::async {

namespace detail {

// Resumes a coroutine on a later turn of the event loop. A chain of jobs that finish without
// suspending would otherwise resume each other inside one another and grow the stack per job.
inline void resumeLater(std::coroutine_handle<> handle) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [handle] { handle.resume(); }, Qt::QueuedConnection);
    else
        handle.resume();
}

// One job's place in a chain; the job queued right after it is its only waiter.
struct Turn {
    bool ended = false;
    std::coroutine_handle<> waiter;

    void end() {
        ended = true;
        if (auto next = std::exchange(waiter, {}))
            resumeLater(next);
    }
};

struct AfterTurn {
    std::shared_ptr<Turn> previous;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        if (!previous || previous->ended)
            resumeLater(handle);
        else
            previous->waiter = handle;
    }
    void await_resume() const noexcept {}
};

} // namespace detail

// Runs asynchronous jobs strictly one after another in call order. A job starts on a later
// turn of the event loop, never inside run(); a failing job reaches its own caller only and
// the next job runs all the same. A job must never wait for a later job of its own chain.
class SerialWork {
public:
    template <class F> auto run(F job) -> std::invoke_result_t<F&> {
        using TaskT = std::invoke_result_t<F&>;
        auto previous = std::move(tail_);
        auto mine = std::make_shared<detail::Turn>();
        tail_ = mine;
        return runAfter<typename TaskT::value_type>(std::move(previous), std::move(mine),
                                                    std::move(job));
    }

    // No job is queued or running.
    bool idle() const { return !tail_ || tail_->ended; }

private:
    template <class T, class F>
    static QCoro::Task<T> runAfter(std::shared_ptr<detail::Turn> previous,
                                   std::shared_ptr<detail::Turn> mine, F job) {
        struct EndTurn {
            std::shared_ptr<detail::Turn> turn;
            ~EndTurn() { turn->end(); }
        } endTurn{std::move(mine)};
        // A named awaiter: g++ 12 destroys a temporary one in a co_await twice.
        detail::AfterTurn after{std::move(previous)};
        co_await after;
        co_return co_await job();
    }

    std::shared_ptr<detail::Turn> tail_;
};

} // namespace tessaly::async
