/*
 * Hands each debug line to the sink when one is set, else to the Qt category; the function-local
 * static exists from its first use.
 */
#include "app/core/log.h"

namespace tessaly {

Q_LOGGING_CATEGORY(lcApp, "tessaly")

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}
} // namespace

void debugLog(const QString& line) {
    if (sink())
        sink()(line);
    else
        qCDebug(lcApp).noquote() << line;
}

void setDebugLogSink(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

} // namespace tessaly
