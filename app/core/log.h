#pragma once

#include <QLoggingCategory>
#include <QString>
#include <functional>

namespace tessaly {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// The debug log. Lines carry the callers' bracketed tags ("[cloud-sync] ...", "STARTUP: ...").
// Never pass a token, password, PIN or other secret.
void debugLog(const QString& line);

// Tests capture the log; an empty sink restores the default.
void setDebugLogSink(std::function<void(const QString&)> sink);

} // namespace tessaly
