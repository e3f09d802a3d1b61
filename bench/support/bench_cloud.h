#pragma once

// What the cloud benchmarks share: a signed-in user of the local cloud server.

#include "app/cloud/cloud_identity.h"
#include "app/cloud/firestore_document_store.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QString>
#include <memory>

namespace tessaly::bench {

class ServerIdentity : public app::cloud::CloudIdentity {
public:
    ServerIdentity(tessaly::cloud::CloudServer& s, QString uid) : s_(s), uid_(std::move(uid)) {}
    QString currentUserId() const override { return uid_; }
    QCoro::Task<QString> idToken(bool) override {
        QString t = s_.idTokenFor(uid_);
        co_return t;
    }

private:
    tessaly::cloud::CloudServer& s_;
    QString uid_;
};

// The server listening with one user, and a document store signed in as that user.
struct SignedInStore {
    QString uid;
    std::shared_ptr<app::cloud::FirestoreDocumentStore> store;
};

inline SignedInStore signedInStore(tessaly::cloud::CloudServer& server) {
    server.listen();
    const QString uid =
        server.addAccount(QStringLiteral("bench@example.org"), QStringLiteral("pw-123456"));
    plugins::CloudConfig config;
    config.projectId = server.projectId();
    config.firestoreOrigin = QUrl(server.baseUrl());
    return {uid, std::make_shared<app::cloud::FirestoreDocumentStore>(
                     config, std::make_shared<ServerIdentity>(server, uid))};
}

} // namespace tessaly::bench
