#pragma once

#include "app/core/errors.h"
#include "plugins/secure_storage.h"

#include <memory>

namespace tessaly {

// No secure store is registered (the plug-in is missing from this run).
class SecureStorageUnavailable : public plugins::SecureStorageError {
public:
    SecureStorageUnavailable()
        : plugins::SecureStorageError("secure storage plug-in is not available") {}
};

// A bearer could not be written to the secure store; nothing was kept in its place.
class SecureStoreWriteException : public TessalyException {
public:
    SecureStoreWriteException()
        : TessalyException(QStringLiteral("The sign-in could not be saved on this device.")) {}
};

// The secure store the application uses: the engine's "secure_storage" plug-in, set at start-up;
// tests set an in-memory one. Null while none is set.
std::shared_ptr<plugins::SecureStorage> defaultSecureStorage();
void setDefaultSecureStorage(std::shared_ptr<plugins::SecureStorage> storage);

// Operations on a store that may be missing: a missing one fails with SecureStorageUnavailable.
QCoro::Task<std::optional<QString>> secureRead(std::shared_ptr<plugins::SecureStorage> store,
                                               QString key);
QCoro::Task<void> secureWrite(std::shared_ptr<plugins::SecureStorage> store, QString key,
                              QString value);
QCoro::Task<void> secureRemove(std::shared_ptr<plugins::SecureStorage> store, QString key);

} // namespace tessaly
