/*
 * Passes loading requests to the plugin layer and offers its shared result either to a coroutine
 * or as a callback on a context object.
 */
#include "app/core/platform/media_runtime.h"

#include "plugins/media_library.h"

#include <QCoro/QCoroFuture>

namespace tessaly::platform {

void MediaRuntime::startLoading() {
    plugins::startLoadingMediaLibrary();
}

QCoro::Task<std::optional<QString>> MediaRuntime::ensureLoaded() {
    QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
    QFuture<void> finished(loaded);
    // Waits on a void view of the same future, which carries no result; the real one is read only
    // after the checks below, since result() needs one to exist.
    co_await finished;
    // Cancelled only while the run ends, before the load began.
    if (loaded.isCanceled() || loaded.resultCount() == 0)
        co_return std::nullopt;
    co_return loaded.result();
}

void MediaRuntime::whenLoaded(QObject* context,
                              std::function<void(const std::optional<QString>&)> loaded) {
    static_cast<void>(plugins::mediaLibraryLoadedLater().then(
        context,
        [loaded = std::move(loaded)](const std::optional<QString>& version) { loaded(version); }));
}

} // namespace tessaly::platform
