#include "app/providers/legacy_providers.h"

#include "app/auth/token_store.h"

#include <stdexcept>

namespace tessaly::providers {
namespace {

QCoro::Task<void> hydrateInBackground(std::shared_ptr<SessionNotifier> notifier) {
    try {
        co_await notifier->hydrate();
    } catch (...) {
    }
}

QCoro::Task<void> logoutInBackground(std::shared_ptr<SessionNotifier> notifier) {
    try {
        co_await notifier->logout();
    } catch (...) {
    }
}

} // namespace

LegacyProviders::LegacyProviders(Inputs inputs) : inputs_(std::move(inputs)) {
    if (!inputs_.apiBaseUrl || !inputs_.config || !inputs_.links || !inputs_.session ||
        !inputs_.toLoginRoute)
        throw std::invalid_argument("LegacyProviders needs every input");
}

QString LegacyProviders::apiBaseUrl() const {
    return inputs_.apiBaseUrl();
}

std::shared_ptr<TokenStore> LegacyProviders::tokenStore() {
    if (!tokens_)
        tokens_ = std::make_shared<TokenStore>();
    return tokens_;
}

void LegacyProviders::replaceTokenStore(std::shared_ptr<TokenStore> store) {
    tokens_ = std::move(store);
}

std::shared_ptr<api::ApiClient> LegacyProviders::apiClient() {
    const QString base = apiBaseUrl();
    auto tokens = tokenStore();
    if (!client_ || base != clientBase_ || tokens != clientTokens_) {
        api::ApiClient::Options o;
        o.config = inputs_.config();
        o.links = inputs_.links();
        std::weak_ptr<bool> alive = alive_;
        o.onUnauthorized = [this, alive] {
            if (alive.lock())
                onUnauthorized();
        };
        client_ = std::make_shared<api::ApiClient>(base, o);
        clientBase_ = base;
        clientTokens_ = tokens;
    }
    return client_;
}

std::shared_ptr<api::AuthApi> LegacyProviders::authApi() {
    auto client = apiClient();
    if (!auth_ || authClient_ != client) {
        auth_ = std::make_shared<api::AuthApi>(client, inputs_.links().tokens);
        authClient_ = client;
    }
    return auth_;
}

std::shared_ptr<api::StudentsApi> LegacyProviders::studentsApi() {
    auto client = apiClient();
    if (!students_ || studentsClient_ != client) {
        students_ = std::make_shared<api::StudentsApi>(
            client, api::StudentsApi::Options{inputs_.config(), inputs_.links(), {}});
        studentsClient_ = client;
    }
    return students_;
}

std::shared_ptr<SessionNotifier> LegacyProviders::sessionNotifier() {
    auto auth = authApi();
    if (!notifier_ || notifierAuth_ != auth) {
        SessionNotifier::Dependencies deps = inputs_.session();
        deps.storage = std::make_shared<SessionStorage>();
        notifier_ = std::make_shared<SessionNotifier>(std::move(deps));
        notifierAuth_ = auth;
        hydrateInBackground(notifier_);
    }
    return notifier_;
}

void LegacyProviders::onUnauthorized() {
    logoutInBackground(sessionNotifier());
    inputs_.toLoginRoute();
}

} // namespace tessaly::providers
