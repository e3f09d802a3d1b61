#pragma once

#include "app/cloud/document_store.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <vector>

namespace tessaly::test {

// A document store in the test's own process, for code that uses the cloud's listeners only as
// change signals: a test feeds every live listener a snapshot (marked as from the device cache
// or not) or an error. Reads and writes work on a plain map of documents by path.
class MemoryDocumentStore : public app::cloud::DocumentStore {
public:
    QCoro::Task<app::cloud::DocumentSnapshot>
    get(app::cloud::DocumentRef ref,
        app::cloud::ReadSource source = app::cloud::ReadSource::ServerOrCache) override;
    QCoro::Task<app::cloud::QuerySnapshot>
    get(app::cloud::Query query,
        app::cloud::ReadSource source = app::cloud::ReadSource::ServerOrCache) override;
    QCoro::Task<void> set(app::cloud::DocumentRef ref, app::cloud::FieldMap data,
                          app::cloud::SetMode mode) override;
    QCoro::Task<void> remove(app::cloud::DocumentRef ref) override;
    QCoro::Task<void> commit(app::cloud::WriteBatch batch) override;
    QCoro::Task<void> runTransaction(app::cloud::TransactionBody body) override;
    app::cloud::ListenerHandle listen(QObject* owner, app::cloud::Query query,
                                      app::cloud::QuerySnapshotHandler onNext,
                                      app::cloud::ListenErrorHandler onError = {}) override;
    app::cloud::ListenerHandle listenDocument(QObject* owner, app::cloud::DocumentRef ref,
                                              app::cloud::DocumentSnapshotHandler onNext,
                                              app::cloud::ListenErrorHandler onError = {}) override;
    void clearCache() override {}

    // Every live listener hears a snapshot of what it listens to now.
    void feed(bool fromCache = false);
    // Every live listener hears the error.
    void fail(const app::cloud::CloudException& error);
    int activeListeners() const;
    // What the listeners listen to: the query's key or the document's path, in order.
    QStringList listenedTo() const;

    QMap<QString, app::cloud::FieldMap> documents;
    int commits = 0;

private:
    class Listener;
    struct Entry {
        QPointer<Listener> listener;
        std::optional<app::cloud::Query> query;
        app::cloud::DocumentRef ref;
        app::cloud::QuerySnapshotHandler onQuery;
        app::cloud::DocumentSnapshotHandler onDocument;
        app::cloud::ListenErrorHandler onError;
    };
    app::cloud::DocumentSnapshot snapshotOf(const app::cloud::DocumentRef& ref) const;
    app::cloud::QuerySnapshot snapshotOf(const app::cloud::Query& query) const;
    void apply(const app::cloud::WriteBatch& batch);

    std::vector<Entry> entries_;
};

} // namespace tessaly::test
