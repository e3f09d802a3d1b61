/*
 * Connects a PostLoginServices object to the fake API server, so post-login screens can run
 * without a real sign-in. The identity client is the real one, built from the fixture's config,
 * gate, token store and host store. The navigation and sign-out callbacks append short strings to
 * one list, which tests compare in order. Several callbacks capture the fixture itself, so it has
 * to outlive any screen that may still call its services.
 */
#pragma once

#include "app/api/identity_api.h"
#include "app/auth/token_store.h"
#include "app/core/preferences.h"
#include "app/features/sign_in/post_login_services.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace tessaly::test {

// The post-login services over the fake servers; navigations and sign-outs are recorded.
struct ScreensFixture : test::ApiFixture {
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    std::shared_ptr<TokenStore> tokenStore = std::make_shared<TokenStore>(secure);
    std::shared_ptr<api::IdentityHostStore> identityHost = std::make_shared<api::IdentityHostStore>(
        []() -> Preferences& { return Preferences::instance(); });
    QStringList navigations;
    bool rejected = false;
    std::shared_ptr<screens::PostLoginServices> services =
        std::make_shared<screens::PostLoginServices>();

    ScreensFixture() {
        // Written straight into the storage under tokenStore, so the token is there before any
        // service is called.
        secure->values.insert(token_keys::identityParentToken, "id-token");
        // Each call builds a new client, but all of them share one token store, gate and host
        // store.
        services->identityApi = [this] {
            api::IdentityClientOptions o;
            o.config = config();
            o.tokens = tokenStore;
            o.gate = gate;
            o.host = identityHost;
            return std::make_shared<api::IdentityApi>(o);
        };
        services->nav.toPublicHome = [this](QWidget*) { navigations << "/apiLogin home"; };
        services->nav.toPublicLogin = [this](QWidget*, bool) { navigations << "/apiLogin"; };
        services->nav.toParentDashboard = [this](QWidget*, bool card, std::optional<QString> id,
                                                 bool) {
            // The bool prints as 1 or 0, so a card without an id is recorded as "/parentDashboard
            // card=1 id=none".
            navigations << QStringLiteral("/parentDashboard card=%1 id=%2")
                               .arg(card)
                               .arg(id.value_or("none"));
        };
        services->nav.toInstitutionDashboard = [this](QWidget*, QString id, QString name) {
            navigations << "/institutionDashboard " + id + " " + name;
        };
        services->fullSignOut = [this]() -> QCoro::Task<void> {
            navigations << "signOut";
            co_return;
        };
        services->clearIdentityToken = []() -> QCoro::Task<void> { co_return; };
        services->suppressAutoRestoreOnce = []() -> QCoro::Task<void> { co_return; };
        services->confirmRejection = [](QString) -> QCoro::Task<void> { co_return; };
        // Read at the time of the call, so a test can change rejected after its screen is built.
        services->sessionRejected = [this] { return rejected; };
        services->setAffiliated = [](bool) -> QCoro::Task<void> { co_return; };
    }
};

} // namespace tessaly::test
