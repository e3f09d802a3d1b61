/*
 * Drives a running development back-end over HTTP, the way the application's staff and family
 * roads do. Each test gives the back-end a fresh temporary directory, calls listen() before asking
 * for addresses, and signs in to get a gateway token. Staff trade a legacy login for it; families
 * trade a cloud ID token. Seeded accounts, learners, rosters and lessons supply the expected
 * figures, so a change of the seed data has to be matched here. The restart tests open the same
 * directory twice to see what is kept.
 */
#include "app/auth/jwt_claim_validator.h"
#include "tests/dev_backend/dev_call.h"
#include "tools/dev_backend/dev_backend.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

// Finds the nth account of a kind, counted from 0 in the back-end's own order. The tests lean on
// that order: centre staff 0 belongs to Riverside and 1 to Hillcrest.
DevAccount accountOf(const DevBackend& b, const QString& kind, int nth = 0) {
    // The kind is compared before nth is touched, so other kinds do not use up the count. With nth
    // 1, the first match reads 1 and leaves 0, and the second match is returned.
    for (const DevAccount& a : b.accounts())
        if (a.kind == kind && nth-- == 0)
            return a;
    // With no such account the caller gets a default one, which is why a test may assert that the
    // password is not empty.
    return {};
}

// Legacy login, exchange, bootstrap, learners and logout, as a centre's staff member goes.
TEST(DevBackend, StaffSignInRoadAndLogout) {
    // Declared before the back-end, so it is destroyed after it and the state file's directory
    // outlives its user.
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    EXPECT_TRUE(backend.origin().startsWith(QLatin1String("http://127.0.0.1:")));
    // Accounts, passwords and the signing key survive a restart through this directory, so neither
    // group nor others may read the state file. The mask leaves just those two bits, and both must
    // be off.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("dev_backend_state.json"))).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"));
    ASSERT_FALSE(staff.password.isEmpty());

    // Staff passwords are taken at the legacy base; the gateway has no such login route, hence 404
    // and not 401.
    EXPECT_EQ(call("POST", backend.origin() + "/v1/auth/login",
                   Json{{"email", staff.email.toStdString()}, {"password", "x"}})
                  .status,
              404);
    const Answer wrong = call("POST", backend.legacyBase() + "/auth/login",
                              Json{{"email", staff.email.toStdString()}, {"password", "nope"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(str(wrong.body, "message"), QStringLiteral("Invalid credentials"));

    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    ASSERT_EQ(login.status, 200);
    const QString legacy = str(login.body, "token");
    // A JWT has three parts joined by dots. Splitting at the dots must give one piece, so this
    // token has to be exchanged before the gateway's claim checks can apply to it.
    EXPECT_EQ(legacy.split(u'.').size(), 1) << "the legacy bearer is not a JWT";
    EXPECT_EQ(str(login.body, "franchise_slug"), QStringLiteral("riverside"));

    EXPECT_EQ(call("GET", backend.legacyBase() + "/franchise/riverside/students", nullptr, legacy)
                  .body["students"]
                  .size(),
              3u);
    // The bearer is valid but belongs to Riverside, so another centre's list is 403 rather than
    // 401.
    EXPECT_EQ(
        call("GET", backend.legacyBase() + "/franchise/hillcrest/students", nullptr, legacy).status,
        403);

    // The exchange takes the legacy bearer in the body together with the account's email, not in a
    // header.
    const Answer exchanged =
        call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
             Json{{"sanctumToken", legacy.toStdString()}, {"email", staff.email.toStdString()}});
    ASSERT_EQ(exchanged.status, 200);
    const QString jwt = str(exchanged.body, "tessalyJwt");
    // The application's own claim check accepts it.
    AuthConfig config;
    // The issuer has to be this instance's own address, the one its tokens are checked against;
    // the other settings keep the defaults of AuthConfig.
    config.issuer = backend.origin();
    EXPECT_NO_THROW(JwtClaimValidator(config).validate(jwt));

    const Answer boot = call("GET", backend.origin() + "/v1/app/bootstrap", nullptr, jwt);
    ASSERT_EQ(boot.status, 200);
    EXPECT_EQ(str(boot.body, "centreId"), QStringLiteral("riverside"));

    // The centre's rewards: one learner under the scheme, one still on the legacy awards.
    const QString rewards = backend.origin() + "/v1/app/arcade/students/";
    const Answer account = call("GET", rewards + "kiran-naidoo/rewards", nullptr, jwt);
    ASSERT_EQ(account.status, 200);
    EXPECT_EQ(str(account.body, "requestedStudentId"), QStringLiteral("kiran-naidoo"));
    EXPECT_EQ(str(account.body["account"]["scope"], "tenantId"),
              QStringLiteral("tenant-riverside"));
    // Maya is a learner of this centre, as her XP below shows, yet without a rewards account she
    // gets the same 404 as a learner of another centre.
    EXPECT_EQ(call("GET", rewards + "maya-naidoo/rewards", nullptr, jwt).status, 404);
    EXPECT_EQ(call("GET", rewards + "thandi-dlamini/rewards", nullptr, jwt).status, 404);
    // A missing bearer is 401, told apart from the 404 of a learner without an account.
    EXPECT_EQ(call("GET", rewards + "kiran-naidoo/rewards").status, 401);
    // The gateway's XP of a legacy learner, and the pictures of the store items.
    const Answer xp = call("GET", backend.origin() + "/v1/app/xp/maya-naidoo", nullptr, jwt);
    ASSERT_EQ(xp.status, 200);
    // The total is game and lesson XP together: 95 + 420 = 515, the two figures the arcade player
    // test reads for her.
    EXPECT_EQ(xp.body["xpTotal"], 515);
    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/xp/thandi-dlamini", nullptr, jwt).status, 404)
        << "a learner of another centre";
    const Json items = account.body["storeItems"];
    // Guards items[0] below and keeps the loop over the items from passing with nothing checked.
    ASSERT_FALSE(items.empty());
    const QString art = backend.origin() + QString::fromStdString(items[0]["assetPath"]);
    // Pictures are fetched without a bearer.
    const Answer picture = call("GET", art);
    EXPECT_EQ(picture.status, 200);
    // The name is cut from the address: the last path segment, then the part before its first dot,
    // so ".../ab12.png" gives "ab12". It must equal the SHA-256 of the bytes in lower-case hex.
    EXPECT_EQ(QCryptographicHash::hash(picture.raw, QCryptographicHash::Sha256).toHex(),
              art.section(u'/', -1).section(u'.', 0, 0).toLatin1())
        << "the picture's digest is its name";
    // A frame's picture is drawn over the learner's own: a ring with a clear middle.
    for (const Json& item : items) {
        SCOPED_TRACE(item["name"].get<std::string>());
        // Decoding the bytes proves the picture is real; a failed decode gives a null image, whose
        // pixels cannot be read.
        const QImage drawn = QImage::fromData(
            call("GET", backend.origin() + QString::fromStdString(item["assetPath"])).raw);
        ASSERT_FALSE(drawn.isNull());
        const bool frame = item["kind"] == "frame";
        // The comparison works both ways: a frame must be fully transparent at this point, and an
        // item of another kind must not be.
        EXPECT_EQ(qAlpha(drawn.pixel(48, 48)) == 0, frame);
        // Near the top edge each item has to be painted, which for a frame means its ring is
        // there.
        EXPECT_GT(qAlpha(drawn.pixel(48, 5)), 0);
    }
    EXPECT_EQ(str(boot.body["institutionAccess"], "accountType"),
              QStringLiteral("institution_user"));
    EXPECT_EQ(call("GET", backend.origin() + "/api/profile", nullptr, jwt).status, 200);
    // The gateway lists the same number of learners as the legacy list did, 3.
    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/students?centreId=riverside", nullptr, jwt)
                  .body["items"]
                  .size(),
              3u);
    EXPECT_EQ(
        call("POST", backend.origin() + "/v1/app/devices/activate", Json::object(), jwt).status,
        200);

    // The assessment endpoints: a publish, its report as a real PDF, and the resolver, which
    // also takes the legacy bearer.
    const Answer published = call(
        "POST", backend.origin() + "/v1/app/students/kiran-naidoo/assessment-publish",
        Json{{"sessionId", "s-1"}, {"path", "scientific"}, {"fields", {{"name", "Kiran 1"}}}}, jwt);
    // A publish creates something, so it is 201. The slug in its answer is what the report's
    // address is built from.
    ASSERT_EQ(published.status, 201);
    EXPECT_EQ(str(published.body, "syncStatus"), QStringLiteral("fully_synced"));
    const QString slug = str(published.body, "remoteEvaluationSlug");
    const Answer pdf = call("GET",
                            backend.origin() + "/v1/app/evaluations/" + slug +
                                "/report?report_type=evaluation-report&format=pdf",
                            nullptr, jwt);
    EXPECT_EQ(pdf.status, 200);
    // A PDF begins with these bytes, so an error page or a JSON answer would not pass as the
    // report.
    EXPECT_TRUE(pdf.raw.startsWith("%PDF"));
    // The resolver goes from the client's session id, "s-1" in the publish above, back to the
    // evaluation's slug.
    const QString link = backend.origin() + "/api/evaluations/session/s-1/report-link";
    EXPECT_EQ(str(call("GET", link, nullptr, legacy).body, "remoteEvaluationSlug"), slug);
    EXPECT_EQ(call("GET", link).status, 401);

    // The token's text is the same after logout, so the 401 on the next call shows that the
    // back-end remembers ended sessions and does not go by the signature alone.
    EXPECT_EQ(call("POST", backend.origin() + "/v1/auth/logout", Json::object(), jwt).status, 200);
    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/bootstrap", nullptr, jwt).status, 401);
    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/bootstrap", nullptr, jwt + "x").status, 401);
}

// The family signs in to the cloud, trades the ID token for a gateway session and reads /me.
TEST(DevBackend, FamilyCloudSessionAndRestart) {
    // Both back-ends of this test use this directory, one after the other.
    QTemporaryDir dir;
    // Kept outside the block, so that the second instance can be held against what the first one
    // gave out.
    QString password, jwt;
    {
        // The block ends this instance before the next one opens the same directory.
        DevBackend backend({dir.path()});
        ASSERT_TRUE(backend.listen());
        const DevAccount family = accountOf(backend, QStringLiteral("family"));
        password = family.password;
        // The cloud's sign-in has an origin of its own, apart from the gateway's. Its ID token is
        // not a gateway session; it is traded for one below.
        const Answer cloud = call(
            "POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
            Json{{"email", family.email.toStdString()},
                 {"password", family.password.toStdString()},
                 {"returnSecureToken", true}});
        ASSERT_EQ(cloud.status, 200);
        const QString idToken = str(cloud.body, "idToken");
        // One added letter spoils the token's signature, and the gateway must refuse it.
        EXPECT_EQ(call("POST", backend.origin() + "/v1/app/session",
                       Json{{"accountType", "parent"}}, idToken + "x")
                      .status,
                  401);
        // The ID token goes in as the bearer, and the gateway's own token comes back in the body.
        const Answer session = call("POST", backend.origin() + "/v1/app/session",
                                    Json{{"accountType", "parent"}}, idToken);
        ASSERT_EQ(session.status, 200);
        jwt = str(session.body, "tessalyJwt");
        const Answer me = call("GET", backend.origin() + "/v1/me", nullptr, jwt);
        EXPECT_EQ(me.body["hasGuardian"], true);
        const Answer boot = call("GET", backend.origin() + "/v1/app/bootstrap", nullptr, jwt);
        // The family's bootstrap lists its learners by slug; this seeded family has two.
        EXPECT_EQ(boot.body["studentSlugs"].size(), 2u);
        EXPECT_EQ(str(boot.body, "tenantId"), QStringLiteral("tenant-riverside"));
    }
    // Same accounts, passwords and signing key after a restart: the saved session still works.
    DevBackend again({dir.path()});
    ASSERT_TRUE(again.listen());
    EXPECT_EQ(accountOf(again, QStringLiteral("family")).password, password);
    // The token comes from the first instance. It is accepted here only if both the signing key
    // and the session itself were kept.
    EXPECT_EQ(call("GET", again.origin() + "/v1/me", nullptr, jwt).status, 200);
}

// A signed-in parent reads a family player's Zovu home, its pages and commands; a player of no
// family of the parent's is refused. With TESSALY_DEV_ZOVU_DROP=1 a command runs once and its
// connection drops without an answer.
TEST(DevBackend, FamilyZovuForTheParent) {
    QTemporaryDir dir;
    // The variable has to be set before the back-end is built and started, as this instance should
    // take it up.
    qputenv("TESSALY_DEV_ZOVU_DROP", "1");
    DevBackend backend({dir.path()});
    // The result is stored rather than asserted here, because a failed ASSERT returns at once and
    // would leave the variable set for the tests that follow in this process.
    const bool listening = backend.listen();
    qunsetenv("TESSALY_DEV_ZOVU_DROP");
    ASSERT_TRUE(listening);
    const DevAccount family = accountOf(backend, QStringLiteral("family"));
    const Answer cloud =
        call("POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
             Json{{"email", family.email.toStdString()},
                  {"password", family.password.toStdString()},
                  {"returnSecureToken", true}});
    const QString jwt = str(call("POST", backend.origin() + "/v1/app/session",
                                 Json{{"accountType", "parent"}}, str(cloud.body, "idToken"))
                                .body,
                            "tessalyJwt");
    ASSERT_FALSE(jwt.isEmpty());
    // The address names both the family and the player, and access is decided for the pair.
    const QString kiran =
        backend.origin() + QStringLiteral("/v1/families/family-naidoo/players/kiran-naidoo/zovu");
    const Answer home = call("GET", kiran, nullptr, jwt);
    ASSERT_EQ(home.status, 200);
    EXPECT_EQ(home.body["format"], "zovu-home-v1");
    // The starting balance, against which the claim at the end is measured.
    EXPECT_EQ(home.body["allowance"]["balance"], 40);
    EXPECT_EQ(home.body["progress"]["source"], "rewards_account");
    // The home carries the first part of the missions and a cursor; the page is asked for what
    // comes after that cursor.
    const Answer page = call("GET",
                             kiran + "/zovuMissions?after=" +
                                 QString::fromStdString(home.body["missions"]["nextCursor"]),
                             nullptr, jwt);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body["items"].size(), 2u);
    EXPECT_EQ(call("GET", kiran, nullptr).status, 401);
    // The family is the parent's own but the player is not in it. The code is compared because a
    // client can tell this refusal from others by it.
    EXPECT_EQ(call("GET",
                   backend.origin() +
                       QStringLiteral("/v1/families/family-naidoo/players/someone-else/zovu"),
                   nullptr, jwt)
                  .body["code"],
              "FAMILY_ACCESS_DENIED");

    // The request id names this one command.
    const Json claim{{"requestId", "claim-1"}, {"kind", "allowance_claim"}};
    // Status 0 means that no HTTP answer arrived, so the client cannot tell from it whether the
    // command ran.
    EXPECT_EQ(call("POST", kiran + "/commands", claim, jwt).status, 0);
    // The command did run, and once: 40 + 50 = 90. A second run would have made it 140.
    EXPECT_EQ(call("GET", kiran, nullptr, jwt).body["allowance"]["balance"], 90);
}

// The arcade's cloud players: the family's explorer made on another device, the legacy learners'
// uploaded progress, a new explorer and its profile change, all still there after a restart.
TEST(DevBackend, ArcadeCloudPlayersOfTheFamilyStayAcrossARestart) {
    QTemporaryDir dir;
    // Signs the family in at the cloud and then at the gateway. It takes the back-end as an
    // argument because it is used on both instances.
    const auto signIn = [](DevBackend& backend) {
        const DevAccount family = accountOf(backend, QStringLiteral("family"));
        const Answer cloud = call(
            "POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
            Json{{"email", family.email.toStdString()},
                 {"password", family.password.toStdString()},
                 {"returnSecureToken", true}});
        const Answer session = call("POST", backend.origin() + "/v1/app/session",
                                    Json{{"accountType", "parent"}}, str(cloud.body, "idToken"));
        return str(session.body, "tessalyJwt");
    };
    // Lists nicknames in the order the service gives them.
    const auto explorers = [](DevBackend& backend, const QString& jwt) {
        QStringList names;
        const Answer list = call("GET", backend.origin() + "/v1/app/arcade/players", nullptr, jwt);
        for (const Json& p : list.body["players"])
            names << str(p["profile"], "nickname");
        return names;
    };
    {
        DevBackend backend({dir.path()});
        ASSERT_TRUE(backend.listen());
        const QString jwt = signIn(backend);
        // Before anything is resolved here, the family already has one seeded explorer.
        EXPECT_EQ(explorers(backend, jwt), QStringList{QStringLiteral("Anika")});
        // Resolving by student slug finds a learner's player; the call for Nova below uses a local
        // id and a profile instead, which makes a new one.
        const Answer maya = call("POST", backend.origin() + "/v1/app/arcade/players/resolve",
                                 Json{{"studentSlug", "maya-naidoo"}}, jwt);
        ASSERT_EQ(maya.status, 200);
        // The same XP the legacy awards give her.
        EXPECT_EQ(maya.body["player"]["summary"]["gameXp"], 95);
        // Together with the 95 above this is the 515 of her gateway total, so the seeds of the two
        // services must be changed together.
        EXPECT_EQ(maya.body["player"]["summary"]["lessonXp"], 420);
        const Answer nova =
            call("POST", backend.origin() + "/v1/app/arcade/players/resolve",
                 Json{{"localId", "L-nova"}, {"profile", Json{{"nickname", "Nova"}}}}, jwt);
        ASSERT_EQ(nova.status, 200);
        // A sync sends a list of operations, each with an id of the client's choosing, to the
        // player id that resolve returned.
        const Answer sync = call(
            "POST", backend.origin() + "/v1/app/arcade/players/" + str(nova.body, "id") + "/sync",
            Json{{"operations", Json::array({Json{{"id", "op-1"},
                                                  {"type", "profile"},
                                                  {"profile", Json{{"nickname", "Nova Star"}}}}})}},
            jwt);
        // The answer names the operations taken by their ids. A client needs this to know which
        // ones it may drop from its queue.
        EXPECT_EQ(sync.body["acknowledged"], Json::array({"op-1"}));
    }
    // The first instance is gone by now, so what this one lists comes from the directory.
    DevBackend again({dir.path()});
    ASSERT_TRUE(again.listen());
    QStringList names = explorers(again, signIn(again));
    // Sorted so that the check does not depend on the order of the list.
    names.sort();
    // The new nickname is there, so the synced change was kept and not just the creation. Maya was
    // resolved too but is absent, as she is a learner and not an explorer.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Anika"), QStringLiteral("Nova Star")}));
}

// The browser sign-in: the verifier must match the challenge, the page's button finishes the
// attempt, and the custom token signs a new family in at the cloud and at the gateway.
TEST(DevBackend, DesktopGoogleSignInThroughThePage) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    // The page is served over https from an origin of its own, while the gateway speaks plain
    // http.
    ASSERT_TRUE(backend.pageOrigin().startsWith(QLatin1String("https://127.0.0.1:")));
    const QString base = backend.origin() + "/v1/app/desktop-auth";
    // RFC 7636's example pair.
    const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    // The challenge is the SHA-256 of the verifier in base64url without padding: 32 bytes become
    // 43 characters. The two constants belong together and cannot be changed singly.
    const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
    // Five characters cannot be such a digest, so the attempt is refused before it gets an id.
    EXPECT_EQ(call("POST", base + "/start", Json{{"challenge", "short"}}).status, 400);
    const Answer start = call("POST", base + "/start", Json{{"challenge", challenge}});
    ASSERT_EQ(start.status, 200);
    const QString id = str(start.body, "id");
    const QString page = str(start.body, "url");
    EXPECT_EQ(page, backend.pageOrigin() + "/desktop-auth/" + id);

    // Redeems the same attempt with whichever verifier is given; the calls below differ in that
    // and in when they are made.
    const auto redeem = [&](const std::string& v) {
        return call("POST", base + "/redeem", Json{{"id", id.toStdString()}, {"verifier", v}});
    };
    // Differs from the right verifier in its first letter alone. It is well formed, so it has to
    // be refused by its digest and not by its shape.
    const std::string wrong = "eBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    EXPECT_EQ(redeem(wrong).status, 400);
    // 202 means that the attempt is known but the page has not finished it. Neither this early
    // call nor the wrong one before it uses the attempt up, so a client can keep asking.
    EXPECT_EQ(redeem(verifier).status, 202);
    const Answer shown = call("GET", page);
    ASSERT_EQ(shown.status, 200);
    // The page has to carry the address that its button posts to, the same one the test calls
    // next.
    EXPECT_TRUE(shown.raw.contains(QByteArray("/desktop-auth/" + id.toUtf8() + "/finish")));
    // Stands for the press of the button. The browser has no gateway session, so no bearer is
    // sent.
    EXPECT_EQ(call("POST", page + "/finish").status, 200);
    EXPECT_EQ(redeem(wrong).status, 400) << "a finished attempt still needs the verifier";
    const Answer done = redeem(verifier);
    ASSERT_EQ(done.status, 200);
    const QString customToken = str(done.body, "customToken");
    ASSERT_FALSE(customToken.isEmpty());
    EXPECT_EQ(redeem(verifier).status, 410) << "redeemed once";
    // Once redeemed, the attempt cannot be finished again: the page's side answers 404 where the
    // client's side answers 410.
    EXPECT_EQ(call("POST", page + "/finish").status, 404);

    // The custom token is no session either. The cloud turns it into an ID token, and from there
    // the road is the same as after a password sign-in.
    const Answer cloud =
        call("POST", backend.cloudOrigin() + "/v1/accounts:signInWithCustomToken?key=local-api-key",
             Json{{"token", customToken.toStdString()}, {"returnSecureToken", true}});
    ASSERT_EQ(cloud.status, 200);
    const Answer session = call("POST", backend.origin() + "/v1/app/session",
                                Json{{"accountType", "parent"}}, str(cloud.body, "idToken"));
    ASSERT_EQ(session.status, 200);
    EXPECT_EQ(str(session.body, "centreId"), QString()) << "a new family belongs to no centre";
    const Answer boot = call("GET", backend.origin() + "/v1/app/bootstrap", nullptr,
                             str(session.body, "tessalyJwt"));
    // Bootstrap works for a family without learners and gives an empty list.
    EXPECT_EQ(boot.body["studentSlugs"].size(), 0u);
}

} // namespace
// The centre dashboard's trial: the seeded roster day, a day sync replacing a space's rows and
// touching the tenant's schedule document, the timetable lists and a home lesson.
TEST(DevBackend, CentreDashboardRosterTimetableAndHomeLessons) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"));
    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const QString jwt = str(call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                                 Json{{"sanctumToken", str(login.body, "token").toStdString()},
                                      {"email", staff.email.toStdString()}})
                                .body,
                            "tessalyJwt");
    ASSERT_FALSE(jwt.isEmpty());
    // A fixed Monday, because the seeded placements depend on the weekday. The 5th, asked below,
    // is the Sunday before it.
    const QString monday = QStringLiteral("2024-05-06");
    const QString day = backend.origin() + "/app/roster/day?franchiseId=riverside&day=" + monday;
    EXPECT_EQ(call("GET", day).status, 401);
    const Answer seeded = call("GET", day, nullptr, jwt);
    ASSERT_EQ(seeded.status, 200);
    // Two of these rows are in room A and one in room B, which the sync below relies on.
    EXPECT_EQ(seeded.body["rows"].size(), 3u);
    EXPECT_EQ(seeded.body["week_day"], "Mon");
    EXPECT_TRUE(call("GET", backend.origin() + "/app/roster/day?day=2024-05-05", nullptr, jwt)
                    .body["rows"]
                    .empty())
        << "no placements on a Sunday";

    // A sync stands for one space on one day: its rows replace what that space had.
    const Answer synced =
        call("POST", backend.origin() + "/v1/app/schedule/sync-day",
             Json{{"day", monday.toStdString()},
                  {"weekDay", "Mon"},
                  {"franchiseId", "riverside"},
                  {"teachingSpaceSlug", "riverside-room-a"},
                  {"rows", Json::array({{{"slot", "09:30"}, {"studentSlug", "maya-naidoo"}}})}},
             jwt);
    EXPECT_EQ(synced.status, 200);
    const Json rows = call("GET", day, nullptr, jwt).body["rows"];
    // From 3 rows, room A's 2 go and its 1 new row comes: 3 - 2 + 1 = 2. Adding instead of
    // replacing would give 4.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["slot"], "09:30");
    EXPECT_EQ(rows[1]["teaching_space_slug"], "riverside-room-b") << "the other space stays";

    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/teaching-space/list", nullptr, jwt)
                  .body["items"]
                  .size(),
              2u);
    EXPECT_EQ(call("GET", backend.origin() + "/v1/app/class-session/list", nullptr, jwt)
                  .body["items"]
                  .size(),
              3u);
    const Json profiles =
        call("GET", backend.origin() + "/v1/app/timetable/profiles?franchiseId=riverside", nullptr,
             jwt)
            .body;
    EXPECT_EQ(profiles["activeProfileId"], "roster_time");
    EXPECT_EQ(profiles["items"][0]["startTime"], "08:00");
    const Json guardians = call("GET", backend.origin() + "/v1/app/guardians", nullptr, jwt).body;
    // This answer is a bare array, unlike the lists above that sit under "items".
    ASSERT_EQ(guardians.size(), 1u);

    // A home lesson needs a guardian to send it to, and the request names none. The error text is
    // compared word for word.
    const Answer refused = call("POST", backend.origin() + "/v1/app/catchup-assignments",
                                Json{{"studentSlug", "lwazi-mokoena"}, {"target", "home"}}, jwt);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(str(refused.body, "error"),
              QStringLiteral("No guardian linked to student for do-at-home assignment."));
    // The same request with a guardian id goes through, so the missing id was the cause of the
    // refusal.
    const Answer sent = call("POST", backend.origin() + "/v1/app/catchup-assignments",
                             Json{{"studentSlug", "lwazi-mokoena"},
                                  {"target", "home"},
                                  {"guardianId", "guardian-riverside"}},
                             jwt);
    EXPECT_EQ(sent.status, 200);
    EXPECT_FALSE(str(sent.body, "assignmentId").isEmpty());

    // The seeded catch-ups of the board's trial, by status, and the home-lesson results.
    const Json completed =
        call("GET", backend.origin() + "/v1/app/catchup-assignments?status=completed", nullptr, jwt)
            .body["items"];
    // Without this an empty list would let the loop below pass unchecked.
    ASSERT_FALSE(completed.empty());
    for (const Json& a : completed) {
        EXPECT_EQ(a["status"], "completed");
        EXPECT_EQ(a["franchise_id"], "riverside");
        EXPECT_TRUE(a["result"].contains("xpAwarded"));
        EXPECT_TRUE(a["result"].contains("rudovIzuzoveDaded"));
    }
    const Json all =
        call("GET", backend.origin() + "/v1/app/catchup-assignments", nullptr, jwt).body["items"];
    // Collects the pairs of status and target that occur, such as "assigned/home". Three statuses
    // and two targets make the six pairs wanted below, and each must be seeded at least once.
    QSet<QString> seen;
    for (const Json& a : all)
        seen << str(a, "status") + u'/' + str(a, "target");
    for (const char* kind : {"assigned/home", "in_progress/center", "completed/home",
                             "completed/center", "assigned/center", "in_progress/home"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(kind))) << kind;
    const Json results =
        call("GET", backend.origin() + "/v1/app/institution/home-lesson-results", nullptr, jwt)
            .body["items"];
    // Asserted first, because the next line reads element 0.
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0]["type"], "lesson_done");
}

} // namespace tessaly::devbackend

namespace tessaly::devbackend {
namespace {

// Takes a staff member through both steps, legacy login and exchange, and returns the gateway
// token. It checks no status itself, so a failed step has to be noticed by the caller. Pass 0 for
// Riverside and 1 for Hillcrest.
QString staffJwt(const DevBackend& backend, int nth) {
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"), nth);
    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Answer exchanged = call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                                  Json{{"sanctumToken", str(login.body, "token").toStdString()},
                                       {"email", staff.email.toStdString()}});
    return str(exchanged.body, "tessalyJwt");
}

} // namespace

// The lesson hub's calls: every learner with a story has a lesson of every section, in its own
// language; what a device syncs comes back, and the cloud copy follows.
TEST(DevBackend, LessonSettingsSelectedFilesAndPresence) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString riverside = staffJwt(backend, 0);
    const QString hillcrest = staffJwt(backend, 1);
    ASSERT_FALSE(riverside.isEmpty());
    const QString settings = backend.origin() + "/v1/app/student-settings/";

    const Answer kiran = call("GET", settings + "kiran-naidoo", nullptr, riverside);
    ASSERT_EQ(kiran.status, 200);
    // Refers into the body of kiran, which stays unchanged to the end; the later state is fetched
    // into another answer, so old and new can be compared.
    const Json& s = kiran.body["settings"];
    EXPECT_EQ(s["online_story"], "MARKET");
    // The sections are stored as a string that itself holds JSON, so it is parsed a second time
    // before its 9 entries can be counted.
    EXPECT_EQ(Json::parse(s["online_lesson_sections"].get<std::string>()).size(), 9u);
    EXPECT_EQ(s["online_percep_reading"], "ML51");
    EXPECT_EQ(s["online_percep_spelling_adv"], "DE2") << "an English sight-word list";
    // A learner nobody has synced yet has a time stamp already, so a client has something to
    // compare its own copy with.
    EXPECT_GT(kiran.body["updatedAtMs"].get<qint64>(), 0);
    const Answer pieter = call("GET", settings + "pieter-botha", nullptr, hillcrest);
    ASSERT_EQ(pieter.status, 200);
    EXPECT_EQ(pieter.body["settings"]["online_language"], "Afrikaans");
    // Pieter's files differ from Kiran's, so the seed is chosen per learner and is not one default
    // for all.
    EXPECT_EQ(pieter.body["settings"]["online_percep_reading"], "ML52");
    EXPECT_EQ(pieter.body["settings"]["online_percep_spelling_adv"], "DA3");
    // The answer is 404 and not 403, so it is the same as for a learner who does not exist.
    EXPECT_EQ(call("GET", settings + "pieter-botha", nullptr, riverside).status, 404)
        << "another centre's learner";
    EXPECT_EQ(call("GET", settings + "kiran-naidoo").status, 401);

    const QString sync = backend.origin() + "/v1/app/sync/";
    // Records which file a learner uses for one feature. The speed is a number here, while the
    // matching setting sent next is a string.
    EXPECT_EQ(call("POST", sync + "selected-file",
                   Json{{"studentSlug", "kiran-naidoo"},
                        {"feature", "percept_spelling_adv"},
                        {"fileName", "DA2"},
                        {"language", "English"},
                        {"speedMs", 650}},
                   riverside)
                  .status,
              200);
    // Sends a single key. The settings it leaves out must stay, which the reads below confirm.
    EXPECT_EQ(call("POST", sync + "student-settings",
                   Json{{"studentSlug", "kiran-naidoo"},
                        {"settings", {{"online_percep_spelling_adv_speed", "650"}}}},
                   riverside)
                  .status,
              200);
    // Without a feature and a file name there is nothing to record, so the call is refused.
    EXPECT_EQ(call("POST", sync + "selected-file", Json{{"studentSlug", "kiran-naidoo"}}, riverside)
                  .status,
              400);
    const Answer again = call("GET", settings + "kiran-naidoo", nullptr, riverside);
    EXPECT_EQ(again.body["settings"]["online_percep_spelling_adv_speed"], "650");
    // The chosen file is kept inside the settings, under the name of its feature. It is still
    // there after the later settings sync, so that sync merges and does not replace.
    EXPECT_EQ(again.body["settings"]["selectedFiles"]["percept_spelling_adv"]["fileName"], "DA2");
    // The stamp has to grow with a write. If it stayed the same, a device comparing stamps would
    // take its older copy for current.
    EXPECT_GT(again.body["updatedAtMs"].get<qint64>(), kiran.body["updatedAtMs"].get<qint64>());

    EXPECT_EQ(call("POST", backend.origin() + "/v1/app/students/kiran-naidoo/presence",
                   Json{{"sessionId", "s-1"}, {"active", true}, {"activity", "lesson"}}, riverside)
                  .status,
              200);
    // The learner is looked up even though the body is empty, and an unknown one gives 404.
    EXPECT_EQ(call("POST", backend.origin() + "/v1/app/students/nobody/presence", Json::object(),
                   riverside)
                  .status,
              404);
}

} // namespace tessaly::devbackend

namespace tessaly::devbackend {

// Hillcrest's roster-only learners fill the Violet room's first slot, and two parents have
// answered bookings of it.
TEST(DevBackend, HillcrestFillsItsFirstSlotAndParentsAnswerTwoBookings) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const DevAccount staff = accountOf(backend, QStringLiteral("centre staff"), 1);
    // Fixes which centre the second staff account belongs to. The other tests that ask for account
    // 1 as Hillcrest rest on the same order.
    ASSERT_EQ(staff.email, "staff@hillcrest.example");
    const Answer login = call(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const QString jwt = str(call("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                                 Json{{"sanctumToken", str(login.body, "token").toStdString()},
                                      {"email", staff.email.toStdString()}})
                                .body,
                            "tessalyJwt");
    ASSERT_FALSE(jwt.isEmpty());
    const Json rows =
        call("GET", backend.origin() + "/app/roster/day?franchiseId=hillcrest&day=2024-05-06",
             nullptr, jwt)
            .body["rows"];
    // Each comparison adds 1 or 0, so this counts the rows that have both the first slot and room
    // A.
    int first = 0;
    for (const Json& r : rows)
        first += r["slot"] == "08:00" && r["teaching_space_slug"] == "hillcrest-room-a";
    EXPECT_EQ(first, 10);
    const Json answers =
        call("GET", backend.origin() + "/v1/app/schedule-requests?day=2024-05-06", nullptr, jwt)
            .body["items"];
    // Both elements are read by index below, so the size has to be certain first.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["requestType"], "attending");
    EXPECT_EQ(answers[1]["requestType"], "do_at_home");
    EXPECT_EQ(answers[1]["day"], "2024-05-06");
    // The 4th is a Saturday. The weekend gives an empty list, not an error.
    EXPECT_TRUE(
        call("GET", backend.origin() + "/v1/app/schedule-requests?day=2024-05-04", nullptr, jwt)
            .body["items"]
            .empty())
        << "no bookings at weekends";
}

// Each demo centre looks its own: its tenant's branding colours and its rooms' names and colours.
TEST(DevBackend, EachCentreHasItsOwnBrandingAndRooms) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    QStringList looks;
    // Builds one line of text per centre: tenant name, two branding colours, then each room's name
    // and colour. A single comparison then covers them all.
    for (int nth : {0, 1}) {
        const QString jwt = staffJwt(backend, nth);
        const Json config =
            call("GET", backend.origin() + "/api/profile", nullptr, jwt).body["tenantConfig"];
        QString look =
            QString::fromStdString(config["name"].get<std::string>()) + u' ' +
            QString::fromStdString(config["branding"]["primaryColor"].get<std::string>()) + u' ' +
            QString::fromStdString(config["branding"]["secondaryColor"].get<std::string>());
        // The rooms are appended in the order of the answer, so the expected texts also fix that
        // order.
        const Json spaces =
            call("GET", backend.origin() + "/v1/app/teaching-space/list", nullptr, jwt)
                .body["items"];
        for (const Json& space : spaces)
            look += u' ' + QString::fromStdString(space["name"].get<std::string>()) + u' ' +
                    QString::fromStdString(space["colour"].get<std::string>());
        looks << look;
    }
    // Converted to std::string so that a mismatch is printed as readable text. The adjacent
    // literals join into one, which is why the space before the last colour sits at the end of the
    // first piece.
    EXPECT_EQ(looks[0].toStdString(),
              "Riverside Reading Centre #1d4ed8 #f59e0b Blue room #1E88E5 Green room "
              "#43A047");
    EXPECT_EQ(looks[1].toStdString(),
              "Hillcrest Learning Centre #7b1fa2 #fb8c00 Violet room #8E24AA Amber "
              "room #FB8C00");
}

// The centre's staff sign in without a cloud user, so a centre device cannot read the learners'
// cloud results: the same lessons come back as completed home lessons with their result rows.
TEST(DevBackend, TheSeededLessonsOfACentresLearnersReachItsStaffAsReportedHomeLessons) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString hillcrest = staffJwt(backend, 1);
    // Both filters are joined in the query: finished lessons, and of this one learner.
    const Json done = call("GET",
                           backend.origin() + "/v1/app/catchup-assignments?status=completed" +
                               "&studentSlug=thandi-dlamini",
                           nullptr, hillcrest)
                          .body["items"];
    // A list for the speeds, because a repeated one must show up, and a set for the types, because
    // there it is enough that each occurs.
    QList<int> speeds;
    QSet<QString> types;
    for (const Json& lesson : done) {
        EXPECT_EQ(lesson["student_slug"], "thandi-dlamini");
        // A completed lesson may have a result without rows. Skipping it cannot hide a loss, since
        // the speeds at the end must be complete.
        if (!lesson["result"].contains("reportRows"))
            continue;
        for (const Json& row : lesson["result"]["reportRows"]) {
            // Each row points back to the session of the lesson that holds it; this is what ties
            // the two together.
            EXPECT_EQ(row["session_id"], lesson["result"]["sessionId"]);
            types << QString::fromStdString(row["type"].get<std::string>());
            // The speed is read from reading rows alone, as get<int>() throws on a value that is
            // not a number.
            if (row["type"] == "reading")
                speeds << row["reading_wpm"].get<int>();
        }
    }
    // The order of the lessons is not part of the check, so the speeds are put in rising order.
    std::sort(speeds.begin(), speeds.end());
    // An exact match: a lesson reported twice would give a fourth figure and fail here.
    EXPECT_EQ(speeds, (QList<int>{104, 112, 121})) << "her reading trail";
    for (const char* type : {"comprehension", "spelling", "perceptual_spelling", "lesson_done"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
}

} // namespace tessaly::devbackend

namespace tessaly::devbackend {

// The centre dashboard's live reads: the play hub's pings list a learner for a minute (another
// centre never sees it, a ping with "active" off takes it off), and the contract snapshot gives
// the centre's learners, its open catch-ups and the asked day's roster.
TEST(DevBackend, PresenceFromThePlayHubsPingsAndTheCentresContractSnapshot) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString riverside = staffJwt(backend, 0);
    const QString hillcrest = staffJwt(backend, 1);
    const QString presence = backend.origin() + "/v1/app/institution/student-presence";
    EXPECT_EQ(call("GET", presence).status, 401);
    const Answer none = call("GET", presence, nullptr, riverside);
    ASSERT_EQ(none.status, 200);
    // Nobody has pinged yet, so the list is empty but the answer is still 200 with the server's
    // time.
    EXPECT_TRUE(none.body["items"].empty());
    EXPECT_FALSE(str(none.body, "serverTime").isEmpty());

    const QString ping = backend.origin() + "/v1/app/students/kiran-naidoo/presence";
    // The ping is posted under the learner, while the list is read under the institution.
    ASSERT_EQ(call("POST", ping,
                   Json{{"sessionId", "s-1"}, {"active", true}, {"activity", "lesson"}}, riverside)
                  .status,
              200);
    const Answer one = call("GET", presence, nullptr, riverside);
    ASSERT_EQ(one.body["items"].size(), 1u);
    const Json& item = one.body["items"][0];
    EXPECT_EQ(item["studentSlug"], "kiran-naidoo");
    EXPECT_EQ(item["activity"], "lesson");
    // The remaining time is measured against the server's clock from the same answer, so the
    // test's own clock plays no part.
    const QDateTime server = QDateTime::fromString(str(one.body, "serverTime"), Qt::ISODateWithMs);
    const QDateTime expires = QDateTime::fromString(str(item, "expiresAt"), Qt::ISODateWithMs);
    // secsTo() gives 0 for an invalid time, so a text that does not parse is caught here with a
    // clearer cause.
    ASSERT_TRUE(server.isValid() && expires.isValid());
    // The minute runs from the ping and the server's time is that of the later read. With 0.3
    // seconds between them 59.7 remain, so a little slack is needed.
    EXPECT_NEAR(server.secsTo(expires), 60, 2);
    EXPECT_TRUE(call("GET", presence, nullptr, hillcrest).body["items"].empty())
        << "another centre's learner";
    // The learner goes at once, without waiting for the minute to run out.
    call("POST", ping, Json{{"sessionId", "s-1"}, {"active", false}}, riverside);
    EXPECT_TRUE(call("GET", presence, nullptr, riverside).body["items"].empty());

    // Ends in an open parameter, so each call below appends the centre's slug and, if wanted, the
    // day.
    const QString snapshot = backend.origin() + "/app/institution/dashboard?franchiseId=";
    EXPECT_EQ(call("GET", snapshot + "hillcrest&day=2024-05-06").status, 401);
    // Naming another centre here is refused with 403, unlike the presence list, which takes no
    // centre and just leaves the learner out.
    EXPECT_EQ(call("GET", snapshot + "riverside&day=2024-05-06", nullptr, hillcrest).status, 403);
    const Answer hill = call("GET", snapshot + "hillcrest&day=2024-05-06", nullptr, hillcrest);
    ASSERT_EQ(hill.status, 200);
    EXPECT_EQ(hill.body["summary"]["kind"], "institution");
    QStringList slugs;
    for (const Json& l : hill.body["students"])
        slugs << str(l, "slug");
    EXPECT_TRUE(slugs.contains("thandi-dlamini") && slugs.contains("pieter-botha"))
        << slugs.join(',').toStdString();
    // Reads the first learner, so the order of the list matters here as well as the display name.
    EXPECT_EQ(hill.body["students"][0]["display_name"], "Thandi Dlamini");
    // Fetched from the roster's own endpoint, so that the snapshot is held against the live answer
    // and not against a copy of the seed.
    const Json day =
        call("GET", backend.origin() + "/app/roster/day?franchiseId=hillcrest&day=2024-05-06",
             nullptr, hillcrest)
            .body;
    EXPECT_EQ(hill.body["rosterDay"]["rows"], day["rows"]) << "the asked day's roster";
    // Two empty lists would be equal as well, so the rows must also exist.
    EXPECT_FALSE(hill.body["rosterDay"]["rows"].empty());
    for (const Json& c : hill.body["catchups"])
        EXPECT_FALSE(str(c, "studentSlug").isEmpty());
    const Answer river = call("GET", snapshot + "riverside", nullptr, riverside);
    ASSERT_EQ(river.status, 200);
    // Without a day the key is missing altogether; a client has to test for it before reading
    // rows.
    EXPECT_FALSE(river.body.contains("rosterDay")) << "no day asked";
    // Searches the whole list, as the position of her open lesson is not fixed.
    bool maya = false;
    for (const Json& c : river.body["catchups"])
        maya = maya || c["studentSlug"] == "maya-naidoo";
    EXPECT_TRUE(maya) << "the open home lesson";
}

} // namespace tessaly::devbackend
