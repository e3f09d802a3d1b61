/*
 * Keeps recent answers as JSON text in one process-wide list, ordered by use and limited by age,
 * count and bytes. Storing and reading first compare the list's revision with the current session
 * scope and empty it when the scope has moved or is unsettled, so an answer from one account is
 * not shown in another. The running byte total must change with each insertion and removal, or the
 * size limit drifts.
 */
#include "app/features/family_core/zovu_presentation_cache.h"

#include "app/features/family_core/session_scope_rules.h"

#include <QByteArray>
#include <chrono>
#include <list>

namespace tessaly::family {
namespace {

struct CacheEntry {
    QString key;
    qsizetype bytes = 0;
    QByteArray json;
    std::int64_t saved = 0;
};

// Least recently used first; at most 32 entries, so a list walk is cheap.
struct CacheMemory {
    std::list<CacheEntry> items;
    qsizetype totalBytes = 0;
    int revision = -1;
    std::function<std::int64_t()> clock;
};

CacheMemory& cacheMemory() {
    static CacheMemory memory;
    return memory;
}

bool cacheScopeUnsettled(const SessionScopeState& s) {
    return s.pendingCredentialChanges > 0 || s.signedOut || s.protectedReturnPending;
}

// Empties the memory when the scope it belongs to is gone; true while the scope is settled.
bool checkCacheScope() {
    auto& m = cacheMemory();
    const SessionScopeState s = currentSessionScopeState();
    if (m.revision != s.revision || cacheScopeUnsettled(s)) {
        m.items.clear();
        m.totalBytes = 0;
        m.revision = s.revision;
    }
    return !cacheScopeUnsettled(s);
}

void dropCacheKey(const QString& key) {
    auto& m = cacheMemory();
    // One match is enough, since rememberText drops a key before it adds it again.
    for (auto it = m.items.begin(); it != m.items.end(); ++it) {
        if (it->key == key) {
            m.totalBytes -= it->bytes;
            m.items.erase(it);
            return;
        }
    }
}

bool cacheEntryExpired(const CacheEntry& e, std::int64_t now) {
    // A clock that went back counts as fresh.
    return now - e.saved > ZovuPresentationCache::kLifeMicros;
}

} // namespace

std::int64_t ZovuPresentationCache::now() {
    const auto& clock = cacheMemory().clock;
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void ZovuPresentationCache::remember(const QString& key, const Json& object) {
    rememberText(key, json::dump(object));
}

void ZovuPresentationCache::rememberText(const QString& key, QByteArray text) {
    if (!checkCacheScope())
        return;
    auto& m = cacheMemory();
    dropCacheKey(key);
    const std::int64_t t = now();
    for (auto it = m.items.begin(); it != m.items.end();) {
        if (cacheEntryExpired(*it, t)) {
            m.totalBytes -= it->bytes;
            it = m.items.erase(it);
        } else {
            ++it;
        }
    }
    CacheEntry entry;
    entry.key = key;
    entry.json = std::move(text);
    // Counted in UTF-8 bytes with the key included: "home" with the text {"a":1} makes 4 + 7 = 11.
    entry.bytes = entry.json.size() + key.toUtf8().size();
    entry.saved = t;
    // The old entry is already gone by now, so an oversized answer leaves no outdated one behind.
    if (entry.bytes > kEntryLimit)
        return;
    m.totalBytes += entry.bytes;
    m.items.push_back(std::move(entry));
    // The new entry sits at the end and survives: four entries of 262,144 bytes fill the total
    // exactly, and a fifth brings it to 1,310,720, so the front one goes.
    while (m.items.size() > static_cast<std::size_t>(kMaxEntries) || m.totalBytes > kTotalLimit) {
        m.totalBytes -= m.items.front().bytes;
        m.items.pop_front();
    }
}

std::optional<Json> ZovuPresentationCache::read(const QString& key) {
    if (!checkCacheScope())
        return std::nullopt;
    auto& m = cacheMemory();
    for (auto it = m.items.begin(); it != m.items.end(); ++it) {
        if (it->key != key)
            continue;
        if (cacheEntryExpired(*it, now())) {
            m.totalBytes -= it->bytes;
            m.items.erase(it);
            return std::nullopt;
        }
        // Splicing moves the node to the recently used end without copying it, which is why the
        // text is then taken from back().
        m.items.splice(m.items.end(), m.items, it);
        return json::parse(m.items.back().json);
    }
    return std::nullopt;
}

void ZovuPresentationCache::forget(const QString& key) {
    // Called for its clearing effect; the key is dropped whether or not the scope is settled.
    checkCacheScope();
    dropCacheKey(key);
}

void ZovuPresentationCache::setClockForTests(std::function<std::int64_t()> clock) {
    cacheMemory().clock = std::move(clock);
}

void ZovuPresentationCache::resetForTests() {
    auto& m = cacheMemory();
    m.items.clear();
    m.totalBytes = 0;
    m.revision = -1;
    m.clock = {};
}

int ZovuPresentationCache::sizeForTests() {
    return static_cast<int>(cacheMemory().items.size());
}

qsizetype ZovuPresentationCache::bytesForTests() {
    return cacheMemory().totalBytes;
}

} // namespace tessaly::family
