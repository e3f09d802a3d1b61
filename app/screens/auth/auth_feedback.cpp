/*
 * Turns a caught failure, held as an exception_ptr, into one sentence for the user. There is one
 * function for each way in: login, identity requests, public accounts, Google and password reset.
 * Each tests type, code, status or text in a fixed order and returns at the first match, so moving
 * a test can change the answer for a failure that fits several. A closing sentence catches
 * whatever is left. The helpers rethrow the pointer to learn what it holds, and no state is kept
 * between calls.
 */
#include "app/screens/auth/auth_feedback.h"

#include "app/api/api_errors.h"
#include "app/api/identity_api.h"
#include "app/cloud/cloud_error.h"
#include "app/core/errors.h"
#include "app/core/http/http_types.h"

namespace tessaly::app {
namespace {

// The failure's own text; the tests below look inside it for TLS trouble and the like.
QString errorText(const std::exception_ptr& error) {
    // Rethrowing is how an exception_ptr gives access to its content, and it must not be null. An
    // exception outside both families gives an empty text, which matches none of the searches
    // below.
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

// Works like a dynamic_cast on the held exception: a type derived from E matches too, and anything
// else gives null. The order of calls therefore matters where one exception type derives from
// another.
template <class E> const E* as(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        // The exception object outlives this handler: exception_ptr keeps it alive.
        return &e;
    } catch (...) {
        return nullptr;
    }
}

// Recognises timeouts by type alone; the identity and Google functions also search the text for
// "timed out" later on.
bool isTimeout(const std::exception_ptr& error) {
    return as<StepTimeoutException>(error) || as<api::IdentityRequestTimeoutException>(error);
}

bool isConnectionFailure(const http::HttpError& e) {
    return e.kind() == http::FailureKind::ConnectionError;
}

// The comparison is exact and case-sensitive, and an empty code matches none of the lists used
// here.
bool anyOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

const QString kTooMany = QStringLiteral("Too many attempts. Please wait a moment and try again.");

} // namespace

const QString AuthLoginFeedback::kGeneric = QStringLiteral(
    "Could not sign in right now. Please try again. If this continues, contact support.");
const QString AuthLoginFeedback::kNoConnection =
    QStringLiteral("Cannot connect right now. Check your internet connection and try again.");

// Does not tell which of the two was wrong: message() sends an unknown user and a wrong password
// here alike.
QString AuthLoginFeedback::wrongCredentials(bool centreAccount) {
    return centreAccount ? QStringLiteral("Email or password is incorrect. Use your Vessa Dravek / "
                                          "Corvanta login, or ask your centre for help.")
                         : QStringLiteral("Email or password is incorrect. Use your Tessaly login, "
                                          "or continue with Google if that is how you signed up.");
}

// Common to HTTP, identity and API failures, so a status reads the same whichever layer reported
// it. A 404 or 500, for instance, ends in kGeneric.
QString AuthLoginFeedback::status(int statusCode, bool centreAccount) {
    switch (statusCode) {
    case 401:
        return wrongCredentials(centreAccount);
    case 403:
        return centreAccount
                   ? QStringLiteral("This account cannot sign in right now. Ask your "
                                    "centre to check your access.")
                   : QStringLiteral(
                         "This account cannot sign in right now. Contact support for help.");
    case 429:
        return kTooMany;
    default:
        return kGeneric;
    }
}

QString AuthLoginFeedback::message(const std::exception_ptr& error, bool centreAccount) {
    // The text is searched before any type is tested, so a failed handshake that arrives as a
    // connection error gets the advice about date and time, not kNoConnection. Lowering the case
    // lets "HandshakeException" match "handshake".
    const QString lower = errorText(error).toLower();
    for (const char* word : {"handshake", "certificate", "tls", "secure channel"})
        if (lower.contains(QLatin1String(word)))
            return QStringLiteral("Could not make a secure connection. Check that your device date "
                                  "and time are automatic, then try again.");
    if (isTimeout(error))
        return QStringLiteral("Sign-in took too long. Check your connection and try again.");
    // This type and the next come before the general ApiException test at the end, so they get
    // their own sentence whatever status they carry.
    if (as<api::AuthExpiredException>(error))
        return QStringLiteral("Your session has expired. Please sign in again.");
    if (as<api::InvalidCredentialsException>(error))
        return wrongCredentials(centreAccount);
    // Every path in this branch returns: a cloud code not listed ends in kGeneric and does not
    // reach the HTTP tests.
    if (const auto* cloud = as<cloud::CloudException>(error)) {
        const QString& code = cloud->code();
        if (anyOf(code, {"user-not-found", "wrong-password", "invalid-credential"}))
            return wrongCredentials(centreAccount);
        if (code == QLatin1String("invalid-email"))
            return QStringLiteral("Please enter a valid email address.");
        if (code == QLatin1String("user-disabled"))
            return QStringLiteral("This account is disabled. Contact support for help.");
        if (code == QLatin1String("too-many-requests"))
            return kTooMany;
        if (code == QLatin1String("network-request-failed"))
            return kNoConnection;
        return kGeneric;
    }
    if (const auto* http = as<http::HttpError>(error)) {
        // Tested before the status, because a cancelled request without one would otherwise be
        // reported as a lost connection.
        if (http->kind() == http::FailureKind::Cancel)
            return QStringLiteral("Sign-in was cancelled. Try again when you are ready.");
        const std::optional<int> code = http->statusCode();
        // A missing status is read as no answer from the server, whatever the failure kind. A
        // connection error counts as such even if it carries a status.
        if (!code || isConnectionFailure(*http))
            return kNoConnection;
        return status(*code, centreAccount);
    }
    if (const auto* identity = as<api::IdentityApiException>(error))
        return status(identity->statusCode(), centreAccount);
    // The status is optional here, so an ApiException without one falls through to kGeneric.
    if (const auto* api = as<api::ApiException>(error); api && api->statusCode())
        return status(*api->statusCode(), centreAccount);
    return kGeneric;
}

QString friendlyIdentityError(const std::exception_ptr& error) {
    const QString timedOut =
        QStringLiteral("Request timed out. Please check your connection and try again.");
    if (isTimeout(error))
        return timedOut;
    // An identity failure is settled by its status alone and its text is not looked at. Here 401
    // and 403 share one sentence, where the login's status() keeps them apart.
    if (const auto* identity = as<api::IdentityApiException>(error)) {
        switch (identity->statusCode()) {
        case 401:
        case 403:
            return QStringLiteral("Email or password is incorrect.");
        case 404:
            return QStringLiteral(
                "Sign-in is temporarily unavailable. Please try again or contact support.");
        case 409:
            return QStringLiteral("This email is already registered. Please log in.");
        default:
            return QStringLiteral("Could not complete this request. Please try again.");
        }
    }
    const QString text = errorText(error);
    // This marker is matched in its exact case, while "timed out" below is searched in lower case
    // and so also matches "Timed out".
    if (text.contains(QLatin1String("IDENTITY_NOT_LOGGED_IN")))
        return QStringLiteral("Session expired. Please log in again.");
    if (text.toLower().contains(QLatin1String("timed out")))
        return timedOut;
    const auto* http = as<http::HttpError>(error);
    // Connection trouble is also recognised by its text, so a failure that is not an HttpError can
    // still get this sentence.
    if ((http && isConnectionFailure(*http)) ||
        text.contains(QLatin1String("Failed host lookup")) ||
        text.contains(QLatin1String("Connection refused")))
        return QStringLiteral("Cannot connect to server. Check your internet or server status.");
    return QStringLiteral("Request failed. Please try again.");
}

QString friendlyPublicAuthError(const std::exception_ptr& error) {
    const auto* cloud = as<cloud::CloudException>(error);
    // A failure from elsewhere leaves the code empty, so it passes all the comparisons below and
    // ends in the closing sentence.
    const QString code = cloud ? cloud->code() : QString();
    if (code == QLatin1String("email-already-in-use"))
        return QStringLiteral("This email is already registered. Please log in.");
    if (code == QLatin1String("invalid-email"))
        return QStringLiteral("Please enter a valid email.");
    if (code == QLatin1String("weak-password"))
        return QStringLiteral("Password is too weak. Use at least 8 characters.");
    if (anyOf(code, {"user-not-found", "wrong-password", "invalid-credential"}))
        return QStringLiteral("Email or password is incorrect.");
    if (code == QLatin1String("network-request-failed"))
        return QStringLiteral("Cannot connect right now. Check your internet and try again.");
    if (code == QLatin1String("too-many-requests"))
        return kTooMany;
    // For a code not listed, the cloud's own message is shown. One that is empty or only spaces
    // gives way to the general sentence.
    const QString own = cloud ? cloud->message().trimmed() : QString();
    return own.isEmpty() ? QStringLiteral("Authentication failed. Please try again.") : own;
}

QString friendlyGoogleError(const std::exception_ptr& error) {
    const QString cancelled = QStringLiteral("Google sign-in cancelled.");
    const QString offline = QStringLiteral("Google sign-in failed because network is unavailable.");
    const QString timedOut = QStringLiteral("Google sign-in timed out. Please try again.");
    if (as<CancelledException>(error))
        return cancelled;
    // Hands the whole decision to the identity wording, so a 409 during Google sign-in says that
    // the email is already registered.
    if (as<api::IdentityApiException>(error))
        return friendlyIdentityError(error);
    if (isTimeout(error))
        return timedOut;
    // The text of a StateError is shown to the user unchanged.
    if (const auto* state = as<api::StateError>(error))
        return state->message();
    if (const auto* cloud = as<cloud::CloudException>(error)) {
        if (anyOf(cloud->code(), {"popup-closed-by-user", "canceled", "web-context-cancelled"}))
            return cancelled;
        if (cloud->code() == QLatin1String("network-request-failed"))
            return offline;
        return QStringLiteral("Could not sign in with Google. Please try again.");
    }
    // Only failures that none of the types above has claimed are judged by their text.
    const QString text = errorText(error);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("canceled")))
        return cancelled;
    if (text.contains(QLatin1String("GOOGLE_CALLBACK_TIMEOUT")))
        return QStringLiteral(
            "Google sign-in did not return to Tessaly. Please reopen the app and try again.");
    if (text.contains(QLatin1String("not supported on the MacOS platform")))
        return QStringLiteral("Google sign-in is not yet supported on this macOS build.");
    const auto* http = as<http::HttpError>(error);
    // Tested before "timed out", so a text that holds both "network_error" and "timed out" is
    // reported as offline.
    if ((http && isConnectionFailure(*http)) || text.contains(QLatin1String("network_error")) ||
        text.contains(QLatin1String("Failed host lookup")))
        return offline;
    if (lower.contains(QLatin1String("timed out")))
        return timedOut;
    return QStringLiteral("Google sign-in failed. Please try again.");
}

QString friendlyPasswordResetError(const std::exception_ptr& error) {
    // Any cloud failure is settled in this branch, so the timeout test below sees only other
    // types. The limit on attempts has its own wording here instead of kTooMany.
    if (const auto* cloud = as<cloud::CloudException>(error)) {
        const QString& code = cloud->code();
        if (code == QLatin1String("user-not-found"))
            return QStringLiteral("No parent or individual account found for that email.");
        if (code == QLatin1String("invalid-email"))
            return QStringLiteral("Please enter a valid email.");
        if (code == QLatin1String("too-many-requests"))
            return QStringLiteral("Too many reset attempts. Try again later.");
        if (code == QLatin1String("network-request-failed"))
            return QStringLiteral("Password reset failed because network is unavailable.");
        return QStringLiteral("Password reset failed. Please try again.");
    }
    if (isTimeout(error))
        return QStringLiteral("Password reset timed out. Please try again.");
    return QStringLiteral("Password reset failed. Please try again.");
}

} // namespace tessaly::app
