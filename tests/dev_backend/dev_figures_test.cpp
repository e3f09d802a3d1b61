// One learner read by every service of the development back-end the screens use: the centre's
// rewards account, the family's players, the Kid Mode home, the missions hub, the team shop and
// the learning document answer the same XP, Razur, Raviz and confirmed stage progress, and move
// together after a round, a mission approved and stock bought.

#include "tests/support/rewards_server/rewards_server.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_student_dashboard.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

struct Answer {
    int status = 0;
    Json body;
};

Answer call(const QByteArray& method, const QString& url, const Json& body = nullptr,
            const QString& bearer = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return a;
}

QString text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// The back-end with a staff member of Kiran's centre and the Naidoo family signed in, and Kiran
// in Kid Mode on the parent's device.
struct SignedIn {
    QTemporaryDir dir;
    DevBackend backend{{dir.path()}};
    QString staff, family, kid;

    QString origin() const { return backend.origin(); }

    void signIn() {
        ASSERT_TRUE(backend.listen());
        for (const DevAccount& a : backend.accounts()) {
            if (a.kind == QLatin1String("centre staff") && staff.isEmpty() &&
                a.centreName.contains(QLatin1String("Riverside"))) {
                const Answer login = call(
                    "POST", backend.legacyBase() + "/auth/login",
                    Json{{"email", a.email.toStdString()}, {"password", a.password.toStdString()}});
                staff = text(call("POST", origin() + "/v1/auth/exchange-corvanta-token",
                                  Json{{"sanctumToken", text(login.body, "token").toStdString()},
                                       {"email", a.email.toStdString()}})
                                 .body,
                             "tessalyJwt");
            }
            if (a.email == QLatin1String("family@naidoo.example")) {
                const Answer cloud = call("POST",
                                          backend.cloudOrigin() +
                                              "/v1/accounts:signInWithPassword?key=local-api-key",
                                          Json{{"email", a.email.toStdString()},
                                               {"password", a.password.toStdString()},
                                               {"returnSecureToken", true}});
                family = text(call("POST", origin() + "/v1/app/session",
                                   Json{{"accountType", "parent"}}, text(cloud.body, "idToken"))
                                  .body,
                              "tessalyJwt");
            }
        }
        ASSERT_FALSE(staff.isEmpty());
        ASSERT_FALSE(family.isEmpty());
        kid = text(call("POST",
                        origin() + "/v1/families/family-naidoo/players/kiran-naidoo/shared-device",
                        Json{{"returnProtection", "none"}, {"deviceId", "test-device"}}, family)
                       .body,
                   "token");
        ASSERT_FALSE(kid.isEmpty());
    }

    Json account(const char* learner = "kiran-naidoo") {
        return call("GET", origin() + "/v1/app/arcade/students/" + learner + "/rewards", nullptr,
                    staff)
            .body;
    }
    Json familyPlayer(const char* id) {
        const Answer list =
            call("GET", origin() + "/v1/families/family-naidoo/players", nullptr, family);
        for (const Json& p : list.body.value("items", Json::array()))
            if (p.value("playerId", "") == id)
                return p;
        return nullptr;
    }
    Json zovu(const char* id = "kiran-naidoo") {
        return call("GET", origin() + "/v1/families/family-naidoo/players/" + id + "/zovu", nullptr,
                    family)
            .body;
    }
    Json familyShop() {
        return call("GET", origin() + "/v1/families/family-naidoo/team-shop", nullptr, family).body;
    }
    Json workspace(const char* id = "kiran-naidoo") {
        return call("GET",
                    origin() + "/v1/families/family-naidoo/players/" + id + "/learning/workspace",
                    nullptr, family)
            .body;
    }
    Json progression(const QString& bearer) {
        return call("GET",
                    origin() +
                        "/v1/app/arcade/students/kiran-naidoo/rewards/progression/word_rocket",
                    nullptr, bearer)
            .body;
    }
};

// The old player service answers a centre learner that has a rewards account with the move to
// it, on resolve, read and sync alike, even for a cloud player kept from before the move; a
// learner without an account keeps its cloud player.
TEST(DevBackendFigures, TheOldPlayerServiceSendsAnAccountsLearnerToTheAccount) {
    rewards::RewardsServer server;
    for (const char* slug : {"moved", "legacy"})
        server.addStudentPlayer("t1", slug, Json{{"gameXp", 5}});
    server.addLearner("t1", "moved");
    for (const char* slug : {"moved", "legacy"}) {
        SCOPED_TRACE(slug);
        const int expected = std::string(slug) == "moved" ? 426 : 200;
        const std::string id = server.playerIdOf(slug).value_or("");
        for (const rewards::Reply& r :
             {server.handle("POST", "/players/resolve", Json{{"studentSlug", slug}}, "t1"),
              server.handle("GET", "/players/" + id, Json::object(), "t1"),
              server.handle("POST", "/players/" + id + "/sync", Json{{"operations", Json::array()}},
                            "t1")}) {
            EXPECT_EQ(r.status, expected);
            EXPECT_EQ(r.body.value("code", ""), expected == 426 ? "REWARDS_UPGRADE_REQUIRED" : "");
        }
    }
}

// Kiran's figures, as each screen's source answers them: the same where the screens name one
// figure, and moving together.
TEST(DevBackendFigures, OneLearnerTheSameXpRazurAndRavizOnEveryScreen) {
    SignedIn s;
    s.signIn();
    if (HasFatalFailure())
        return;

    // The centre device's old player service sends a learner with a rewards account there.
    const Answer moved = call("POST", s.origin() + "/v1/app/arcade/players/resolve",
                              Json{{"studentSlug", "kiran-naidoo"}}, s.staff);
    EXPECT_EQ(moved.status, 426);
    EXPECT_EQ(text(moved.body, "code"), QStringLiteral("REWARDS_UPGRADE_REQUIRED"));

    // The centre dashboard and its store: the rewards account.
    const Json account = s.account();
    const Json total = account["account"]["xp"]["total"];
    const Json balance = account["account"]["balanceRazurUnits"];
    EXPECT_EQ(total, 820);
    EXPECT_EQ(account["account"]["xp"]["lesson"], 640);
    EXPECT_EQ(balance, 10500);
    EXPECT_EQ(account["account"]["earnedRazurUnits"], 12500) << "the leaderboard's lifetime figure";

    // The parent's overview, the Kid Mode home, the missions hub and the learning document.
    const Json player = s.familyPlayer("kiran-naidoo");
    EXPECT_EQ(player["progress"]["xp"]["total"], total);
    EXPECT_EQ(player["progress"]["balanceRazurUnits"], balance);
    const Json home = call("GET", s.origin() + "/v1/player/home", nullptr, s.kid).body;
    EXPECT_EQ(home["progress"]["xp"]["total"], total);
    EXPECT_EQ(home["progress"]["balanceRazurUnits"], balance);
    const Json zovu = s.zovu();
    EXPECT_EQ(zovu["progress"]["xp"]["total"], total);
    EXPECT_EQ(zovu["progress"]["balanceRazurUnits"], balance);
    const Json workspace = s.workspace();
    EXPECT_EQ(workspace["progress"]["xp"]["total"], total);
    EXPECT_EQ(workspace["progress"]["balanceRazurUnits"], balance);

    // One family allowance and one earned balance for the missions hub, the team shop and the
    // learning document.
    const Json allowance = zovu["allowance"]["balance"];
    EXPECT_EQ(allowance, 40);
    EXPECT_EQ(s.familyShop()["allowance"]["balance"], allowance);
    EXPECT_EQ(workspace["allowance"]["balance"], allowance);
    EXPECT_EQ(s.zovu("maya-naidoo")["allowance"]["balance"], allowance);
    const Json kidShop = call("GET", s.origin() + "/v1/player/team-shop", nullptr, s.kid).body;
    EXPECT_EQ(kidShop["balance"], zovu["earned"]["balance"]);

    // Stock bought for the shop comes out of the same allowance the missions hub shows.
    const Answer stocked =
        call("POST", s.origin() + "/v1/families/family-naidoo/team-shop/commands",
             Json{{"requestId", "stock-1"},
                  {"kind", "stock"},
                  {"catalogueId", "offer_ice_cream"},
                  {"catalogueVersion", 1},
                  {"quantity", 1}},
             s.family);
    ASSERT_EQ(stocked.status, 200) << stocked.body.dump();
    EXPECT_EQ(s.zovu()["allowance"]["balance"], 40 - stocked.body["charged"].get<int>());
    EXPECT_EQ(s.workspace()["allowance"]["balance"], 40 - stocked.body["charged"].get<int>());

    // A mission approved moves Raviz from that allowance to the child, in both services.
    const Json reviews = s.zovu()["pendingReviews"];
    const Json waiting = reviews.empty() ? Json() : reviews[0];
    ASSERT_FALSE(waiting.is_null());
    const std::int64_t before = s.zovu()["allowance"]["balance"];
    const std::int64_t earned = s.zovu()["earned"]["balance"];
    const Answer approved =
        call("POST", s.origin() + "/v1/families/family-naidoo/players/kiran-naidoo/zovu/commands",
             Json{{"requestId", "approve-1"},
                  {"kind", "mission_review"},
                  {"missionId", waiting["id"]},
                  {"occurrence", waiting.value("occurrence", Json(0))},
                  {"decision", "approve"}},
             s.family);
    ASSERT_EQ(approved.status, 200) << approved.body.dump();
    const std::int64_t stars = waiting.value("stars", 0);
    EXPECT_EQ(s.zovu()["allowance"]["balance"], before - stars);
    EXPECT_EQ(s.familyShop()["allowance"]["balance"], before - stars);
    EXPECT_EQ(s.zovu()["earned"]["balance"], earned + stars);
    EXPECT_EQ(call("GET", s.origin() + "/v1/player/team-shop", nullptr, s.kid).body["balance"],
              earned + stars);

    // Maya stays on the legacy awards: her cloud player carries the XP the gateway gives her,
    // which the family's answers repeat.
    const Answer maya = call("POST", s.origin() + "/v1/app/arcade/players/resolve",
                             Json{{"studentSlug", "maya-naidoo"}}, s.staff);
    ASSERT_EQ(maya.status, 200);
    const Json legacy =
        call("GET", s.origin() + "/v1/app/xp/maya-naidoo", nullptr, s.staff).body["xpTotal"];
    const Json summary = maya.body["player"]["summary"];
    EXPECT_EQ(summary["lessonXp"].get<int>() + summary["gameXp"].get<int>(), legacy);
    EXPECT_EQ(s.familyPlayer("maya-naidoo")["progress"]["xp"]["total"], legacy);
    EXPECT_EQ(s.zovu("maya-naidoo")["progress"]["xp"]["total"], legacy);
    EXPECT_EQ(s.workspace("maya-naidoo")["progress"]["xp"]["total"], legacy);
}

// A Word Rocket stage round confirmed on the centre's device is the learner's confirmed stage
// progress wherever it is read, and its XP reaches the family's figures.
TEST(DevBackendFigures, AConfirmedStageRoundIsTheLearnersProgressEverywhere) {
    SignedIn s;
    s.signIn();
    if (HasFatalFailure())
        return;
    const Json empty = s.progression(s.staff);
    EXPECT_EQ(empty["track"], 3) << "Kiran's school grade";
    EXPECT_EQ(empty["stars"], Json::object());

    const Json account = s.account();
    const std::string policy = account["policy"]["fingerprint"];
    const QString rounds = s.origin() + "/v1/app/arcade/students/kiran-naidoo/rewards/missions/";
    const auto play = [&](const std::string& id, int level, int stage, int right) {
        const Json binding{{"track", 3},
                           {"version", "arcade-stages-v3"},
                           {"game", "word_rocket"},
                           {"level", level},
                           {"stage", stage},
                           {"policyFingerprint", policy}};
        const Answer issued = call("POST", rounds + "start",
                                   Json{{"requestId", id},
                                        {"selection", Json{{"game", "word_rocket"}}},
                                        {"arcadeStage", binding},
                                        {"policyFingerprint", policy}},
                                   s.staff);
        ASSERT_EQ(issued.status, 200) << issued.body.dump();
        Json responses = Json::array();
        int i = 0;
        for (const Json& trial : issued.body["trials"])
            responses.push_back(Json{{"trialId", trial["trialId"]},
                                     {"choice", i++ < right ? trial["answer"] : Json("wrong")}});
        const Answer finished = call("POST", rounds + "finish",
                                     Json{{"sessionId", id},
                                          {"policyFingerprint", policy},
                                          {"evidence", Json{{"responses", responses}}}},
                                     s.staff);
        ASSERT_EQ(finished.status, 200) << finished.body.dump();
    };
    play("stage-1", 1, 1, 8); // 3 stars
    play("stage-2", 1, 2, 6); // 6 of 8: 1 star, not passed
    play("stage-3", 1, 3, 8); // beyond a stage not passed: not counted
    if (HasFatalFailure())
        return;

    const Json expected{{"stars", Json{{"1:1", 3}, {"1:2", 1}}}, {"passed", Json{"1:1"}}};
    // The centre, the parent and the child in Kid Mode read the same confirmed progress.
    for (const QString& bearer : {s.staff, s.family, s.kid}) {
        const Json confirmed = s.progression(bearer);
        EXPECT_EQ(confirmed["version"], 3);
        EXPECT_EQ(confirmed["kind"], "grade");
        EXPECT_EQ(confirmed["stars"], expected["stars"]);
        EXPECT_EQ(confirmed["passed"], expected["passed"]);
    }
    // The child's arcade has its stage content too.
    const Answer content =
        call("POST", s.origin() + "/v1/app/arcade/students/kiran-naidoo/factory/v1/native-content",
             Json{{"game", "word_rocket"}, {"language", "en"}, {"level", 1}, {"stage", 2}}, s.kid);
    EXPECT_EQ(content.status, 200);
    EXPECT_TRUE(content.body["item"].is_object());
    EXPECT_EQ(
        call("GET",
             s.origin() + "/v1/app/arcade/students/maya-naidoo/rewards/progression/word_rocket",
             nullptr, s.kid)
            .status,
        403)
        << "another child's progress";

    const Json total = s.account()["account"]["xp"]["total"];
    EXPECT_GT(total.get<int>(), 820);
    EXPECT_EQ(s.familyPlayer("kiran-naidoo")["progress"]["xp"]["total"], total);
    EXPECT_EQ(s.zovu()["progress"]["xp"]["total"], total);
}

// One family: the arcade's personal player is the family service's home player, by name and
// by the personal id the family home matches them with.
TEST(DevBackendFigures, TheFamilysPlayersAreOneList) {
    SignedIn s;
    s.signIn();
    if (HasFatalFailure())
        return;
    const Answer family =
        call("GET", s.origin() + "/v1/families/family-naidoo/players", nullptr, s.family);
    QStringList personal;
    QString localId;
    for (const Json& p : family.body["items"])
        if (p.value("sourceKind", "") == "personal") {
            personal << text(p, "displayName");
            localId = text(p, "personalLocalId");
        }
    QStringList explorers;
    const Answer arcade = call("GET", s.origin() + "/v1/app/arcade/players", nullptr, s.family);
    for (const Json& p : arcade.body["players"]) {
        explorers << text(p["profile"], "nickname");
        EXPECT_EQ(text(p, "localId"), localId);
    }
    EXPECT_EQ(explorers, personal);
    EXPECT_EQ(personal.size(), 1);

    // Kiran's seeded lessons are the ones his account's lesson XP was earned with.
    int kiranLessons = 0;
    for (const DashboardResult& r : demoDashboardResults())
        kiranLessons += r.slug == "kiran-naidoo" && r.row.value("type", "") == "lesson_done";
    EXPECT_EQ(kiranLessons * 32, s.account()["account"]["xp"]["lesson"].get<int>());
}

} // namespace
} // namespace tessaly::devbackend
