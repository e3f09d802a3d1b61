#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::student_sync {

// Per learner scope, the fingerprints of the result rows the cloud has acknowledged, so a run
// over unchanged rows sends nothing. Entries last 6 hours; at most 32 are kept, oldest dropped.
class SavedResultSyncCache {
public:
    using Step = std::function<QCoro::Task<void>()>;
    using WriteRow = std::function<QCoro::Task<bool>(db::SqlRow row)>;
    using IsCurrent = std::function<bool()>;

    struct Options {
        std::chrono::milliseconds lifetime{std::chrono::hours(6)};
        int limit = 32;
        std::chrono::milliseconds writeTimeout{std::chrono::seconds(8)};
        std::chrono::milliseconds refreshTimeout{std::chrono::seconds(16)};
        // Epoch milliseconds; the system clock when empty.
        std::function<qint64()> clockMs;
    };

    SavedResultSyncCache();
    explicit SavedResultSyncCache(Options options);

    // Writes the rows not yet acknowledged under the key, then runs the refresh. True when every
    // row is acknowledged and the refresh ran while the scope stayed current. A second run of the
    // same key while one runs answers false at once.
    QCoro::Task<bool> reconcile(Step refresh, db::SqlRows rows, QString key, WriteRow write,
                                IsCurrent isCurrent);
    // Forgets every entry and makes running reconciliations stop at their next check.
    void clear();

    int generation() const { return generation_; }
    int entryCount() const { return int(entries_.size()); }
    bool hasEntry(const QString& key) const;
    bool inFlight(const QString& key) const { return inFlight_.contains(key); }
    int acknowledgedCount(const QString& key) const;

    // The project's canonical fingerprint (json::canonicalFingerprint) of the row.
    static QString rowFingerprint(const db::SqlRow& row);
    static QString fingerprint(const Json& value);

private:
    struct Entry {
        qint64 createdAtMs = 0;
        QSet<QString> acknowledged;
        std::optional<QString> batch;
    };
    qint64 nowMs() const;
    std::shared_ptr<Entry> takeFreshEntry(const QString& key);
    void removeEntry(const QString& key);

    Options options_;
    std::vector<std::pair<QString, std::shared_ptr<Entry>>> entries_; // oldest first
    QSet<QString> inFlight_;
    int generation_ = 0;
};

} // namespace tessaly::student_sync
