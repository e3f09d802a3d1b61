/*
 * Exercises the development family service in two ways: by direct calls with hand-made claims, and
 * over HTTP with the real client pairing against a running back-end. Login codes reach the tests
 * through the log, so each test passes in a log sink and searches it for the newest code. The HTTP
 * test runs three back-ends in turn on one data directory, pointing the client at the new origin
 * after each start. The credential stored while pairing with the second is the one that the third
 * refuses.
 */
#include "app/auth/token_store.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/player_client.h"
#include "app/services/secure_store.h"
#include "app/session/session_auth.h"
#include "plugins/memory_secure_storage.h"
#include "tests/family_client/family_client_fixture.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_family.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace tessaly::family {
namespace {

using devbackend::DevFamily;
using test::runTask;

// The default caller in the direct tests. Its uid is the one that ownsFamily accepts, so changing
// only the uid is enough to turn an answer into 403.
const Json kGuardian{{"uid", "guardian-cloud"}, {"role", "parent"}};

// Signing just dumps the claims as JSON text, which keeps keys out of the test. The log is held by
// pointer and written to whenever the service logs, so it must outlive the service. Claims without
// a uid fall back to "" and own no family.
DevFamily::Options familyOptions(const QString& stateFile, QStringList* log) {
    DevFamily::Options o;
    o.stateFile = stateFile;
    o.sign = [](const Json& claims) { return QString::fromStdString(claims.dump()); };
    o.ownsFamily = [](const Json& claims) { return claims.value("uid", "") == "guardian-cloud"; };
    o.issuer = QStringLiteral("http://127.0.0.1:1");
    o.tenantId = QStringLiteral("tenant-riverside");
    o.centreId = QStringLiteral("riverside");
    o.guardianUid = QStringLiteral("guardian-cloud");
    o.log = [log](const QString& line) { log->append(line); };
    return o;
}

// Returns the last match, since a log can hold several codes and the newest is the one wanted.
// With no match the result is empty, which the callers' length check of 10 catches.
QString codeIn(const QStringList& log) {
    static const QRegularExpression code(QStringLiteral("login code for Kiran: ([0-9]{10})"));
    QString last;
    for (const QString& line : log)
        if (const auto m = code.match(line); m.hasMatch())
            last = m.captured(1);
    return last;
}

TEST(DevFamilyService, TheFamilyPagesDevicesAndLoginCodes) {
    QTemporaryDir dir;
    QStringList log;
    DevFamily family(familyOptions(dir.filePath(QStringLiteral("family.json")), &log));
    // Starting is what prints the first code, so it has to come before the log is searched.
    family.start(false);
    const QString startCode = codeIn(log);
    ASSERT_EQ(startCode.size(), 10);
    // Prefixes the families path and calls as the guardian unless told otherwise. Passing
    // std::nullopt means no claims at all, which gives 401; claims of somebody who doesn't own the
    // family give 403.
    const auto call = [&](const char* method, const QString& path, Json body = Json::object(),
                          std::optional<Json> claims = kGuardian) {
        return family.handle(QLatin1String(method), QStringLiteral("/v1/families") + path,
                             QUrlQuery(), body, claims);
    };
    EXPECT_EQ(call("GET", QStringLiteral("/capabilities")).body,
              (Json{{"familyHub", true}, {"playerPairing", true}}));
    EXPECT_EQ(call("GET", QString(), {}, std::nullopt).status, 401);
    EXPECT_EQ(call("GET", QStringLiteral("/family-naidoo/players"), {},
                   Json{{"uid", "someone-else"}, {"role", "parent"}})
                  .status,
              403);

    const Json players = call("GET", QStringLiteral("/family-naidoo/players")).body;
    // Stops the test on a wrong count, because the items are read by index right after.
    ASSERT_EQ(players["items"].size(), 3u);
    EXPECT_EQ(players["items"][0]["displayName"], "Kiran");
    EXPECT_EQ(players["items"][1]["displayName"], "Maya");
    // The third player starts without a home rewards account. The POST creates it, and the
    // progress read afterwards must show rewards, so these steps depend on their order.
    const Json home = players["items"][2];
    EXPECT_TRUE(needsHomeRewardsAccount(home));
    const QString homeId = QString::fromStdString(home["playerId"]);
    EXPECT_EQ(call("POST", QStringLiteral("/family-naidoo/players/") + homeId +
                               QStringLiteral("/home-rewards-v1"))
                  .status,
              200);
    // Parsed with the client's own model, so the check also covers that the service's JSON is
    // readable by the app.
    const FamilyPlayer after =
        FamilyPlayer::fromJson(call("GET", QStringLiteral("/family-naidoo/players/") + homeId +
                                               QStringLiteral("/progress"))
                                   .body);
    EXPECT_TRUE(after.hasRewards());
    EXPECT_EQ(after.schoolGrade, 0);

    const QString kiran = QStringLiteral("/family-naidoo/players/kiran-naidoo");
    const Json devices = call("GET", kiran + QStringLiteral("/devices")).body;
    ASSERT_EQ(devices["items"].size(), 1u);
    EXPECT_EQ(devices["items"][0]["status"], "active");
    // The session id is taken from the listing and not written out here, since revoking needs the
    // id exactly as the service gave it.
    const QString seeded = QString::fromStdString(devices["items"][0]["sessionId"]);
    EXPECT_EQ(call("POST", kiran + QStringLiteral("/devices/") + seeded + QStringLiteral("/revoke"))
                  .status,
              200);
    // Revoking keeps the device in the list and changes its status, so the first item is still
    // there to read.
    EXPECT_EQ(call("GET", kiran + QStringLiteral("/devices")).body["items"][0]["status"],
              "revoked");

    // A new code replaces the one printed at start; a withdrawn code pairs nothing.
    const Json code = call("POST", kiran + QStringLiteral("/pairing")).body;
    EXPECT_TRUE(pairingSecret(QString::fromStdString(code["qr"])).has_value());
    EXPECT_EQ(QString::fromStdString(code["code"]).size(), 10);
    // Pairing goes to the player path and carries no claims: a device that is about to pair has no
    // session yet, and the secret is all it offers.
    const auto pair = [&](const Json& secret) {
        return family.handle(QStringLiteral("POST"), QStringLiteral("/v1/player/pair"), QUrlQuery(),
                             Json{{"secret", secret}, {"deviceName", "Laptop"}}, std::nullopt);
    };
    // Tried while the new code is still live, so the 404 shows that issuing a code ends the
    // earlier one. The new code is tried only after it is withdrawn, and gets the same 404.
    EXPECT_EQ(pair(json::toStd(startCode)).status, 404);
    EXPECT_EQ(call("POST", kiran + QStringLiteral("/pairing/") +
                               QString::fromStdString(code["id"]) + QStringLiteral("/revoke"))
                  .status,
              200);
    EXPECT_EQ(pair(code["code"]).status, 404);
}

class DevFamilyRoad : public test::FamilyClientTest {
protected:
    // Held by the fixture for the whole test, so the token that pairing writes can be read back
    // later through a separate TokenStore.
    std::shared_ptr<plugins::MemorySecureStorage> secure =
        std::make_shared<plugins::MemorySecureStorage>();
    void SetUp() override {
        // The base set-up runs first, so the storage installed after it is the one in force when
        // the test body starts.
        test::FamilyClientTest::SetUp();
        setDefaultSecureStorage(secure);
    }
    void TearDown() override {
        // The variable belongs to the whole process. Clearing it here works even when an ASSERT
        // ends the test early, so later tests don't start with their devices revoked.
        qunsetenv("TESSALY_DEV_REVOKE_DEVICES");
        test::FamilyClientTest::TearDown();
    }
};

// A child's device pairs with the printed code, reads its home, and loses access when the
// back-end starts with every child session revoked.
TEST_F(DevFamilyRoad, PairReadTheHomeAndLoseAccessOnRevocation) {
    // The directory and the log are declared before the back-end and so outlive it; its log
    // callback holds a reference to the log.
    QTemporaryDir dir;
    QStringList log;
    auto backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackendOptions{
        dir.path(), 0, 0, 0, QStringLiteral("demo-tessaly"), QStringLiteral("local-api-key"), 3600,
        false, [&log](const QString& line) { log << line; }});
    ASSERT_TRUE(backend->listen());
    const QString code = codeIn(log);
    ASSERT_EQ(code.size(), 10);
    const QString api = backend->origin() + QStringLiteral("/v1");

    PairPlayerOptions pairing;
    pairing.clearLocal = []() -> QCoro::Task<void> { co_return; };
    pairing.gatewayBaseUrl = [api] { return api; };
    // Uses up the minute's allowance of wrong codes, each try still getting the ordinary
    // "unavailable" text. The next try has the right code and is refused all the same, so the
    // limit is applied before the code can win.
    for (int wrong = 0; wrong < DevFamily::kWrongCodesPerMinute; ++wrong)
        EXPECT_EQ(
            failureOf(pairPlayer(QStringLiteral("0000000000"), QStringLiteral("Laptop"), pairing)),
            client_text::kPairUnavailable);
    EXPECT_EQ(failureOf(pairPlayer(code, QStringLiteral("Laptop"), pairing)),
              client_text::kPairTooMany);
    // The old back-end is destroyed before the next one opens the same directory. Clearing the log
    // makes sure that the code found next was printed by the new start. Pairing then succeeds at
    // once, so the count of wrong tries didn't survive the restart.
    backend.reset();
    log.clear();
    backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackendOptions{
        dir.path(), 0, 0, 0, QStringLiteral("demo-tessaly"), QStringLiteral("local-api-key"), 3600,
        false, [&log](const QString& line) { log << line; }});
    ASSERT_TRUE(backend->listen());
    const QString api2 = backend->origin() + QStringLiteral("/v1");
    // The earlier lambda holds the first origin by value, so it has to be replaced to reach the
    // new back-end.
    pairing.gatewayBaseUrl = [api2] { return api2; };
    // An empty failure text means that pairing succeeded.
    EXPECT_EQ(failureOf(pairPlayer(codeIn(log), QStringLiteral("Kiran’s laptop"), pairing)),
              QString());

    const auto token = runTask(TokenStore().readStoredMainToken());
    ASSERT_TRUE(token.has_value());
    const auto claims = playerCredential(*token);
    ASSERT_TRUE(claims.has_value());
    // Checks that each claim is present as a string; streaming the name tells which one is missing
    // when it fails.
    for (const char* claim : {"issuerUid", "familyId", "playerId", "sessionId", "tenantId"})
        EXPECT_TRUE(json::member(*claims, claim).is_string()) << claim;
    EXPECT_EQ(json::member(*claims, "playerId"), "kiran-naidoo");

    auto o = options(QStringLiteral("/player"));
    o.token = {}; // the stored player credential
    o.gatewayBaseUrl = [api2] { return api2; };
    {
        // The inner scope ends this repository before its back-end is shut down.
        PlayerRepository player(o);
        EXPECT_EQ(runTask(player.home())["displayName"], "Kiran");
    }

    backend.reset();
    // Set between the two back-ends, so that only the one started next sees it. The home read
    // above has already shown that the same credential worked before.
    qputenv("TESSALY_DEV_REVOKE_DEVICES", "1");
    backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackendOptions{
        dir.path(), 0, 0, 0, QStringLiteral("demo-tessaly"), QStringLiteral("local-api-key"), 3600,
        false, [&log](const QString& line) { log << line; }});
    ASSERT_TRUE(backend->listen());
    const QString api3 = backend->origin() + QStringLiteral("/v1");
    o.gatewayBaseUrl = [api3] { return api3; };
    // Built from the same options with only the address changed, so it presents the credential
    // stored at pairing, now for a revoked session.
    PlayerRepository revoked(o);
    std::optional<int> status;
    EXPECT_EQ(failureOf(revoked.home(), &status),
              QStringLiteral("Your session has expired. Please sign in again."));
    // The status is checked beside the text, so the expired-session message is tied to a real 401
    // and not to some other failure.
    EXPECT_EQ(status, 401);
}

} // namespace
} // namespace tessaly::family
