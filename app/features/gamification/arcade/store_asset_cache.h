#pragma once

#include "app/core/async.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::arcade {

// The download cache of store artwork: only addresses on the gateway's own origin whose path
// names the SHA-256 digest of the image, kept in "store-artwork-v1" below the support folder,
// each file verified on every use; at most 2 MiB a file, 256 MiB in all, two downloads at once.
class StoreAssetCache : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder; // the cache folder itself
        QUrl gateway;   // the configured gateway address, before "/v1"
        std::shared_ptr<http::HttpTransport> transport;
        std::chrono::milliseconds timeout{std::chrono::seconds(12)};
    };
    static constexpr qint64 kFileLimit = 2097152;
    static constexpr qint64 kFolderLimit = 268435456;

    // The folder, the gateway and the transport are required.
    explicit StoreAssetCache(Options options, QObject* parent = nullptr);

    std::optional<QUrl> trustedUri(const QString& artwork) const;
    // The valid cached file, downloading it when needed; none for anything else. Never fails.
    QCoro::Task<std::optional<QString>> resolve(QString artwork);

    int activeDownloads() const { return active_; }
    // A verified file decoded at most `width` pixels wide. The last pictures decoded are kept
    // (at most 32 MiB) under the file, its size and time and the width, so a page that shows
    // the same artworks again does not decode them again; `decode` reads a file.
    using Decoder = std::function<QImage(const QString& path, int width)>;
    QImage decoded(const QString& path, int width, const Decoder& decode);
    // Temporary files older than this cache (left by a run that ended mid-download) are
    // removed when the folder is first used, so they do not count against it for good.
    qint64 startedMicros() const { return started_; }

private:
    using Shared = async::detail::Outcome<std::optional<QString>>;
    QCoro::Task<std::optional<QString>> download(QString artwork, QUrl url);
    QCoro::Task<void> takeSlot();
    void releaseSlot();
    QCoro::Task<QByteArray> fetch(QUrl url);
    void sweepStaleParts();

    Options options_;
    QHash<QString, std::shared_ptr<Shared>> inFlight_;
    int active_ = 0;
    qint64 started_ = 0;
    QCache<QString, QImage> decodedPictures_{32 * 1024 * 1024};
    bool swept_ = false;
    QList<std::function<void()>> waiting_;
};

} // namespace tessaly::arcade
