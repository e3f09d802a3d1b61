/*
 * Keeps JSON sections of report cards in a section store and treats that store as expendable: when
 * a store call fails, the error is logged and the caller gets an absent or empty result, or a
 * write that did nothing. Row changes pass from update or replaceRow into queued, which wraps them
 * in guardedStoreJob and, given a shared SectionWrites, runs them in the queue of the section's
 * key. read, packedRows and write go to the store directly. The last two functions serve the
 * saved-then-online load, whose steps are templates in the header.
 */
#include "app/features/report_cards/report_card_cache.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/serial_work.h"
#include "app/core/user_errors.h"

namespace tessaly::report_cards {

// Sweeps out the idle queues of other keys first, so the hash does not grow with every section
// ever written. The returned reference survives a rehash because the queue sits behind a
// shared_ptr, but a later call for another key may drop it once idle: use it at once, do not keep
// it.
async::SerialWork& SectionWrites::of(const QString& key) {
    for (auto it = queues_.begin(); it != queues_.end();) {
        if (it.key() != key && it.value()->idle())
            it = queues_.erase(it);
        else
            ++it;
    }
    auto& queue = queues_[key];
    if (!queue)
        queue = std::make_shared<async::SerialWork>();
    return *queue;
}

namespace {

// Takes its arguments by value so the coroutine frame owns the store and the job until the job's
// task is done. Swallowing the error here means whoever awaits a queued write cannot learn that it
// failed.
QCoro::Task<void> guardedStoreJob(std::shared_ptr<SectionStore> store, QString key,
                                  ReportCardCache::StoreJob job) {
    try {
        auto running = job(*store, std::move(key));
        co_await std::move(running);
    } catch (...) {
        debugLog(QStringLiteral("[report-cards] cache not stored: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace

ReportCardCache::ReportCardCache(std::shared_ptr<SectionStore> store,
                                 std::optional<QString> syncScope, QString scope,
                                 std::shared_ptr<SectionWrites> writes)
    : store_(std::move(store)), syncScope_(std::move(syncScope)), scope_(std::move(scope)),
      writes_(std::move(writes)) {}

ReportCardCache::ReportCardCache(Preferences* preferences, std::optional<QString> syncScope,
                                 QString scope, std::shared_ptr<SectionWrites> writes)
    : ReportCardCache(preferencesSections(preferences), std::move(syncScope), std::move(scope),
                      std::move(writes)) {}

QCoro::Task<ReportCardCache> ReportCardCache::forStudent(QString scope,
                                                         std::shared_ptr<SectionStore> store,
                                                         SyncScopeResolver resolveScope,
                                                         std::shared_ptr<SectionWrites> writes) {
    // Stays empty without a resolver, which makes the cache inert. The answer is fixed for the
    // cache's life, and a resolver that throws fails this call, as nothing here catches it.
    std::optional<QString> syncScope;
    if (resolveScope) {
        auto resolve = resolveScope();
        syncScope = co_await std::move(resolve);
    }
    ReportCardCache cache(std::move(store), std::move(syncScope), std::move(scope),
                          std::move(writes));
    co_return cache;
}

QString ReportCardCache::keyOf(const QString& section) const {
    // A JSON array keeps the parts apart: scope "a" with section "b,c" gives "a","b,c", while
    // "a,b" with "c" gives "a,b","c". A missing sync scope is null, distinct from the text "null".
    const Json key = Json::array({syncScope_ ? Json(json::toStd(*syncScope_)) : Json(nullptr),
                                  json::toStd(scope_), json::toStd(section)});
    return QString::fromLatin1(kSectionKeyPrefix) + QString::fromUtf8(json::dump(key));
}

QCoro::Task<std::optional<Json>> ReportCardCache::read(QString section) const {
    if (!syncScope_ || !store_)
        co_return std::nullopt;
    // The local copy keeps the store alive while the read is suspended; nothing after the await
    // touches the cache itself.
    const std::shared_ptr<SectionStore> store = store_;
    std::optional<Json> value;
    try {
        auto reading = store->value(keyOf(section));
        value = co_await std::move(reading);
    } catch (...) {
        debugLog(QStringLiteral("[report-cards] cache not read: ") +
                 logErrorText(std::current_exception()));
    }
    co_return value;
}

QCoro::Task<QList<Json>> ReportCardCache::rows(QString section) const {
    auto reading = read(std::move(section));
    std::optional<Json> value = co_await std::move(reading);
    QList<Json> rows = objectRows(std::move(value));
    co_return rows;
}

QCoro::Task<PackedRows> ReportCardCache::packedRows(QString section) const {
    PackedRows packed;
    if (!syncScope_ || !store_)
        co_return packed;
    const std::shared_ptr<SectionStore> store = store_;
    try {
        auto reading = store->packedRows(keyOf(section));
        packed = co_await std::move(reading);
    } catch (...) {
        debugLog(QStringLiteral("[report-cards] cache not read: ") +
                 logErrorText(std::current_exception()));
    }
    co_return packed;
}

QCoro::Task<void> ReportCardCache::write(QString section, Json value) const {
    if (!syncScope_ || !store_)
        co_return;
    const std::shared_ptr<SectionStore> store = store_;
    try {
        // Does not wait in the section's queue, unlike writeRows.
        auto storing = store->store(keyOf(section), std::move(value));
        co_await std::move(storing);
    } catch (...) {
        debugLog(QStringLiteral("[report-cards] cache not stored: ") +
                 logErrorText(std::current_exception()));
    }
}

// The section is only borrowed, so callers keep it in their own frame while they await this.
QCoro::Task<void> ReportCardCache::queued(const QString& section, StoreJob job) const {
    // The job holds the store and the key: the caller's cache may be gone when it runs.
    auto guarded = [store = store_, key = keyOf(section), job] {
        return guardedStoreJob(store, key, job);
    };
    if (!writes_) {
        auto now = guarded();
        co_await std::move(now);
        co_return;
    }
    // The queue is chosen by the same full key the job writes to, so different accounts or scopes
    // never wait on each other.
    auto waiting = writes_->of(keyOf(section)).run(std::move(guarded));
    co_await std::move(waiting);
}

QCoro::Task<void> ReportCardCache::update(QString section,
                                          std::function<QList<Json>(QList<Json>)> change) const {
    if (!syncScope_ || !store_)
        co_return;
    auto job = [change](SectionStore& store, QString key) {
        return store.change(std::move(key), change);
    };
    auto queue = queued(section, std::move(job));
    co_await std::move(queue);
}

QCoro::Task<void> ReportCardCache::writeRows(QString section, QList<Json> rows) const {
    // Ignores the stored rows, which turns update into a plain overwrite that still waits its
    // turn.
    auto replace = [rows](QList<Json>) { return rows; };
    auto queue = update(std::move(section), std::move(replace));
    co_await std::move(queue);
}

QCoro::Task<void> ReportCardCache::replaceRow(QString section, Json id, SectionStore::SameRow same,
                                              std::optional<Json> row) const {
    if (!syncScope_ || !store_)
        co_return;
    auto job = [id, same, row](SectionStore& store, QString key) {
        return store.replaceRow(std::move(key), id, same, row);
    };
    auto queue = queued(section, std::move(job));
    co_await std::move(queue);
}

void SectionWatch::cancel() {
    // Deleted at once, not later: a listener may cancel from inside its own call, and the load
    // checks the anchor right after that call returns. The QPointer then reads null, so a second
    // cancel does nothing.
    if (anchor_)
        delete anchor_.data();
}

SectionWatch loadReportCardSection(QObject* owner, QList<Json> fallback, SectionLoader readSaved,
                                   SectionLoader fetchOnline, SectionHandler onSection,
                                   std::function<void()> onEnd, SectionLimits limits) {
    SectionLoad<QList<Json>> load;
    load.fallback = std::move(fallback);
    load.readSaved = std::move(readSaved);
    load.fetchOnline = std::move(fetchOnline);
    load.onSection = std::move(onSection);
    load.onEnd = std::move(onEnd);
    load.limits = limits;
    return loadSection(owner, std::move(load));
}

} // namespace tessaly::report_cards
