#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <utility>

namespace tessaly {

// Runs an asynchronous action and answers its result or its error. The label names the
// operation for diagnostics and has no other effect.
struct AppPerformance {
    template <class F> static auto measure(QString label, F action) -> decltype(action()) {
        (void)label;
        co_return co_await action();
    }
};

} // namespace tessaly
