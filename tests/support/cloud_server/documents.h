#pragma once

#include "tests/support/cloud_server/values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessaly::cloud {

struct StoredDocument {
    Json fields = Json::object();
    Stamp createTime;
    Stamp updateTime;
    // The whole document in its wire text, kept for the version it was made from: a query of
    // hundreds of documents otherwise rebuilds and prints every one of them.
    mutable std::shared_ptr<const std::string> wireText;
    mutable Stamp wireTextOf;
};

// The documents and the open transactions. Paths are relative to the documents root and already
// checked segment by segment; every operation throws CloudError for the service's failures.
class Documents {
public:
    using Clock = std::function<qint64()>; // microseconds since the epoch

    Documents(QString root, Clock clock) : root_(std::move(root)), clock_(std::move(clock)) {}

    Json get(const QStringList& path, const QStringList& mask, const std::string& transaction);
    Json list(const QStringList& collection, int pageSize, const std::string& pageToken,
              const QStringList& mask, const std::string& transaction);
    // The answer in its wire text.
    std::string runQuery(const QStringList& parent, const Json& body);
    Json commit(const Json& body);
    Json beginTransaction(const Json& body);
    void rollback(const Json& body);

    void put(const QString& path, const Json& fields);
    std::optional<StoredDocument> find(const QString& path) const;
    int size() const { return int(docs_.size()); }

    void deny(const QString& prefix) { denied_.append(prefix); }
    void clearDenied() { denied_.clear(); }

    Json toState() const;
    void loadState(const Json& state);

private:
    struct Transaction {
        bool readOnly = false;
        std::map<QString, std::optional<Stamp>> reads; // the version each read saw
    };

    QString nameOf(const QString& path) const { return root_ + u'/' + path; }
    QString pathOfName(const std::string& name) const;
    void checkAllowed(const QString& path) const;
    Json wire(const QString& path, const StoredDocument& doc, const QStringList& mask) const;
    const std::string& wireText(const QString& path, const StoredDocument& doc) const;
    Transaction* transactionFor(const std::string& id);
    std::string openTransaction(bool readOnly);
    Stamp nextCommitTime();
    bool matches(const Json& filter, const StoredDocument& doc, const QString& path) const;

    QString root_;
    Clock clock_;
    std::map<QString, StoredDocument> docs_;
    std::map<std::string, Transaction> transactions_;
    QStringList denied_;
    qint64 lastCommitMicros_ = 0;
};

} // namespace tessaly::cloud
