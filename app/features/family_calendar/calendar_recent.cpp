/*
 * Keeps an in-process counter that outdates recent calendar copies, and passes reads, writes and
 * drops of such copies on to ZovuPresentationCache.
 */
#include "app/features/family_calendar/calendar_recent.h"

#include "app/features/family_core/zovu_presentation_cache.h"

namespace tessaly::family {

namespace {

// "The recent revision (`recentRevision`) is one process-wide integer, starting at 0."
int& calendarRecentSlot() {
    static int recentRevision = 0;
    return recentRevision;
}

} // namespace

int calendarRecentRevision() {
    return calendarRecentSlot();
}

void invalidateCalendarRecent() {
    // Readers compare for equality, so one step is enough to outdate a copy saved under the
    // earlier number.
    ++calendarRecentSlot();
}

std::optional<Json> calendarPresentationValue(const QString& key) {
    return ZovuPresentationCache::read(key);
}

void putCalendarPresentation(const QString& key, Json value) {
    ZovuPresentationCache::remember(key, value);
}

void dropCalendarPresentation(const QString& key) {
    ZovuPresentationCache::forget(key);
}

} // namespace tessaly::family
