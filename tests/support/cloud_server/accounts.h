#pragma once

#include "tests/support/cloud_server/values.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace tessaly::cloud {

// The sign-in side: accounts with salted password hashes, signed ID tokens, refresh tokens.
// Failures throw CloudError whose message is the service's code ("EMAIL_NOT_FOUND").
class Accounts {
public:
    using Clock = std::function<qint64()>; // seconds since the epoch

    Accounts(QString projectId, Clock clock);

    Json signUp(const Json& body);
    Json signInWithPassword(const Json& body);
    Json signInWithCustomToken(const Json& body);
    Json update(const Json& body);
    Json sendOobCode(const Json& body);
    Json lookup(const Json& body);
    Json refresh(const QString& grantType, const QString& refreshToken);

    QString add(const QString& email, const QString& password, const QString& displayName);
    void setDisabled(const QString& email, bool disabled);
    std::optional<QString> userIdFor(const QString& email) const;
    QString displayNameOf(const QString& uid) const;
    int resetsFor(const QString& email) const;

    QString mintCustomToken(const QString& uid, const Json& claims) const;
    QString idToken(const QString& uid, int lifetimeSeconds) const;
    // The claims of a token this server signed for a user it knows; nullopt with the code why not.
    std::optional<Json> verify(const QString& token, std::string& why) const;

    void setLifetime(int seconds) { lifetime_ = seconds; }
    void setProtection(bool on) { protection_ = on; }

    Json toState() const;
    void loadState(const Json& state);

private:
    struct Account {
        QString uid, email, displayName, provider;
        QByteArray salt, hash;
        bool disabled = false;
        qint64 createdAt = 0, lastLoginAt = 0; // milliseconds
        Json claims = Json::object();
    };

    Account* byEmail(const QString& email);
    Account& create(const QString& email, const QString& password, const QString& provider);
    void setPassword(Account& a, const QString& password);
    bool passwordMatches(const Account& a, const QString& password) const;
    Json session(Account& a, bool withProfile);
    QString newRefreshToken(const QString& uid);
    QByteArray sign(const Json& payload) const;
    std::optional<Json> decode(const QString& token) const;
    Account& accountOfIdToken(const Json& body);

    QString projectId_;
    Clock clock_;
    QByteArray key_;
    int lifetime_ = 3600;
    bool protection_ = false;
    std::map<QString, Account> accounts_;      // by uid
    std::map<QString, QString> refreshTokens_; // token -> uid
    std::map<QString, int> resets_;            // e-mail -> count
};

} // namespace tessaly::cloud
