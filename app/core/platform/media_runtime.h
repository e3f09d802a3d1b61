#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::platform {

// The media player library (libmpv), loaded once for the whole run on a worker thread.
class MediaRuntime {
public:
    // Starts the load if nobody has yet; returns at once. The host starts it after its first
    // frame, so the GUI thread's own loading never waits for the dynamic loader.
    static void startLoading();
    // The library's client API version ("2.0"), or nothing when the library is not on this
    // machine; never fails. Awaits the worker's load, which it starts if nobody did.
    static QCoro::Task<std::optional<QString>> ensureLoaded();
    // Calls `loaded` on the context's thread once somebody's load has finished; starts nothing.
    // Dropped with the context.
    static void whenLoaded(QObject* context,
                           std::function<void(const std::optional<QString>&)> loaded);
};

} // namespace tessaly::platform
