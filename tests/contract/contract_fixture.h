/*
 * Gives the contract tests their common ground: a fake HTTP server as the gateway, a document
 * store on the cloud test server, preferences in memory and a capture of log lines. SetUp connects
 * these and clears the static state of the store and the repository. The factory methods then
 * build new clients, caches, stores and repositories over the same backing objects. What one
 * object writes can therefore be checked through a second object, through the preferences or
 * through stored().
 */
#pragma once

#include "app/api/api_client.h"
#include "app/api/gateway_api_client.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/app_contract/tessaly_local_cache.h"
#include "app/app_contract/tessaly_repository.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/session/tenant/franchise_scope.h"
#include "tests/api/api_fakes.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/support/fake_http_server.h"

namespace tessaly::contract::test {

using tessaly::test::FakeHttpServer;
using tessaly::test::FakeResponse;

inline const QString kCentre = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
inline const QString kTenant = QStringLiteral("t1");

// With kTenant and "catchups/a" this gives "tessaly_app/schema_v1/franchises/t1/catchups/a".
inline QString franchisePath(const QString& alias, const QString& rest) {
    return QStringLiteral("tessaly_app/schema_v1/franchises/") + alias + u'/' + rest;
}

// The gateway on a fake server, the cloud on the local cloud server, preferences in memory and
// a signed-in centre (kCentre, tenant kTenant) for the alias ids.
class ContractTest : public app::cloud::test::DocumentStoreTest {
protected:
    void SetUp() override {
        DocumentStoreTest::SetUp();
        documents = makeStore(identity);
        // The flags that stop requests are static and outlive the objects that set them, so one
        // left over from an earlier test would keep this test's objects from asking.
        TessalyFirestoreStore::resetForTests();
        TessalyRepositoryImpl::resetForTests();
        Preferences::setInstance(prefs);
        tokens->node = QStringLiteral("node-token");
        setDebugLogSink([this](const QString& line) {
            if (line.contains(QStringLiteral("Tessaly Firestore")))
                cloudLog << line;
        });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture does. A later log line would
        // otherwise append to a destroyed list.
        setDebugLogSink({});
        TessalyFirestoreStore::resetForTests();
        TessalyRepositoryImpl::resetForTests();
    }

    api::BackendConfig config() const {
        return {gateway.baseUrl() + QStringLiteral("/api"), gateway.baseUrl(), gateway.baseUrl()};
    }
    api::SessionLinks links() const { return {tokens, gate, scope}; }
    // The lambda reads ids at the time of the lookup instead of holding a copy, so a value a test
    // assigns to ids counts from the next lookup on.
    FranchiseAliases aliases() {
        return [this](const QString& id) { return session::resolveFranchiseAliasIds(id, ids); };
    }

    // The one timeout fills all three limits. A test with a hanging answer passes a short one so
    // that it need not wait five seconds.
    std::shared_ptr<TessalyApiClient>
    apiClient(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        api::ApiClient::Options o;
        o.config = config();
        o.links = links();
        o.timeouts = {timeout, timeout, timeout};
        return std::make_shared<TessalyApiClient>(
            std::make_shared<api::ApiClient>(config().gatewayOrigin(), std::move(o)));
    }
    std::shared_ptr<TessalyLocalCache> localCache() {
        return std::make_shared<TessalyLocalCache>(
            TessalyLocalCache::Options{[this]() -> Preferences& { return *prefs; }, aliases()});
    }
    std::shared_ptr<TessalyFirestoreStore> cloudStore() {
        // The readiness lambda goes through this, so it reports the current value of cloudReady
        // and not the one from construction.
        return std::make_shared<TessalyFirestoreStore>(
            TessalyFirestoreStore::Options{documents, [this] { return cloudReady; }, aliases()});
    }
    std::shared_ptr<api::GatewayApiClient> gatewayClient() {
        api::GatewayApiClient::Options o;
        o.config = config();
        o.links = links();
        return std::make_shared<api::GatewayApiClient>(o);
    }
    // Two repositories built here have separate clients and caches but share preferences, cloud
    // documents and static flags. Tests use this to show what outlives a single object.
    std::shared_ptr<TessalyRepositoryImpl> repository() {
        return std::make_shared<TessalyRepositoryImpl>(TessalyRepositoryImpl::Options{
            apiClient(), localCache(), cloudStore(), gatewayClient()});
    }

    // A document's fields as plain JSON, read from the server; none when it does not exist.
    std::optional<Json> stored(const QString& path) {
        // This read is itself a request to the cloud server, so a test that counts requests has to
        // clear the list after calling it.
        const auto snap =
            run(documents->get(app::cloud::DocumentRef::at(path), app::cloud::ReadSource::Server));
        if (!snap.exists)
            return std::nullopt;
        return app::cloud::fieldMapToJson(snap.data);
    }
    void putJson(const QString& path, const Json& fields) {
        // Overwrite drops fields the document had before, so a seeded document holds exactly the
        // given JSON.
        run(documents->set(app::cloud::DocumentRef::at(path), app::cloud::fieldMapFromJson(fields),
                           app::cloud::SetMode::Overwrite));
    }
    int cloudRequests() const { return server.requests().size(); }

    FakeHttpServer gateway;
    std::shared_ptr<tessaly::test::FakeBearerSource> tokens =
        std::make_shared<tessaly::test::FakeBearerSource>();
    std::shared_ptr<tessaly::test::FakeGate> gate = std::make_shared<tessaly::test::FakeGate>();
    std::shared_ptr<tessaly::test::FakeScope> scope = std::make_shared<tessaly::test::FakeScope>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    session::FranchiseSessionIds ids{kCentre, kTenant};
    std::shared_ptr<app::cloud::DocumentStore> documents;
    bool cloudReady = true;
    QStringList cloudLog;
};

} // namespace tessaly::contract::test
