#include "app/core/platform/media_runtime.h"

#include "plugins/media_library.h"

#include <QCoro/QCoroFuture>

namespace tessaly::platform {

void MediaRuntime::startLoading() {
    plugins::startLoadingMediaLibrary();
}

QCoro::Task<std::optional<QString>> MediaRuntime::ensureLoaded() {
    QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
    std::optional<QString> version = co_await loaded;
    co_return version;
}

void MediaRuntime::whenLoaded(QObject* context,
                              std::function<void(const std::optional<QString>&)> loaded) {
    static_cast<void>(plugins::mediaLibraryLoadedLater().then(
        context,
        [loaded = std::move(loaded)](const std::optional<QString>& version) { loaded(version); }));
}

} // namespace tessaly::platform
