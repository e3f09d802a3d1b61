/*
 * Runs a CloudAuthClient against an HTTP test server owned by the fixture, with an in-memory
 * secure store beside it. Calls return tasks which runTask drives to their end, and codeOf turns a
 * CloudException into its code so that refusals compare as text. The server holds the accounts,
 * takes injected faults and counts requests, so a test can judge both the client's answer and the
 * traffic behind it. Store, clock skew and log are shared by the clients a test makes, which lets
 * a second client stand for a later run of the application.
 */
#include "app/cloud/cloud_auth_client.h"
#include "app/cloud/cloud_error.h"
#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/cloud_server/cloud_server.h"
#include "tests/support/coro.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tessaly::app::cloud {
namespace {

using tessaly::cloud::CloudFault;
using tessaly::cloud::CloudServer;

const QString kEmail = s("parent@example.org");
const QString kPassword = s("right-pass-1");

// The code of the CloudException the task fails with; empty when it succeeds.
template <class T> QString codeOf(QCoro::Task<T> task) {
    // Only CloudException is turned into a code; another exception passes through and fails the
    // calling test. The task's value is thrown away, so a test that needs the user or the token
    // calls runTask itself.
    try {
        test::runTask(std::move(task));
    } catch (const CloudException& e) {
        return e.code();
    }
    return {};
}

// GoogleTest builds a new fixture for each test, so accounts, stored records, clock skew and
// captured lines do not carry over from one test to the next.
class CloudAuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on against
        // a server that is not listening.
        ASSERT_TRUE(server.listen());
        uid = server.addAccount(kEmail, kPassword, s("Parent"));
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    // The sink captures this and writes to log, so it has to be emptied while the fixture still
    // exists.
    void TearDown() override { setDebugLogSink({}); }

    plugins::CloudConfig config() const {
        plugins::CloudConfig c;
        c.projectId = server.projectId();
        c.apiKey = server.apiKey();
        // One server answers for all three origins, so sign-in and token requests are told apart
        // by path: accounts:signInWithPassword against /v1/token.
        c.authOrigin = c.tokenOrigin = c.firestoreOrigin = QUrl(server.baseUrl());
        return c;
    }

    // Clients made here get the same store, so a second one finds the record the first one wrote.
    std::unique_ptr<CloudAuthClient>
    makeClient(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        CloudAuthOptions o;
        o.config = config();
        o.secureStore = store;
        o.timeout = timeout;
        // skewMs is read at each call of the clock, not when the client is made, so advance() also
        // reaches clients that already exist. The lambda holds this, so a client must not use its
        // clock after the fixture is gone.
        o.clock = [this] { return QDateTime::currentMSecsSinceEpoch() + skewMs; };
        return std::make_unique<CloudAuthClient>(std::move(o));
    }

    // Both clocks move on, so the ID token the client holds has run out for both.
    void advance(std::chrono::seconds by) {
        server.advanceClock(by);
        // Two hours add 7,200,000 to skewMs. If only the server moved, the client would still take
        // its old token for fresh; if only the client moved, the server would still take the old
        // token and a missing refresh would go unseen.
        skewMs += std::chrono::milliseconds(by).count();
    }

    void expectNoSecretLogged(const QStringList& secrets) const {
        for (const QString& line : log) {
            // An empty secret is passed over because contains() is true for an empty text and
            // would fail on each line. A test therefore checks that a token it read is not empty
            // before it passes the token here.
            for (const QString& secret : secrets)
                EXPECT_FALSE(!secret.isEmpty() && line.contains(secret)) << line.toStdString();
        }
    }

    // Reads the record straight from the store, past the client. A record that does not parse
    // gives an empty text, so the caller has to check for that first.
    QString storedRefreshToken() const {
        const auto record =
            json::parse(store->values.value(s(CloudAuthClient::kStoreKey)).toUtf8());
        return record ? json::readString(*record, {"refreshToken"}, QString()) : QString();
    }

    CloudServer server;
    QString uid;
    // Shared with the clients through their options, so a test can plant a record, look at it or
    // make a write fail without going through a client.
    std::shared_ptr<plugins::MemorySecureStorage> store =
        std::make_shared<plugins::MemorySecureStorage>();
    qint64 skewMs = 0;
    QStringList log;
};

TEST_F(CloudAuthTest, RefusedSignInsCarryTheCodesTheScreensReadAndLeaveNobodySignedIn) {
    server.addAccount(s("off@example.org"), kPassword);
    server.setDisabled(s("off@example.org"), true);
    auto client = makeClient();
    struct Row {
        const char* label;
        // A function rather than a task, because a QCoro task starts running when it is created:
        // tasks kept in the table would all be under way before the first row is checked.
        std::function<QCoro::Task<std::optional<CloudUser>>()> call;
        const char* code;
    };
    // The returned lambda outlives this call, so it copies the two pointers, which stay valid
    // because they point to string literals, and refers to the client of the test itself.
    auto signIn = [&](const char* email, const char* password) {
        return [&client, email, password] {
            return client->signInWithEmailAndPassword(s(email), s(password));
        };
    };
    const Row rows[] = {
        {"wrong password", signIn("parent@example.org", "bad-secret-9"), "wrong-password"},
        {"unknown user", signIn("nobody@example.org", "right-pass-1"), "user-not-found"},
        {"disabled", signIn("off@example.org", "right-pass-1"), "user-disabled"},
        {"malformed e-mail", signIn("not-an-address", "right-pass-1"), "invalid-email"},
        {"e-mail in use",
         [&] {
             // Differs from the fixture's account only in letter case, so the row also requires
             // that case does not make an address new.
             return client->createUserWithEmailAndPassword(s("PARENT@example.org"),
                                                           s("other-pass"));
         },
         "email-already-in-use"},
        {"weak password",
         [&] { return client->createUserWithEmailAndPassword(s("new@example.org"), s("12345")); },
         "weak-password"},
        {"bad custom token", [&] { return client->signInWithCustomToken(s("a.b.c")); },
         "invalid-custom-token"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(codeOf(row.call()), s(row.code));
        // One client goes through all the rows, so a user left behind by a refusal would show
        // here.
        EXPECT_FALSE(client->currentUser());
    }
    // Counted over all seven rows: a refusal must not write a record.
    EXPECT_EQ(store->writes, 0);

    // The first row's wrong password gave wrong-password; with this setting the same password
    // gives invalid-credential, so a screen has to understand both codes.
    server.setEnumerationProtection(true);
    EXPECT_EQ(codeOf(client->signInWithEmailAndPassword(kEmail, s("bad-secret-9"))),
              s("invalid-credential"));

    plugins::CloudConfig wrongKey = config();
    wrongKey.apiKey = s("not-the-key");
    // E-mail and password are right here, so the key alone can be the reason for the refusal. The
    // options after the store keep their defaults.
    CloudAuthClient other({wrongKey, store});
    EXPECT_EQ(codeOf(other.signInWithEmailAndPassword(kEmail, kPassword)), s("invalid-api-key"));
    expectNoSecretLogged({kPassword, s("bad-secret-9"), s("not-the-key"), server.apiKey()});
}

TEST_F(CloudAuthTest, TransportFailuresAreNetworkFailuresNeverACrash) {
    // The time-out row waits for the full limit, so 400 ms instead of the usual 3000 keeps the
    // test short.
    auto client = makeClient(std::chrono::milliseconds(400));
    struct Row {
        const char* label;
        CloudFault fault;
        // How many matching requests meet the fault. One is enough where the client gives up after
        // the first failure; the dropped connection needs more, since a repeat must not reach a
        // working server.
        int times = 1;
    };
    const Row rows[] = {
        {"time-out", CloudFault::hang()},
        {"HTML 502", CloudFault::html(502)},
        {"cut body", CloudFault::cutBody()},
        // The network layer sends once more on a fresh connection when a reused one closes.
        {"closed without an answer", CloudFault::drop(), 3},
        {"503 without the service's error", CloudFault::html(503)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        server.failNext(s("POST"), s("accounts:signInWithPassword"), row.fault, row.times);
        EXPECT_EQ(codeOf(client->signInWithEmailAndPassword(kEmail, kPassword)),
                  s("network-request-failed"));
        EXPECT_FALSE(client->currentUser());
        // A fault armed for three requests may have some left over, and those would hit the next
        // row.
        server.clearFaults();
    }

    server.setReachable(false);
    EXPECT_EQ(codeOf(client->signInWithEmailAndPassword(kEmail, kPassword)),
              s("network-request-failed"))
        << "refused connection";
    EXPECT_EQ(codeOf(client->sendPasswordResetEmail(kEmail)), s("network-request-failed"));
    server.setReachable(true);
    // The same client must work again once the server is back; the empty code means the sign-in
    // succeeded.
    EXPECT_EQ(codeOf(client->signInWithEmailAndPassword(kEmail, kPassword)), QString());
}

TEST_F(CloudAuthTest, ASignInKeepsTheRefreshTokenOnlyInTheSecureStore) {
    auto client = makeClient();
    const auto user = test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uid, uid);
    EXPECT_EQ(user->email, kEmail);
    EXPECT_EQ(user->displayName, s("Parent"));
    EXPECT_EQ(client->currentUserId(), uid);

    const QString refresh = storedRefreshToken();
    EXPECT_FALSE(refresh.isEmpty());
    const QString idToken = test::runTask(client->idToken());
    EXPECT_FALSE(idToken.isEmpty());
    EXPECT_FALSE(store->values.value(s(CloudAuthClient::kStoreKey)).contains(idToken))
        << "the ID token stays in memory";
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 0) << "a fresh token needs no refresh";
    expectNoSecretLogged({kPassword, refresh, idToken});

    // A later run takes the user back from the store and gets a token through the refresh.
    auto nextRun = makeClient();
    test::runTask(nextRun->restore());
    EXPECT_EQ(nextRun->currentUserId(), uid);
    EXPECT_EQ(nextRun->currentUser()->email, kEmail);
    EXPECT_FALSE(test::runTask(nextRun->idToken()).isEmpty());
    // The first client added no token request, so this one belongs to the second client, which had
    // the stored record but no ID token.
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 1);
}

TEST_F(CloudAuthTest, ASecureStoreThatRefusesTheWriteLeavesTheSignInForThisRunOnly) {
    store->failWrites.insert(s("*"));
    auto client = makeClient();
    // The refused write must not turn into a refused sign-in: the user is returned and stays
    // current, and what remains of the failure is the missing record and a log line.
    ASSERT_TRUE(test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword)));
    EXPECT_EQ(client->currentUserId(), uid);
    EXPECT_FALSE(store->values.contains(s(CloudAuthClient::kStoreKey)));
    // QStringList::contains compares whole entries, so the logged line has to match this text
    // exactly.
    EXPECT_TRUE(log.contains(
        s("[cloud-auth] the sign-in could not be kept on this device; it lasts for this run")));
}

TEST_F(CloudAuthTest, AnExpiredIdTokenIsRefreshedOnceBeforeTheRequest) {
    auto client = makeClient();
    test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
    advance(std::chrono::hours(2));

    // The client has to notice the expiry by its own clock and refresh before it sends the update,
    // which brings the token count from 0 to 1.
    test::runTask(client->updateDisplayName(s("Thandi")));
    EXPECT_EQ(server.displayNameOf(uid), s("Thandi"))
        << "the update carried a token the server took";
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 1);
    EXPECT_EQ(client->currentUser()->displayName, s("Thandi"));
    test::runTask(client->idToken());
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 1) << "the new token is used, not refreshed";

    // Callers waiting at once share one refresh.
    advance(std::chrono::hours(2));
    // Both tasks are started before either is awaited, so the second call comes while the first
    // refresh is under way. Awaiting a before creating b would only show that a fresh token is
    // reused.
    auto a = client->idToken();
    auto b = client->idToken();
    const QString ta = test::runTask(std::move(a));
    const QString tb = test::runTask(std::move(b));
    EXPECT_EQ(ta, tb);
    // One more than before for two callers; separate refreshes would give 3.
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 2);

    test::runTask(client->idToken(true));
    EXPECT_EQ(server.count(s("POST"), s("/v1/token")), 3) << "a forced refresh always asks";
}

TEST_F(CloudAuthTest, ARefreshTokenTheServiceRefusesEndsTheSignIn) {
    // Planted by hand with a refresh token the server did not issue. restore() takes the record as
    // it stands, so u1 counts as signed in until the first idToken() has to refresh.
    store->values.insert(
        s(CloudAuthClient::kStoreKey),
        s(R"({"uid":"u1","email":"a@example.org","displayName":"","refreshToken":"revoked"})"));
    auto client = makeClient();
    test::runTask(client->restore());
    EXPECT_EQ(client->currentUserId(), s("u1"));
    EXPECT_EQ(codeOf(client->idToken()), s("invalid-user-token"));
    EXPECT_FALSE(client->currentUser());
    // The record goes together with the user in memory; if it stayed, the next restore() would
    // bring back a sign-in that can no longer get a token.
    EXPECT_FALSE(store->values.contains(s(CloudAuthClient::kStoreKey)));

    // An unreadable record is dropped rather than half-restored.
    store->values.insert(s(CloudAuthClient::kStoreKey), s("{not json"));
    test::runTask(client->restore());
    EXPECT_FALSE(client->currentUser());
    EXPECT_FALSE(store->values.contains(s(CloudAuthClient::kStoreKey)));
}

TEST_F(CloudAuthTest, AfterSignOutNothingIsSignedInOnThisDevice) {
    auto client = makeClient();
    test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
    // Forgets the sign-in's own request, so the check below sees only what signOut() sends.
    server.clearRequests();
    test::runTask(client->signOut());
    EXPECT_TRUE(server.requests().isEmpty()) << "signing out is local forgetting";
    EXPECT_FALSE(client->currentUser());
    EXPECT_TRUE(client->currentUserId().isEmpty());
    EXPECT_EQ(codeOf(client->idToken()), s("unauthenticated"));
    EXPECT_EQ(codeOf(client->updateDisplayName(s("X"))), s("unauthenticated"));
    EXPECT_FALSE(store->values.contains(s(CloudAuthClient::kStoreKey)));
    auto nextRun = makeClient();
    test::runTask(nextRun->restore());
    EXPECT_FALSE(nextRun->currentUser());
}

TEST_F(CloudAuthTest, ARefreshThatEndsAfterSignOutDoesNotBringTheUserBack) {
    auto client = makeClient();
    test::runTask(client->signInWithEmailAndPassword(kEmail, kPassword));
    advance(std::chrono::hours(2));
    // Holds the token answer back, so that signOut() is done while the refresh is still waiting.
    server.failNext(s("POST"), s("/v1/token"), CloudFault::delay(300));
    auto pending = client->idToken();
    test::runTask(client->signOut());
    // The late answer has to be dropped: the waiting caller fails, and neither the user nor the
    // stored record may be written again.
    EXPECT_EQ(codeOf(std::move(pending)), s("unauthenticated"));
    EXPECT_FALSE(client->currentUser());
    EXPECT_FALSE(store->values.contains(s(CloudAuthClient::kStoreKey)));
}

TEST_F(CloudAuthTest, CustomTokenSignInNewAccountsAndPasswordResets) {
    auto client = makeClient();
    const auto custom =
        test::runTask(client->signInWithCustomToken(server.mintCustomToken(s("google-user-7"))));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->uid, s("google-user-7")) << "the answer names no user: the token does";
    EXPECT_EQ(client->currentUserId(), s("google-user-7"));

    // The client is still signed in as google-user-7 at this point, so the call also covers
    // replacing one user by another without a sign-out.
    const auto created = test::runTask(
        client->createUserWithEmailAndPassword(s("new@example.org"), s("long-enough")));
    ASSERT_TRUE(created);
    EXPECT_EQ(client->currentUserId(), created->uid) << "the new account replaces the one before";
    EXPECT_EQ(server.userIdFor(s("new@example.org")), created->uid);
    test::runTask(client->updateDisplayName(s("new@example.org")));
    EXPECT_EQ(server.displayNameOf(created->uid), s("new@example.org"));

    // The reset is asked for an address other than that of the signed-in user, so it does not
    // depend on who is signed in.
    test::runTask(client->sendPasswordResetEmail(kEmail));
    EXPECT_EQ(server.passwordResetsFor(kEmail), 1);
    EXPECT_EQ(codeOf(client->sendPasswordResetEmail(s("nobody@example.org"))), s("user-not-found"));
    EXPECT_EQ(codeOf(client->sendPasswordResetEmail(s("not-an-address"))), s("invalid-email"));
}

} // namespace
} // namespace tessaly::app::cloud
