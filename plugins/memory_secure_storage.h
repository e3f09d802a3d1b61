#pragma once

#include "plugins/secure_storage.h"

#include <QHash>
#include <QSet>

namespace tessaly::plugins {

// In-memory secure store for tests; individual keys or operations can be made to fail.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QHash<QString, QString> values;
    QSet<QString> failReads, failWrites, failRemoves; // keys; "*" fails every key
    int writes = 0;
};

} // namespace tessaly::plugins
