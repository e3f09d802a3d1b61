#pragma once

#include "app/cloud/cloud_auth.h"
#include "plugins/cloud_config.h"
#include "plugins/secure_storage.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::app::cloud {

struct CloudAuthOptions {
    plugins::CloudConfig config;
    // Required: the one place the refresh token is kept.
    std::shared_ptr<plugins::SecureStorage> secureStore;
    // Null: a transport of the client's own.
    std::shared_ptr<http::HttpTransport> transport;
    // Each request: connecting, sending, and waiting between parts of the answer.
    std::chrono::milliseconds timeout{15000};
    // Milliseconds since the epoch; the system clock when empty.
    std::function<qint64()> clock;
};

// The sign-in service's REST interface (accounts and token refresh) on the shared HTTP layer.
// The ID token stays in memory and is refreshed shortly before it expires, one refresh at a
// time; the signed-in user and the refresh token are kept only in the secure store.
class CloudAuthClient : public CloudAuth {
public:
    explicit CloudAuthClient(CloudAuthOptions options);
    ~CloudAuthClient() override;

    static constexpr const char* kStoreKey = "cloud_auth_user_v1";
    // A token closer than this to its expiry is refreshed before it is handed out.
    static constexpr std::chrono::seconds kRefreshMargin{300};

    // A store that cannot be read leaves nobody signed in.
    QCoro::Task<void> restore() override;

    QCoro::Task<std::optional<CloudUser>> signInWithEmailAndPassword(QString email,
                                                                     QString password) override;
    QCoro::Task<std::optional<CloudUser>> createUserWithEmailAndPassword(QString email,
                                                                         QString password) override;
    QCoro::Task<std::optional<CloudUser>> signInWithCustomToken(QString token) override;
    QCoro::Task<void> updateDisplayName(QString displayName) override;
    QCoro::Task<void> sendPasswordResetEmail(QString email) override;
    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<void> signOut() override;

    QString currentUserId() const override;
    QCoro::Task<QString> idToken(bool forceRefresh = false) override;

    struct Impl;

private:
    std::shared_ptr<Impl> d_;
};

} // namespace tessaly::app::cloud
