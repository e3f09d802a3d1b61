#pragma once

#include "app/features/sign_in/auth_services.h"
#include "app/features/sign_in/sign_in_step.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::app::cloud {
struct CloudUser;
}

namespace tessaly::sign_in {

namespace detail {
struct SignInParts;
}

// How a flow of the sign-in screen ended.
struct SignInOutcome {
    enum class Kind {
        staff,  // centre staff, signed in at the centre's login
        family, // a guardian at the centre's login, or a family account at the cloud sign-in
        resetSent,
        alreadyRegistered, // the e-mail to register has an account: log in instead
        registrationTimedOut,
        failed, // failureText says why
        left,   // the screen went before the end, so nothing is shown
    };
    Kind kind = Kind::failed;
    QString centreId;    // of the signed-in session; empty when it has none
    QString failureText; // a fixed English text; the screen shows it in its language

    bool signedIn() const { return kind == Kind::staff || kind == Kind::family; }
};

// What a flow asks of the screen it runs for.
struct SignInScreenHooks {
    StepShown stepShown;
    // True once the screen that started the flow is gone: the flow stops at its next check.
    std::function<bool()> screenGone;
    // Opens the first screen of the session just stored (the gateway bootstrap, with the screen
    // as its context); answers whether a session opened.
    std::function<QCoro::Task<bool>()> openAccount;
};

// The sign-in screen's flows: each makes its requests, stores what they answer and opens the
// account, and ends in an outcome the screen shows. A flow holds what it uses by value, so it
// may outlive the controller; past a gone screen it only logs.
class SignInController {
public:
    SignInController(std::shared_ptr<const screens::AuthServices> services,
                     SignInScreenHooks hooks);

    // A centre account at the legacy back-end's login.
    QCoro::Task<SignInOutcome> signInCentre(QString email, QString password) const;
    // A family account at the cloud sign-in.
    QCoro::Task<SignInOutcome> signInFamily(QString email, QString password) const;
    // A new family account, signed in at once; the e-mail stands in for an empty display name.
    QCoro::Task<SignInOutcome> registerFamily(QString email, QString password,
                                              QString displayName) const;
    // The browser sign-in with Google, then the family session.
    QCoro::Task<SignInOutcome> continueWithGoogle() const;
    QCoro::Task<SignInOutcome> sendPasswordReset(QString email) const;

private:
    std::shared_ptr<const detail::SignInParts> parts_;
};

} // namespace tessaly::sign_in
