#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly::platform {

// The media player library (libmpv), loaded once for the whole run on a worker thread.
class MediaRuntime {
public:
    // Starts the load if nobody has yet; returns at once. The host starts it as it starts.
    static void startLoading();
    // The library's client API version ("2.0"), or nothing when the library is not on this
    // machine; never fails. Awaits the worker's load, which it starts if nobody did.
    static QCoro::Task<std::optional<QString>> ensureLoaded();
};

} // namespace tessaly::platform
