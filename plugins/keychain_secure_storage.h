#pragma once

#include "plugins/secure_storage.h"

namespace tessaly::plugins {

// The system's secure store (Credential Manager, Secret Service) under one service name.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Tessaly"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
};

} // namespace tessaly::plugins
