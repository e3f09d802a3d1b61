#pragma once

#include "app/auth/token_store.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/fake_evaluation_service.h"
#include "tests/support/process_state.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace tessaly::evaluation::test {

// The publishing client against the fake assessment endpoints, with an app session token in a
// secure store of its own and two report folders (downloads, then documents) in a temporary one.
struct PublishingFixture {
    tessaly::test::FakeEvaluationService service;
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    QTemporaryDir folders;

    static inline const QString kNodeToken = QStringLiteral("node-token-1");

    PublishingFixture() { storage->values.insert(token_keys::nodeToken, kNodeToken); }

    QString downloads() const { return QDir(folders.path()).filePath(QStringLiteral("Downloads")); }
    QString documents() const { return QDir(folders.path()).filePath(QStringLiteral("Documents")); }

    EvaluationRemoteApi::Options options() const {
        EvaluationRemoteApi::Options o;
        o.config = {service.origin() + QStringLiteral("/api"), service.origin(), service.origin()};
        o.links = tessaly::test::applicationLinks();
        o.tokens = std::make_shared<TokenStore>(storage);
        o.reportFolders = [d = downloads(), c = documents()] { return QStringList{d, c}; };
        return o;
    }
    std::shared_ptr<EvaluationRemoteApi> api() const {
        return std::make_shared<EvaluationRemoteApi>(options());
    }
};

} // namespace tessaly::evaluation::test
