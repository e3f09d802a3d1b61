/*
 * Opens libmpv at run time on a worker thread and hands out its version and its entry points. One
 * Loader, made on first use, holds the state, and its mutex guards the started flag, the promise
 * and the future. The worker fills the entry-point table first and finishes the future after, so a
 * reader that has seen the future finished reads the table without the mutex. Settling joins the
 * worker, or cancels the answer when no load was started.
 */
#include "plugins/media_library.h"

#include "plugins/mpv_api.h"

#include <QLibrary>
#include <QPromise>
#include <mutex>
#include <thread>

namespace tessaly::plugins {
namespace {

using Version = std::optional<QString>;

// The cast to the slot's type is unchecked, so the name must be that of the function the slot was
// declared from.
template <class F> bool resolveInto(QLibrary& library, F& slot, const char* name) {
    slot = reinterpret_cast<F>(library.resolve(name));
    return slot != nullptr;
}

bool resolveApi(QLibrary& library, MpvApi& a) {
    // `&=` does not short-circuit: after a missing name the remaining slots are still looked up,
    // and one miss is enough to make the result false.
    bool ok = true;
    ok &= resolveInto(library, a.create, "mpv_create");
    ok &= resolveInto(library, a.initialize, "mpv_initialize");
    ok &= resolveInto(library, a.terminateDestroy, "mpv_terminate_destroy");
    ok &= resolveInto(library, a.setOptionString, "mpv_set_option_string");
    ok &= resolveInto(library, a.setPropertyString, "mpv_set_property_string");
    ok &= resolveInto(library, a.setProperty, "mpv_set_property");
    ok &= resolveInto(library, a.getProperty, "mpv_get_property");
    ok &= resolveInto(library, a.command, "mpv_command");
    ok &= resolveInto(library, a.commandRet, "mpv_command_ret");
    ok &= resolveInto(library, a.freeNodeContents, "mpv_free_node_contents");
    ok &= resolveInto(library, a.observeProperty, "mpv_observe_property");
    ok &= resolveInto(library, a.waitEvent, "mpv_wait_event");
    ok &= resolveInto(library, a.setWakeupCallback, "mpv_set_wakeup_callback");
    ok &= resolveInto(library, a.errorString, "mpv_error_string");
    ok &= resolveInto(library, a.free, "mpv_free");
    ok &= resolveInto(library, a.renderCreate, "mpv_render_context_create");
    ok &= resolveInto(library, a.renderSetUpdateCallback, "mpv_render_context_set_update_callback");
    ok &= resolveInto(library, a.renderUpdate, "mpv_render_context_update");
    ok &= resolveInto(library, a.render, "mpv_render_context_render");
    ok &= resolveInto(library, a.renderReportSwap, "mpv_render_context_report_swap");
    ok &= resolveInto(library, a.renderFree, "mpv_render_context_free");
    return ok;
}

// Filled by the load before its future finishes, read only after it did.
struct ResolvedApi {
    MpvApi entries;
    bool complete = false;
};

Version loadLibrary(ResolvedApi& api) {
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
    // The major number sits above the low 16 bits and the minor in them: 131073 is 2 * 65536 + 1
    // and gives "2.1".
    const unsigned long v = apiVersion();
    // A missing entry point does not withhold the version, so callers need loadedMpvApi() as well
    // to know that the library is usable.
    api.complete = resolveApi(*library, api.entries);
    return QString::number(v >> 16) + u'.' + QString::number(v & 0xFFFF);
}

struct Loader {
    std::mutex mutex;
    ResolvedApi api;
    bool started = false;
    // Made by the first caller, finished by the worker.
    std::optional<QPromise<Version>> promise;
    QFuture<Version> loaded;
    std::thread worker;

    // The worker is the project's one thread of its own; it is joined, never left running.
    ~Loader() {
        if (worker.joinable())
            worker.join();
    }

    // Called with the mutex held.
    QFuture<Version> future() {
        // Once a load has started, the promise has moved to the worker and `started` keeps a
        // second one from being made; later callers share the first future.
        if (!promise && !started) {
            promise.emplace();
            loaded = promise->future();
            promise->start();
        }
        return loaded;
    }

    // Called with the mutex held.
    void start() {
        if (started)
            return;
        // This must come before `started` is set, or no promise would be made and there would be
        // none to move into the worker.
        future();
        started = true;
        worker = std::thread([p = std::move(*promise), this]() mutable {
            p.addResult(loadLibrary(api));
            p.finish();
        });
        promise.reset();
    }
};

Loader& loader() {
    static Loader l;
    return l;
}

} // namespace

void settleMediaLibraryLoad() {
    Loader& l = loader();
    std::unique_lock lock(l.mutex);
    if (!l.started) {
        // Nothing loads after this: a later caller finds the answer cancelled.
        l.future();
        l.loaded.cancel();
        l.promise->finish();
        l.promise.reset();
        l.started = true;
        return;
    }
    if (!l.worker.joinable())
        return;
    // The thread is taken out and the mutex released before the join: a continuation that runs on
    // the worker may call loadedMpvApi(), which takes the same mutex and would otherwise deadlock.
    std::thread worker = std::move(l.worker);
    lock.unlock();
    worker.join();
}

const MpvApi* loadedMpvApi() {
    Loader& l = loader();
    {
        const std::lock_guard lock(l.mutex);
        if (!l.started || !l.loaded.isFinished())
            return nullptr;
    }
    // After a cancelled load the future is finished too, but `complete` is still false, so the
    // result is null.
    return l.api.complete ? &l.api.entries : nullptr;
}

void startLoadingMediaLibrary() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.start();
}

QFuture<Version> mediaLibraryLoaded() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.start();
    return l.loaded;
}

QFuture<Version> mediaLibraryLoadedLater() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.future();
}

} // namespace tessaly::plugins
