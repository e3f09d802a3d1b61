/*
 * Exercises the vault that keeps a shared phone's parent and child tokens. The record itself sits
 * in secure storage, while the locked, discarded and return-pending flags sit in preferences, so
 * the tests check both sides after a call. Marking a return also moves the process-wide state in
 * `SessionScopeChanges`, which is why revisions are compared with a value taken inside the same
 * test. Failures are produced by swapping the default storage or preferences for ones that
 * misbehave, or by listing a key in the fixture's fail sets.
 */
#include "app/services/scope_changes.h"
#include "app/services/shared_phone_vault.h"
#include "tests/family_kid_mode/kid_mode_fixture.h"

namespace tessaly::test {
namespace {

class SharedPhoneVaultTest : public SessionTest {
protected:
    std::optional<Json> readVault() { return runTask(SharedPhoneVault::read()); }
    // An empty string means the task finished without an error. Only `SharedPhoneVaultError` is
    // turned into text; another exception type passes through to the test.
    QString failureOf(QCoro::Task<void> task) {
        try {
            runTask(std::move(task));
        } catch (const SharedPhoneVaultError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(SharedPhoneVaultTest, SaveKeepsTheRecordAndLocksOnlyAfterReadingItBack) {
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    // Set beforehand so that the check for false further down proves that saving resets the mark,
    // rather than finding it untouched.
    runTask(prefs->setBool(shared_phone_keys::discarded, true));

    runTask(SharedPhoneVault::save(sampleVaultRecord()));

    EXPECT_EQ(readVault(), sampleVaultRecord());
    EXPECT_EQ(runTask(SharedPhoneVault::childToken()), QStringLiteral("child.token.sig"));
    EXPECT_TRUE(runTask(SharedPhoneVault::locked()));
    EXPECT_EQ(prefs->getBool(shared_phone_keys::discarded), false);
    // Nothing of the record reaches the preferences or the log.
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("parent.token.sig")));
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("child.token.sig")));
}

TEST_F(SharedPhoneVaultTest, AStoreThatDoesNotKeepTheRecordLeavesThePhoneUnlocked) {
    // This store loses the record and the next one has its writes set to fail. Both must end in
    // the same message, so a caller need not tell them apart.
    auto dropping = std::make_shared<DroppingSecureStorage>();
    setDefaultSecureStorage(dropping);
    EXPECT_EQ(failureOf(SharedPhoneVault::save(sampleVaultRecord())),
              QStringLiteral("Secure parent storage unavailable"));
    // Checks that the key is absent, not just false: the lock must not be written first and taken
    // back later, or a crash in between would leave a locked phone with no record to return to.
    EXPECT_FALSE(prefs->containsKey(shared_phone_keys::locked));

    auto failing = std::make_shared<plugins::MemorySecureStorage>();
    failing->failWrites.insert(QStringLiteral("*"));
    setDefaultSecureStorage(failing);
    EXPECT_EQ(failureOf(SharedPhoneVault::save(sampleVaultRecord())),
              QStringLiteral("Secure parent storage unavailable"));
    EXPECT_FALSE(prefs->containsKey(shared_phone_keys::locked));
}

TEST_F(SharedPhoneVaultTest, ReadGivesNothingForDiscardedMissingOrMalformedRecords) {
    const QString key = shared_phone_keys::vault;
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool discarded;
        bool readFails;
    };
    // The last two rows store a well-formed record, so an empty result there can come only from
    // the failing read or the discarded mark. The two before them fail on content: one does not
    // parse, the other parses to a list instead of an object.
    const Case cases[] = {
        {"never written", std::nullopt, false, false},
        {"not JSON", QStringLiteral("{child"), false, false},
        {"a list", QStringLiteral("[1,2]"), false, false},
        {"unreadable store", QStringLiteral("{\"childToken\":\"c\"}"), false, true},
        {"discarded", QStringLiteral("{\"childToken\":\"c\"}"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one storage, so leftovers from the row before must go. The discarded mark
        // needs no clearing because each row writes it, false included.
        secure->values.clear();
        secure->failReads.clear();
        if (c.stored)
            secure->values.insert(key, *c.stored);
        if (c.readFails)
            secure->failReads.insert(key);
        runTask(prefs->setBool(shared_phone_keys::discarded, c.discarded));
        EXPECT_EQ(readVault(), std::nullopt);
        EXPECT_EQ(runTask(SharedPhoneVault::childToken()), std::nullopt);
    }
}

TEST_F(SharedPhoneVaultTest, AFailedDeletionStaysDiscardedAndIsRetriedAtStartAndBeforeSaving) {
    runTask(SharedPhoneVault::save(sampleVaultRecord()));
    runTask(SharedPhoneVault::markReturnPending());
    secure->failRemoves.insert(shared_phone_keys::vault);

    // Must finish without throwing even though the removal fails; the discarded mark is what then
    // hides the record that is left behind.
    runTask(SharedPhoneVault::clear());

    EXPECT_TRUE(secure->values.contains(shared_phone_keys::vault)); // the old record is still there
    EXPECT_EQ(readVault(), std::nullopt);
    EXPECT_FALSE(runTask(SharedPhoneVault::locked()));
    EXPECT_FALSE(prefs->containsKey(shared_phone_keys::returnPending));
    EXPECT_FALSE(SessionScopeChanges::protectedReturnPending());
    // The key is spelled out instead of taken from the constant, so changing the name under which
    // phones store the mark fails here.
    EXPECT_TRUE(prefFlag("family_shared_phone_discarded_v1"));

    secure->failRemoves.clear();
    runTask(SharedPhoneVault::retryDiscardedDeletion());
    EXPECT_FALSE(secure->values.contains(shared_phone_keys::vault));

    // Before a new save the stale record is deleted first.
    secure->values.insert(shared_phone_keys::vault, QStringLiteral("{\"childToken\":\"old\"}"));
    // A baseline, because the earlier save has already written. Replacing a stale record may add
    // exactly one write.
    const int writesBefore = secure->writes;
    runTask(SharedPhoneVault::save(sampleVaultRecord(QStringLiteral("new.child.sig"))));
    EXPECT_EQ(secure->writes, writesBefore + 1);
    EXPECT_EQ(runTask(SharedPhoneVault::childToken()), QStringLiteral("new.child.sig"));
}

TEST_F(SharedPhoneVaultTest, MarkingTheReturnTwiceBumpsTheRevisionOnce) {
    runTask(SharedPhoneVault::save(sampleVaultRecord()));
    // Taken after the save, so that only the marking is measured. Starting from 4, the first mark
    // gives 5 and the second leaves it at 5.
    const int before = SessionScopeChanges::revision();
    runTask(SharedPhoneVault::markReturnPending());
    const int afterFirst = SessionScopeChanges::revision();
    runTask(SharedPhoneVault::markReturnPending());

    EXPECT_EQ(afterFirst, before + 1);
    EXPECT_EQ(SessionScopeChanges::revision(), afterFirst);
    EXPECT_TRUE(prefFlag("family_shared_phone_return_pending_v1"));
    EXPECT_TRUE(SessionScopeChanges::protectedReturnPending());
}

TEST_F(SharedPhoneVaultTest, AReturnMarkThatCannotBeStoredFailsAndChangesNothing) {
    auto refusing = std::make_shared<RefusingPreferences>();
    refusing->refused.insert(shared_phone_keys::returnPending);
    Preferences::setInstance(refusing);
    // The refused write has to come before the in-memory flag and the revision move; if either
    // moved first, the two checks at the end would see a return that was never stored.
    const int before = SessionScopeChanges::revision();

    EXPECT_EQ(failureOf(SharedPhoneVault::markReturnPending()),
              QStringLiteral("Could not protect the parent return"));
    EXPECT_FALSE(SessionScopeChanges::protectedReturnPending());
    EXPECT_EQ(SessionScopeChanges::revision(), before);
}

} // namespace
} // namespace tessaly::test
