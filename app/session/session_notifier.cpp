/*
 * Keeps the legacy session state through restore, login and logout, and sorts start-up failures
 * into kinds and messages. Each state change goes through setState(), which stores the data before
 * it notifies. Login writes to storage first, because the shared session manager then reads the
 * session back from there. The device steps may fail without stopping a login or a logout. The
 * start-up helpers work on the exception alone and touch no session state.
 */
#include "app/session/session_notifier.h"

#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/identity_api.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/services/scope_changes.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"

#include <stdexcept>

namespace tessaly {
namespace {

// Runs detached, with no caller left to catch a failure, so every exception ends here in the log.
// The callback is taken by value, which keeps it alive in the coroutine while it is suspended.
QCoro::Task<void> activateInBackground(std::function<QCoro::Task<void>()> activate) {
    try {
        co_await activate();
    } catch (...) {
        debugLog(QStringLiteral("device activation deferred after login: ") +
                 logErrorText(std::current_exception()));
    }
}

bool isTimeout(const http::HttpError& e) {
    return e.kind() == http::FailureKind::ConnectionTimeout ||
           e.kind() == http::FailureKind::SendTimeout ||
           e.kind() == http::FailureKind::ReceiveTimeout;
}

} // namespace

SessionNotifier::SessionNotifier(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    // Checked once here, so the methods below can call these dependencies without testing them.
    if (!deps_.storage || !deps_.sessionRejected || !deps_.activateDevice ||
        !deps_.deactivateDevice || !deps_.clearAuthSession)
        throw std::invalid_argument("SessionNotifier needs every dependency");
}

void SessionNotifier::setState(SessionData state) {
    state_ = std::move(state);
    Q_EMIT changed(state_);
}

QCoro::Task<void> SessionNotifier::hydrate() {
    // The local copy shares ownership of the storage for as long as the read is suspended.
    auto storage = deps_.storage;
    SessionData read = co_await storage->read();
    // The gate is asked once the read is done, so a rejection during the read still results in the
    // signed-out state.
    setState(deps_.sessionRejected() ? SessionData::signedOut() : read);
}

QCoro::Task<void> SessionNotifier::applySession(api::AuthSession session, QString email) {
    // A blank email leaves the remembered one as it was.
    if (!email.trimmed().isEmpty())
        co_await Preferences::instance().setString(kLastEmailKey, email.trimmed());
    auto storage = deps_.storage;
    // If the write throws, the state stays unchanged and no activation starts.
    co_await storage->write(session);
    setState(SessionData::fromSession(session));
    // Detached so that login does not wait for the device activation.
    async::detach(QStringLiteral("session"), activateInBackground(deps_.activateDevice));
    if (auto manager = SessionRuntime::sharedManager())
        co_await manager->initialize();
}

QCoro::Task<void> SessionNotifier::logout() {
    SessionScopeChanges::sessionChanged(false);
    try {
        // The call sits inside the try as well, so a failure while creating the task is skipped
        // like one while awaiting it. The timeout bounds how long logout waits for this step.
        auto deactivate = deps_.deactivateDevice();
        co_await async::withTimeout(std::move(deactivate), deps_.deactivateTimeout,
                                    QStringLiteral("device deactivate"));
    } catch (...) {
        debugLog(QStringLiteral("device deactivate skipped: ") +
                 logErrorText(std::current_exception()));
    }
    // Not guarded: if this throws, the caller gets the error and the state is not set to signed
    // out.
    co_await deps_.clearAuthSession();
    setState(SessionData::signedOut());
}

// Changes the state in memory and notifies; storage and the device are left alone.
SessionData SessionNotifier::invalidateLocalState() {
    setState(SessionData::signedOut());
    return state_;
}

QString toString(StartupFailureKind kind) {
    switch (kind) {
    case StartupFailureKind::network:
        return QStringLiteral("network");
    case StartupFailureKind::authentication:
        return QStringLiteral("authentication");
    case StartupFailureKind::fatal:
        break;
    }
    return QStringLiteral("fatal");
}

// Finds the kind by rethrowing and matching the exception type, then the status. A null pointer or
// an unknown type is fatal.
StartupFailureKind StartupRecovery::classify(const std::exception_ptr& error) {
    if (!error)
        return StartupFailureKind::fatal;
    try {
        std::rethrow_exception(error);
    } catch (const StepTimeoutException&) {
        return StartupFailureKind::network;
    } catch (const api::IdentityRequestTimeoutException&) {
        return StartupFailureKind::network;
    } catch (const api::GatewayHttpException& e) {
        // For example, 401 is authentication, 503 is network and 404 is fatal.
        if (e.statusCode() == 401)
            return StartupFailureKind::authentication;
        return e.statusCode() >= 500 ? StartupFailureKind::network : StartupFailureKind::fatal;
    } catch (const http::HttpError& e) {
        // The inner error goes first: an expired login wrapped in an error with status 500 is
        // authentication, not network.
        if (e.error()) {
            // The typed failure the client chose decides when it is one of the legacy refusals.
            try {
                std::rethrow_exception(e.error());
            } catch (const api::AuthExpiredException&) {
                return StartupFailureKind::authentication;
            } catch (const api::InvalidCredentialsException&) {
                return StartupFailureKind::authentication;
            } catch (...) {
                // Any other failure is classified by its status below.
            }
        }
        const auto status = e.statusCode();
        if (status == 401)
            return StartupFailureKind::authentication;
        // No status means no response was recorded, which counts as network here. The failure kind
        // below therefore matters just for statuses under 500 other than 401, such as a receive
        // timeout after a 200.
        if (!status || *status >= 500)
            return StartupFailureKind::network;
        if (e.kind() == http::FailureKind::ConnectionError || isTimeout(e))
            return StartupFailureKind::network;
        return StartupFailureKind::fatal;
    } catch (const api::ApiException& e) {
        // Here the failure kind is tested before the status, so a timeout counts as network even
        // with a 401. A cancelled request with no status falls through to fatal, unlike in the
        // HTTP error branch above.
        if (e.failureKind() && *e.failureKind() != http::FailureKind::BadResponse &&
            *e.failureKind() != http::FailureKind::Cancel)
            return StartupFailureKind::network;
        if (e.statusCode() == 401)
            return StartupFailureKind::authentication;
        if (e.statusCode() && *e.statusCode() >= 500)
            return StartupFailureKind::network;
        return StartupFailureKind::fatal;
    } catch (const api::AuthExpiredException&) {
        return StartupFailureKind::authentication;
    } catch (const api::InvalidCredentialsException&) {
        return StartupFailureKind::authentication;
    } catch (...) {
        // Any other failure is fatal.
    }
    return StartupFailureKind::fatal;
}

QString StartupRecovery::networkMessage(const std::exception_ptr& error) {
    QString text;
    bool timeout = false;
    // With a null error nothing is thrown, the text stays empty and the result is the unreachable
    // message.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        text = e.message();
        timeout = isTimeout(e);
    } catch (const StepTimeoutException& e) {
        text = e.message();
        timeout = true;
    } catch (const api::IdentityRequestTimeoutException& e) {
        text = e.message();
        timeout = true;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        // A failure with no text is judged by its type alone.
    }
    // The markers are lower case, so the text has to be too. They are tested before the timeout
    // flag: "TLS handshake timed out" gives the secure connection message even when the error is a
    // timeout.
    const QString lower = text.toLower();
    for (const char* marker : {"handshake", "certificate", "tls", "secure channel", "not yet valid",
                               "expired certificate"})
        if (lower.contains(QLatin1String(marker)))
            return kSecureConnection;
    return timeout ? kTimedOut : kUnreachable;
}

} // namespace tessaly
