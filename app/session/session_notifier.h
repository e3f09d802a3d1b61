#pragma once

#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly {

// The legacy session as a state for screens: hydrate, apply, log out and invalidate.
class SessionNotifier : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<SessionStorage> storage;           // required
        std::function<bool()> sessionRejected;             // required: the validity gate's verdict
        std::function<QCoro::Task<void>()> activateDevice; // required; failures are logged
        std::function<QCoro::Task<void>()> deactivateDevice; // required; failures are ignored
        std::function<QCoro::Task<void>()> clearAuthSession; // required: the local sign-out
        std::chrono::milliseconds deactivateTimeout = std::chrono::seconds(3);
    };

    explicit SessionNotifier(Dependencies deps, QObject* parent = nullptr);

    const SessionData& state() const { return state_; }

    QCoro::Task<void> hydrate();
    QCoro::Task<void> applySession(api::AuthSession session, QString email);
    // The server log-out is not part of it: that belongs to the full sign-out.
    QCoro::Task<void> logout();
    SessionData invalidateLocalState();

    static inline const QString kLastEmailKey = QStringLiteral("last_main_login_email");

Q_SIGNALS:
    void changed(const tessaly::SessionData& state);

private:
    void setState(SessionData state);

    Dependencies deps_;
    SessionData state_ = SessionData::notLoaded();
};

enum class StartupFailureKind { network, authentication, fatal };

// Sorts a failure of sign-in or start-up and words the network case.
class StartupRecovery {
public:
    static StartupFailureKind classify(const std::exception_ptr& error);
    static QString networkMessage(const std::exception_ptr& error);

    static inline const QString kSecureConnection = QStringLiteral(
        "Tessaly could not verify the secure connection. Check that your device date and time are "
        "set automatically, then try again.");
    static inline const QString kTimedOut = QStringLiteral(
        "Tessaly could not reach the server in time. Check your internet connection and try "
        "again.");
    static inline const QString kUnreachable = QStringLiteral(
        "Tessaly could not reach the server. Check your internet connection and try again.");
};

QString toString(StartupFailureKind kind);

} // namespace tessaly
