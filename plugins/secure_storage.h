#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tessaly::plugins {

// A secure-store operation failed. Callers decide what a failure means; it is never hidden.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts by key in the user's secure store.
class SecureStorage : public engine::Plugin {
public:
    // No value: the key is absent. Throws SecureStorageError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing an absent key succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace tessaly::plugins
