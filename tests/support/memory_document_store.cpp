/*
 * Keeps documents in a map by full path and answers reads, queries and listeners from it. Writes
 * all end in apply(), which checks the paths, changes the map and counts a commit. Writing
 * notifies nobody: listeners hear something only when a test calls feed() or fail(). Cancelled
 * listeners keep their entry, so those calls test each one for being live.
 */
#include "tests/support/memory_document_store.h"

namespace tessaly::test {

using namespace app::cloud;

class MemoryDocumentStore::Listener : public SnapshotListener {
public:
    using SnapshotListener::SnapshotListener;
    void cancel() override { active_ = false; }
    bool isActive() const override { return active_; }

private:
    bool active_ = true;
};

namespace {

void check(const QString& problem) {
    if (!problem.isEmpty())
        throw CloudException(QStringLiteral("invalid-argument"), problem);
}

// Fields that data does not name are left alone, which is what sets a merge apart from the plain
// insert in apply().
void merge(FieldMap& target, const FieldMap& data) {
    for (const auto& [k, v] : data)
        target.set(k, v);
}

} // namespace

DocumentSnapshot MemoryDocumentStore::snapshotOf(const DocumentRef& ref) const {
    DocumentSnapshot snap;
    snap.ref = ref;
    const auto it = documents.constFind(ref.path());
    snap.exists = it != documents.constEnd();
    if (snap.exists)
        snap.data = *it;
    return snap;
}

QuerySnapshot MemoryDocumentStore::snapshotOf(const Query& query) const {
    QuerySnapshot out;
    const QString prefix = query.collection.path() + u'/';
    for (auto it = documents.constBegin(); it != documents.constEnd(); ++it) {
        // Keeps direct children only. For the collection "a", "a/x" matches, while "a/x/b/y"
        // leaves "x/b/y", whose slash marks a deeper document. The slash in the prefix keeps
        // "ab/x" out.
        if (!it.key().startsWith(prefix) || it.key().mid(prefix.size()).contains(u'/'))
            continue;
        if (query.filtered()) {
            // A document without the field never matches a filtered query.
            const FieldValue* v = it.value().at(query.fieldPath);
            if (!v || !FieldValue::queryEquals(*v, query.value))
                continue;
        }
        DocumentSnapshot snap;
        snap.ref = DocumentRef::at(it.key());
        snap.exists = true;
        snap.data = it.value();
        out.docs.push_back(std::move(snap));
    }
    return out;
}

QCoro::Task<DocumentSnapshot> MemoryDocumentStore::get(DocumentRef ref, ReadSource) {
    check(ref.problem());
    co_return snapshotOf(ref);
}

QCoro::Task<QuerySnapshot> MemoryDocumentStore::get(Query query, ReadSource) {
    check(query.collection.problem());
    co_return snapshotOf(query);
}

void MemoryDocumentStore::apply(const WriteBatch& batch) {
    // All paths are checked before the first change, so a batch with one bad path throws and
    // leaves the map as it was.
    for (const WriteBatch::Write& w : batch.writes())
        check(w.ref.problem());
    for (const WriteBatch::Write& w : batch.writes()) {
        if (w.remove) {
            documents.remove(w.ref.path());
        } else if (w.mode == SetMode::Merge) {
            // operator[] creates an empty document when the path has none, so merging into a
            // missing document creates it.
            merge(documents[w.ref.path()], w.data);
        } else {
            documents.insert(w.ref.path(), w.data);
        }
    }
    // Counts batches, not writes: a batch of three writes adds one.
    ++commits;
}

QCoro::Task<void> MemoryDocumentStore::set(DocumentRef ref, FieldMap data, SetMode mode) {
    WriteBatch batch;
    batch.set(ref, std::move(data), mode);
    apply(batch);
    co_return;
}

QCoro::Task<void> MemoryDocumentStore::remove(DocumentRef ref) {
    WriteBatch batch;
    batch.remove(ref);
    apply(batch);
    co_return;
}

QCoro::Task<void> MemoryDocumentStore::commit(WriteBatch batch) {
    // An empty batch is not counted here, whereas a transaction that writes nothing still adds one
    // commit.
    if (!batch.empty())
        apply(batch);
    co_return;
}

QCoro::Task<void> MemoryDocumentStore::runTransaction(TransactionBody body) {
    // Nothing runs beside the body in a test's process, so one attempt always wins.
    class Tx : public DocumentTransaction {
    public:
        explicit Tx(MemoryDocumentStore& store) : store_(store) {}
        QCoro::Task<DocumentSnapshot> get(DocumentRef ref) override {
            // Reads come from the store's map, so the body does not see its own writes, which wait
            // in the batch until it ends.
            co_return store_.snapshotOf(ref);
        }
        void set(const DocumentRef& ref, FieldMap data, SetMode mode) override {
            batch.set(ref, std::move(data), mode);
        }
        WriteBatch batch;

    private:
        MemoryDocumentStore& store_;
    } tx(*this);
    auto run = body(tx);
    co_await std::move(run);
    // Reached only when the body finishes normally; if it throws, its collected writes are
    // dropped.
    apply(tx.batch);
}

ListenerHandle MemoryDocumentStore::listen(QObject* owner, Query query, QuerySnapshotHandler onNext,
                                           ListenErrorHandler onError) {
    auto* listener = new Listener(owner);
    Entry e;
    // The entry holds a QPointer, which turns null when the listener is destroyed, so a stale
    // entry is skipped and not called.
    e.listener = listener;
    e.query = std::move(query);
    e.onQuery = std::move(onNext);
    e.onError = std::move(onError);
    entries_.push_back(std::move(e));
    return ListenerHandle(listener);
}

ListenerHandle MemoryDocumentStore::listenDocument(QObject* owner, DocumentRef ref,
                                                   DocumentSnapshotHandler onNext,
                                                   ListenErrorHandler onError) {
    auto* listener = new Listener(owner);
    Entry e;
    e.listener = listener;
    // The query stays unset, and that is how feed() and listenedTo() tell a document entry from a
    // query entry.
    e.ref = std::move(ref);
    e.onDocument = std::move(onNext);
    e.onError = std::move(onError);
    entries_.push_back(std::move(e));
    return ListenerHandle(listener);
}

void MemoryDocumentStore::feed(bool fromCache) {
    // A handler may add listeners; those hear the next feed.
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now) {
        // Tested right before each call because an earlier handler in the same round may have
        // cancelled or destroyed this listener.
        if (!e.listener || !e.listener->isActive())
            continue;
        if (e.query) {
            QuerySnapshot snap = snapshotOf(*e.query);
            snap.fromCache = fromCache;
            e.onQuery(snap);
        } else {
            DocumentSnapshot snap = snapshotOf(e.ref);
            snap.fromCache = fromCache;
            e.onDocument(snap);
        }
    }
}

void MemoryDocumentStore::fail(const CloudException& error) {
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now) {
        if (e.listener && e.listener->isActive() && e.onError)
            e.onError(error);
    }
}

int MemoryDocumentStore::activeListeners() const {
    int n = 0;
    for (const Entry& e : entries_)
        n += e.listener && e.listener->isActive() ? 1 : 0;
    return n;
}

QStringList MemoryDocumentStore::listenedTo() const {
    QStringList out;
    // Cancelled listeners are listed too, unlike in activeListeners().
    for (const Entry& e : entries_)
        out << (e.query ? e.query->key() : e.ref.path());
    return out;
}

} // namespace tessaly::test
