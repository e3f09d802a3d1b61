/*
 * Keeps secrets in a hash and throws on request: each operation looks in its own failure set
 * before it touches the values.
 */
#include "plugins/memory_secure_storage.h"

namespace tessaly::plugins {
namespace {
bool hit(const QSet<QString>& set, const QString& key) {
    return set.contains(key) || set.contains(QStringLiteral("*"));
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key) {
    if (hit(failReads, key))
        throw SecureStorageError("read failed");
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> MemorySecureStorage::write(QString key, QString value) {
    if (hit(failWrites, key))
        throw SecureStorageError("write failed");
    // Counts only writes that went through; a refused one has thrown above and leaves both the
    // counter and the stored value as they were.
    ++writes;
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStorage::remove(QString key) {
    if (hit(failRemoves, key))
        throw SecureStorageError("delete failed");
    values.remove(key);
    co_return;
}

} // namespace tessaly::plugins
