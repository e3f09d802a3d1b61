/*
 * Runs the pairing call, the home cache helpers and the player repository against a fake HTTP
 * server that records its requests. Pairing is followed along its whole path: the typed code is
 * parsed, refused locally or sent, and the answer is kept only if the session stayed the same
 * meanwhile. The in-memory secure storage is shared by the test, the server's handlers and the
 * client code, so a handler can change the session while a request is waiting. Rows of a table
 * share one fixture, so the loops clear what an earlier row left behind.
 */
#include "app/auth/token_store.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/player_client.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"
#include "app/session/session_auth.h"
#include "plugins/memory_secure_storage.h"
#include "tests/family_client/family_client_fixture.h"

#include <QTemporaryDir>
#include <QUuid>

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::runTask;

// Joins header, payload and signature in base64url without padding, the form a JWT has. The last
// part is a constant that is not computed from the other two, so these tokens suit only code that
// reads claims without verifying them.
QString tokenOf(const Json& claims) {
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256","typ":"JWT"})") + u'.' + part(json::dump(claims)) +
           QStringLiteral(".c2lnbmF0dXJl");
}

// The text depends on the two arguments alone, with no time or random part, so equal arguments
// give equal strings. The log check at the end of the pairing test relies on this when it builds
// the token again.
QString playerToken(const char* player = "kiran", const char* tenant = "tenant-a") {
    return tokenOf(Json{{"uid", std::string("player:") + player},
                        {"role", "player"},
                        {"loginMode", "player-pairing"},
                        {"playerId", player},
                        {"familyId", "fam-1"},
                        {"issuerUid", "parent-1"},
                        {"sessionId", "session-1"},
                        {"tenantId", tenant}});
}

// Shares tenant-a with the default player token, so a refusal of this one has to come from its
// other claims, such as the role or the absent playerId.
QString parentToken() {
    return tokenOf(Json{{"uid", "parent-1"}, {"role", "parent"}, {"tenantId", "tenant-a"}});
}

// GoogleTest builds a new fixture for each TEST_F, so storage and counter start empty in a test
// but carry over between the rows of one table.
class PlayerClient : public test::FamilyClientTest {
protected:
    // The same object is installed as the default storage, and this handle lets a test or a
    // handler edit the values directly, past TokenStore.
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    int cleanups = 0;

    void SetUp() override {
        test::FamilyClientTest::SetUp();
        setDefaultSecureStorage(secure);
    }

    // The callbacks capture the fixture, so the options must not outlive the test. clearLocal only
    // counts its runs and deletes nothing, so a missing token afterwards is not its doing.
    PairPlayerOptions pairing() {
        PairPlayerOptions o;
        o.clearLocal = [this]() -> QCoro::Task<void> {
            ++cleanups;
            co_return;
        };
        // The declared return type turns the sum into a string before the lambda returns. A
        // deduced type could be a string builder that still refers to the temporary address.
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        return o;
    }

    // Reads through a new TokenStore on each call and runs the coroutine to its end, so a test can
    // compare a plain optional, which is empty when no token is stored.
    std::optional<QString> storedMainToken() {
        TokenStore tokens;
        return runTask(tokens.readStoredMainToken());
    }
};

TEST_F(PlayerClient, PairingSecretsAreTenDigitsOrALowerCaseQrText) {
    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    // Outer blanks are dropped, but an inner one spoils the code, and the digits must number
    // exactly ten. The QR form needs its prefix at the very start, v1, and 64 lower-case hex
    // characters; the last row has 63.
    const std::pair<QString, std::optional<QString>> rows[] = {
        {QStringLiteral("  1234567890 \n"), QStringLiteral("1234567890")},
        {QStringLiteral("123456789"), std::nullopt},
        {QStringLiteral("12345678901"), std::nullopt},
        {QStringLiteral("12345 67890"), std::nullopt},
        {QStringLiteral("tessaly-player:v1:") + hex, hex},
        {QStringLiteral("tessaly-player:v1:") + hex.toUpper(), std::nullopt},
        {QStringLiteral("tessaly-player:v2:") + hex, std::nullopt},
        {QStringLiteral("x-tessaly-player:v1:") + hex, std::nullopt},
        {QStringLiteral("tessaly-player:v1:") + hex.left(63), std::nullopt},
    };
    for (const auto& [input, secret] : rows)
        EXPECT_EQ(pairingSecret(input), secret) << input.toStdString();
}

// One table for the whole road: what is refused locally, what the server says, and what a
// changed session does to the answer.
TEST_F(PlayerClient, PairingRedeemsACodeOnlyForAFreshSignedOutDevice) {
    const QString hex = QStringLiteral("fedcba9876543210").repeated(4);
    // Names what the handler does for a row. With none the client must refuse before sending;
    // bumps and signsIn change the session first and then still answer with a valid player token.
    enum class Server {
        none,
        ok,
        created,
        tooMany,
        unavailable,
        parentToken,
        bumps,
        signsIn,
        notJson,
        drop
    };
    struct Row {
        const char* name;
        QString code;
        QString device;
        bool signedIn;
        Server server;
        QString message; // "" pairs
        // The HTTP status reported with the failure. It is set only where the server's status
        // itself is the reason, so refused input, a changed session and an unreadable answer leave
        // it empty.
        std::optional<int> status;
    };
    // Sits exactly on the length limit for a device name: 60 characters pair, and the row that
    // appends one more is refused without a request.
    const QString sixty = QString(60, u'a');
    const Row rows[] = {
        {"ten digits between blanks", QStringLiteral(" 1234567890 "), QStringLiteral(" Tablet "),
         false, Server::ok, QString(), std::nullopt},
        {"qr text", QStringLiteral("tessaly-player:v1:") + hex, sixty, false, Server::ok, QString(),
         std::nullopt},
        {"nine digits", QStringLiteral("123456789"), QStringLiteral("Tablet"), false, Server::none,
         client_text::kPairInput, std::nullopt},
        {"eleven digits", QStringLiteral("12345678901"), QStringLiteral("Tablet"), false,
         Server::none, client_text::kPairInput, std::nullopt},
        {"upper-case qr", QStringLiteral("tessaly-player:v1:") + hex.toUpper(),
         QStringLiteral("Tablet"), false, Server::none, client_text::kPairInput, std::nullopt},
        {"another prefix", QStringLiteral("other-player:v1:") + hex, QStringLiteral("Tablet"),
         false, Server::none, client_text::kPairInput, std::nullopt},
        {"61 characters", QStringLiteral("1234567890"), sixty + u'b', false, Server::none,
         client_text::kPairInput, std::nullopt},
        {"only blanks", QStringLiteral("1234567890"), QStringLiteral("   "), false, Server::none,
         client_text::kPairInput, std::nullopt},
        {"someone signed in", QStringLiteral("1234567890"), QStringLiteral("Tablet"), true,
         Server::none, client_text::kPairSignedIn, std::nullopt},
        {"201", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false, Server::created,
         client_text::kPairUnavailable, 201},
        {"429", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false, Server::tooMany,
         client_text::kPairTooMany, 429},
        {"404", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false, Server::unavailable,
         client_text::kPairUnavailable, 404},
        {"a parent's token", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false,
         Server::parentToken, client_text::kPairSessionChanged, std::nullopt},
        {"revision bump", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false,
         Server::bumps, client_text::kPairSessionChanged, std::nullopt},
        {"a sign-in meanwhile", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false,
         Server::signsIn, client_text::kPairSessionChanged, std::nullopt},
        {"not json", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false, Server::notJson,
         client_text::kPairOffline, std::nullopt},
        {"no answer", QStringLiteral("1234567890"), QStringLiteral("Tablet"), false, Server::drop,
         client_text::kPairOffline, std::nullopt},
    };
    QStringList log;
    // Installed before the first row, so the lines of failed and successful pairings alike are
    // collected for the search after the loop.
    setDebugLogSink([&log](const QString& line) { log << line; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        secure->values.clear();
        server.clearRequests();
        cleanups = 0;
        if (row.signedIn)
            runTask(TokenStore().saveToken(parentToken()));
        const QString minted = playerToken();
        // Registered anew for each row, because the handler refers to that row and carries its
        // minted token.
        server.on(
            QStringLiteral("POST"), QStringLiteral("/v1/player/pair"),
            [this, &row, minted](const test::RecordedRequest&) {
                switch (row.server) {
                // The body carries a good token, so this row shows that 200 alone counts as
                // success and another 2xx status is refused.
                case Server::created:
                    return FakeResponse::json(201, Json{{"token", json::toStd(minted)}});
                case Server::tooMany:
                    return FakeResponse::json(429, Json::object());
                case Server::unavailable:
                    return FakeResponse::json(404, Json{{"code", "PAIRING_UNAVAILABLE"}});
                case Server::parentToken:
                    return FakeResponse::json(200, Json{{"token", json::toStd(parentToken())}});
                // The change happens inside the handler, after the request was sent and before its
                // answer arrives. The client therefore has to compare the session from before the
                // call with the one after it.
                case Server::bumps:
                    SessionScopeChanges::sessionChanged(true);
                    return FakeResponse::json(200, Json{{"token", json::toStd(minted)}});
                // Writes the parent's token straight into the storage and raises no scope change
                // here, so the stored token itself has to reveal the sign-in.
                case Server::signsIn:
                    secure->values[token_keys::mainToken] = parentToken();
                    return FakeResponse::json(200, Json{{"token", json::toStd(minted)}});
                case Server::notJson:
                    return FakeResponse::text(200, "<html>");
                case Server::drop:
                    return FakeResponse::drop();
                default:
                    return FakeResponse::json(200, Json{{"token", json::toStd(minted)}});
                }
            });
        std::optional<int> status;
        // An empty message stands for success, so one comparison serves both the rows that pair
        // and the rows that fail.
        EXPECT_EQ(failureOf(pairPlayer(row.code, row.device, pairing()), &status), row.message);
        EXPECT_EQ(status, row.status);
        const bool local = row.server == Server::none;
        // The network layer may resend a request whose connection was dropped unanswered.
        if (row.server == Server::drop)
            EXPECT_GE(server.requests().size(), 1);
        else
            EXPECT_EQ(server.requests().size(), local ? 0 : 1);
        // Each row that gets as far as the server clears local data exactly once, even when the
        // connection is dropped, so the clearing does not hang on a good answer. Input refused
        // locally leaves the data alone.
        EXPECT_EQ(cleanups, local ? 0 : 1);
        if (row.message.isEmpty()) {
            EXPECT_EQ(storedMainToken(), minted);
            EXPECT_TRUE(TessalySessionAuth::instance().validationRequired());
            const auto& sent = server.requests()[0];
            EXPECT_FALSE(sent.header(QStringLiteral("Authorization")).has_value());
            EXPECT_EQ(sent.header(QStringLiteral("Content-Type")),
                      QStringLiteral("application/json"));
            const Json body = sent.json();
            // The parsed secret is sent, not the typed text: the QR row sends its 64 hex
            // characters without the prefix, and the first row its digits without the blanks.
            EXPECT_EQ(json::toQString(body["secret"]), pairingSecret(row.code).value());
            EXPECT_EQ(json::toQString(body["deviceName"]), row.device.trimmed());
            // Text that is no UUID parses to a null QUuid, which has no random version, so this
            // also catches a malformed id.
            EXPECT_EQ(QUuid(json::toQString(body["deviceId"])).version(), QUuid::Random);
            // Checks the order of the keys as well as their values. A Json type that sorted its
            // keys would put deviceId first.
            auto keys = body.items().begin();
            EXPECT_EQ(keys.key(), "secret");
        } else if (row.server == Server::signsIn) {
            EXPECT_EQ(storedMainToken(), parentToken()); // the player's credential is not kept
        } else if (!row.signedIn) {
            EXPECT_FALSE(storedMainToken().has_value());
        }
        // The session object is a singleton and would carry the validation flag of a successful
        // row into the next one.
        TessalySessionAuth::resetInstanceForTests();
    }
    const QString all = log.join(u'\n');
    for (const QString& secret : {QStringLiteral("1234567890"), hex, playerToken()})
        EXPECT_FALSE(all.contains(secret)) << all.toStdString();
}

TEST_F(PlayerClient, TheHomeCacheKeyNeedsAPlayerCredential) {
    EXPECT_FALSE(runTask(playerCacheKey()).has_value());
    runTask(TokenStore().saveToken(parentToken()));
    EXPECT_FALSE(runTask(playerCacheKey()).has_value());
    // Tenant and player both differ from the token helper's defaults, so the expected key can only
    // come from the claims: tenant-b and maya give player_home:tenant-b:maya.
    runTask(TokenStore().saveToken(playerToken("maya", "tenant-b")));
    EXPECT_EQ(runTask(playerCacheKey()), QStringLiteral("player_home:tenant-b:maya"));
}

// The home cache lives in the preferences file on disk.
TEST_F(PlayerClient, ACachedHomeIsAJsonObjectOrNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("prefs.ini"));
    {
        // The inner scope destroys this object before the file is opened again, so the values
        // below are read back from disk and not from its memory.
        auto prefs = makeSettingsPreferences(file);
        runTask(prefs->setValue(QStringLiteral("player_home:t:a"),
                                QStringLiteral(R"({"displayName":"Kiran","lessons":[]})")));
        // Valid JSON of the wrong kind, while the next value does not parse at all. Both must read
        // as no cached home, just like a key that was never written.
        runTask(prefs->setValue(QStringLiteral("player_home:t:b"), QStringLiteral("[1,2]")));
        runTask(prefs->setValue(QStringLiteral("player_home:t:c"), QStringLiteral("{broken")));
    }
    const auto reopened = makeSettingsPreferences(file);
    EXPECT_EQ(cachedPlayerHome(QStringLiteral("player_home:t:a"), *reopened),
              (Json{{"displayName", "Kiran"}, {"lessons", Json::array()}}));
    for (const char* key : {"player_home:t:b", "player_home:t:c", "player_home:t:none"})
        EXPECT_FALSE(cachedPlayerHome(QLatin1String(key), *reopened).has_value()) << key;
}

TEST_F(PlayerClient, HomeCreatesTheRewardsAccountOfAHomePlayerOnly) {
    struct Row {
        const char* kind;
        int version;
        const char* source;
        int requests;
    };
    // Three requests are a read, the creating POST and a second read. Each later row changes one
    // condition of the first (an account that exists, version 2, a student) and must stop after
    // the single read.
    const Row rows[] = {
        {"personal", 1, "none", 3},
        {"personal", 1, "rewards_account", 1},
        {"personal", 2, "none", 1},
        {"student", 1, "none", 1},
    };
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/player/home-rewards-v1"),
              FakeResponse::json(200, Json::object()));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.version) + " " + row.source);
        server.clearRequests();
        const Json home{{"sourceKind", row.kind},
                        {"homeRewardsVersion", row.version},
                        {"progress", {{"source", row.source}}}};
        Json after = home;
        after["progress"]["source"] = "rewards_account";
        int reads = 0;
        // The first read of a row gets the old home and later reads the one with the account. The
        // answer can equal the latter only if home() reads again after the POST.
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
                  [&reads, home, after](const test::RecordedRequest&) {
                      return FakeResponse::json(200, reads++ == 0 ? home : after);
                  });
        PlayerRepository repository(options());
        const Json answer = runTask(repository.home());
        EXPECT_EQ(server.requests().size(), row.requests);
        EXPECT_EQ(answer, row.requests == 3 ? after : home);
    }
}

TEST_F(PlayerClient, ALessonStartWaitsLongerOnThePlayerPath) {
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start"),
              FakeResponse::json(200, Json{{"lesson", "ready"}}));
    PlayerRepository repository(options());
    EXPECT_EQ(repository.basePath(), QStringLiteral("/player"));
    EXPECT_EQ(runTask(repository.startLesson(QStringLiteral("a-1"))), (Json{{"lesson", "ready"}}));
    EXPECT_EQ(server.requests()[0].json(), (Json{{"assignmentId", "a-1"}}));
    // Stops the test if no timeout was recorded, since the next line indexes the list.
    ASSERT_EQ(chosenTimeouts.size(), 1);
    EXPECT_EQ(chosenTimeouts[0], std::chrono::seconds(35));
    // These repositories are built only for their paths and send nothing; the flag picks the home
    // players' path, and without it the students' path is used.
    EXPECT_EQ(ChildRewardsRepository(true).basePath(),
              QStringLiteral("/app/arcade/home-players-v1"));
    EXPECT_EQ(ChildRewardsRepository().basePath(), QStringLiteral("/app/arcade/students"));
}

} // namespace
} // namespace tessaly::family
