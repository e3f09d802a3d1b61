#pragma once

#include "app/cloud/document_store.h"

#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace tessaly::app::cloud {

// The device cache: the last copy of each document a read or a write saw, for the run, kept for
// one signed-in user. Every call names the user current at that moment; a different user (or
// nobody) drops everything first, so one user never gets another's copies and nothing answers
// after sign-out.
class DocumentCache {
public:
    struct Entry {
        bool exists = false; // false: the server said the document is not there
        FieldMap data;
        std::optional<Timestamp> createTime;
        std::optional<Timestamp> updateTime;
    };

    void put(const QString& user, const QString& path, Entry entry);
    void putSnapshot(const QString& user, const DocumentSnapshot& snapshot);
    std::optional<Entry> find(const QString& user, const QString& path);
    // The document as the cache has it; none when the cache never saw it.
    std::optional<DocumentSnapshot> document(const QString& user, const DocumentRef& ref);

    void noteQuery(const QString& user, const Query& query);
    // The existing documents of the query's collection that match it, in name order; none when
    // the query was never answered and no copy matches.
    std::optional<QuerySnapshot> query(const QString& user, const Query& query);

    void clear();
    int size() const { return int(docs_.size()); }

private:
    void bind(const QString& user);

    QString owner_;
    std::map<QString, Entry> docs_;
    QSet<QString> queries_;
};

} // namespace tessaly::app::cloud
