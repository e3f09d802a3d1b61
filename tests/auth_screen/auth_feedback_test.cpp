#include "app/api/api_errors.h"
#include "app/api/identity_api.h"
#include "app/cloud/cloud_error.h"
#include "app/core/http/http_types.h"
#include "app/screens/auth/auth_feedback.h"

#include <gtest/gtest.h>

namespace tessaly::app {
namespace {

template <class E> std::exception_ptr err(E e) {
    return std::make_exception_ptr(std::move(e));
}

std::exception_ptr httpError(http::FailureKind kind, std::optional<int> status,
                             const QString& message = QStringLiteral("request failed")) {
    std::optional<http::HttpResponse> response;
    if (status) {
        response.emplace();
        response->statusCode = *status;
    }
    return err(http::HttpError(kind, message, http::HttpRequest{}, response));
}

std::exception_ptr cloudError(const char* code, const char* message = "") {
    return err(cloud::CloudException(QString::fromLatin1(code), QString::fromLatin1(message)));
}

const QString kSecure = QStringLiteral(
    "Could not make a secure connection. Check that your device date and time are automatic, "
    "then try again.");
const QString kTooLong =
    QStringLiteral("Sign-in took too long. Check your connection and try again.");

TEST(AuthLoginFeedback, MapsEachFailureToItsText) {
    const QString centreWrong = AuthLoginFeedback::wrongCredentials(true);
    const QString familyWrong = AuthLoginFeedback::wrongCredentials(false);
    ASSERT_NE(centreWrong, familyWrong);
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool centre;
        QString text;
    };
    const Case cases[] = {
        // "tls" inside any word beats every other row, a time-out included.
        {"tls inside a word", err(api::StateError(QStringLiteral("mtlsx broke"))), true, kSecure},
        {"certificate time-out", err(StepTimeoutException(QStringLiteral("certificate check"))),
         false, kSecure},
        {"time-out", err(StepTimeoutException(QStringLiteral("Contacting login server"))), true,
         kTooLong},
        {"expired", err(api::AuthExpiredException(QStringLiteral("gone"))), true,
         QStringLiteral("Your session has expired. Please sign in again.")},
        {"legacy 401 credentials", err(api::InvalidCredentialsException()), true, centreWrong},
        {"cloud wrong password", cloudError("wrong-password"), false, familyWrong},
        {"kind decides, not back-end", cloudError("user-not-found"), true, centreWrong},
        {"invalid email", cloudError("invalid-email"), false,
         QStringLiteral("Please enter a valid email address.")},
        {"disabled", cloudError("user-disabled"), false,
         QStringLiteral("This account is disabled. Contact support for help.")},
        {"cloud offline", cloudError("network-request-failed"), false,
         AuthLoginFeedback::kNoConnection},
        {"cloud other", cloudError("internal-error", "boom"), false, AuthLoginFeedback::kGeneric},
        {"cancel", httpError(http::FailureKind::Cancel, std::nullopt), true,
         QStringLiteral("Sign-in was cancelled. Try again when you are ready.")},
        {"no response", httpError(http::FailureKind::ConnectionError, std::nullopt), true,
         AuthLoginFeedback::kNoConnection},
        {"http 500", httpError(http::FailureKind::BadResponse, 500), true,
         AuthLoginFeedback::kGeneric},
        {"http 429", httpError(http::FailureKind::BadResponse, 429), false,
         QStringLiteral("Too many attempts. Please wait a moment and try again.")},
        {"identity 403 family", err(api::IdentityApiException(403, QStringLiteral("x"))), false,
         QStringLiteral("This account cannot sign in right now. Contact support for help.")},
        {"api 403 centre", err(api::ApiException(403, QStringLiteral("x"))), true,
         QStringLiteral(
             "This account cannot sign in right now. Ask your centre to check your access.")},
        {"api 401 family", err(api::ApiException(401, QStringLiteral("x"))), false, familyWrong},
        {"api without status", err(api::ApiException(std::nullopt, QStringLiteral("x"))), true,
         AuthLoginFeedback::kGeneric},
        {"internal check", err(api::StateError(QStringLiteral("Login failed"))), true,
         AuthLoginFeedback::kGeneric},
        {"foreign error", err(std::runtime_error("odd")), false, AuthLoginFeedback::kGeneric},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuthLoginFeedback::message(c.error, c.centre), c.text) << c.name;
}

TEST(AuthFeedback, RegistrationGoogleAndResetTexts) {
    EXPECT_EQ(friendlyIdentityError(err(api::IdentityApiException(409, QStringLiteral("x")))),
              QStringLiteral("This email is already registered. Please log in."));
    EXPECT_EQ(friendlyIdentityError(err(api::StateError(QStringLiteral("IDENTITY_NOT_LOGGED_IN")))),
              QStringLiteral("Session expired. Please log in again."));
    EXPECT_EQ(friendlyIdentityError(httpError(http::FailureKind::ConnectionError, std::nullopt)),
              QStringLiteral("Cannot connect to server. Check your internet or server status."));
    EXPECT_EQ(friendlyPublicAuthError(cloudError("weak-password")),
              QStringLiteral("Password is too weak. Use at least 8 characters."));
    EXPECT_EQ(friendlyPublicAuthError(cloudError("operation-not-allowed", "")),
              QStringLiteral("Authentication failed. Please try again."));
    EXPECT_EQ(friendlyPublicAuthError(cloudError("operation-not-allowed", " Not enabled. ")),
              QStringLiteral("Not enabled."));
    EXPECT_EQ(friendlyGoogleError(
                  err(api::StateError(QStringLiteral("Sign-in could not be confirmed.")))),
              QStringLiteral("Sign-in could not be confirmed."));
    EXPECT_EQ(friendlyGoogleError(cloudError("popup-closed-by-user")),
              QStringLiteral("Google sign-in cancelled."));
    EXPECT_EQ(
        friendlyGoogleError(err(std::runtime_error("GOOGLE_CALLBACK_TIMEOUT"))),
        QStringLiteral(
            "Google sign-in did not return to Tessaly. Please reopen the app and try again."));
    EXPECT_EQ(friendlyPasswordResetError(cloudError("user-not-found")),
              QStringLiteral("No parent or individual account found for that email."));
    EXPECT_EQ(friendlyPasswordResetError(err(StepTimeoutException(QStringLiteral("reset")))),
              QStringLiteral("Password reset timed out. Please try again."));
}

} // namespace
} // namespace tessaly::app
