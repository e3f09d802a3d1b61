/*
 * Checks that a login survives storing and reading, that damaged or half-written data never reads
 * as a partial session, and that the notifier keeps its state, the storage and the bound session
 * manager in step. The storage tests work through the shared Preferences instance, which one of
 * them swaps for a store that fails after a set number of writes. The notifier tests inject
 * coroutines that log their steps, so the order of device activation, deactivation and clearing
 * can be compared.
 */
#include "app/api/auth_api.h"
#include "app/core/async.h"
#include "app/session/session_manager.h"
#include "app/session/session_notifier.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "tests/auth/session_fixture.h"

#include <QSignalSpy>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

SessionData readStored(const std::shared_ptr<SessionStorage>& storage) {
    return test::runTask(storage->read());
}

// One list entry is deliberately no object, to check that reading keeps just the two learners.
api::AuthSession centreLogin() {
    api::AuthSession s;
    s.token = QStringLiteral("legacy-token");
    s.role = QStringLiteral("Guardian");
    s.franchiseSlug = QStringLiteral("hill");
    s.userSlug = QStringLiteral("u1");
    s.franchiseName = QStringLiteral("Hill Centre");
    s.displayName = QStringLiteral("Ann");
    s.guardianId = QStringLiteral("g1");
    s.studentSlugs = {QStringLiteral("s1"), QStringLiteral("s2")};
    s.linkedStudents = Json::array({Json{{"slug", "s1"}}, "not a learner", Json{{"slug", "s2"}}});
    return s;
}

class StorageTest : public test::SessionTest {
protected:
    SessionData read() { return readStored(storage); }

    std::shared_ptr<SessionStorage> storage = std::make_shared<SessionStorage>();
};

} // namespace

TEST_F(StorageTest, WriteThenReadGivesTheLoginBackAndClearRemovesOnlyItsKeys) {
    // A foreign key that has to outlive clear(), which would not hold if clearing emptied the
    // whole store.
    test::runTask(prefs->setString(QStringLiteral("unrelated"), QStringLiteral("kept")));
    test::runTask(storage->write(centreLogin()));
    const SessionData d = read();
    EXPECT_TRUE(d.isLoaded);
    EXPECT_TRUE(d.isAuthenticated);
    // The role comes back as written, with its capital letter; storage does not normalise it.
    EXPECT_EQ(d.role, "Guardian");
    EXPECT_EQ(d.franchiseId, "hill");
    EXPECT_EQ(d.userSlug, "u1");
    EXPECT_EQ(d.franchiseName, "Hill Centre");
    EXPECT_EQ(d.displayName, "Ann");
    EXPECT_EQ(d.guardianId, "g1");
    EXPECT_EQ(d.studentSlugs, (QStringList{"s1", "s2"}));
    ASSERT_EQ(d.linkedStudents.size(), 2) << "only the maps are learners";
    EXPECT_EQ(d.linkedStudents.at(1)["slug"], "s2");
    EXPECT_TRUE(nowhereInTheClear(QStringLiteral("legacy-token"))) << "the token is not a key";

    test::runTask(storage->clear());
    EXPECT_EQ(prefs->keys(), QStringList{"unrelated"});
    const SessionData cleared = read();
    // Loaded and signed in are separate: an empty store still counts as having been read.
    EXPECT_TRUE(cleared.isLoaded);
    EXPECT_FALSE(cleared.isAuthenticated);
}

TEST_F(StorageTest, ReadsSignedOutOrDropsOnlyWhatIsDamaged) {
    test::runTask(storage->write(centreLogin()));

    // A damaged learner list loses the learners and nothing else.
    for (const QString& bad :
         {QStringLiteral("{not json"), QStringLiteral("{\"slug\":\"s1\"}"), QStringLiteral("")}) {
        // The three values are broken JSON, valid JSON that is an object instead of a list, and an
        // empty text. Each costs the learners only.
        test::runTask(prefs->setString(session_keys::linkedStudentsJson, bad));
        const SessionData d = read();
        EXPECT_TRUE(d.isAuthenticated) << bad.toStdString();
        EXPECT_TRUE(d.linkedStudents.isEmpty()) << bad.toStdString();
        EXPECT_EQ(d.franchiseId, "hill");
    }

    // The other keys are still stored, so the role alone decides whether there is a session.
    test::runTask(prefs->setString(session_keys::role, QString()));
    EXPECT_FALSE(read().isAuthenticated) << "an empty role is no session";
    EXPECT_TRUE(read().isLoaded);

    // Restores the role first, so that the signed-out answer below is due to Kid Mode and not to
    // the empty role.
    test::runTask(prefs->setString(session_keys::role, QStringLiteral("Guardian")));
    lockKidMode(test::accountToken("child", "t"));
    const SessionData kid = read();
    EXPECT_FALSE(kid.isAuthenticated) << "Kid Mode holds the phone";
    EXPECT_TRUE(kid.franchiseId.isEmpty());
}

namespace {

// The memory store that fails every preference write after the first few: by throwing, as a
// process killed part-way leaves it, or by answering false.
class FailingPreferences : public Preferences {
public:
    FailingPreferences(std::shared_ptr<Preferences> inner, int writesLeft, bool throwing)
        : inner_(std::move(inner)), writesLeft_(writesLeft), throwing_(throwing) {}
    std::optional<QVariant> value(const QString& key) const override { return inner_->value(key); }
    QStringList keys() const override { return inner_->keys(); }
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        // The old value is compared before it is lowered: starting at 1, the first write sees 1
        // and passes, the second sees 0 and fails, and so does every later one.
        if (writesLeft_-- <= 0) {
            if (throwing_)
                throw std::runtime_error("killed");
            co_return false;
        }
        co_return co_await inner_->setValue(std::move(key), std::move(value));
    }
    // Removals are neither counted nor refused, so only writing is disturbed.
    QCoro::Task<bool> remove(QString key) override { return inner_->remove(std::move(key)); }

private:
    std::shared_ptr<Preferences> inner_;
    int writesLeft_;
    bool throwing_;
};

} // namespace

TEST_F(StorageTest, AWriteCutShortReadsAsSignedOutAndAFailedWriteIsReported) {
    for (const bool throwing : {true, false}) {
        SCOPED_TRACE(throwing ? "killed" : "refused");
        // An earlier session is stored; the next sign-in's write stops after its first key.
        Preferences::setInstance(prefs);
        // Written through the plain store, which the line above puts back because the previous
        // round left the failing one installed.
        test::runTask(storage->write(centreLogin()));
        // One write is allowed, so the new login gets exactly its first key into the store.
        auto failing = std::make_shared<FailingPreferences>(prefs, 1, throwing);
        Preferences::setInstance(failing);
        api::AuthSession next = centreLogin();
        next.franchiseSlug = QStringLiteral("dale");
        // Emptied so that the message checked below can come only from the write that follows.
        log.clear();
        // Both kinds of failure must surface as an exception, including the one where the store
        // merely answers false.
        EXPECT_ANY_THROW(test::runTask(storage->write(next)));
        EXPECT_EQ(prefs->getString(session_keys::franchiseSlug), QStringLiteral("dale"));
        const SessionData d = read();
        EXPECT_TRUE(d.isLoaded);
        // The new centre now sits beside whatever is left of the earlier login; reading must not
        // join the two into one session.
        EXPECT_FALSE(d.isAuthenticated) << "no signed-in session with part of its data";
        if (!throwing)
            EXPECT_TRUE(log.contains("[session] could not store session_user_slug"))
                << log.join(QStringLiteral("\n")).toStdString();
    }
}

namespace {

class NotifierTest : public test::SessionTest {
protected:
    SessionNotifier::Dependencies deps() {
        SessionNotifier::Dependencies d;
        d.storage = storage;
        // Reads the member on each call, so a test can change the verdict while the notifier is
        // alive.
        d.sessionRejected = [this] { return rejected; };
        d.activateDevice = [this]() -> QCoro::Task<void> {
            steps << "activate";
            // Activation fails on purpose, to show that a login stands without it. The step is
            // logged first so that a test can wait for the attempt.
            throw std::runtime_error("offline");
            co_return;
        };
        d.deactivateDevice = [this]() -> QCoro::Task<void> {
            // Records the shared state at the moment of deactivation, since it may look different
            // once logout has returned.
            steps
                << QStringLiteral("deactivate signedOut=%1").arg(SessionScopeChanges::signedOut());
            if (hangDeactivate) {
                // The local copy lives in the coroutine frame and keeps the gate alive if the
                // fixture is destroyed while the wait is still pending.
                const std::shared_ptr<async::Gate> gate = testEnds;
                co_await gate->wait();
            }
        };
        d.clearAuthSession = [this]() -> QCoro::Task<void> {
            steps << "clear";
            co_await storage->clear();
        };
        // Keeps the logout test short, as its deactivation does not finish by itself.
        d.deactivateTimeout = 200ms;
        return d;
    }

    // A hanging deactivation ends with the test rather than outliving it.
    void TearDown() override {
        // Opened before the base class tears down, so a suspended deactivation can resume while
        // the fixture still exists.
        testEnds->open();
        test::SessionTest::TearDown();
    }

    std::shared_ptr<SessionStorage> storage = std::make_shared<SessionStorage>();
    bool rejected = false;
    bool hangDeactivate = false;
    std::shared_ptr<async::Gate> testEnds = std::make_shared<async::Gate>();
    QStringList steps;
};

} // namespace

TEST_F(NotifierTest, HydrateApplyAndInvalidate) {
    SessionNotifier n(deps());
    EXPECT_FALSE(n.state().isLoaded);
    test::runTask(storage->write(centreLogin()));
    // A complete login is stored, so the signed-out state below can come only from the gate.
    rejected = true;
    test::runTask(n.hydrate());
    EXPECT_TRUE(n.state().isLoaded);
    EXPECT_FALSE(n.state().isAuthenticated) << "the gate's verdict wins over the stored session";
    rejected = false;
    test::runTask(n.hydrate());
    EXPECT_EQ(n.state().franchiseId, "hill");

    // A blank e-mail keeps the last one; the bound manager follows the new session.
    test::runTask(prefs->setString(SessionNotifier::kLastEmailKey, QStringLiteral("old@x.org")));
    auto manager = std::make_shared<SessionManager>(storage);
    SessionRuntime::bind(manager);
    // Attached after both hydrations, so the single signal counted below belongs to applySession.
    QSignalSpy changed(&n, &SessionNotifier::changed);
    api::AuthSession next = centreLogin();
    next.franchiseSlug = QStringLiteral("dale");
    test::runTask(n.applySession(next, QStringLiteral("   ")));
    EXPECT_EQ(prefs->getString(SessionNotifier::kLastEmailKey), "old@x.org");
    EXPECT_EQ(n.state().franchiseId, "dale");
    EXPECT_EQ(readStored(storage).franchiseId, "dale");
    EXPECT_EQ(manager->session().centreId().value_or(QString()), "dale");
    EXPECT_EQ(changed.count(), 1);
    // Activation is not necessarily done when applySession returns, hence the wait. Its failure
    // appears only as a log entry.
    ASSERT_TRUE(test::waitUntil([&] { return steps.contains("activate"); }));
    EXPECT_TRUE(log.join('\n').contains("device activation deferred after login: "));

    test::runTask(n.applySession(next, QStringLiteral(" new@x.org ")));
    // The address is trimmed before it is stored.
    EXPECT_EQ(prefs->getString(SessionNotifier::kLastEmailKey), "new@x.org");

    // Returns the signed-out state and changes only what is in memory; the stored login is still
    // there afterwards.
    const SessionData out = n.invalidateLocalState();
    EXPECT_FALSE(out.isAuthenticated);
    EXPECT_TRUE(out.isLoaded);
    EXPECT_EQ(readStored(storage).franchiseId, "dale") << "invalidating touches no storage";
}

TEST_F(NotifierTest, LogoutLeavesTheScopeDeactivatesBrieflyAndClears) {
    test::runTask(storage->write(centreLogin()));
    // Deactivation now waits on a gate that opens in TearDown, so logout can move on only through
    // its 200 ms limit.
    hangDeactivate = true;
    SessionNotifier n(deps());
    test::runTask(n.hydrate());
    // Starts from a signed-in scope, so the signedOut=1 recorded below must have been set by
    // logout itself.
    SessionScopeChanges::sessionChanged(true);
    test::runTask(n.logout());
    // The scope is left before the device is deactivated, and clearing follows although
    // deactivation never completed.
    EXPECT_EQ(steps, (QStringList{"deactivate signedOut=1", "clear"}));
    EXPECT_FALSE(n.state().isAuthenticated);
    EXPECT_TRUE(n.state().isLoaded);
    EXPECT_FALSE(readStored(storage).isAuthenticated);
}
