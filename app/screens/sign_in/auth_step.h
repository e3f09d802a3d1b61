#pragma once

// The step runner of the sign-in screen, shared by the sign-in and the restore.

#include "app/features/sign_in/sign_in_step.h"
#include "app/screens/sign_in/auth_screen.h"

namespace tessaly::screens {

template <class T>
QCoro::Task<T> AuthScreen::loginStep(QPointer<AuthScreen> self, QString label,
                                     std::function<QCoro::Task<T>()> action,
                                     std::chrono::milliseconds limit) {
    return sign_in::runStep<T>(stepShownOn(self), std::move(label), std::move(action), limit);
}

} // namespace tessaly::screens
