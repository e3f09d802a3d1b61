#include "app/core/platform/media_runtime.h"

#include "plugins/media_library.h"

#include <QCoro/QCoroFuture>

namespace tessaly::platform {

void MediaRuntime::startLoading() {
    plugins::startLoadingMediaLibrary();
}

QCoro::Task<std::optional<QString>> MediaRuntime::ensureLoaded() {
    startLoading();
    QFuture<std::optional<QString>> loaded = plugins::mediaLibraryLoaded();
    std::optional<QString> version = co_await loaded;
    co_return version;
}

} // namespace tessaly::platform
