// The development back-end's Zovu economy: Kiran's seeded home for the child and the parent,
// its pages and catalogue, commands applied once per requestId and verification that waits for
// a settled round.
#include "app/features/family_missions/zovu_practice_target.h"
#include "app/features/family_missions/zovu_wire.h"
#include "tools/dev_backend/dev_zovu.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using devbackend::DevZovu;

const QString kChild = QStringLiteral("/v1/player/zovu");
const QString kParent = QStringLiteral("/v1/families/family-naidoo/players/kiran-naidoo/zovu");

// Gives each test a new back end with a clock it can move, a list of settled rounds it can fill
// and a record of the missions reported done. The helpers send requests as the parent unless told
// otherwise.
class DevZovuTest : public ::testing::Test {
protected:
    // Must stay declared before zovu, whose clock lambda returns this member. The back end reads
    // the time through it, so assigning to now moves the back end's time without any waiting.
    QDateTime now = QDateTime(QDate(2030, 3, 4), QTime(10, 0), Qt::UTC);
    DevZovu zovu{[this] { return now; }};
    std::vector<Json> settled;
    QStringList done;

    // Built anew for each request. The lambdas capture the fixture and not a copy of its lists, so
    // rounds added to settled later are seen by the next request. The revision 7 comes back in the
    // home's progress and as the baseline noted by a verification.
    DevZovu::Context context(bool parent) {
        DevZovu::Context c;
        c.playerId = QString::fromLatin1(DevZovu::kKiran);
        c.parent = parent;
        c.balanceUnits = 12500;
        c.accountRevision = 7;
        c.settledRounds = [this] { return settled; };
        c.missionDone = [this](const QString& id) { done.append(id); };
        return c;
    }
    // An empty after is left out of the query altogether, which asks for the first page.
    DevZovu::Answer get(const QString& path, bool parent = true, const QString& after = {}) {
        QUrlQuery q;
        if (!after.isEmpty())
            q.addQueryItem(QStringLiteral("after"), after);
        return zovu.handle(QStringLiteral("GET"), path, q, Json::object(), context(parent));
    }
    DevZovu::Answer post(Json body, bool parent = true) {
        return zovu.handle(QStringLiteral("POST"), (parent ? kParent : kChild) + "/commands",
                           QUrlQuery(), body, context(parent));
    }
    // Puts the requestId and the command's own fields into one flat body. The fields are written
    // last, so a requestId among them would replace the one given here.
    static Json command(const char* requestId, Json fields) {
        Json body{{"requestId", requestId}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body[it.key()] = it.value();
        return body;
    }
    // Fetches and parses the home anew on each call, so it shows the state after the latest
    // command. A value kept from an earlier call does not follow along.
    ZovuHome home() { return readZovuHome(get(kParent).body); }
    // Looks through the home's first page only, which holds four of the player's six seeded
    // missions. A mission on a later page gives nullopt, and the callers dereference the result
    // without checking it.
    std::optional<ZovuMission> missionOf(const QString& id) {
        for (const ZovuMission& m : home().missions.items)
            if (m.id == id)
                return m;
        return std::nullopt;
    }
};

TEST_F(DevZovuTest, KiransHomeReadsTheSameForChildAndParentWithItsPages) {
    // The player's own path and the parent's section paths belong to this back end, while the bare
    // player path without the zovu part does not.
    ASSERT_TRUE(DevZovu::handles("GET", kChild));
    ASSERT_TRUE(DevZovu::handles("GET", kParent + "/zovuMissions"));
    EXPECT_FALSE(DevZovu::handles("GET", "/v1/families/family-naidoo/players/kiran-naidoo"));
    EXPECT_EQ(DevZovu::parentTarget(kParent + "/commands"),
              std::make_pair(QStringLiteral("family-naidoo"), QStringLiteral("kiran-naidoo")));

    const DevZovu::Answer child = get(kChild, false);
    ASSERT_EQ(child.status, 200);
    // Equal bodies for both roles are what lets home() read as the parent in tests where the child
    // sends the commands.
    EXPECT_EQ(child.body, get(kParent).body);
    const ZovuHome h = readZovuHome(child.body);
    EXPECT_EQ(h.format, zovu_wire::kHomeFormat);
    EXPECT_EQ(h.allowanceBalance, 40);
    EXPECT_TRUE(h.allowanceRevision);
    EXPECT_EQ(h.progress.source, QStringLiteral("rewards_account"));
    EXPECT_EQ(h.progress.accountRevision, 7);
    EXPECT_TRUE(h.capabilities.catalogue && h.capabilities.visuals &&
                h.capabilities.initialAllowance && h.capabilities.create);
    EXPECT_EQ(h.timeZone, QStringLiteral("Africa/Johannesburg"));
    // The child's own picture as the family's record holds it (none), not a store look's id,
    // which no portrait can draw as a picture.
    EXPECT_TRUE(h.avatar.value_or(QString()).isEmpty()) << h.avatar->toStdString();
    EXPECT_EQ(h.history.size(), 5);
    QStringList states;
    for (const ZovuMission& m : h.missions.items)
        states.append(m.status + u'/' + m.verification);
    // Pins the order as well as the states, since the checks below pick missions by index.
    EXPECT_EQ(states, (QStringList{"ACTIVE/server_completion", "ACTIVE/parent_review",
                                   "PENDING/parent_review", "APPROVED/server_completion"}));
    const ZovuActivity& game = *h.missions.items[0].activity;
    EXPECT_EQ(game.game, QStringLiteral("word_rocket"));
    EXPECT_EQ(game.band, 2);
    EXPECT_EQ(game.language, QStringLiteral("en"));
    EXPECT_EQ(game.minimumAccuracyPercent, 75);
    EXPECT_EQ(h.missions.items[0].stars, 5);
    EXPECT_EQ(h.missions.items[1].repeatDays, 1);
    EXPECT_EQ(h.missions.items[3].accuracyPercent, 88);
    ASSERT_EQ(h.pendingReviews.size(), 1);
    EXPECT_EQ(h.redemptions.items.size(), 1);
    EXPECT_EQ(h.redemptions.items[0].status, QStringLiteral("PENDING"));

    // Each section pages once more to its end.
    Json paged = child.body;
    for (ZovuSectionKind s :
         {ZovuSectionKind::missions, ZovuSectionKind::rewards, ZovuSectionKind::redemptions}) {
        const std::optional<QString> cursor = zovu_wire::nextCursor(paged, s);
        // Stops the test when a first page has no cursor, because the next line dereferences it.
        ASSERT_TRUE(cursor) << zovu_wire::sectionKey(s);
        const DevZovu::Answer page = get(zovu_wire::pagePath(kParent, s), true, *cursor);
        ASSERT_EQ(page.status, 200);
        EXPECT_FALSE(page.body["items"].empty());
        // The last page carries a null cursor. Appending it to paged lets the totals below count
        // both pages, for example 4 + 2 = 6 missions and 1 + 2 = 3 redemptions.
        EXPECT_TRUE(page.body["nextCursor"].is_null());
        zovu_wire::appendPage(paged, s, page.body);
    }
    const ZovuHome all = readZovuHome(paged);
    EXPECT_EQ(all.missions.items.size(), 6);
    EXPECT_EQ(all.rewards.items.size(), 4);
    EXPECT_EQ(all.redemptions.items.size(), 3);
    // A cursor the back end cannot use is refused with 400 and is not treated as a request for the
    // first page.
    EXPECT_EQ(get(kParent + "/zovuMissions", true, "x").status, 400);

    const DevZovu::Answer ideas = get(kParent + "/catalogue");
    ASSERT_EQ(ideas.status, 200);
    // Adds the result of each comparison as 0 or 1. Of the three ideas, one is a mission and two
    // are not.
    int rewardIdeas = 0;
    for (const Json& idea : ideas.body["items"])
        rewardIdeas += idea["kind"] != "mission";
    EXPECT_EQ(rewardIdeas, 2);
    EXPECT_EQ(ideas.body["items"].size(), 3u);
    EXPECT_EQ(get(kChild + "/catalogue", false).status, 403);
}

TEST_F(DevZovuTest, MayaHasOneRunningMissionAndNoRewards) {
    // Calls handle directly because the get helper always sets the other player's id; here the
    // context and the path must both name this one.
    DevZovu::Context c = context(true);
    c.playerId = QString::fromLatin1(DevZovu::kMaya);
    const DevZovu::Answer a =
        zovu.handle(QStringLiteral("GET"),
                    QStringLiteral("/v1/families/family-naidoo/players/maya-naidoo/zovu"),
                    QUrlQuery(), Json::object(), c);
    ASSERT_EQ(a.status, 200);
    const ZovuHome maya = readZovuHome(a.body);
    ASSERT_EQ(maya.missions.items.size(), 1);
    EXPECT_EQ(maya.missions.items.first().status, QStringLiteral("ACTIVE"));
    EXPECT_TRUE(maya.rewards.items.isEmpty());
    EXPECT_TRUE(maya.redemptions.items.isEmpty());
    EXPECT_TRUE(maya.pendingReviews.isEmpty());
}

TEST_F(DevZovuTest, CommandsRunOncePerRequestId) {
    // Read before the approval and kept on purpose: the same copy later serves as a request based
    // on an outdated state.
    const ZovuMission dishes = *missionOf("mission-dishes");
    const Json approve = command("r-1", zovuCommandJson(ZovuCommand::missionReview(dishes, true)));
    const DevZovu::Answer first = post(approve);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["replayed"], false);
    EXPECT_EQ(first.body["item"]["status"], "APPROVED");
    // The reward moves from the family's allowance to the child: 40 + 3 = 43 earned and 40 - 3 =
    // 37 left. The check after the repeat shows that the 3 was not paid twice.
    EXPECT_EQ(home().earnedBalance, 43);
    EXPECT_EQ(home().allowanceBalance, 37);
    const DevZovu::Answer again = post(approve);
    EXPECT_EQ(again.body["replayed"], true);
    EXPECT_EQ(again.body["item"], first.body["item"]);
    EXPECT_EQ(home().earnedBalance, 43);

    // A refusal is kept for its requestId too.
    const Json stale = command("r-2", zovuCommandJson(ZovuCommand::missionReview(dishes, true)));
    // The new requestId makes this a command of its own, and it is refused because the mission has
    // already been approved. The second post of the same body gets the kept refusal.
    EXPECT_EQ(post(stale).status, 409);
    EXPECT_EQ(post(stale).body["code"], "ZOVU_ITEM_CONFLICT");

    // The cases share one back end and run in order: the second starter grant is refused because
    // the case before it claimed the grant. The first body skips command() so that it really has
    // no requestId. A null code means that only the status is checked.
    const struct {
        const char* name;
        Json body;
        bool parent;
        int status;
        const char* code;
    } cases[] = {
        {"no requestId", Json{{"kind", "allowance_claim"}}, true, 400, "ZOVU_REQUEST_INVALID"},
        {"an unknown kind", command("r-3", Json{{"kind", "mission_fly"}}), true, 422,
         "ZOVU_COMMAND_INVALID"},
        {"a parent's command from the child",
         command("r-4", zovuCommandJson(ZovuCommand::rewardArchive("reward-movie"))), false, 403,
         "ZOVU_PARENT_ONLY"},
        {"the starter grant", command("r-5", zovuCommandJson(ZovuCommand::allowanceClaim())), true,
         200, nullptr},
        {"the starter grant again", command("r-6", zovuCommandJson(ZovuCommand::allowanceClaim())),
         true, 409, "ZOVU_GRANT_USED"},
        {"a reward request approved",
         command("r-7",
                 zovuCommandJson(ZovuCommand::redemptionReview("redemption-ice-cream", true))),
         true, 200, nullptr},
    };
    for (const auto& k : cases) {
        const DevZovu::Answer a = post(k.body, k.parent);
        EXPECT_EQ(a.status, k.status) << k.name;
        if (k.code) {
            EXPECT_EQ(a.body["code"], k.code) << k.name;
        }
    }
    // The 37 left after the dishes, plus 50 brought in by the commands above. The refused second
    // claim adds nothing.
    EXPECT_EQ(home().allowanceBalance, 87);

    // The child reports a mission done: the calendar hears of it.
    const Json reading =
        command("r-8", zovuCommandJson(ZovuCommand::missionDone(*missionOf("mission-reading"))));
    EXPECT_EQ(post(reading, false).status, 200);
    // The id arrives through the context's missionDone callback. The list holds this one mission,
    // so the approval of the dishes earlier did not call it.
    EXPECT_EQ(done, QStringList{"mission-reading"});
    EXPECT_EQ(missionOf("mission-reading")->status, QStringLiteral("PENDING"));

    // Dropped connections still run the command once; the client's own resends drop too, a
    // later retry gets the stored answer.
    zovu.setDropCommands(true);
    const Json start = command(
        "r-9", zovuCommandJson(ZovuCommand::missionStart(*missionOf("mission-word-rocket"))));
    EXPECT_TRUE(post(start, false).drop);
    // One millisecond short of the window the answer is still dropped; at exactly the window it is
    // given. The window runs from the first post, since a window restarted by this resend would
    // drop the next one as well.
    now = now.addMSecs(DevZovu::kResendWindowMs - 1);
    EXPECT_TRUE(post(start, false).drop);
    now = now.addMSecs(1);
    const DevZovu::Answer replay = post(start, false);
    EXPECT_FALSE(replay.drop);
    EXPECT_EQ(replay.body["replayed"], true);
    // The kept answer is the full one, so a child whose connection dropped still gets the game to
    // play.
    EXPECT_EQ(replay.body["activity"]["game"], "word_rocket");
}

TEST_F(DevZovuTest, VerificationWaitsForASettledRoundThatFits) {
    // The id serves as the requestId, so each attempt needs a new one. Reusing v-1 would bring
    // back its kept refusal even after a fitting round had settled.
    const auto verify = [&](const char* id, std::optional<QString> session) {
        return post(command(id, zovuCommandJson(ZovuCommand::missionVerify("mission-word-rocket", 0,
                                                                           std::move(session)))),
                    false);
    };
    EXPECT_EQ(verify("v-1", std::nullopt).body["code"], "ZOVU_EVIDENCE_PENDING");
    // The server notes the account revision it looked at.
    EXPECT_EQ(missionOf("mission-word-rocket")->proofBaselineRevision, 7);

    // A settled round with its eight trials and the choices its finish sent, `right` of them
    // right.
    const auto round = [](const char* id, const char* game, int band, int right) {
        Json trials = Json::array();
        Json responses = Json::array();
        // The first `right` choices match the answer "yes" and the rest do not, so 5 gives five
        // right of eight and 8 gives 100 %.
        for (int i = 0; i < 8; ++i) {
            const std::string trial = "trial_" + std::to_string(i);
            trials.push_back(Json{{"trialId", trial}, {"answer", "yes"}});
            responses.push_back(Json{{"trialId", trial}, {"choice", i < right ? "yes" : "no"}});
        }
        return Json{{"sessionId", id},
                    {"selection", {{"game", game}, {"language", "en"}, {"band", band}}},
                    {"trials", trials},
                    {"finishEvidence", {{"responses", responses}}}};
    };
    // Each round misses the mission in one respect: the game, the band, or the accuracy. With none
    // that fits, verification stays pending.
    settled = {round("s-other-game", "space_scan", 2, 8),
               round("s-other-band", "word_rocket", 3, 8),
               // 5 of 8 is 63 %, short of the mission's 75 %.
               round("s-short", "word_rocket", 2, 5)};
    EXPECT_EQ(verify("v-2", std::nullopt).body["code"], "ZOVU_EVIDENCE_PENDING");
    settled.push_back(round("s-fit", "word_rocket", 2, 8));
    // A fitting round is in the list by now, yet the request names another session. A named
    // session has to be found itself; no other round stands in for it.
    EXPECT_EQ(verify("v-3", QStringLiteral("s-unknown")).body["code"], "ZOVU_EVIDENCE_PENDING");
    const DevZovu::Answer accepted = verify("v-4", QStringLiteral("s-fit"));
    ASSERT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.body["item"]["status"], "APPROVED");
    EXPECT_EQ(accepted.body["item"]["stars"], 5);
    // The round's own result, not the mission's target.
    EXPECT_EQ(accepted.body["item"]["accuracyPercent"], 100);
    EXPECT_EQ(missionOf("mission-word-rocket")->accuracyPercent, 100);
    // The five stars move from allowance to earned once: 40 - 5 = 35 and 40 + 5 = 45.
    EXPECT_EQ(home().allowanceBalance, 35);
    EXPECT_EQ(home().earnedBalance, 45);
    // A new requestId for a mission already approved is answered as confirmed, not as a conflict.
    EXPECT_EQ(verify("v-5", std::nullopt).body["alreadyConfirmed"], true);
}

// A parent's game mission, posted as the practice workspace builds it, is handed to the child
// with its learner and its cloud rewards, so the practice reader takes it; a game the service
// cannot check, or a player without a rewards account, is refused.
TEST_F(DevZovuTest, ACreatedGameMissionReachesTheChildAsAPlayablePractice) {
    // Goes to handle directly and not through post, because one case needs a context without
    // balanceUnits, which is how a player without a rewards account is shown here.
    const auto create = [&](const char* requestId, Json activity, bool rewardsAccount = true) {
        Json body{
            {"kind", "mission_create"},
            {"requestId", requestId},
            {"title", "Practise Word Rocket"},
            {"description", "Your parent chose this game for you. Complete the stated target."},
            {"stars", 1},
            {"activity", std::move(activity)},
            {"repeatDays", nullptr},
            {"timeZone", "Africa/Johannesburg"},
            {"dueAt", "2030-03-11T10:00:00.000Z"},
            {"bonus", false}};
        DevZovu::Context c = context(true);
        if (!rewardsAccount)
            c.balanceUnits.reset();
        return zovu.handle(QStringLiteral("POST"), kParent + "/commands", QUrlQuery(), body, c);
    };
    const Json wordRocket{{"kind", "arcade_practice"},
                          {"game", "word_rocket"},
                          {"language", "en"},
                          {"band", 1},
                          {"minimumAccuracyPercent", 0}};
    const DevZovu::Answer created = create("c-1", wordRocket);
    ASSERT_EQ(created.status, 200) << json::dump(created.body).toStdString();
    const QString id = json::toQString(created.body["item"]["id"]);
    // Neither arcadeRewards nor studentId was in the posted activity. The back end adds both,
    // taking the learner from the player the request is for.
    EXPECT_EQ(created.body["item"]["activity"]["arcadeRewards"], true);
    EXPECT_EQ(created.body["item"]["activity"]["studentId"], DevZovu::kKiran);

    // The new mission has to appear on the home's first page, as missionOf looks no further.
    const Json start =
        command("c-start", zovuCommandJson(ZovuCommand::missionStart(*missionOf(id))));
    const DevZovu::Answer started = post(start, false);
    ASSERT_EQ(started.status, 200);
    // Takes the activity from the start answer, as the child receives it, so the practice reader
    // is tested on that data and not on what the parent posted.
    const ZovuActivity activity = readZovuActivity(started.body["activity"]);
    const ZovuPracticeTarget target = ZovuPracticeTarget::fromActivity(activity);
    EXPECT_EQ(target.studentId(), QString::fromLatin1(DevZovu::kKiran));
    EXPECT_EQ(target.band(), 1);

    // Each case breaks one condition. The last reuses the activity that was accepted above, so the
    // missing account alone causes the refusal.
    const struct {
        const char* name;
        Json activity;
        bool rewardsAccount;
    } refused[] = {
        {"a game without checked rounds",
         Json{{"kind", "arcade_practice"},
              {"game", "chess"},
              {"language", "en"},
              {"band", 1},
              {"minimumAccuracyPercent", 0}},
         true},
        {"a level beyond the game's",
         Json{{"kind", "arcade_practice"},
              {"game", "word_rocket"},
              {"language", "en"},
              {"band", 9},
              {"minimumAccuracyPercent", 0}},
         true},
        {"a player without a rewards account", wordRocket, false},
    };
    int n = 0;
    for (const auto& k : refused) {
        // Counting n up gives c-r1, c-r2 and c-r3; with a shared requestId a later case would get
        // the first one's kept refusal and pass without being checked. The temporary string lives
        // until create returns, so its c_str() stays valid for the call.
        const DevZovu::Answer a =
            create(("c-r" + std::to_string(++n)).c_str(), k.activity, k.rewardsAccount);
        EXPECT_EQ(a.status, 409) << k.name;
        EXPECT_EQ(a.body["code"], "ZOVU_ACTIVITY_UNAVAILABLE") << k.name;
    }
}

} // namespace
} // namespace tessaly::family
