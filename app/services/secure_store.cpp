/*
 * Holds the one store pointer of the process and puts an availability check in front of read,
 * write and remove. A failed check reaches the caller when the returned task is awaited.
 */
#include "app/services/secure_store.h"

namespace tessaly {
namespace {
// Returned by reference so that the setter can replace the pointer in place.
std::shared_ptr<plugins::SecureStorage>& currentSecureStore() {
    static std::shared_ptr<plugins::SecureStorage> store;
    return store;
}
} // namespace

std::shared_ptr<plugins::SecureStorage> defaultSecureStorage() {
    return currentSecureStore();
}

void setDefaultSecureStorage(std::shared_ptr<plugins::SecureStorage> storage) {
    currentSecureStore() = std::move(storage);
}

// Taking the store by value keeps it alive during the wait, even if setDefaultSecureStorage()
// replaces it meanwhile.
QCoro::Task<std::optional<QString>> secureRead(std::shared_ptr<plugins::SecureStorage> store,
                                               QString key) {
    if (!store || !store->isAvailable())
        throw SecureStorageUnavailable();
    co_return co_await store->read(std::move(key));
}

QCoro::Task<void> secureWrite(std::shared_ptr<plugins::SecureStorage> store, QString key,
                              QString value) {
    if (!store || !store->isAvailable())
        throw SecureStorageUnavailable();
    co_await store->write(std::move(key), std::move(value));
}

QCoro::Task<void> secureRemove(std::shared_ptr<plugins::SecureStorage> store, QString key) {
    if (!store || !store->isAvailable())
        throw SecureStorageUnavailable();
    co_await store->remove(std::move(key));
}

} // namespace tessaly
