#pragma once

#include "app/cloud/cloud_error.h"
#include "app/cloud/firestore_value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly::app::cloud {

class CollectionRef;

// A document by its path below the database root ("tenants/t1/students/s1"). Ids are taken as
// given; a path the service cannot name (an empty, "." or ".." segment, one holding "/", an odd
// segment count) is refused by the operation it is used in, before anything is sent.
class DocumentRef {
public:
    DocumentRef() = default;
    // Splits on "/".
    static DocumentRef at(const QString& path);
    static DocumentRef fromSegments(QStringList segments);

    const QStringList& segments() const { return segments_; }
    QString id() const;
    QString path() const; // segments joined by "/"
    CollectionRef parent() const;
    CollectionRef collection(const QString& id) const;
    // Empty when the path is usable, else why not.
    QString problem() const;
    bool operator==(const DocumentRef&) const = default;

private:
    QStringList segments_;
};

class CollectionRef {
public:
    CollectionRef() = default;
    static CollectionRef at(const QString& path);
    static CollectionRef fromSegments(QStringList segments);

    const QStringList& segments() const { return segments_; }
    QString id() const;
    QString path() const;
    // The document the collection hangs below; none for a top-level collection.
    std::optional<DocumentRef> parent() const;
    DocumentRef doc(const QString& id) const;
    QString problem() const;
    bool operator==(const CollectionRef&) const = default;

private:
    QStringList segments_;
};

struct DocumentSnapshot {
    DocumentRef ref;
    bool exists = false;
    FieldMap data; // empty when the document does not exist
    std::optional<Timestamp> createTime;
    std::optional<Timestamp> updateTime;
    bool fromCache = false; // answered by the device cache, not the server

    QString id() const { return ref.id(); }
    FieldValue get(const QString& field) const { return data.value(field); }
};

struct QuerySnapshot {
    std::vector<DocumentSnapshot> docs; // in document-name order
    bool fromCache = false;
    bool empty() const { return docs.empty(); }
    int size() const { return int(docs.size()); }
};

// Every document of a collection, or those whose field equals a value.
struct Query {
    CollectionRef collection;
    QStringList fieldPath; // empty: no filter
    FieldValue value;

    static Query all(CollectionRef collection);
    // `field` is a dotted path of field names ("a.b").
    static Query whereEqual(CollectionRef collection, const QString& field, FieldValue value);
    bool filtered() const { return !fieldPath.isEmpty(); }
    // Identifies the query for the cache and for tests.
    QString key() const;
};

enum class ReadSource {
    Server,        // the server only; offline fails
    ServerOrCache, // the server, else the device cache's last copy when the server can't be reached
};

enum class SetMode {
    Overwrite, // the document becomes exactly the data
    Merge,     // only the fields named in the data change, also inside nested maps; arrays whole
};

// The reads and writes of one transaction. Reads come first; writes are sent with the commit.
class DocumentTransaction {
public:
    virtual ~DocumentTransaction() = default;
    virtual QCoro::Task<DocumentSnapshot> get(DocumentRef ref) = 0;
    virtual void set(const DocumentRef& ref, FieldMap data, SetMode mode) = 0;
};

// Deletions and sets sent in one commit, in the order given: all land or none does. A document
// deleted and set again in the same batch ends set.
class WriteBatch {
public:
    struct Write {
        DocumentRef ref;
        bool remove = false;
        FieldMap data;
        SetMode mode = SetMode::Overwrite;
    };
    void set(const DocumentRef& ref, FieldMap data, SetMode mode = SetMode::Overwrite);
    void remove(const DocumentRef& ref);
    const std::vector<Write>& writes() const { return writes_; }
    bool empty() const { return writes_.empty(); }

private:
    std::vector<Write> writes_;
};

// A live listener: it reports the first result and then every change until cancelled or its
// owner object is destroyed.
class SnapshotListener : public QObject {
public:
    using QObject::QObject;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class ListenerHandle {
public:
    ListenerHandle() = default;
    explicit ListenerHandle(SnapshotListener* listener) : listener_(listener) {}
    void cancel() {
        if (listener_)
            listener_->cancel();
    }
    bool isActive() const { return listener_ && listener_->isActive(); }

private:
    QPointer<SnapshotListener> listener_;
};

using QuerySnapshotHandler = std::function<void(const QuerySnapshot&)>;
using DocumentSnapshotHandler = std::function<void(const DocumentSnapshot&)>;
// A listener that fails for good (refused, signed out) reports once and stops; it rides out the
// server being unreachable without reporting.
using ListenErrorHandler = std::function<void(const CloudException&)>;
using TransactionBody = std::function<QCoro::Task<void>(DocumentTransaction&)>;

// The document store as the features use it. Every failure is a CloudException whose code is the
// service's kind ("permission-denied", "unauthenticated", "unavailable", "deadline-exceeded",
// "aborted", "invalid-argument", "not-found", "cancelled", ...).
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // A missing document answers exists == false.
    virtual QCoro::Task<DocumentSnapshot> get(DocumentRef ref,
                                              ReadSource source = ReadSource::ServerOrCache) = 0;
    virtual QCoro::Task<QuerySnapshot> get(Query query,
                                           ReadSource source = ReadSource::ServerOrCache) = 0;
    virtual QCoro::Task<void> set(DocumentRef ref, FieldMap data, SetMode mode) = 0;
    virtual QCoro::Task<void> remove(DocumentRef ref) = 0;
    // Every path is checked before anything is sent; an empty batch sends nothing.
    virtual QCoro::Task<void> commit(WriteBatch batch) = 0;
    // Runs the body, commits what it wrote and runs it again while the commit loses a race, up to
    // a fixed number of attempts ("aborted" after that). A body that throws rolls back.
    virtual QCoro::Task<void> runTransaction(TransactionBody body) = 0;

    // Live results, tied to the owner's lifetime.
    virtual ListenerHandle listen(QObject* owner, Query query, QuerySnapshotHandler onNext,
                                  ListenErrorHandler onError = {}) = 0;
    virtual ListenerHandle listenDocument(QObject* owner, DocumentRef ref,
                                          DocumentSnapshotHandler onNext,
                                          ListenErrorHandler onError = {}) = 0;

    // Forgets the device cache (sign-out).
    virtual void clearCache() = 0;
};

// True for the failures of a server that cannot be reached: no connection, a time-out, a
// gateway error page, a cut answer.
bool isOfflineError(const CloudException& error);

} // namespace tessaly::app::cloud
