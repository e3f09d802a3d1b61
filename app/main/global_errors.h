#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>

namespace tessaly::app {

// The application's last line of defence: errors that nobody else caught end here. Start-up
// installs its handler; until then they are logged as "Unhandled error: ...".
using GlobalErrorHandler = std::function<void(std::exception_ptr)>;

void setGlobalErrorHandler(GlobalErrorHandler handler);
void reportUnhandledError(std::exception_ptr error);

// The text of an error for the log: the message of our exceptions, what() of others.
QString describeError(std::exception_ptr error);
// The unqualified type name of an error ("StepTimeoutException").
QString errorTypeName(std::exception_ptr error);

// Runs a task nobody awaits; an error it throws goes to the global handler instead of
// vanishing with the task.
void spawnGuarded(QCoro::Task<void> task);

} // namespace tessaly::app
