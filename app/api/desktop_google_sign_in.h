#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly {

namespace http {
class HttpClient;
}

// A proof-key pair (S256): the verifier stays on the device, the challenge is sent first.
struct PkcePair {
    QString verifier;  // 32 secure random bytes, base64url without padding
    QString challenge; // SHA-256 of the verifier's text, base64url without padding
};

PkcePair makePkcePair();
QString pkceChallengeOf(const QString& verifier);

// A parent's Google sign-in through the system browser: the gateway hands out a sign-in page,
// the browser finishes it there, and the device polls with its verifier until the gateway
// answers with a cloud custom token. One object per attempt; its HTTP client is closed when the
// attempt ends, whatever the outcome.
class DesktopGoogleSignIn {
public:
    // Opens the page in the system browser; false when it could not.
    using BrowserOpener = std::function<bool(const QUrl&)>;
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Options {
        // The gateway's API base ("…/v1") followed by "/app/desktop-auth".
        QString endpoint;
        std::chrono::milliseconds startLimit{std::chrono::seconds(20)};
        std::chrono::milliseconds redeemLimit{std::chrono::seconds(15)};
        std::chrono::milliseconds pollInterval{std::chrono::seconds(2)};
        int maxPolls = 150;
    };

    // Throws std::invalid_argument without a client, an opener or a delay.
    DesktopGoogleSignIn(std::unique_ptr<http::HttpClient> client, BrowserOpener open, Delay delay,
                        Options options);
    ~DesktopGoogleSignIn();

    // The custom token. Fails with api::StateError carrying the attempt's fixed text, or with
    // the time-out, connection or decoding error of a request. `cancelled` is asked before every
    // wait and once more after a token has arrived.
    QCoro::Task<QString> signIn(std::function<bool()> cancelled);

    bool clientClosed() const { return client_ == nullptr; }

    // The texts of the attempt's failures.
    static const QString kUnavailable;
    static const QString kPageNotOpened;
    static const QString kCancelled;
    static const QString kExpired;
    static const QString kNotConfirmed;
    static const QString kTimedOut;

private:
    QCoro::Task<QString> attempt(std::function<bool()> cancelled);

    std::unique_ptr<http::HttpClient> client_;
    BrowserOpener open_;
    Delay delay_;
    Options options_;
};

} // namespace tessaly
