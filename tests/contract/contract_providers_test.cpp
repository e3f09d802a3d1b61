/*
 * Checks that the contract providers hand out one shared instance of each object and replace it
 * once an input it depends on has changed. The inputs are functions over local variables, so the
 * test changes a variable and then compares the pointers it gets with the ones it kept.
 */
#include "app/providers/contract_providers.h"
#include "tests/contract/contract_fixture.h"

namespace tessaly::contract::test {
namespace {

using ProvidersTest = ContractTest;

TEST_F(ProvidersTest, OneOfEachRebuiltWhenWhatItIsBuiltFromChanges) {
    api::BackendConfig current = config();
    std::shared_ptr<app::cloud::DocumentStore> docs = documents;
    providers::ContractProviders::Inputs in;
    // Captured by reference, so the later assignments to current and docs reach the providers
    // without building them again.
    in.config = [&] { return current; };
    in.links = [this] { return links(); };
    in.preferences = [this]() -> Preferences& { return *prefs; };
    in.aliases = aliases();
    in.documents = [&] { return docs; };
    in.cloudReady = [] { return true; };
    providers::ContractProviders p(in);

    // These pointers stay held to the end, so a rebuilt object cannot reuse an old address and
    // pass for the same one.
    const auto api = p.tessalyApiClient();
    const auto cache = p.tessalyLocalCache();
    const auto store = p.tessalyFirestoreStore();
    const auto repo = p.tessalyRepository();
    EXPECT_EQ(p.tessalyApiClient(), api);
    EXPECT_EQ(p.tessalyLocalCache(), cache);
    EXPECT_EQ(p.tessalyFirestoreStore(), store);
    EXPECT_EQ(p.tessalyRepository(), repo);
    const auto& parts = dynamic_cast<TessalyRepositoryImpl&>(*repo).collaborators();
    EXPECT_EQ(parts.apiClient, api);
    EXPECT_EQ(parts.localCache, cache);
    EXPECT_EQ(parts.firestoreStore, store);

    // The repository answers through the gateway's origin, without "/v1".
    gateway.on("GET", "/app/catchups", FakeResponse::json(200, Json::array({{{"slug", "a"}}})));
    EXPECT_EQ(run(repo->loadCatchups(kCentre)).size(), 1u);

    current.gatewayBaseUrl = QStringLiteral("http://127.0.0.1:2/v1");
    EXPECT_NE(p.tessalyApiClient(), api);
    EXPECT_NE(p.tessalyRepository(), repo);
    // Taken after the address change, so the last repository comparison shows the effect of the
    // documents alone.
    const auto rebuilt = p.tessalyRepository();
    docs.reset();
    EXPECT_NE(p.tessalyFirestoreStore(), store);
    // cloudReady still answers true here; the missing document store is enough to make it
    // unavailable.
    EXPECT_FALSE(p.tessalyFirestoreStore()->isAvailable());
    EXPECT_NE(p.tessalyRepository(), rebuilt);
    // Neither the gateway address nor the documents go into the cache, so it survives both
    // changes.
    EXPECT_EQ(p.tessalyLocalCache(), cache);

    // A missing alias function is refused at construction, before an object is asked for.
    in.aliases = nullptr;
    EXPECT_THROW(providers::ContractProviders{in}, std::invalid_argument);
}

} // namespace
} // namespace tessaly::contract::test
