#pragma once

// The step runner of the sign-in screen, shared by the sign-in and the restore.

#include "app/core/async.h"
#include "app/core/log.h"
#include "app/screens/sign_in/auth_screen.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace tessaly::screens {

inline QString errorTypeName(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const char* mangled = typeid(e).name();
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
        std::free(plain);
        return name;
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

template <class T>
QCoro::Task<T> AuthScreen::loginStep(QPointer<AuthScreen> self, QString label,
                                     std::function<QCoro::Task<T>()> action,
                                     std::chrono::milliseconds limit) {
    setLoginPhase(self, label);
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

} // namespace tessaly::screens
