/*
 * Checks which text a person sees for each kind of sign-in failure, and that those texts can be
 * shown in Afrikaans. Small helpers wrap errors as exception pointers, which go to the login
 * mapping, with a flag for centre or family accounts, or to four mappings for identity, public
 * sign-in, Google and password reset. The English text itself is the key for the translation, so a
 * changed wording needs its Afrikaans row changed as well. The first test pins the login table,
 * the second searches the other mappings for untranslated texts, and the third pins selected
 * wordings.
 */
#include "app/api/api_errors.h"
#include "app/api/desktop_google_sign_in.h"
#include "app/api/identity_api.h"
#include "app/cloud/cloud_error.h"
#include "app/core/http/http_types.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/session/session_notifier.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tessaly::app {
namespace {

// E is deduced from the argument, so the pointer holds the exact exception type. Taking a base
// class by value instead would slice the error and lose what the mappings tell apart.
template <class E> std::exception_ptr err(E e) {
    return std::make_exception_ptr(std::move(e));
}

std::exception_ptr httpError(http::FailureKind kind, std::optional<int> status,
                             const QString& message = QStringLiteral("request failed")) {
    // The response stays empty when no status is given, which stands for a request that got no
    // reply. With BadResponse and 500 the error carries a response whose status code is 500.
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

// Written out in full rather than taken from the class, so a changed wording fails here. Rows that
// use a class constant such as kGeneric check only which text is chosen.
const QString kSecure = QStringLiteral(
    "Could not make a secure connection. Check that your device date and time are automatic, "
    "then try again.");
const QString kTooLong =
    QStringLiteral("Sign-in took too long. Check your connection and try again.");

TEST(AuthLoginFeedback, MapsEachFailureToItsText) {
    // The wrong-credentials text depends on the account kind. If both were equal, the rows below
    // could not show that the flag is respected, so the test stops at once in that case.
    const QString centreWrong = AuthLoginFeedback::wrongCredentials(true);
    const QString familyWrong = AuthLoginFeedback::wrongCredentials(false);
    ASSERT_NE(centreWrong, familyWrong);
    // The centre flag is handed to message() beside the error and is not derived from it. A 403
    // therefore says to contact support for a family account and to ask the centre for a centre
    // account.
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool centre;
        QString text;
    };
    // Text is examined before type: a time-out labelled "certificate check" gives kSecure, while
    // one labelled "Contacting login server" gives kTooLong. Different error types can also share
    // a text, as a cloud "wrong-password" and an API 401 both give familyWrong when the flag is
    // false. The StateError "Login failed" and the foreign error fall back to kGeneric, so their
    // own wording is not shown.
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
    for (const Case& c : cases) {
        EXPECT_EQ(AuthLoginFeedback::message(c.error, c.centre), c.text) << c.name;
        // Looks up the expected text, not the one message() returned, so a missing translation is
        // reported even if the mapping is wrong too. A translation identical to the English would
        // also fail.
        EXPECT_NE(feedbackInLanguage(c.text, true), c.text) << "no Afrikaans row: " << c.name;
    }
}

// Every fixed text the other mappings and the browser sign-in answer has its Afrikaans row;
// a text of the failure itself is shown as it is.
TEST(AuthFeedback, EveryFixedTextHasItsAfrikaansRow) {
    // Each entry goes through all four mappings, so a failure meant for one also tries the
    // fallbacks of the others. New entries must lead to fixed texts: a cloud error with its own
    // message, such as "Not enabled.", would come back untranslated and fail the loop. The
    // DesktopGoogleSignIn constants are wrapped in StateError because the Google mapping passes
    // such text through.
    const std::exception_ptr failures[] = {
        err(StepTimeoutException(QStringLiteral("step"))),
        err(api::IdentityApiException(401, QStringLiteral("x"))),
        err(api::IdentityApiException(404, QStringLiteral("x"))),
        err(api::IdentityApiException(409, QStringLiteral("x"))),
        err(api::IdentityApiException(500, QStringLiteral("x"))),
        err(std::runtime_error("IDENTITY_NOT_LOGGED_IN")),
        err(std::runtime_error("the call timed out")),
        err(std::runtime_error("GOOGLE_CALLBACK_TIMEOUT")),
        err(std::runtime_error("not supported on the MacOS platform")),
        err(std::runtime_error("network_error")),
        err(std::runtime_error("user canceled")),
        err(std::runtime_error("odd")),
        err(CancelledException()),
        httpError(http::FailureKind::ConnectionError, std::nullopt),
        cloudError("email-already-in-use"),
        cloudError("invalid-email"),
        cloudError("weak-password"),
        cloudError("wrong-password"),
        cloudError("user-not-found"),
        cloudError("network-request-failed"),
        cloudError("too-many-requests"),
        cloudError("popup-closed-by-user"),
        cloudError("internal-error"),
        err(api::StateError(DesktopGoogleSignIn::kUnavailable)),
        err(api::StateError(DesktopGoogleSignIn::kPageNotOpened)),
        err(api::StateError(DesktopGoogleSignIn::kCancelled)),
        err(api::StateError(DesktopGoogleSignIn::kExpired)),
        err(api::StateError(DesktopGoogleSignIn::kNotConfirmed)),
        err(api::StateError(DesktopGoogleSignIn::kTimedOut)),
        err(api::StateError(
            QStringLiteral("Google sign-in completed but no Firebase user exists."))),
    };
    // These texts are added directly, as they are constants and do not come out of the four
    // mappings called below.
    QStringList texts{StartupRecovery::kSecureConnection, StartupRecovery::kTimedOut,
                      StartupRecovery::kUnreachable};
    for (const std::exception_ptr& failure : failures)
        texts << friendlyIdentityError(failure) << friendlyPublicAuthError(failure)
              << friendlyGoogleError(failure) << friendlyPasswordResetError(failure);
    // Many failures share a text; without this a single missing row would be reported once for
    // each of them.
    texts.removeDuplicates();
    for (const QString& text : texts)
        EXPECT_NE(feedbackInLanguage(text, true), text)
            << "no Afrikaans row: " << text.toStdString();
    // A text without a row comes back unchanged, which is why the loop above can take equality as
    // the sign of a missing translation.
    EXPECT_EQ(feedbackInLanguage(QStringLiteral("Not enabled."), true),
              QStringLiteral("Not enabled."));
    // kGeneric does have an Afrikaans row, as the login table checks, so this shows that the flag
    // alone keeps the English.
    EXPECT_EQ(feedbackInLanguage(AuthLoginFeedback::kGeneric, false), AuthLoginFeedback::kGeneric);
}

TEST(AuthFeedback, RegistrationGoogleAndResetTexts) {
    EXPECT_EQ(friendlyIdentityError(err(api::IdentityApiException(409, QStringLiteral("x")))),
              QStringLiteral("This email is already registered. Please log in."));
    // The marker arrives in a StateError here and in a runtime_error in the test above. It is an
    // internal code, so a readable sentence has to replace it.
    EXPECT_EQ(friendlyIdentityError(err(api::StateError(QStringLiteral("IDENTITY_NOT_LOGGED_IN")))),
              QStringLiteral("Session expired. Please log in again."));
    // There is no response to read a status from, so the failure kind alone has to select this
    // text.
    EXPECT_EQ(friendlyIdentityError(httpError(http::FailureKind::ConnectionError, std::nullopt)),
              QStringLiteral("Cannot connect to server. Check your internet or server status."));
    EXPECT_EQ(friendlyPublicAuthError(cloudError("weak-password")),
              QStringLiteral("Password is too weak. Use at least 8 characters."));
    EXPECT_EQ(friendlyPublicAuthError(cloudError("operation-not-allowed", "")),
              QStringLiteral("Authentication failed. Please try again."));
    // This code has no fixed text of its own, so the message that came with the error is shown,
    // with the surrounding spaces trimmed.
    EXPECT_EQ(friendlyPublicAuthError(cloudError("operation-not-allowed", " Not enabled. ")),
              QStringLiteral("Not enabled."));
    // The text of a StateError is passed on as it is, which is how the messages of the browser
    // sign-in reach the screen.
    EXPECT_EQ(friendlyGoogleError(
                  err(api::StateError(QStringLiteral("Sign-in could not be confirmed.")))),
              QStringLiteral("Sign-in could not be confirmed."));
    // Closing the popup is the person's own choice, so it reads as a cancel and not as a failure.
    EXPECT_EQ(friendlyGoogleError(cloudError("popup-closed-by-user")),
              QStringLiteral("Google sign-in cancelled."));
    EXPECT_EQ(
        friendlyGoogleError(err(std::runtime_error("GOOGLE_CALLBACK_TIMEOUT"))),
        QStringLiteral(
            "Google sign-in did not return to Tessaly. Please reopen the app and try again."));
    // The same code in the login table gives the wrong-credentials text; the reset mapping says
    // instead that no account was found.
    EXPECT_EQ(friendlyPasswordResetError(cloudError("user-not-found")),
              QStringLiteral("No parent or individual account found for that email."));
    // A time-out gets wording of its own here, where the login mapping would answer with kTooLong.
    EXPECT_EQ(friendlyPasswordResetError(err(StepTimeoutException(QStringLiteral("reset")))),
              QStringLiteral("Password reset timed out. Please try again."));
}

} // namespace
} // namespace tessaly::app
