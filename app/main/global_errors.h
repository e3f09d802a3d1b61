#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include <memory>

namespace tessaly::app {

// The application's last line of defence: errors that nobody else caught end here. The
// composition root makes one for the run; start-up installs its handler, and until then (or
// after it is gone) they are logged as "Unhandled error: ...".
using GlobalErrorHandler = std::function<void(std::exception_ptr)>;

class UnhandledErrors {
public:
    void setHandler(GlobalErrorHandler handler) { handler_ = std::move(handler); }
    void report(std::exception_ptr error) const;

private:
    GlobalErrorHandler handler_;
};

// The text of an error for the log: the message of our exceptions, what() of others.
QString describeError(std::exception_ptr error);
// The unqualified type name of an error ("StepTimeoutException").
QString errorTypeName(std::exception_ptr error);

// Runs a task nobody awaits; an error it throws goes to the given errors instead of vanishing
// with the task.
void spawnGuarded(std::shared_ptr<const UnhandledErrors> errors, QCoro::Task<void> task);

} // namespace tessaly::app
