#pragma once

#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tessaly::async {

// Receives the user text of a failure (already mapped by userErrorText).
using FailureNotice = std::function<void(const QString& userText)>;

namespace detail {

template <class A>
concept OwnerArg = std::derived_from<std::remove_pointer_t<std::remove_cvref_t<A>>, QObject>;

template <class A> QObject* asOwner(A& a) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>)
        return a;
    else
        return &a;
}

// A service that is no QObject owns the coroutines it starts through a QObject it hands out as
// `taskOwner()`; it keeps that object as its last member, so it goes before the rest.
template <class A>
concept ServiceOwnerArg = requires(std::remove_pointer_t<std::remove_cvref_t<A>>& a) {
    { a.taskOwner() } -> std::convertible_to<QObject*>;
};

template <class A> QObject* serviceOwner(A& a) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<A>>)
        return a->taskOwner();
    else
        return a.taskOwner();
}

template <class First, class... Rest> QObject* firstOwner(First& first, Rest&... rest) {
    if constexpr (OwnerArg<First>)
        return asOwner(first);
    else if constexpr (ServiceOwnerArg<First>)
        return serviceOwner(first);
    else
        return firstOwner(rest...);
}

} // namespace detail

// A coroutine that runs on an object: its first QObject parameter (for a member function, the
// object itself, or the taskOwner() of a service) is its owner. It starts when start() is
// called; at every co_await it checks the owner, and when the owner has been destroyed the rest
// of the body never runs: the body is destroyed where it waits, so not even a catch (...) in it
// runs. A failure while the owner lives is logged (logErrorText, under the label when one is
// given) and its user text (userErrorText) handed to the notice. Only QCoro tasks are awaited
// inside.
class OwnedTask {
public:
    struct promise_type {
        QPointer<QObject> owner;
        FailureNotice notice;
        QString label;

        template <class... Args>
        requires((detail::OwnerArg<Args> || detail::ServiceOwnerArg<Args>) ||
                 ...) explicit promise_type(Args&... args)
            : owner(detail::firstOwner(args...)) {}

        OwnedTask get_return_object() noexcept {
            return OwnedTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept {
            const std::exception_ptr error = std::current_exception();
            debugLog(QStringLiteral("[") + (label.isEmpty() ? QStringLiteral("task") : label) +
                     QStringLiteral("] failed: ") + logErrorText(error));
            if (owner && notice) {
                try {
                    notice(userErrorText(error));
                } catch (...) {
                    debugLog(QStringLiteral("[task] the failure notice failed"));
                }
            }
        }

        template <class T> auto await_transform(QCoro::Task<T>&& task) noexcept {
            return Guarded<T>(std::move(task), &owner);
        }
        template <class T> auto await_transform(QCoro::Task<T>& task) noexcept {
            return Guarded<T>(std::move(task), &owner);
        }
    };

    OwnedTask(OwnedTask&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedTask& operator=(OwnedTask&&) = delete;
    // A task never started goes without running.
    ~OwnedTask() {
        if (handle_)
            handle_.destroy();
    }

    // Runs the body up to its first wait; it goes on by itself from there.
    void start(FailureNotice notice = {}, QString label = {}) && {
        auto handle = std::exchange(handle_, nullptr);
        if (!handle)
            return;
        handle.promise().notice = std::move(notice);
        handle.promise().label = std::move(label);
        if (!handle.promise().owner) {
            handle.destroy(); // the owner went before the start
            return;
        }
        handle.resume();
    }

private:
    // Runs once the awaited task is done: resumes the body while its owner lives, else
    // destroys the suspended body, so not even a catch (...) in it runs on a dead owner.
    struct ResumeIfOwned {
        struct promise_type {
            ResumeIfOwned get_return_object() noexcept {
                return {std::coroutine_handle<promise_type>::from_promise(*this)};
            }
            std::suspend_always initial_suspend() const noexcept { return {}; }
            std::suspend_never final_suspend() const noexcept { return {}; }
            void return_void() const noexcept {}
            void unhandled_exception() const noexcept { std::terminate(); }
        };
        std::coroutine_handle<promise_type> handle;
    };
    static ResumeIfOwned resumeIfOwned(std::coroutine_handle<> body,
                                       const QPointer<QObject>* owner) {
        if (*owner)
            body.resume();
        else
            body.destroy();
        co_return;
    }

    template <class T> struct Guarded {
        Guarded(QCoro::Task<T> t, const QPointer<QObject>* o)
            : task(std::move(t)), owner(o), inner(task.operator co_await()) {}
        // An owner gone before the wait (the body itself destroyed it) suspends the body too.
        bool await_ready() const noexcept { return *owner && inner.await_ready(); }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            if (!*owner) {
                // The body is suspended here, so it may go now; nothing of this awaiter (which
                // lives in the body) is touched after.
                h.destroy();
                return;
            }
            // Reads the owner slot when it resumes; the slot lives in the body's promise.
            inner.await_suspend(resumeIfOwned(h, owner).handle);
        }
        // Reached only while the owner lives: a body whose owner went is destroyed instead.
        decltype(auto) await_resume() { return inner.await_resume(); }

        QCoro::Task<T> task;
        const QPointer<QObject>* owner;
        decltype(std::declval<const QCoro::Task<T>&>().operator co_await()) inner;
    };

    explicit OwnedTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

} // namespace tessaly::async
