#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <exception>
#include <vector>

namespace tessaly::app {

// The fixed texts a failure of the sign-in screen turns into: the screen never shows a raw
// error. Each is a pure function of the failure (and of the account kind chosen on the screen).
class AuthLoginFeedback {
public:
    // centreAccount: the centre account is chosen (true) or the family account (false).
    static QString message(const std::exception_ptr& error, bool centreAccount);
    static QString status(int statusCode, bool centreAccount);

    static QString wrongCredentials(bool centreAccount);
    static const QString kGeneric;
    static const QString kNoConnection;
};

// Identity service failures during registration and Google sign-in.
QString friendlyIdentityError(const std::exception_ptr& error);
// Cloud sign-in failures during registration.
QString friendlyPublicAuthError(const std::exception_ptr& error);
QString friendlyGoogleError(const std::exception_ptr& error);
QString friendlyPasswordResetError(const std::exception_ptr& error);

// The fixed failure texts the sign-in screen shows (these mappings', the browser sign-in's and
// the start-up's), in English and Afrikaans: table "auth.feedback". The mappings stay in
// English; the screen turns a text into its language as it shows it.
const std::vector<ui::CopyRow>& authFeedbackCopyRows();
void registerAuthFeedbackCopy(ui::CopyCatalog& catalog);
// The Afrikaans row of a fixed failure text when asked for; any other text as it is.
QString feedbackInLanguage(const QString& english, bool afrikaans);

} // namespace tessaly::app
