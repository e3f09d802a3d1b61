#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/auth/gateway_bearer.h"
#include "app/core/preferences.h"
#include "tests/support/fake_http_server.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::test {

// Bearers kept in memory; the log lists the writes in order.
class FakeBearerSource : public api::BearerSource {
    static std::optional<QString> copy(const std::optional<QString>& v) { return v; }

public:
    std::optional<QString> main, node, legacy;
    QStringList writes;

    // Copies: a member named in co_return would be moved from.
    QCoro::Task<std::optional<QString>> readToken() override { co_return copy(main); }
    QCoro::Task<std::optional<QString>> readNodeToken() override { co_return copy(node); }
    // As the token store answers while the scope is settled.
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() override {
        co_return chooseGatewayBearer(GatewayBearerRule::ApplicationApi, main, node);
    }
    QCoro::Task<std::optional<QString>> readCorvantaToken() override { co_return copy(legacy); }
    QCoro::Task<void> writeCorvantaToken(QString token) override {
        writes << QStringLiteral("legacy=") + token;
        legacy = token;
        co_return;
    }
    QCoro::Task<void> clearCorvantaToken() override {
        writes << QStringLiteral("clear legacy");
        legacy.reset();
        co_return;
    }
    QCoro::Task<void> writeMainToken(QString token) override {
        writes << QStringLiteral("main=") + token;
        main = token;
        co_return;
    }
    QCoro::Task<void> saveNodeToken(QString token) override {
        writes << QStringLiteral("node=") + token;
        node = token;
        co_return;
    }
};

// Records what the clients tell the validity gate.
class FakeGate : public api::SessionGateLink {
public:
    QStringList reports; // "observe 200 <token>", "reject <token>"
    bool requiresLogin = true;
    int loginQuestions = 0;

    QCoro::Task<void> observe(int statusCode, QString token) override {
        reports << QStringLiteral("observe %1 %2").arg(statusCode).arg(token);
        co_return;
    }
    QCoro::Task<void> confirmRejection(QString token) override {
        reports << QStringLiteral("reject ") + token;
        co_return;
    }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override {
        ++loginQuestions;
        const bool answer = requiresLogin;
        co_return answer;
    }
};

class FakeScope : public api::SessionScopeLink {
public:
    int value = 0;
    bool changing = false;
    int revision() const override { return value; }
    bool credentialChangeInProgress() const override { return changing; }
};

// Fakes for the session, the build's addresses pointed at the fake servers, and a fresh
// preferences store holding a fixed install id.
struct ApiFixture {
    FakeHttpServer server;       // the gateway and identity back-end
    FakeHttpServer legacyServer; // the legacy centre back-end, another origin
    std::shared_ptr<FakeBearerSource> tokens = std::make_shared<FakeBearerSource>();
    std::shared_ptr<FakeGate> gate = std::make_shared<FakeGate>();
    std::shared_ptr<FakeScope> scope = std::make_shared<FakeScope>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();

    static inline const QString kDeviceId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

    ApiFixture() {
        Preferences::setInstance(prefs);
        runSync(prefs->setString(QStringLiteral("install_device_id"), kDeviceId));
    }

    api::SessionLinks links() const { return {tokens, gate, scope}; }
    api::BackendConfig config() const {
        return {legacyServer.baseUrl() + QStringLiteral("/api"), server.baseUrl(),
                server.baseUrl()};
    }

private:
    static void runSync(QCoro::Task<bool> task);
};

// A three-part token whose payload holds the claims.
QString jwtWith(const Json& claims);

} // namespace tessaly::test
