/*
 * Gives a test a running cloud server, one account on it and a document store signed in as that
 * account. SetUp starts the server, puts the new account's uid in the identity and builds the
 * store, which takes its tokens from that identity. Tests then change the identity's public fields
 * or the server's behaviour and watch the effect through the store, with run and codeOf driving
 * its coroutine tasks from ordinary code.
 */
#pragma once

#include "app/cloud/firestore_document_store.h"
#include "tests/support/cloud_server/cloud_server.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>
#include <memory>

namespace tessaly::app::cloud::test {

// The signed-in user as the server's own tokens: a user can be switched or signed out, and the
// first token can be handed out already expired.
class ServerIdentity : public CloudIdentity {
public:
    explicit ServerIdentity(tessaly::cloud::CloudServer& server) : server_(server) {}
    QString currentUserId() const override { return uid; }
    QCoro::Task<QString> idToken(bool forceRefresh) override {
        // Thrown inside a coroutine, so it reaches the caller when the task is awaited, not at the
        // call.
        if (uid.isEmpty())
            throw CloudException(QStringLiteral("unauthenticated"),
                                 QStringLiteral("Nobody is signed in"));
        if (forceRefresh)
            ++refreshes;
        // With expiredTokens set, a plain request gets a token that ended 60 seconds ago and a
        // forced one gets a full hour.
        QString token = server_.idTokenFor(uid, (forceRefresh || !expiredTokens) ? 3600 : -60);
        if (alwaysExpired)
            token = server_.idTokenFor(uid, -60);
        co_return token;
    }
    QString uid;
    bool expiredTokens = false; // the first (not forced) token has run out
    bool alwaysExpired = false;
    int refreshes = 0;

private:
    tessaly::cloud::CloudServer& server_;
};

class DocumentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listening comes first because makeStore copies the server's base URL into the config.
        ASSERT_TRUE(server.listen());
        identity->uid =
            server.addAccount(QStringLiteral("a@example.org"), QStringLiteral("pw-123456"));
        store = makeStore(identity);
    }
    std::unique_ptr<FirestoreDocumentStore> makeStore(std::shared_ptr<CloudIdentity> who,
                                                      FirestoreOptions options = fastOptions()) {
        plugins::CloudConfig config;
        config.projectId = server.projectId();
        config.apiKey = server.apiKey();
        config.firestoreOrigin = QUrl(server.baseUrl());
        return std::make_unique<FirestoreDocumentStore>(config, std::move(who), options);
    }
    static FirestoreOptions fastOptions() {
        FirestoreOptions o;
        o.requestTimeout = std::chrono::milliseconds(2000);
        o.pollInterval = std::chrono::milliseconds(40);
        // The 300 ms waits of the listener tests are longer than this, so a listener still polling
        // would ask again within them.
        o.maxPollInterval = std::chrono::milliseconds(160);
        o.transactionRetryDelay = std::chrono::milliseconds(5);
        return o;
    }
    template <class T> T run(QCoro::Task<T> task) {
        return tessaly::test::runTask(std::move(task));
    }
    // The code of the CloudException the task fails with, "" when it succeeds.
    template <class T> QString codeOf(QCoro::Task<T> task) {
        try {
            tessaly::test::runTask(std::move(task));
        } catch (const CloudException& e) {
            return e.code();
        }
        return {};
    }

    // Declared first because identity keeps a reference to it: members are destroyed in reverse
    // order, the store first and the server last.
    tessaly::cloud::CloudServer server;
    std::shared_ptr<ServerIdentity> identity = std::make_shared<ServerIdentity>(server);
    std::unique_ptr<FirestoreDocumentStore> store;
};

inline tessaly::cloud::Json wireInt(int n) {
    return tessaly::cloud::Json{{"integerValue", std::to_string(n)}};
}
inline tessaly::cloud::Json wireText(const char* s) {
    return tessaly::cloud::Json{{"stringValue", s}};
}

} // namespace tessaly::app::cloud::test
