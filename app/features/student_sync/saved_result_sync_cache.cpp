/*
 * Spares the cloud the result rows it has already acknowledged under a key, and runs the refresh
 * once the rest are through. A run fingerprints its rows, takes the key's entry, sends what the
 * entry lacks and records each success at once, so a run that fails is resumed by the next. Runs
 * share the entries, the set of running keys and the generation counter, which may change while a
 * run is suspended.
 */
#include "app/features/student_sync/saved_result_sync_cache.h"

#include "app/core/async.h"
#include "app/core/canonical_json.h"
#include "app/db_helper/student_rows.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

namespace tessaly::student_sync {

SavedResultSyncCache::SavedResultSyncCache() : SavedResultSyncCache(Options{}) {}

SavedResultSyncCache::SavedResultSyncCache(Options options) : options_(std::move(options)) {}

qint64 SavedResultSyncCache::nowMs() const {
    return options_.clockMs ? options_.clockMs() : QDateTime::currentMSecsSinceEpoch();
}

QString SavedResultSyncCache::fingerprint(const Json& value) {
    return json::canonicalFingerprint(value);
}

QString SavedResultSyncCache::rowFingerprint(const db::SqlRow& row) {
    return fingerprint(db::jsonFromVariant(row));
}

bool SavedResultSyncCache::hasEntry(const QString& key) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&key](const auto& e) { return e.first == key; });
}

int SavedResultSyncCache::acknowledgedCount(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key)
            return int(e.second->acknowledged.size());
    return 0;
}

void SavedResultSyncCache::removeEntry(const QString& key) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&key](const auto& e) { return e.first == key; }),
                   entries_.end());
}

std::shared_ptr<SavedResultSyncCache::Entry>
SavedResultSyncCache::takeFreshEntry(const QString& key) {
    std::shared_ptr<Entry> entry;
    for (const auto& e : entries_)
        if (e.first == key)
            entry = e.second;
    // Taking the entry out and appending it again orders the list by last use, so the trim below
    // drops the key unused for longest. createdAtMs is not renewed: with a 6-hour lifetime, an
    // entry made at 0 h and used at 5 h is still replaced at 6 h.
    removeEntry(key);
    const qint64 now = nowMs();
    if (!entry || now - entry->createdAtMs >= options_.lifetime.count()) {
        entry = std::make_shared<Entry>();
        entry->createdAtMs = now;
    }
    entries_.emplace_back(key, entry);
    while (int(entries_.size()) > options_.limit)
        entries_.erase(entries_.begin());
    return entry;
}

void SavedResultSyncCache::clear() {
    entries_.clear();
    // Running reconciliations hold their entry by shared pointer, so only the new generation tells
    // them to stop.
    ++generation_;
}

QCoro::Task<bool> SavedResultSyncCache::reconcile(Step refresh, db::SqlRows rows, QString key,
                                                  WriteRow write, IsCurrent isCurrent) {
    if (!isCurrent() || inFlight_.contains(key))
        co_return false;
    inFlight_.insert(key);
    const int generation = generation_;
    const auto stillCurrent = [this, generation, &isCurrent] {
        return generation_ == generation && isCurrent();
    };
    bool outcome = false;
    try {
        if (rows.isEmpty()) {
            removeEntry(key);
            auto step = async::withTimeout(refresh(), options_.refreshTimeout,
                                           QStringLiteral("report-card refresh"));
            co_await std::move(step);
            outcome = stillCurrent();
        } else {
            QStringList prints;
            prints.reserve(rows.size());
            for (const auto& row : rows)
                prints.append(rowFingerprint(row));
            // The batch print depends on row order: the same rows reordered are not sent again,
            // but the refresh is.
            Json list = Json::array();
            for (const QString& p : prints)
                list.push_back(json::toStd(p));
            const QString batch = fingerprint(list);
            const auto entry = takeFreshEntry(key);
            // Only a run that finished its refresh sets the batch, so a match needs neither writes
            // nor refresh.
            if (entry->batch && *entry->batch == batch) {
                outcome = stillCurrent();
            } else {
                entry->batch.reset();
                const QSet<QString> present(prints.begin(), prints.end());
                // Prints of changed or removed rows are dropped: with A and B acknowledged and
                // rows A and C, only C is sent.
                entry->acknowledged.intersect(present);
                bool complete = true;
                for (int i = 0; i < rows.size(); ++i) {
                    if (!stillCurrent()) {
                        complete = false;
                        break;
                    }
                    if (entry->acknowledged.contains(prints.at(i)))
                        continue;
                    auto send = async::withTimeout(write(rows.at(i)), options_.writeTimeout,
                                                   QStringLiteral("result write"));
                    const bool ok = co_await std::move(send);
                    // A write that succeeds after the scope changed is not recorded.
                    if (!ok || !stillCurrent()) {
                        complete = false;
                        break;
                    }
                    entry->acknowledged.insert(prints.at(i));
                }
                if (complete && stillCurrent()) {
                    auto step = async::withTimeout(refresh(), options_.refreshTimeout,
                                                   QStringLiteral("report-card refresh"));
                    co_await std::move(step);
                    if (stillCurrent()) {
                        entry->batch = batch;
                        outcome = true;
                    }
                }
            }
        }
    } catch (...) {
        // A timeout or a throwing step answers false, and acknowledgements already recorded stay
        // for the next run.
        outcome = false;
    }
    inFlight_.remove(key);
    co_return outcome;
}

} // namespace tessaly::student_sync
