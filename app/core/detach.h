#pragma once

#include "app/core/log.h"
#include "app/core/owned_task.h"
#include "app/core/user_errors.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <utility>

namespace tessaly::async {

// Work started without waiting: nobody awaits it, so these keep it running to its end and log a
// failure that leaves it as one line, "[label] failed: " with its logErrorText.

namespace detail {
template <class T> QCoro::Task<void> runDetached(QString label, QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        debugLog(QStringLiteral("[") + label + QStringLiteral("] failed: ") +
                 logErrorText(std::current_exception()));
    }
}
} // namespace detail

// For work that holds what it uses (values, shared state): a member coroutine that touches its
// object after a wait takes the owned form below.
template <class T> void detach(QString label, QCoro::Task<T> task) {
    // A QCoro task dropped unfinished runs on by itself and frees itself at its end.
    detail::runDetached<T>(std::move(label), std::move(task));
}

// Tied to the task's owner: when the owner is destroyed while the task waits, the rest of its
// body never runs.
inline void detach(QString label, OwnedTask task) {
    std::move(task).start({}, std::move(label));
}

} // namespace tessaly::async
