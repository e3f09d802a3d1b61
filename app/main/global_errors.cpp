/*
 * Gives exceptions that nobody caught a last place to go. A task started with spawnGuarded runs
 * inside a wrapper that catches what it throws and passes it to the shared UnhandledErrors, which
 * calls the installed handler or writes to the log.
 */
#include "app/main/global_errors.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace tessaly::app {
namespace {

QString demangle(const char* name) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    QString full = QString::fromUtf8(status == 0 && out ? out.get() : name);
    // Only the part after the last "::" is kept: "tessaly::TessalyException" becomes
    // "TessalyException".
    const qsizetype cut = full.lastIndexOf(QStringLiteral("::"));
    return cut >= 0 ? full.mid(cut + 2) : full;
}

// Both parameters are taken by value so that the coroutine's own frame keeps them alive after the
// caller has returned.
QCoro::Task<void> guardTask(std::shared_ptr<const UnhandledErrors> errors, QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        errors->report(std::current_exception());
    }
}

} // namespace

void UnhandledErrors::report(std::exception_ptr error) const {
    if (!error)
        return;
    if (handler_) {
        try {
            handler_(error);
            return;
        } catch (...) {
            // A failing handler must not take the application down; log both below.
            debugLog(QStringLiteral("Unhandled error: ") + describeError(std::current_exception()));
        }
    }
    debugLog(QStringLiteral("Unhandled error: ") + describeError(error));
}

QString describeError(std::exception_ptr error) {
    return logErrorText(error);
}

// The error must not be null, because rethrowing a null exception pointer is undefined.
QString errorTypeName(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return demangle(typeid(e).name());
    } catch (...) {
        // Something thrown that is not a std::exception has no typeid to ask for here, so the C++
        // runtime names the type being handled; it can be null for an exception from another
        // language.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : QStringLiteral("unknown");
    }
}

void spawnGuarded(std::shared_ptr<const UnhandledErrors> errors, QCoro::Task<void> task) {
    // Checked before the task is detached, so the mistake is thrown to the caller itself.
    if (!errors)
        throw std::logic_error("a guarded task needs the application's unhandled errors");
    async::detach(QStringLiteral("unhandled"), guardTask(std::move(errors), std::move(task)));
}

} // namespace tessaly::app
