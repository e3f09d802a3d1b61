/*
 * Holds document copies and the keys of answered queries in memory for one owner at a time. put(),
 * putSnapshot() and noteQuery() fill it, and document() and query() answer from it with snapshots
 * marked as cached. These calls reach bind() before they touch the maps, so the check of the owner
 * cannot be skipped.
 */
#include "app/cloud/cloud_cache.h"

namespace tessaly::app::cloud {

void DocumentCache::bind(const QString& user) {
    if (user == owner_)
        return;
    // Must come before the assignment, as clear() empties owner_ too.
    clear();
    owner_ = user;
}

void DocumentCache::put(const QString& user, const QString& path, Entry entry) {
    // Runs before the test for an empty user, so that a call made with nobody signed in still
    // drops the former user's copies.
    bind(user);
    if (user.isEmpty())
        return;
    docs_[path] = std::move(entry);
}

void DocumentCache::putSnapshot(const QString& user, const DocumentSnapshot& snapshot) {
    put(user, snapshot.ref.path(),
        Entry{snapshot.exists, snapshot.data, snapshot.createTime, snapshot.updateTime});
}

std::optional<DocumentCache::Entry> DocumentCache::find(const QString& user, const QString& path) {
    bind(user);
    if (user.isEmpty())
        return std::nullopt;
    const auto it = docs_.find(path);
    if (it == docs_.end())
        return std::nullopt;
    return it->second;
}

std::optional<DocumentSnapshot> DocumentCache::document(const QString& user,
                                                        const DocumentRef& ref) {
    const auto entry = find(user, ref.path());
    if (!entry)
        return std::nullopt;
    DocumentSnapshot snap;
    snap.ref = ref;
    snap.exists = entry->exists;
    snap.data = entry->data;
    snap.createTime = entry->createTime;
    snap.updateTime = entry->updateTime;
    snap.fromCache = true;
    return snap;
}

void DocumentCache::noteQuery(const QString& user, const Query& query) {
    bind(user);
    if (!user.isEmpty())
        queries_.insert(query.key());
}

std::optional<QuerySnapshot> DocumentCache::query(const QString& user, const Query& query) {
    bind(user);
    if (user.isEmpty())
        return std::nullopt;
    QuerySnapshot out;
    out.fromCache = true;
    const QString collection = query.collection.path();
    // The map is sorted by path, which gives the name order. Cutting the last segment turns
    // "users/u1/notes/n1" into "users/u1/notes", so documents of deeper collections do not match
    // "users".
    for (const auto& [path, entry] : docs_) {
        if (!entry.exists || path.section(u'/', 0, -2) != collection)
            continue;
        if (query.filtered()) {
            // A document without the field never matches.
            const FieldValue* v = entry.data.at(query.fieldPath);
            if (!v || !FieldValue::queryEquals(*v, query.value))
                continue;
        }
        DocumentSnapshot snap;
        snap.ref = DocumentRef::at(path);
        snap.exists = true;
        snap.data = entry.data;
        snap.createTime = entry.createTime;
        snap.updateTime = entry.updateTime;
        snap.fromCache = true;
        out.docs.push_back(std::move(snap));
    }
    // An empty list is an answer only for a query noted before.
    if (out.docs.empty() && !queries_.contains(query.key()))
        return std::nullopt;
    return out;
}

void DocumentCache::clear() {
    docs_.clear();
    queries_.clear();
    owner_.clear();
}

} // namespace tessaly::app::cloud
