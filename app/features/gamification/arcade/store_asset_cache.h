#pragma once

#include "app/core/async.h"

#include <QCoro/QCoroTask>
#include <QHash>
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
    bool swept_ = false;
    QList<std::function<void()>> waiting_;
};

} // namespace tessaly::arcade
