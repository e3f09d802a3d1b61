#include "app/providers/contract_providers.h"

#include "app/api/api_client.h"
#include "app/api/gateway_api_client.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/app_contract/tessaly_local_cache.h"
#include "app/app_contract/tessaly_repository.h"

#include <stdexcept>

namespace tessaly::providers {

ContractProviders::ContractProviders(Inputs inputs) : inputs_(std::move(inputs)) {
    if (!inputs_.config || !inputs_.links || !inputs_.preferences || !inputs_.aliases)
        throw std::invalid_argument("ContractProviders needs every input");
}

std::shared_ptr<contract::TessalyApiClient> ContractProviders::tessalyApiClient() {
    const api::BackendConfig config = inputs_.config();
    const QString origin = config.gatewayOrigin();
    if (!api_ || origin != apiOrigin_) {
        api::ApiClient::Options o;
        o.config = config;
        o.links = inputs_.links();
        api_ = std::make_shared<contract::TessalyApiClient>(
            std::make_shared<api::ApiClient>(origin, std::move(o)));
        apiOrigin_ = origin;
    }
    return api_;
}

std::shared_ptr<contract::TessalyLocalCache> ContractProviders::tessalyLocalCache() {
    if (!cache_)
        cache_ = std::make_shared<contract::TessalyLocalCache>(
            contract::TessalyLocalCache::Options{inputs_.preferences, inputs_.aliases});
    return cache_;
}

std::shared_ptr<contract::TessalyFirestoreStore> ContractProviders::tessalyFirestoreStore() {
    auto documents = inputs_.documents ? inputs_.documents() : nullptr;
    if (!store_ || documents != storeDocuments_) {
        store_ = std::make_shared<contract::TessalyFirestoreStore>(
            contract::TessalyFirestoreStore::Options{documents, inputs_.cloudReady,
                                                     inputs_.aliases});
        storeDocuments_ = documents;
    }
    return store_;
}

std::shared_ptr<contract::TessalyRepository> ContractProviders::tessalyRepository() {
    auto api = tessalyApiClient();
    auto cache = tessalyLocalCache();
    auto store = tessalyFirestoreStore();
    if (!repository_ || api != repositoryApi_ || cache != repositoryCache_ ||
        store != repositoryStore_) {
        api::GatewayApiClient::Options g;
        g.config = inputs_.config();
        g.links = inputs_.links();
        repository_ = std::make_shared<contract::TessalyRepositoryImpl>(
            contract::TessalyRepositoryImpl::Options{
                api, cache, store, std::make_shared<api::GatewayApiClient>(std::move(g))});
        repositoryApi_ = api;
        repositoryCache_ = cache;
        repositoryStore_ = store;
    }
    return repository_;
}

} // namespace tessaly::providers
