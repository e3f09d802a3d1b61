#pragma once

#include "app/cloud/cloud_identity.h"
#include "app/cloud/document_store.h"
#include "plugins/cloud_config.h"

#include <chrono>
#include <memory>

namespace tessaly::http {
class HttpClient;
class HttpTransport;
} // namespace tessaly::http

namespace tessaly::app::cloud {

struct FirestoreOptions {
    std::chrono::milliseconds requestTimeout{15000};
    std::chrono::milliseconds pollInterval{3000};
    std::chrono::milliseconds maxPollInterval{30000};
    int transactionAttempts = 5;
    std::chrono::milliseconds transactionRetryDelay{100}; // grows with each attempt
    int pageSize = 300;
};

namespace detail {
struct FirestoreCore;
}

// The document store on the service's v1 REST interface: documents get and list, runQuery with
// an equality filter, commit with update masks and request-time transforms, transactions with
// beginTransaction / rollback. The bearer is the identity's ID token, refreshed once when the
// server calls it unauthenticated. Requests in flight keep the store's shared state, never the
// store; when the store goes, they end as "cancelled".
class FirestoreDocumentStore : public DocumentStore {
public:
    FirestoreDocumentStore(const plugins::CloudConfig& config,
                           std::shared_ptr<CloudIdentity> identity, FirestoreOptions options = {},
                           std::shared_ptr<http::HttpTransport> transport = nullptr);
    ~FirestoreDocumentStore() override;

    QCoro::Task<DocumentSnapshot> get(DocumentRef ref,
                                      ReadSource source = ReadSource::ServerOrCache) override;
    QCoro::Task<QuerySnapshot> get(Query query,
                                   ReadSource source = ReadSource::ServerOrCache) override;
    QCoro::Task<void> set(DocumentRef ref, FieldMap data, SetMode mode) override;
    QCoro::Task<void> remove(DocumentRef ref) override;
    QCoro::Task<void> commit(WriteBatch batch) override;
    QCoro::Task<void> runTransaction(TransactionBody body) override;
    ListenerHandle listen(QObject* owner, Query query, QuerySnapshotHandler onNext,
                          ListenErrorHandler onError = {}) override;
    ListenerHandle listenDocument(QObject* owner, DocumentRef ref, DocumentSnapshotHandler onNext,
                                  ListenErrorHandler onError = {}) override;
    void clearCache() override;

    // "projects/<id>/databases/(default)/documents"
    QString databaseRoot() const;

private:
    std::unique_ptr<http::HttpClient> http_;
    std::shared_ptr<detail::FirestoreCore> core_;
};

} // namespace tessaly::app::cloud
