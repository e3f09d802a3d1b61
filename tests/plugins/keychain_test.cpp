// The real secure store, in a private D-Bus session with an unlocked keyring.
#include "plugins/keychain_secure_storage.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/coro.h"
#include "tests/support/private_keyring.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(KeychainSecureStorage, WritesReadsAndDeletesInTheSystemStore) {
    // Outside the private session the test only launches this suite there, chosen by the filter,
    // and returns; the checks below run when insidePrivateKeyring is true.
    if (!test::insidePrivateKeyring()) {
        test::runInsidePrivateKeyring(QStringLiteral("KeychainSecureStorage.*"), 60000);
        return;
    }
    plugins::KeychainSecureStorage store(QStringLiteral("Tessaly-test"));
    test::runTask(store.write(QStringLiteral("k"), QStringLiteral("välue")));
    // The non-ASCII letter shows that the text encoding survives the round trip.
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), u"välue");
    test::runTask(store.remove(QStringLiteral("k")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("k"))), std::nullopt);
    test::runTask(store.remove(QStringLiteral("k"))); // absent: still fine
}

TEST(MemorySecureStorage, FailuresAreErrorsNotSilence) {
    plugins::MemorySecureStorage store;
    store.failWrites.insert(QStringLiteral("main_api_token"));
    EXPECT_THROW(test::runTask(store.write(QStringLiteral("main_api_token"), QStringLiteral("x"))),
                 plugins::SecureStorageError);
    // A refused write leaves no value behind, so a caller that caught the error cannot later read
    // back a token it was told had not been stored.
    EXPECT_TRUE(store.values.isEmpty());
}
