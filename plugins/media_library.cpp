#include "plugins/media_library.h"

#include <QLibrary>
#include <QPromise>
#include <mutex>
#include <thread>

namespace tessaly::plugins {
namespace {

using Version = std::optional<QString>;

Version loadLibrary() {
    // Never unloaded, nor destroyed: players open through it later, and a run that ends while
    // the worker is still loading must not tear it down under the worker.
    static QLibrary* library = new QLibrary;
#ifdef Q_OS_WIN
    library->setFileName(QStringLiteral("libmpv-2"));
#else
    library->setFileNameAndVersion(QStringLiteral("mpv"), 2);
#endif
    if (!library->load()) {
        library->setFileName(QStringLiteral("mpv"));
        if (!library->load())
            return std::nullopt;
    }
    using ApiVersion = unsigned long (*)();
    auto apiVersion = reinterpret_cast<ApiVersion>(library->resolve("mpv_client_api_version"));
    if (!apiVersion)
        return std::nullopt;
    const unsigned long v = apiVersion();
    return QString::number(v >> 16) + u'.' + QString::number(v & 0xFFFF);
}

struct Loader {
    std::mutex mutex;
    bool started = false;
    QFuture<Version> loaded;
    std::thread worker;

    // The worker is the project's one thread of its own; it is joined, never left running.
    ~Loader() {
        if (worker.joinable())
            worker.join();
    }
};

Loader& loader() {
    static Loader l;
    return l;
}

} // namespace

void startLoadingMediaLibrary() {
    if (qEnvironmentVariable("TESSALY_MEDIA_LOAD") == u"inline")
        return;
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    if (l.started)
        return;
    l.started = true;
    QPromise<Version> promise;
    l.loaded = promise.future();
    promise.start();
    l.worker = std::thread([p = std::move(promise)]() mutable {
        p.addResult(loadLibrary());
        p.finish();
    });
}

QFuture<Version> mediaLibraryLoaded() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    if (!l.started) {
        l.started = true;
        QPromise<Version> promise;
        l.loaded = promise.future();
        promise.start();
        promise.addResult(loadLibrary());
        promise.finish();
    }
    return l.loaded;
}

} // namespace tessaly::plugins
