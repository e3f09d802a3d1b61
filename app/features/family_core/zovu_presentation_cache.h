#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessaly::family {

// The last confirmed answers of the family back-end, kept as JSON text in memory for the scope
// they were confirmed in, so that a family page opens at once on what it showed last. Nothing
// is written to disk; every sign-in, sign-out, tenant switch or protected return empties it.
// UI thread only.
class ZovuPresentationCache {
public:
    static constexpr std::int64_t kLifeMicros = 900'000'000; // 15 minutes
    static constexpr qsizetype kEntryLimit = 262'144;
    static constexpr qsizetype kTotalLimit = 1'048'576;
    static constexpr int kMaxEntries = 32;

    // Stores a copy; nothing while the scope is unsettled, nothing (and the old entry dropped)
    // when key and text together exceed the entry limit.
    static void remember(const QString& key, const Json& object);
    // As remember, of the object's text as json::dump writes it (made where the caller likes).
    static void rememberText(const QString& key, QByteArray text);
    // A fresh copy the caller owns, or none when absent, expired or the scope moved on.
    static std::optional<Json> read(const QString& key);
    static void forget(const QString& key);

    // Microseconds since the epoch on the cache's clock.
    static std::int64_t now();
    // None: the system clock.
    static void setClockForTests(std::function<std::int64_t()> clock);
    static void resetForTests();
    static int sizeForTests();
    static qsizetype bytesForTests();
};

} // namespace tessaly::family
