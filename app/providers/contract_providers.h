#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/app_contract/contract_aliases.h"

#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::api {
class ApiClient;
class GatewayApiClient;
} // namespace tessaly::api
namespace tessaly::app::cloud {
class DocumentStore;
}
namespace tessaly::contract {
class TessalyApiClient;
class TessalyLocalCache;
class TessalyFirestoreStore;
class TessalyRepository;
} // namespace tessaly::contract

namespace tessaly::providers {

// The dashboard contract's shared objects: one of each, made on first use and rebuilt when what
// it is built from changes (the gateway's address, the document store, a collaborator).
class ContractProviders {
public:
    struct Inputs {
        std::function<api::BackendConfig()> config;                            // required
        std::function<api::SessionLinks()> links;                              // required
        std::function<Preferences&()> preferences;                             // required
        contract::FranchiseAliases aliases;                                    // required
        std::function<std::shared_ptr<app::cloud::DocumentStore>()> documents; // may answer null
        std::function<bool()> cloudReady;                                      // may be empty
    };

    explicit ContractProviders(Inputs inputs);

    std::shared_ptr<contract::TessalyApiClient> tessalyApiClient();
    std::shared_ptr<contract::TessalyLocalCache> tessalyLocalCache();
    std::shared_ptr<contract::TessalyFirestoreStore> tessalyFirestoreStore();
    std::shared_ptr<contract::TessalyRepository> tessalyRepository();

private:
    Inputs inputs_;
    QString apiOrigin_;
    std::shared_ptr<contract::TessalyApiClient> api_;
    std::shared_ptr<contract::TessalyLocalCache> cache_;
    std::shared_ptr<app::cloud::DocumentStore> storeDocuments_;
    std::shared_ptr<contract::TessalyFirestoreStore> store_;
    std::shared_ptr<contract::TessalyRepository> repository_;
    std::shared_ptr<contract::TessalyApiClient> repositoryApi_;
    std::shared_ptr<contract::TessalyLocalCache> repositoryCache_;
    std::shared_ptr<contract::TessalyFirestoreStore> repositoryStore_;
};

} // namespace tessaly::providers
