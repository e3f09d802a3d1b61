#pragma once

// The labelled steps of the sign-in and of the saved sign-in's restore.

#include "app/core/async.h"
#include "app/core/log.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>

namespace tessaly::sign_in {

// Shows the label of the step that starts (the screen's state); the log has it already.
using StepShown = std::function<void(const QString& label)>;

// The failure's type as the log names it.
QString errorTypeName(const std::exception_ptr& error);

// A step starts: its label goes to the log, then to `shown` when given.
void enterStep(const StepShown& shown, const QString& label);

// One labelled step: enters it, fails with "Timed out during: <label>" past its limit (the
// action goes on), and logs the failed step.
template <class T>
QCoro::Task<T> runStep(StepShown shown, QString label, std::function<QCoro::Task<T>()> action,
                       std::chrono::milliseconds limit) {
    enterStep(shown, label);
    std::exception_ptr failure;
    try {
        // The action runs on to its end even when the limit passes first.
        auto started = action();
        auto timed = async::withTimeout(std::move(started), limit, label);
        if constexpr (std::is_void_v<T>) {
            co_await std::move(timed);
            co_return;
        } else {
            T value = co_await std::move(timed);
            co_return value;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(QStringLiteral("[login-phase] failed phase=\"") + label + QStringLiteral("\" type=") +
             errorTypeName(failure));
    std::rethrow_exception(failure);
}

} // namespace tessaly::sign_in
