/*
 * Turns a store artwork address into a verified local file, and decodes such files into pictures
 * kept in memory. A request first has its address checked, then joins the running download of the
 * same address or starts a detached one. That download waits for one of two slots, prefers a valid
 * file on disk, and otherwise stores fetched bytes only when their digest equals the one named in
 * the address. The in-flight table, slot count and waiting list are shared by all these coroutines
 * without a lock, so they must run on one thread.
 */
#include "app/features/gamification/arcade/store_asset_cache.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/http/http_transport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tessaly::arcade {

namespace {

// Gives 64 lower-case hex digits, the same form trustedUri demands in the address, so digests can
// be compared as plain strings.
QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Answers the file when it is small enough and its digest is the expected one.
bool validFile(const QString& path, const QString& digest) {
    QFile file(path);
    // The size is tested before reading, so an oversized file is never loaded into memory. A false
    // answer makes download remove the file and fetch it again.
    if (!file.exists() || file.size() > StoreAssetCache::kFileLimit ||
        !file.open(QIODevice::ReadOnly))
        return false;
    return sha256(file.readAll()) == digest;
}

qint64 folderSize(const QString& folder) {
    qint64 sum = 0;
    // Only files directly in the folder count, including hidden ones and unfinished ".part" files.
    // A missing folder sums to 0.
    const auto entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& info : entries)
        sum += info.size();
    return sum;
}

} // namespace

StoreAssetCache::StoreAssetCache(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // The parameter has already been moved from here, so the checks must look at options_.
    if (options_.folder.isEmpty() || !options_.gateway.isValid() || !options_.transport)
        throw TessalyException(QStringLiteral("The store artwork cache needs its links."));
    // Milliseconds times 1000, the same scale as the stamps download puts into its ".part" names,
    // because sweepStaleParts compares the two.
    started_ = QDateTime::currentMSecsSinceEpoch() * 1000;
}

QImage StoreAssetCache::decoded(const QString& path, int width, const Decoder& decode) {
    const QFileInfo info(path);
    // Size and modification time are part of the key, so a file replaced under the same path is
    // decoded again. The separator keeps neighbouring fields from running together.
    const QString key = path + QLatin1Char('\x1f') + QString::number(info.size()) +
                        QLatin1Char('\x1f') +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('\x1f') + QString::number(width);
    if (const QImage* known = decodedPictures_.object(key))
        return *known;
    QImage image = decode(path, width);
    // A failed decode is not stored, so the next call tries again. The cache owns the new copy and
    // weighs it by its bytes; it may drop a picture heavier than its whole budget at once, which
    // is why the local image is returned.
    if (!image.isNull())
        decodedPictures_.insert(key, new QImage(image),
                                std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

void StoreAssetCache::sweepStaleParts() {
    if (swept_)
        return;
    // Set before the work, so the folder is swept once per cache object, by the first download.
    swept_ = true;
    QDir folder(options_.folder);
    const auto parts = folder.entryInfoList({QStringLiteral("*.part")},
                                            QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : parts) {
        // "<file>.<microseconds>.part": a stamp this run did not write is a crash's leftover.
        bool ok = false;
        // For "ab.png.1700000000000000.part" the base name is "ab.png.1700000000000000" and its
        // last section is the stamp. A name without a readable number is removed too.
        const qint64 stamp = info.completeBaseName().section(QLatin1Char('.'), -1).toLongLong(&ok);
        if (!ok || stamp < started_)
            QFile::remove(info.absoluteFilePath());
    }
}

std::optional<QUrl> StoreAssetCache::trustedUri(const QString& artwork) const {
    static const QRegularExpression path(
        QStringLiteral("^/store/assets/[a-f0-9]{64}\\.(png|jpeg|webp)$"));
    const QUrl url(artwork, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QUrl& g = options_.gateway;
    if (url.scheme() != g.scheme() || url.host() != g.host() ||
        url.port(url.scheme() == QLatin1String("https") ? 443 : 80) !=
            g.port(g.scheme() == QLatin1String("https") ? 443 : 80))
        return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        artwork.contains(QLatin1Char('?')) || artwork.contains(QLatin1Char('#')))
        return std::nullopt;
    // The encoded path is matched, so percent escapes stay visible and fail the pattern. download
    // relies on this exact shape when it cuts the digest and extension out of the path.
    if (!path.match(url.path(QUrl::FullyEncoded)).hasMatch())
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<QString>> StoreAssetCache::resolve(QString artwork) {
    const auto url = trustedUri(artwork);
    if (!url)
        co_return std::nullopt;
    auto shared = inFlight_.value(artwork);
    if (!shared) {
        shared = std::make_shared<Shared>();
        // Entered before the task starts, because the task removes the entry when it ends and
        // could otherwise finish before there is one.
        inFlight_.insert(artwork, shared);
        // The lambda captures nothing: its parameters are copied into the coroutine frame, while
        // captures would vanish with the lambda object at the end of this block.
        const auto run = [](StoreAssetCache* self, std::shared_ptr<Shared> out, QString text,
                            QUrl address) -> QCoro::Task<void> {
            auto work = self->download(text, address);
            co_await async::detail::settle<std::optional<QString>>(out, std::move(work));
            // Removes the entry only while it still belongs to this run.
            if (self->inFlight_.value(text) == out)
                self->inFlight_.remove(text);
        };
        async::detach(QStringLiteral("store-artwork"), run(this, shared, artwork, *url));
    }
    co_await shared->done.wait();
    // Each caller holds its own reference to the outcome, so it can be read after the entry has
    // left inFlight_. An error becomes an empty answer.
    std::optional<QString> file = shared->error ? std::nullopt : *shared->value;
    co_return file;
}

QCoro::Task<void> StoreAssetCache::takeSlot() {
    if (active_ < 2) {
        ++active_;
        co_return;
    }
    auto gate = std::make_shared<async::Gate>();
    // Waiters are served in order of arrival. Both the callback and the suspended coroutine keep
    // the gate alive.
    waiting_.append([gate] { gate->open(); });
    co_await gate->wait();
}

void StoreAssetCache::releaseSlot() {
    if (!waiting_.isEmpty()) {
        const auto next = waiting_.takeFirst();
        // active_ stays unchanged on a hand-over. Lowering it first would let a newcomer take the
        // slot as well, giving three downloads at once.
        next(); // the slot passes on
        return;
    }
    --active_;
}

QCoro::Task<QByteArray> StoreAssetCache::fetch(QUrl url) {
    http::HttpRequest request;
    request.method = QStringLiteral("GET");
    request.path = url.toString(QUrl::FullyEncoded);
    request.responseType = http::ResponseType::Bytes;
    request.timeouts.connect = options_.timeout;
    // Every status is let through here, so the check for 200 below decides.
    request.validateStatus = [](int) { return true; };
    // The transport cuts the answer off as soon as it streams past the limit.
    request.extra.insert(QStringLiteral("maxBodyBytes"), kFileLimit);
    auto send = async::withTimeout(options_.transport->send(std::move(request)), options_.timeout,
                                   QStringLiteral("store artwork"));
    http::HttpResponse response;
    bool cut = false;
    try {
        response = co_await std::move(send);
    } catch (const http::HttpError& e) {
        // Cut off as it grew past the limit: judged by its head, then refused for its size.
        if (e.kind() != http::FailureKind::BadResponse || !e.response())
            throw;
        response = *e.response();
        cut = true;
    }
    // Drops parameters and case: "image/PNG; q=1" becomes "image/png".
    const QString type = response.headers.value(QStringLiteral("Content-Type"))
                             .value_or(QString())
                             .section(QLatin1Char(';'), 0, 0)
                             .trimmed()
                             .toLower();
    const auto length = response.headers.value(QStringLiteral("Content-Length"));
    // A missing length is accepted, since the body itself is measured afterwards.
    if (response.statusCode != 200 || (length && length->toLongLong() > kFileLimit) ||
        (type != QLatin1String("image/png") && type != QLatin1String("image/jpeg") &&
         type != QLatin1String("image/webp")))
        throw TessalyException(QStringLiteral("Unusable artwork"));
    if (cut || response.raw.size() > kFileLimit)
        throw TessalyException(QStringLiteral("Artwork size limit"));
    QByteArray bytes = response.raw;
    co_return bytes;
}

QCoro::Task<std::optional<QString>> StoreAssetCache::download(QString artwork, QUrl url) {
    auto slot = takeSlot();
    co_await std::move(slot);
    std::optional<QString> answer;
    // The slot is already held here, so everything that can throw sits inside the try and
    // releaseSlot is reached on each path.
    try {
        QDir().mkpath(options_.folder);
        sweepStaleParts();
        const QString name = url.path().section(QLatin1Char('/'), -1);
        const QString digest = name.section(QLatin1Char('.'), 0, 0);
        const QString extension = url.path().section(QLatin1Char('.'), -1);
        // The name is the digest of the whole address text, not of the image, so two spellings of
        // one address get separate files.
        const QString path =
            QDir(options_.folder).filePath(sha256(artwork.toUtf8()) + QLatin1Char('.') + extension);
        if (validFile(path, digest)) {
            answer = path;
        } else {
            QFile::remove(path);
            // Room for a full 2 MiB file is required before fetching, so a download starts only
            // while the folder holds at most 266,338,304 bytes. Nothing is evicted to make room;
            // files already cached are still answered.
            if (folderSize(options_.folder) + kFileLimit <= kFolderLimit) {
                auto get = fetch(url);
                const QByteArray bytes = co_await std::move(get);
                if (!bytes.isEmpty() && bytes.size() <= kFileLimit && sha256(bytes) == digest) {
                    const QString part =
                        path + QLatin1Char('.') +
                        QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
                        QStringLiteral(".part");
                    QFile out(part);
                    bool written = out.open(QIODevice::WriteOnly) &&
                                   out.write(bytes) == bytes.size() && out.flush();
                    out.close();
                    // The final name appears only after a complete write and close. QFile::rename
                    // does not overwrite, so it depends on the old file having been removed above.
                    written = written && QFile::rename(part, path);
                    // After a successful rename there is nothing left to remove; this clears up a
                    // failed write or rename.
                    QFile::remove(part);
                    if (written)
                        answer = path;
                }
            }
        }
    } catch (...) {
        answer.reset();
    }
    releaseSlot();
    co_return answer;
}

} // namespace tessaly::arcade
