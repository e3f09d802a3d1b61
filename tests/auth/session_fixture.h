#pragma once

#include "app/auth/token_store.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/services/secure_store.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tessaly::test {

// An unsigned token with the given claims; the signature part is a fixed placeholder.
inline QString makeJwt(const Json& claims) {
    auto part = [](const Json& j) {
        return QString::fromLatin1(
            json::dump(j).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(Json{{"alg", "none"}}) + QLatin1Char('.') + part(claims) + QStringLiteral(".sig");
}

inline QString accountToken(const char* uid, const char* tenant, const char* centre = nullptr) {
    Json claims{{"uid", uid}, {"tenantId", tenant}};
    if (centre)
        claims["centreId"] = centre;
    return makeJwt(claims);
}

// A fresh process as far as the session is concerned: memory preferences and secure store,
// revision 0, no bound manager, an unrejected gate, no collaborators, a captured log.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = makeMemoryPreferences();
        Preferences::setInstance(prefs);
        secure = std::make_shared<plugins::MemorySecureStorage>();
        setDefaultSecureStorage(secure);
        SessionScopeChanges::resetForTests();
        SessionRuntime::resetForTests();
        TessalySessionAuth::resetInstanceForTests();
        LocalSessionCleanup::setCollaborators({});
        TokenStore::resetLogSuppressionForTests();
        setDebugLogSink([this](const QString& line) { log.append(line); });
    }
    void TearDown() override {
        setDebugLogSink({});
        SessionRuntime::resetForTests();
        setDefaultSecureStorage(nullptr);
        Preferences::setInstance(makeMemoryPreferences());
    }

    void lockKidMode(const QString& childToken) {
        runTask(prefs->setBool(QStringLiteral("family_shared_phone_locked_v1"), true));
        secure->values.insert(
            QStringLiteral("family_shared_phone_vault_v1"),
            QString::fromUtf8(json::dump(Json{{"childToken", json::toStd(childToken)}})));
    }

    bool prefFlag(const char* key) const {
        return prefs->getBool(QString::fromLatin1(key)).value_or(false);
    }

    // True when no line of the log and no preference holds the text.
    bool nowhereInTheClear(const QString& secret) const {
        for (const QString& line : log)
            if (line.contains(secret))
                return false;
        for (const QString& key : prefs->keys())
            if (prefs->value(key)->toString().contains(secret))
                return false;
        return true;
    }

    std::shared_ptr<Preferences> prefs;
    std::shared_ptr<plugins::MemorySecureStorage> secure;
    QStringList log;
};

} // namespace tessaly::test
