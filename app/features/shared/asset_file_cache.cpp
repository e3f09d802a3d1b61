/*
 * Hands out file paths for packaged assets, copying each one on first request. fileFor registers a
 * shared Copy record, settle runs copyAsset and stores its path or error there, and opening the
 * gate releases every waiting request. Records stay in the map, so later requests get the stored
 * outcome at once. The map has no lock, so calls belong on one thread.
 */
#include "app/features/shared/asset_file_cache.h"

#include "app/core/async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace tessaly::shared {
namespace {

// Big clips are written in pieces with a turn of the event loop between them, so the window
// keeps drawing while a video is copied.
constexpr qint64 kChunk = 512 * 1024;

// The outcome of one copy. Either path or error is set before the gate opens, so neither may be
// read before waiting on done.
struct Copy {
    async::Gate done;
    QString path;
    std::exception_ptr error;
};

} // namespace

// Held through a shared pointer by the cache and by its running coroutines, so a copy under way
// keeps its folders and map even if the cache object is destroyed.
struct AssetFileCache::State {
    QString bundle;
    QString cache;
    QHash<QString, std::shared_ptr<Copy>> copies;
    int writes = 0;
};

namespace {

QCoro::Task<QString> copyAsset(std::shared_ptr<AssetFileCache::State> state, QString asset) {
    QFile source(QDir(state->bundle).filePath(asset));
    if (!source.open(QIODevice::ReadOnly))
        throw MissingAssetError(QString("no packaged asset " + asset).toStdString());
    const QByteArray bytes = source.readAll();
    const QString target = QDir(state->cache).filePath(asset);
    // An asset key can contain subfolders, so the target's parent folder must exist before the
    // file is opened.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw std::runtime_error(QString("cannot create the folder of " + target).toStdString());
    const QFileInfo existing(target);
    if (existing.exists() && existing.size() == bytes.size())
        co_return target;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QString("cannot write " + target + ": " + out.errorString()).toStdString());
    ++state->writes;
    // An asset of 1,200,000 bytes goes out as 524,288, 524,288 and 151,424 bytes, with a pause
    // after the first two only. An empty asset skips the loop and leaves an empty file.
    for (qint64 at = 0; at < bytes.size(); at += kChunk) {
        const qint64 n = std::min(kChunk, bytes.size() - at);
        if (out.write(bytes.constData() + at, n) != n)
            throw std::runtime_error(
                QString("cannot write " + target + ": " + out.errorString()).toStdString());
        if (at + n < bytes.size())
            co_await async::delay(std::chrono::milliseconds(0));
    }
    // QFile buffers its writes, so a disk error may show only here; checking it keeps such a copy
    // from being reported as done.
    if (!out.flush())
        throw std::runtime_error(
            QString("cannot write " + target + ": " + out.errorString()).toStdString());
    out.close();
    co_return target;
}

// Catches every exception so that the gate opens on failure too; otherwise waiting requests would
// hang.
QCoro::Task<void> settle(std::shared_ptr<AssetFileCache::State> state, std::shared_ptr<Copy> copy,
                         QString asset) {
    try {
        auto run = copyAsset(state, asset);
        copy->path = co_await std::move(run);
    } catch (...) {
        copy->error = std::current_exception();
    }
    copy->done.open();
}

} // namespace

AssetFileCache::AssetFileCache(QString bundleFolder, QString cacheFolder)
    : state_(std::make_shared<State>()) {
    state_->bundle = std::move(bundleFolder);
    state_->cache = std::move(cacheFolder);
}

AssetFileCache::~AssetFileCache() = default;

QCoro::Task<QString> AssetFileCache::fileFor(QString asset) {
    auto state = state_;
    std::shared_ptr<Copy> copy = state->copies.value(asset);
    if (!copy) {
        copy = std::make_shared<Copy>();
        // Registered before the first co_await, so a request arriving during the copy finds this
        // record and waits instead of writing the same file.
        state->copies.insert(asset, copy);
        auto run = settle(state, copy, asset);
        co_await std::move(run);
    }
    // Already open for the request that made the copy; others wait here, and each gets the same
    // path or the same exception.
    co_await copy->done.wait();
    if (copy->error)
        std::rethrow_exception(copy->error);
    QString path = copy->path;
    co_return path;
}

QString AssetFileCache::cachePathFor(const QString& asset) const {
    return QDir(state_->cache).filePath(asset);
}

int AssetFileCache::writes() const {
    return state_->writes;
}

} // namespace tessaly::shared
