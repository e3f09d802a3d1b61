/*
 * Drives the account side of the cloud server over HTTP and checks the statuses, error codes and
 * tokens a client would see. The fixture gives each test a listening server and a wire that talks
 * to it. Account calls go through the wire, while the server object is used directly to seed
 * accounts, change settings, move the clock and inspect the outcome. Tokens from one answer feed
 * later requests, so the steps of the lifecycle test depend on their order. The last test sends no
 * requests: it reads the data file the server writes.
 */
#include "tests/cloud_server/wire.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::cloud::test {
namespace {

Json credentials(const char* email, const char* password) {
    return Json{{"email", email}, {"password", password}, {"returnSecureToken", true}};
}

// googletest builds a new fixture for each test, so accounts, settings and clock shifts made in
// one do not reach the next. The server is declared before the wire because members are
// initialised in that order and the wire is built from it.
class CloudAccounts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    CloudServer server;
    Wire wire{server};
};

TEST_F(CloudAccounts, SignInFailuresCarryTheServiceCodes) {
    server.addAccount(QStringLiteral("known@example.org"), QStringLiteral("right-pass"));
    server.addAccount(QStringLiteral("off@example.org"), QStringLiteral("right-pass"));
    server.setDisabled(QStringLiteral("off@example.org"), true);
    struct Row {
        const char* label;
        const char* verb;
        Json body;
        const char* code;
    };
    const Row rows[] = {
        {"wrong password", "signInWithPassword", credentials("known@example.org", "nope-nope"),
         "INVALID_PASSWORD"},
        {"unknown user", "signInWithPassword", credentials("who@example.org", "right-pass"),
         "EMAIL_NOT_FOUND"},
        {"disabled", "signInWithPassword", credentials("off@example.org", "right-pass"),
         "USER_DISABLED"},
        {"malformed e-mail", "signInWithPassword", credentials("not-an-address", "right-pass"),
         "INVALID_EMAIL"},
        {"e-mail in use", "signUp", credentials("KNOWN@example.org", "other-pass"), "EMAIL_EXISTS"},
        {"weak password", "signUp", credentials("new@example.org", "12345"),
         "WEAK_PASSWORD : Password should be at least 6 characters"},
        {"bad custom token", "signInWithCustomToken", Json{{"token", "a.b.c"}},
         "INVALID_CUSTOM_TOKEN"},
        {"reset for nobody", "sendOobCode",
         Json{{"requestType", "PASSWORD_RESET"}, {"email", "who@example.org"}}, "EMAIL_NOT_FOUND"},
        {"profile with a bad token", "update", Json{{"idToken", "x"}, {"displayName", "N"}},
         "INVALID_ID_TOKEN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const Answer a = wire.accounts(QString::fromLatin1(row.verb), row.body);
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(a.errorMessage(), row.code);
        EXPECT_EQ(a.json()["error"]["code"], 400);
    }

    // Above, a wrong password and an unknown address gave different codes. With this setting on,
    // both give the same one, so the answer no longer tells whether an address has an account.
    server.setEnumerationProtection(true);
    for (const char* email : {"known@example.org", "who@example.org"}) {
        const Answer a =
            wire.accounts(QStringLiteral("signInWithPassword"), credentials(email, "nope-nope"));
        EXPECT_EQ(a.errorMessage(), "INVALID_LOGIN_CREDENTIALS") << email;
    }
}

TEST_F(CloudAccounts, ApiKeyIsRequiredOnTheSignInOrigins) {
    // The final false sends the request without the API key, which gives 403. A key that is
    // present but wrong is a separate case and gives 400.
    const Answer missing =
        wire.accounts(QStringLiteral("signUp"), credentials("k@example.org", "secret-pass"), false);
    EXPECT_EQ(missing.status, 403);
    const Answer wrong =
        wire.send("POST", QStringLiteral("/v1/accounts:signUp?key=other"),
                  QByteArray::fromStdString(credentials("k@example.org", "secret-pass").dump()));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.errorStatus(), "INVALID_ARGUMENT");
    // The token endpoint takes a form-encoded body instead of JSON. Its missing key is reported
    // before the made-up refresh token is judged, hence 403.
    EXPECT_EQ(
        wire.send("POST", QStringLiteral("/v1/token"), "grant_type=refresh_token&refresh_token=x")
            .status,
        403);
    // Both refused sign-ups used this address, so a user id here would mean that one of them took
    // effect.
    EXPECT_FALSE(server.userIdFor(QStringLiteral("k@example.org")));
}

TEST_F(CloudAccounts, SessionLifecycle) {
    const Answer up =
        wire.accounts(QStringLiteral("signUp"), credentials("Pupil@Example.org", "first-pass"));
    ASSERT_EQ(up.status, 200) << up.body.toStdString();
    const Json session = up.json();
    const QString uid = QString::fromStdString(session["localId"]);
    EXPECT_EQ(session["email"], "pupil@example.org");
    EXPECT_EQ(session["expiresIn"], "3600");

    // The ID token is a signed JWT with the claims a client reads.
    const QList<QByteArray> parts = QByteArray::fromStdString(session["idToken"]).split('.');
    ASSERT_EQ(parts.size(), 3);
    // The claims are the middle one of the three dot-separated parts, as URL-safe Base64 of JSON.
    // Indexing it relies on the fatal size check above.
    const Json claims =
        Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString());
    EXPECT_EQ(claims["user_id"], uid.toStdString());
    EXPECT_EQ(claims["sub"], uid.toStdString());
    EXPECT_EQ(claims["email"], "pupil@example.org");
    EXPECT_EQ(claims["exp"].get<qint64>() - claims["iat"].get<qint64>(), 3600);

    const Answer named =
        wire.accounts(QStringLiteral("update"), Json{{"idToken", session["idToken"]},
                                                     {"displayName", "Thandi"},
                                                     {"returnSecureToken", true}});
    ASSERT_EQ(named.status, 200);
    EXPECT_EQ(server.displayNameOf(uid), QStringLiteral("Thandi"));
    const Answer looked =
        wire.accounts(QStringLiteral("lookup"), Json{{"idToken", session["idToken"]}});
    EXPECT_EQ(looked.json()["users"][0]["displayName"], "Thandi");

    const Answer in = wire.accounts(QStringLiteral("signInWithPassword"),
                                    credentials("pupil@example.org", "first-pass"));
    ASSERT_EQ(in.status, 200);
    EXPECT_EQ(in.json()["displayName"], "Thandi");
    EXPECT_EQ(in.json()["registered"], true);

    // Tokens made to expire early are refused, and a refresh gives a working one.
    server.setTokenLifetime(1);
    // The lifetime set just above applies to this new session. Moving the server's clock on by 5
    // seconds then puts a token of 1 second past its end without the test having to sleep.
    const Json shortLived = wire.accounts(QStringLiteral("signInWithPassword"),
                                          credentials("pupil@example.org", "first-pass"))
                                .json();
    EXPECT_EQ(shortLived["expiresIn"], "1");
    server.advanceClock(std::chrono::seconds(5));
    const QByteArray stale = QByteArray::fromStdString(shortLived["idToken"]);
    // The document /a/b does not exist, and that is useful: the stale token is stopped with 401,
    // while the refreshed one gets as far as 404 for the same path.
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/a/b"), nullptr, stale).status, 401);
    EXPECT_EQ(wire.accounts(QStringLiteral("lookup"), Json{{"idToken", stale.toStdString()}})
                  .errorMessage(),
              "TOKEN_EXPIRED");
    // Restored before the refresh, so that the new ID token does not get the one-second lifetime
    // too.
    server.setTokenLifetime(3600);
    const Answer refreshed = wire.refresh(QString::fromStdString(shortLived["refreshToken"]));
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
    EXPECT_EQ(refreshed.json()["user_id"], uid.toStdString());
    EXPECT_EQ(refreshed.json()["token_type"], "Bearer");
    EXPECT_EQ(wire.documents("GET", QStringLiteral("/a/b"), nullptr,
                             QByteArray::fromStdString(refreshed.json()["id_token"]))
                  .status,
              404);
    EXPECT_EQ(wire.refresh(QStringLiteral("not-issued")).errorMessage(), "INVALID_REFRESH_TOKEN");

    const Answer reset =
        wire.accounts(QStringLiteral("sendOobCode"),
                      Json{{"requestType", "PASSWORD_RESET"}, {"email", "pupil@example.org"}});
    EXPECT_EQ(reset.status, 200);
    EXPECT_EQ(server.passwordResetsFor(QStringLiteral("pupil@example.org")), 1);
}

TEST_F(CloudAccounts, CustomTokenSignInCreatesTheUserOnce) {
    // The id given here comes back as user_id, and the extra claims are copied into the ID token
    // beside it.
    const QString token =
        server.mintCustomToken(QStringLiteral("family-42"), Json{{"role", "parent"}});
    const Answer first = wire.accounts(QStringLiteral("signInWithCustomToken"),
                                       Json{{"token", token.toStdString()}});
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    EXPECT_EQ(first.json()["isNewUser"], true);
    const QList<QByteArray> parts = QByteArray::fromStdString(first.json()["idToken"]).split('.');
    const Json claims =
        Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString());
    EXPECT_EQ(claims["user_id"], "family-42");
    EXPECT_EQ(claims["role"], "parent");
    EXPECT_EQ(
        wire.accounts(QStringLiteral("signInWithCustomToken"), Json{{"token", token.toStdString()}})
            .json()["isNewUser"],
        false);

    // Signed by anyone else: refused.
    CloudServer other;
    // The user id already exists on the first server, so the refusal cannot be put down to an
    // unknown user.
    const QString foreign = other.mintCustomToken(QStringLiteral("family-42"));
    EXPECT_EQ(wire.accounts(QStringLiteral("signInWithCustomToken"),
                            Json{{"token", foreign.toStdString()}})
                  .errorMessage(),
              "INVALID_CUSTOM_TOKEN");
}

TEST(CloudAccountsStore, PasswordsAreKeptOnlyAsSaltedHashes) {
    QTemporaryDir dir;
    CloudServerOptions options;
    options.dataFile = dir.filePath(QStringLiteral("state.json"));
    CloudServer server(options);
    server.addAccount(QStringLiteral("a@example.org"), QStringLiteral("same-password"));
    server.addAccount(QStringLiteral("b@example.org"), QStringLiteral("same-password"));
    QFile file(options.dataFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read while the server is still alive, so the accounts must be on disk by the time addAccount
    // returns.
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("same-password"));
    EXPECT_FALSE(stored.contains(QByteArray("same-password").toBase64()));
    const Json state = Json::parse(stored.toStdString());
    const Json& accounts = state["auth"]["accounts"];
    ASSERT_EQ(accounts.size(), 2u);
    // Both accounts have the same password, so equal hashes would mean that the salt is missing or
    // shared.
    EXPECT_NE(accounts[0]["passwordHash"], accounts[1]["passwordHash"]);
}

} // namespace
} // namespace tessaly::cloud::test
