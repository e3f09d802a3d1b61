#pragma once

#include "host/platform/start_guard_os.h"

#include <QString>
#include <memory>
#include <optional>

namespace tessaly::host {

inline const QString kUpdatingMessage =
    QStringLiteral("Tessaly is updating. Try again when installation finishes.");
inline const QString kMessageCaption = QStringLiteral("Tessaly");

// Decides whether this start may proceed. Returns the running lock, or null when it must end.
std::unique_ptr<RunningLock> acquireStartGuard(StartGuardOs& os);

// <root> when the executable directory is <root>/releases/<version> with
// release-tools/config.json beside the program; "releases" is compared case-sensitively.
std::optional<QString> installRootFor(const QString& executableDirectory, StartGuardOs& os);

} // namespace tessaly::host
