/*
 * Turns a caught sign-in failure, held as an exception_ptr, into one short sentence for the
 * screen. The mappings rethrow the failure to learn its type, then go from narrow tests to wide
 * ones: exception type, error code or status, and in some flows words inside the failure's text,
 * ending in a fixed sentence when nothing matched. They return English. A static table pairs the
 * fixed sentences with Afrikaans, and feedbackInLanguage looks a sentence up there by its full
 * English text, so a sentence changed in a mapping must be changed in its row too, or Afrikaans
 * users see it in English.
 */
#include "app/features/sign_in/auth_feedback.h"

#include "app/api/api_errors.h"
#include "app/api/identity_api.h"
#include "app/cloud/cloud_error.h"
#include "app/core/errors.h"
#include "app/core/http/http_types.h"

#include <QHash>

namespace tessaly::app {
namespace {

// The failure's own text; the tests below look inside it for TLS trouble and the like.
QString errorText(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is read. The pointer must hold an
        // exception: rethrowing a null one is undefined behaviour, so the mappings are to be
        // called with a real failure.
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        // This handler stands first because handlers are tried in order: a TessalyException is
        // read through its own message() and not through what().
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // A thrown value of another type has no text. The null string contains none of the
        // searched words, so such a failure runs on to the last sentence of the mapping.
        return {};
    }
}

// Gives a typed view of the failure, or null when it is of another type. Catching by const
// reference also matches classes derived from E, so where two tested types are related the
// narrower one must be tested first. The pointer is valid only while the caller's exception_ptr,
// or a copy of it, is held.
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

// Two clocks can run out: the limit on a step of the flow, and the identity client's limit on one
// request. Both read the same to the user, so the mappings ask here and not for one type.
bool isTimeout(const std::exception_ptr& error) {
    return as<StepTimeoutException>(error) || as<api::IdentityRequestTimeoutException>(error);
}

// Looks at the kind alone, not at the status. A cancelled request is an HttpError too, but does
// not count as a lost connection.
bool isConnectionFailure(const http::HttpError& e) {
    return e.kind() == http::FailureKind::ConnectionError;
}

// Compares whole codes, case included. An empty code, which stands for a failure that is not a
// cloud one, matches none of the lists passed here.
bool anyOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// Shared by status 429 and by the cloud code too-many-requests, so both limits read the same. The
// password reset has its own sentence for that code.
const QString kTooMany = QStringLiteral("Too many attempts. Please wait a moment and try again.");

} // namespace

// The last resort of message() and status(): it names no cause, so it is right for a 500 as well
// as for an unknown exception.
const QString AuthLoginFeedback::kGeneric = QStringLiteral(
    "Could not sign in right now. Please try again. If this continues, contact support.");
const QString AuthLoginFeedback::kNoConnection =
    QStringLiteral("Cannot connect right now. Check your internet connection and try again.");

// Picks the hint for the account kind chosen on the screen. Status 401,
// InvalidCredentialsException and three cloud codes all end here, so an unknown email and a wrong
// password get the same sentence.
QString AuthLoginFeedback::wrongCredentials(bool centreAccount) {
    return centreAccount ? QStringLiteral("Email or password is incorrect. Use your Vessa Dravek / "
                                          "Corvanta login, or ask your centre for help.")
                         : QStringLiteral("Email or password is incorrect. Use your Tessaly login, "
                                          "or continue with Google if that is how you signed up.");
}

// Maps an HTTP status to a sentence. 401 means the credentials were wrong, while 403 means the
// account was refused, so the user is sent to the centre or to support and not told to retype. A
// status without a case, such as 404 or 503, gives the generic text.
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

// The order of the tests decides the sentence: words about a secure connection, then timeouts,
// then the typed sign-in failures, then the status codes. The first match returns.
QString AuthLoginFeedback::message(const std::exception_ptr& error, bool centreAccount) {
    const QString lower = errorText(error).toLower();
    // Runs before the type tests, so an HttpError whose text is "Certificate expired" gets the
    // advice about the device clock and not the one about the internet connection. The text was
    // lowercased above, so the words here must stay in lower case.
    for (const char* word : {"handshake", "certificate", "tls", "secure channel"})
        if (lower.contains(QLatin1String(word)))
            return QStringLiteral("Could not make a secure connection. Check that your device date "
                                  "and time are automatic, then try again.");
    if (isTimeout(error))
        return QStringLiteral("Sign-in took too long. Check your connection and try again.");
    // Has its own sentence because the user typed nothing wrong; tested ahead of the status
    // mapping below, where a 401 would be worded as wrong credentials.
    if (as<api::AuthExpiredException>(error))
        return QStringLiteral("Your session has expired. Please sign in again.");
    if (as<api::InvalidCredentialsException>(error))
        return wrongCredentials(centreAccount);
    // A cloud failure is settled inside this block by its code. A code not listed here, such as
    // the not-configured one the controller throws, gives the generic text; the exception's own
    // message is not shown.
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
    // Three cases are told apart: the request was cancelled, no answer came, or the server
    // answered with a status.
    if (const auto* http = as<http::HttpError>(error)) {
        // Must come before the check for a missing status: a cancelled request that has no status
        // would otherwise tell the user to check the connection.
        if (http->kind() == http::FailureKind::Cancel)
            return QStringLiteral("Sign-in was cancelled. Try again when you are ready.");
        const std::optional<int> code = http->statusCode();
        // Without a status there was no answer to interpret. The test also protects the
        // dereference below, which needs a value.
        if (!code || isConnectionFailure(*http))
            return kNoConnection;
        return status(*code, centreAccount);
    }
    if (const auto* identity = as<api::IdentityApiException>(error))
        return status(identity->statusCode(), centreAccount);
    // The status of an ApiException is optional. One without it skips this test and ends in the
    // generic text.
    if (const auto* api = as<api::ApiException>(error); api && api->statusCode())
        return status(*api->statusCode(), centreAccount);
    return kGeneric;
}

// Tests run from type to text: timeouts, the identity service's status, then marker words in the
// message for failures that carry no status here. The account kind plays no part, so the
// wrong-credentials sentence is the short one without a login hint.
QString friendlyIdentityError(const std::exception_ptr& error) {
    const QString timedOut =
        QStringLiteral("Request timed out. Please check your connection and try again.");
    if (isTimeout(error))
        return timedOut;
    if (const auto* identity = as<api::IdentityApiException>(error)) {
        // Every branch returns, so an identity failure does not reach the text tests below. 401
        // and 403 share a sentence here, unlike in AuthLoginFeedback::status. For example, 409
        // asks the user to log in, and 500 takes the default.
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
    // From here the failure is known by its words alone. The marker is searched with its exact
    // case, while "timed out" is searched in lower case, so "Connection Timed Out" matches too.
    const QString text = errorText(error);
    if (text.contains(QLatin1String("IDENTITY_NOT_LOGGED_IN")))
        return QStringLiteral("Session expired. Please log in again.");
    if (text.toLower().contains(QLatin1String("timed out")))
        return timedOut;
    // A typed connection failure and two phrases in the text lead to the same sentence, so a
    // failure that arrives as another exception type is still recognised as a connection problem.
    const auto* http = as<http::HttpError>(error);
    if ((http && isConnectionFailure(*http)) ||
        text.contains(QLatin1String("Failed host lookup")) ||
        text.contains(QLatin1String("Connection refused")))
        return QStringLiteral("Cannot connect to server. Check your internet or server status.");
    return QStringLiteral("Request failed. Please try again.");
}

// Works on the cloud code alone. A failure of another type leaves the code empty, matches no test
// below and ends in "Authentication failed", so timeouts must be sorted out by the caller first,
// as registrationFailure does.
QString friendlyPublicAuthError(const std::exception_ptr& error) {
    const auto* cloud = as<cloud::CloudException>(error);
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
    // For a code not listed above the cloud's own message is used after trimming. A message of
    // spaces becomes empty and gives the fixed sentence instead.
    const QString own = cloud ? cloud->message().trimmed() : QString();
    return own.isEmpty() ? QStringLiteral("Authentication failed. Please try again.") : own;
}

// A Google sign-in passes through a browser, the cloud and the identity service, so its failures
// come in several types. Types are tested first, and the words in the text are for what is left.
// The sentences declared first are each returned from more than one test.
QString friendlyGoogleError(const std::exception_ptr& error) {
    const QString cancelled = QStringLiteral("Google sign-in cancelled.");
    const QString offline = QStringLiteral("Google sign-in failed because network is unavailable.");
    const QString timedOut = QStringLiteral("Google sign-in timed out. Please try again.");
    if (as<CancelledException>(error))
        return cancelled;
    // Reaching the identity service means the Google part is done, so its failure is worded as in
    // a registration and not as a Google problem.
    if (as<api::IdentityApiException>(error))
        return friendlyIdentityError(error);
    if (isTimeout(error))
        return timedOut;
    // The message of a StateError is shown as it stands. The two that googleSteps throws have rows
    // in the table below, so they can still be shown in Afrikaans; a new one needs a row as well.
    if (const auto* state = as<api::StateError>(error))
        return state->message();
    // Closing the browser window is reported under three codes, and each is a choice of the user,
    // not an error. Other codes, apart from the network one, get a single general sentence.
    if (const auto* cloud = as<cloud::CloudException>(error)) {
        if (anyOf(cloud->code(), {"popup-closed-by-user", "canceled", "web-context-cancelled"}))
            return cancelled;
        if (cloud->code() == QLatin1String("network-request-failed"))
            return offline;
        return QStringLiteral("Could not sign in with Google. Please try again.");
    }
    // Both forms are kept: the markers below are matched with their exact case, ordinary words in
    // lower case.
    const QString text = errorText(error);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("canceled")))
        return cancelled;
    if (text.contains(QLatin1String("GOOGLE_CALLBACK_TIMEOUT")))
        return QStringLiteral(
            "Google sign-in did not return to Tessaly. Please reopen the app and try again.");
    if (text.contains(QLatin1String("not supported on the MacOS platform")))
        return QStringLiteral("Google sign-in is not yet supported on this macOS build.");
    // Tested before the "timed out" words, so a text that holds both "network_error" and "timed
    // out" is reported as being offline.
    const auto* http = as<http::HttpError>(error);
    if ((http && isConnectionFailure(*http)) || text.contains(QLatin1String("network_error")) ||
        text.contains(QLatin1String("Failed host lookup")))
        return offline;
    if (lower.contains(QLatin1String("timed out")))
        return timedOut;
    return QStringLiteral("Google sign-in failed. Please try again.");
}

// Here an unknown email gets its own sentence, unlike in the sign-in mappings, because the reset
// concerns parent and individual accounts only. All cloud codes are settled in the first block; a
// timeout is looked for after that, and anything else ends in the general sentence.
QString friendlyPasswordResetError(const std::exception_ptr& error) {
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

// Each row holds a key, the English text and the Afrikaans one. The English text must equal the
// mapping's sentence character for character, since feedbackInLanguage finds rows by it. The table
// is a local static: it is built at the first call and stays in place, so the returned reference
// remains valid.
const std::vector<ui::CopyRow>& authFeedbackCopyRows() {
    static const std::vector<ui::CopyRow> rows{
        {"tooMany", "Too many attempts. Please wait a moment and try again.",
         "Te veel pogings. Wag asseblief 'n oomblik en probeer weer."},
        {"generic",
         "Could not sign in right now. Please try again. If this continues, contact support.",
         "Kon nie nou aanmeld nie. Probeer asseblief weer. Kontak ondersteuning as dit aanhou."},
        {"noConnection", "Cannot connect right now. Check your internet connection and try again.",
         "Kan nie nou verbind nie. Gaan jou internetverbinding na en probeer weer."},
        {"wrongCentre",
         "Email or password is incorrect. Use your Vessa Dravek / Corvanta login, or ask your "
         "centre for help.",
         "E-pos of wagwoord is verkeerd. Gebruik jou Vessa Dravek- / Corvanta-aanmelding, of vra "
         "jou sentrum om hulp."},
        {"wrongFamily",
         "Email or password is incorrect. Use your Tessaly login, or continue with Google if that "
         "is how you signed up.",
         "E-pos of wagwoord is verkeerd. Gebruik jou Tessaly-aanmelding, of gaan voort met Google "
         "as jy so ingeskryf het."},
        {"refusedCentre",
         "This account cannot sign in right now. Ask your centre to check your access.",
         "Hierdie rekening kan nie nou aanmeld nie. Vra jou sentrum om jou toegang na te gaan."},
        {"refusedFamily", "This account cannot sign in right now. Contact support for help.",
         "Hierdie rekening kan nie nou aanmeld nie. Kontak ondersteuning vir hulp."},
        {"insecure",
         "Could not make a secure connection. Check that your device date and time are automatic, "
         "then try again.",
         "Kon nie 'n veilige verbinding maak nie. Maak seker dat jou toestel se datum en tyd "
         "outomaties gestel is en probeer dan weer."},
        {"tooLong", "Sign-in took too long. Check your connection and try again.",
         "Aanmelding het te lank geneem. Gaan jou verbinding na en probeer weer."},
        {"expired", "Your session has expired. Please sign in again.",
         "Jou sessie het verval. Meld asseblief weer aan."},
        {"invalidEmailAddress", "Please enter a valid email address.",
         "Voer asseblief 'n geldige e-posadres in."},
        {"disabled", "This account is disabled. Contact support for help.",
         "Hierdie rekening is gedeaktiveer. Kontak ondersteuning vir hulp."},
        {"cancelled", "Sign-in was cancelled. Try again when you are ready.",
         "Aanmelding is gekanselleer. Probeer weer wanneer jy gereed is."},
        {"requestTimedOut", "Request timed out. Please check your connection and try again.",
         "Die versoek het te lank geneem. Gaan asseblief jou verbinding na en probeer weer."},
        {"wrongShort", "Email or password is incorrect.", "E-pos of wagwoord is verkeerd."},
        {"unavailable", "Sign-in is temporarily unavailable. Please try again or contact support.",
         "Aanmelding is tydelik nie beskikbaar nie. Probeer asseblief weer of kontak "
         "ondersteuning."},
        {"alreadyRegistered", "This email is already registered. Please log in.",
         "Hierdie e-posadres is reeds geregistreer. Meld asseblief aan."},
        {"incomplete", "Could not complete this request. Please try again.",
         "Kon nie hierdie versoek voltooi nie. Probeer asseblief weer."},
        {"identityExpired", "Session expired. Please log in again.",
         "Sessie het verval. Meld asseblief weer aan."},
        {"noServer", "Cannot connect to server. Check your internet or server status.",
         "Kan nie aan die bediener koppel nie. Gaan jou internet of die bediener se status na."},
        {"requestFailed", "Request failed. Please try again.",
         "Versoek het misluk. Probeer asseblief weer."},
        {"invalidEmail", "Please enter a valid email.", "Voer asseblief 'n geldige e-posadres in."},
        {"weakPassword", "Password is too weak. Use at least 8 characters.",
         "Wagwoord is te swak. Gebruik minstens 8 karakters."},
        {"noInternet", "Cannot connect right now. Check your internet and try again.",
         "Kan nie nou verbind nie. Gaan jou internet na en probeer weer."},
        {"authFailed", "Authentication failed. Please try again.",
         "Verifikasie het misluk. Probeer asseblief weer."},
        {"googleCancelled", "Google sign-in cancelled.", "Google-aanmelding is gekanselleer."},
        {"googleOffline", "Google sign-in failed because network is unavailable.",
         "Google-aanmelding het misluk omdat die netwerk nie beskikbaar is nie."},
        {"googleTimedOut", "Google sign-in timed out. Please try again.",
         "Google-aanmelding het te lank geneem. Probeer asseblief weer."},
        {"googleRefused", "Could not sign in with Google. Please try again.",
         "Kon nie met Google aanmeld nie. Probeer asseblief weer."},
        {"googleNoReturn",
         "Google sign-in did not return to Tessaly. Please reopen the app and try again.",
         "Google-aanmelding het nie na Tessaly teruggekeer nie. Maak die toep weer oop en probeer "
         "weer."},
        {"googleMacOs", "Google sign-in is not yet supported on this macOS build.",
         "Google-aanmelding word nog nie op hierdie macOS-weergawe ondersteun nie."},
        {"googleFailed", "Google sign-in failed. Please try again.",
         "Google-aanmelding het misluk. Probeer asseblief weer."},
        {"googleNoUser", "Google sign-in completed but no Firebase user exists.",
         "Google-aanmelding is voltooi, maar daar is geen Firebase-gebruiker nie."},
        {"resetNoAccount", "No parent or individual account found for that email.",
         "Geen ouer- of individuele rekening is vir daardie e-posadres gevind nie."},
        {"resetTooMany", "Too many reset attempts. Try again later.",
         "Te veel herstelpogings. Probeer later weer."},
        {"resetOffline", "Password reset failed because network is unavailable.",
         "Wagwoordherstel het misluk omdat die netwerk nie beskikbaar is nie."},
        {"resetFailed", "Password reset failed. Please try again.",
         "Wagwoordherstel het misluk. Probeer asseblief weer."},
        {"resetTimedOut", "Password reset timed out. Please try again.",
         "Wagwoordherstel het te lank geneem. Probeer asseblief weer."},
        {"browserUnavailable",
         "Google sign-in is temporarily unavailable. Use email or Corvanta login, or contact "
         "support.",
         "Google-aanmelding is tydelik nie beskikbaar nie. Gebruik e-pos of Corvanta-aanmelding, "
         "of kontak ondersteuning."},
        {"browserNotOpened", "The secure sign-in page could not be opened.",
         "Die veilige aanmeldbladsy kon nie oopgemaak word nie."},
        {"browserCancelled", "Sign-in cancelled.", "Aanmelding is gekanselleer."},
        {"browserExpired", "This sign-in expired. Please try again.",
         "Hierdie aanmelding het verval. Probeer asseblief weer."},
        {"browserNotConfirmed", "Sign-in could not be confirmed.",
         "Aanmelding kon nie bevestig word nie."},
        {"startupInsecure",
         "Tessaly could not verify the secure connection. Check that your device date and time are "
         "set automatically, then try again.",
         "Tessaly kon nie die veilige verbinding bevestig nie. Maak seker dat jou toestel se datum "
         "en tyd outomaties gestel is en probeer dan weer."},
        {"startupTimedOut",
         "Tessaly could not reach the server in time. Check your internet connection and try "
         "again.",
         "Tessaly kon nie die bediener betyds bereik nie. Gaan jou internetverbinding na en "
         "probeer weer."},
        {"startupUnreachable",
         "Tessaly could not reach the server. Check your internet connection and try again.",
         "Tessaly kon nie die bediener bereik nie. Gaan jou internetverbinding na en probeer "
         "weer."},
    };
    return rows;
}

void registerAuthFeedbackCopy(ui::CopyCatalog& catalog) {
    // The catalogue receives the table's address, not the rows themselves. That works because the
    // table is static and outlives this call.
    catalog.add({QStringLiteral("auth.feedback"), &authFeedbackCopyRows()});
}

// Translates at the moment of display, after a mapping has chosen its sentence. For example,
// "Google sign-in cancelled." becomes "Google-aanmelding is gekanselleer.", while a text without a
// row comes back unchanged.
QString feedbackInLanguage(const QString& english, bool afrikaans) {
    if (!afrikaans)
        return english;
    // The index is built once, at the first request for Afrikaans, and reused afterwards. Rows are
    // keyed by English text, so two rows with the same English would leave just the later
    // translation.
    static const QHash<QString, QString> byEnglish = [] {
        QHash<QString, QString> index;
        for (const ui::CopyRow& row : authFeedbackCopyRows())
            index.insert(QString::fromUtf8(row.english), QString::fromUtf8(row.afrikaans));
        return index;
    }();
    // The second argument is the answer when no row matches, so the user gets the English sentence
    // and not an empty one.
    return byEnglish.value(english, english);
}

} // namespace tessaly::app
