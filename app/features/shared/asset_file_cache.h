#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>

namespace tessaly::shared {

// The bundle holds no such asset.
class MissingAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies packaged assets into a cache folder so players, which need real files, can open them.
// One copy per asset for the life of the cache, shared by concurrent requests; a failure is
// final for that life. A copy of the same length already on disk is used unwritten.
class AssetFileCache {
public:
    // `bundleFolder` holds the "assets" tree; copies go to `cacheFolder` + "/" + asset key.
    AssetFileCache(QString bundleFolder, QString cacheFolder);
    ~AssetFileCache();

    QCoro::Task<QString> fileFor(QString asset);
    QString cachePathFor(const QString& asset) const;
    // Files written so far (reuse writes none).
    int writes() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::shared
