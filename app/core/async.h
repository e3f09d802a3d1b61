#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace tessaly::async {

// A one-shot latch coroutines can wait on. Single-threaded: everything runs on the GUI thread.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open() {
        if (open_)
            return;
        open_ = true;
        Q_EMIT opened();
    }
    QCoro::Task<void> wait() {
        if (!open_)
            co_await qCoro(this, &Gate::opened);
    }

Q_SIGNALS:
    void opened();

private:
    bool open_ = false;
};

namespace detail {
template <class T> struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    Gate done;
};

template <class T> QCoro::Task<void> settle(std::shared_ptr<Outcome<T>> out, QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = true;
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done.open();
}

// Several waiters may share one outcome, so each gets a copy where the type allows it.
template <class T> T take(Outcome<T>& out) {
    if (out.error)
        std::rethrow_exception(out.error);
    if constexpr (std::is_void_v<T>)
        return;
    else if constexpr (std::is_copy_constructible_v<T>)
        return *out.value;
    else
        return std::move(*out.value);
}

// For outcomes several waiters share: each gets its own copy.
template <class T> T copyOf(const Outcome<T>& out) {
    if (out.error)
        std::rethrow_exception(out.error);
    if constexpr (!std::is_void_v<T>) {
        T value = *out.value;
        return value;
    }
}
} // namespace detail

// Sleeps without blocking the event loop.
inline QCoro::Task<void> delay(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Runs a step with its own time-out; a late step fails with "Timed out during: " + label.
// The step itself goes on to its end, but its result is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString label) {
    auto out = std::make_shared<detail::Outcome<T>>();
    detail::settle<T>(out, std::move(task));
    if (!out->done.isOpen()) {
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &out->done, [&timedOut, &out] {
            timedOut = true;
            out->done.open();
        });
        timer.start(limit);
        co_await out->done.wait();
        if (timedOut)
            throw StepTimeoutException(label);
    }
    co_return detail::take<T>(*out);
}

// One operation in flight: a call while it runs shares its result instead of starting another.
template <class T> class SharedInFlight {
public:
    bool running() const { return current_ != nullptr; }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start) {
        auto out = current_;
        if (!out) {
            out = std::make_shared<detail::Outcome<T>>();
            current_ = out;
            launch(out, std::move(start));
        }
        co_await out->done.wait();
        if constexpr (std::is_void_v<T>) {
            detail::copyOf<T>(*out);
            co_return;
        } else {
            T value = detail::copyOf<T>(*out);
            co_return value;
        }
    }

private:
    QCoro::Task<void> launch(std::shared_ptr<detail::Outcome<T>> out,
                             std::function<QCoro::Task<T>()> start) {
        QCoro::Task<T> task = start();
        co_await detail::settle<T>(out, std::move(task));
        if (current_ == out)
            current_.reset();
    }

    std::shared_ptr<detail::Outcome<T>> current_;
};

} // namespace tessaly::async
