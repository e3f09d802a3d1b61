/*
 * Calls the family service's request handler directly and checks how a child session is entered
 * and how it is handed back to the parent. An entry answers with a token that is just the child's
 * claims as text, so a test can parse it and present it as the caller of the unlock. The cloud
 * return has two steps instead: prepare checks the PIN and gives out a grant, and complete spends
 * it. The clock, the log and the temporary state file belong to the fixture, so they outlive any
 * one service object, and time moves only when a test moves it.
 */
#include "tools/dev_backend/dev_family.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

using Json = DevFamily::Json;

// The default caller of post(). The uid has to match the one ownsFamily accepts, and the sessionId
// is what comes back later as parentSessionId.
const Json kParent{{"uid", "guardian-cloud"},
                   {"role", "parent"},
                   {"tenantId", "tenant-r"},
                   {"sessionId", "parent-session"}};

// The development family service with a clock the test moves; tokens are their claims' text.
class DevSharedPhoneTest : public ::testing::Test {
protected:
    // Also called by hand in the middle of a test to act as a restart: the service object is
    // replaced, while the state file, the log and the clock carry on.
    void SetUp() override {
        DevFamily::Options o;
        o.stateFile = dir.filePath(QStringLiteral("family.json"));
        o.sign = [](const Json& claims) { return QString::fromStdString(claims.dump()); };
        o.ownsFamily = [](const Json& claims) {
            return claims.value("uid", "") == "guardian-cloud";
        };
        o.issuer = QStringLiteral("http://127.0.0.1:1");
        o.tenantId = QStringLiteral("tenant-r");
        o.centreId = QStringLiteral("riverside");
        o.guardianUid = QStringLiteral("guardian-cloud");
        o.log = [this](const QString& line) { log.append(line); };
        // Reads the member at each call, so a change to now takes effect in the running service at
        // once.
        o.now = [this] { return now; };
        o.mintCustomToken = [](const QString& uid) -> QString {
            return QStringLiteral("custom-for-") + uid;
        };
        family = std::make_unique<DevFamily>(o);
        family->start(false);
    }
    // The handler takes claims that are already decoded, so a test changes the caller by passing
    // other claims, not by sending a token.
    DevFamily::Answer post(const QString& path, const Json& body, const Json& claims = kParent) {
        return family->handle(QStringLiteral("POST"), QStringLiteral("/v1") + path, QUrlQuery(),
                              body, claims);
    }
    DevFamily::Answer enter(const Json& body) {
        return post(QStringLiteral("/families/family-naidoo/players/kiran-naidoo/shared-device"),
                    body);
    }
    // An answer without a token parses as an empty object. The lookups that follow then give their
    // defaults and an expectation fails, where parsing an empty text would throw.
    static Json childOf(const DevFamily::Answer& a) {
        return Json::parse(a.body.value("token", "{}"));
    }
    DevFamily::Answer unlock(const Json& child, const Json& body) {
        return post(QStringLiteral("/player/adult-unlock"), body, child);
    }

    QTemporaryDir dir;
    QStringList log;
    QDateTime now = QDateTime(QDate(2026, 12, 18), QTime(6, 0), Qt::UTC);
    // Declared last so that it is destroyed first: its callbacks point into the log and the clock
    // above.
    std::unique_ptr<DevFamily> family;
};

TEST_F(DevSharedPhoneTest, APinIsSetOnceAndGuardsTheReturn) {
    // Nothing is saved yet, so an entry without a PIN is turned down. The same request succeeds at
    // the end of this test.
    EXPECT_EQ(enter(Json::object()).body.value("code", ""), "PARENT_PIN_REQUIRED");
    EXPECT_EQ(enter(Json{{"pin", "12345"}}).status, 422);
    const auto entered = enter(Json{{"pin", "246810"}, {"deviceId", "d-1"}});
    ASSERT_EQ(entered.status, 200);
    EXPECT_EQ(entered.body.value("returnProtection", ""), "pin");
    EXPECT_FALSE(entered.body.contains("firebaseReturnVersion"));
    const Json child = childOf(entered);
    // The child's claims name the parent's uid, tenant and session, which ties the child session
    // to the parent who opened it.
    EXPECT_EQ(child.value("issuerUid", ""), "guardian-cloud");
    EXPECT_EQ(child.value("tenantId", ""), "tenant-r");
    EXPECT_EQ(child.value("playerId", ""), "kiran-naidoo");
    EXPECT_EQ(child.value("parentSessionId", ""), "parent-session");
    EXPECT_EQ(entered.body.value("parentSessionId", ""), "parent-session");

    // The PIN is kept only as a salted hash.
    QFile state(dir.filePath(QStringLiteral("family.json")));
    // Read straight after the entry, so the service must have written its state by the time it
    // answered.
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray saved = state.readAll();
    EXPECT_FALSE(saved.contains("246810"));
    EXPECT_TRUE(saved.contains("\"salt\""));
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("246810")));

    // Four wrong PINs are refused one by one, the fifth locks for 15 minutes.
    for (int i = 0; i < DevFamily::kWrongPinsBeforeLock - 1; ++i)
        EXPECT_EQ(unlock(child, Json{{"pin", "000000"}}).status, 403);
    EXPECT_EQ(unlock(child, Json{{"pin", "000000"}}).body.value("code", ""), "PARENT_PIN_LOCKED");
    // The right PIN is refused too while the lock lasts, so a caller cannot learn from the answer
    // that it was right.
    EXPECT_EQ(unlock(child, Json{{"pin", "246810"}}).body.value("code", ""), "PARENT_PIN_LOCKED");
    // Moves the clock by exactly the lock's length, 15 * 60 = 900 seconds: the lock is already
    // over at that instant, not a second later.
    now = now.addSecs(DevFamily::kPinLockMinutes * 60);
    const auto back = unlock(child, Json{{"pin", "246810"}});
    ASSERT_EQ(back.status, 200);
    EXPECT_EQ(back.body, (Json{{"unlocked", true}, {"parentSessionId", "parent-session"}}));
    // The child's session ended with the return.
    EXPECT_EQ(unlock(child, Json{{"pin", "246810"}}).status, 401);

    // The PIN survives a restart of the service.
    SetUp();
    // No PIN is sent, so this entry can only pass because the new service object found the saved
    // one in the state file.
    EXPECT_EQ(enter(Json::object()).status, 200);
}

// No PIN has been saved in this test's fresh directory, so "none" must be enough for the entry,
// and an empty body enough for the return.
TEST_F(DevSharedPhoneTest, OneTapNeedsNoPin) {
    const auto entered = enter(Json{{"returnProtection", "none"}});
    ASSERT_EQ(entered.status, 200);
    EXPECT_EQ(entered.body.value("returnProtection", ""), "none");
    EXPECT_EQ(unlock(childOf(entered), Json::object()).body.value("unlocked", false), true);
}

TEST_F(DevSharedPhoneTest, TheCloudReturnGrantIsUsedOnceWithinTwoMinutes) {
    ASSERT_EQ(enter(Json{{"pin", "246810"}}).status, 200);
    struct Case {
        const char* name;
        int secondsLater;
        bool otherGrant;
        bool reuse;
        int status;
    };
    // The clock is not reset between rows, but each row prepares its own grant, so only the
    // seconds added after that count. A grant that is exactly kReturnGrantSeconds old is already
    // too late.
    const Case cases[] = {{"another grant", 0, true, false, 403},
                          {"too late", DevFamily::kReturnGrantSeconds, false, false, 403},
                          {"in time", 10, false, false, 200},
                          {"used again", 10, false, true, 403}};
    QString lastGrant;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entered = enter(Json{{"pin", "246810"}, {"firebaseReturnVersion", 1}});
        ASSERT_EQ(entered.body.value("firebaseReturnVersion", 0), 1);
        const QString childSession =
            QString::fromStdString(childOf(entered).value("sessionId", ""));
        // The parent's claims make this call, so the child session to be ended has to be named in
        // the body.
        const Json prepare{{"stage", "prepare"},
                           {"pin", "246810"},
                           {"childSessionId", childSession.toStdString()}};
        const auto prepared = post(QStringLiteral("/families/shared-device-return"), prepare);
        ASSERT_EQ(prepared.status, 200);
        EXPECT_EQ(prepared.body.value("customToken", ""), "custom-for-guardian-cloud");
        EXPECT_EQ(prepared.body.value("uid", ""), "guardian-cloud");
        const QString grant = QString::fromStdString(prepared.body.value("grant", ""));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-f0-9]{64}$")).match(grant).hasMatch());
        now = now.addSecs(c.secondsLater);
        // The first completion's answer is not checked here, as the "in time" row covers that same
        // path.
        if (c.reuse) {
            // First a good completion, then the same grant once more.
            post(QStringLiteral("/families/shared-device-return"),
                 Json{{"stage", "complete"},
                      {"grant", grant.toStdString()},
                      {"childSessionId", childSession.toStdString()}});
        }
        // The other grant is 64 times 'b', which has the right form, so it is refused because it
        // was never given out and not because it is malformed.
        const auto completed =
            post(QStringLiteral("/families/shared-device-return"),
                 Json{{"stage", "complete"},
                      {"grant", c.otherGrant ? std::string(64, 'b') : grant.toStdString()},
                      {"childSessionId", childSession.toStdString()}});
        EXPECT_EQ(completed.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(completed.body, (Json{{"firebaseReturnVersion", 1},
                                            {"parentSessionId", "parent-session"},
                                            {"childSessionId", childSession.toStdString()},
                                            {"unlocked", true}}));
    }
    // A wrong PIN at the prepare stage gives no custom token.
    const auto entered = enter(Json{{"pin", "246810"}, {"firebaseReturnVersion", 1}});
    // The child session is a live one, so the PIN is the only thing wrong with this request.
    const auto refused = post(QStringLiteral("/families/shared-device-return"),
                              Json{{"stage", "prepare"},
                                   {"pin", "111111"},
                                   {"childSessionId", childOf(entered).value("sessionId", "")}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.body.contains("customToken"));
}

} // namespace
} // namespace tessaly::devbackend
