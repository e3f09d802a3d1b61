#include "app/main/global_errors.h"

#include "app/core/errors.h"
#include "app/core/log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace tessaly::app {
namespace {

GlobalErrorHandler& handlerSlot() {
    static GlobalErrorHandler handler;
    return handler;
}

QString demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    QString full = QString::fromUtf8(status == 0 && out ? out.get() : name);
    const qsizetype cut = full.lastIndexOf(QStringLiteral("::"));
    return cut >= 0 ? full.mid(cut + 2) : full;
}

QCoro::Task<void> guardTask(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace

void setGlobalErrorHandler(GlobalErrorHandler handler) {
    handlerSlot() = std::move(handler);
}

void reportUnhandledError(std::exception_ptr error) {
    if (!error)
        return;
    if (handlerSlot()) {
        try {
            handlerSlot()(error);
            return;
        } catch (...) {
            // A failing handler must not take the application down; log both below.
            debugLog(QStringLiteral("Unhandled error: ") + describeError(std::current_exception()));
        }
    }
    debugLog(QStringLiteral("Unhandled error: ") + describeError(error));
}

QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorTypeName(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return demangle(typeid(e).name());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : QStringLiteral("unknown");
    }
}

void spawnGuarded(QCoro::Task<void> task) {
    guardTask(std::move(task));
}

} // namespace tessaly::app
