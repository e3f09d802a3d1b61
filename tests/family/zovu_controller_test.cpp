/*
 * Drives a ZovuController against a fake family server and checks what it sends, shows, caches and
 * forgets. The GET handler answers with the member home as it stands at that moment, so a test
 * changes the server's state by editing it; the POST handler records each body in commands and
 * answers through answerCommand. A confirmed read comes before commands, and a read may itself
 * send verifications when a mission's proof baseline lies behind the account revision. The
 * presentation cache and the attempt journal outlive a controller, so tests reset and rebuild it
 * to act out a reopened hub.
 */
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_events.h"
#include "app/services/scope_changes.h"
#include "tests/family/zovu_fixture.h"
#include "tests/family_client/family_client_fixture.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

const QString kHome = QStringLiteral("/v1/families/fam-1/players/kiran/zovu");
const QString kCommands = kHome + QStringLiteral("/commands");

// Puts the fake server and the journal's sources under one controller. clockMicros drives the
// presentation cache, and controller is empty until make or confirmed is called.
class ZovuControllerTest : public test::FamilyClientTest, public test::ZovuJournalFixture {
protected:
    // The clock moves when a test moves it, so ages and time limits can be hit to the microsecond.
    std::int64_t clockMicros = 1'800'000'000'000'000;
    Json home;
    QList<Json> commands;
    // The answer to each command; none: an approved item.
    std::function<test::FakeResponse(const Json&)> answerCommand;
    std::unique_ptr<ZovuController> controller;
    int changes = 0;

    void SetUp() override {
        FamilyClientTest::SetUp();
        // Installed before a controller exists, so its first use of the cache already sees the
        // test's clock.
        ZovuPresentationCache::setClockForTests([this] { return clockMicros; });
        home = baseHome();
        server.on(QStringLiteral("GET"), kHome, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(200, home);
        });
        server.on(QStringLiteral("POST"), kCommands, [this](const test::RecordedRequest& r) {
            // Recorded before the answer is chosen, so a command that is refused or left hanging
            // counts as sent.
            commands.append(r.json());
            if (answerCommand)
                return answerCommand(r.json());
            return test::FakeResponse::json(
                200, Json{{"item", {{"id", r.json()["missionId"]}, {"status", "APPROVED"}}}});
        });
    }
    void TearDown() override {
        // The controller goes first, while the server and the sources it was built from still
        // stand.
        controller.reset();
        FamilyClientTest::TearDown();
    }

    // Without an occurrence the member is left out instead of being set to null; the verify
    // command for such a mission then carries null. baseline is compared with the home's account
    // revision to decide whether there is something to verify.
    static Json mission(const char* id, std::optional<int> occurrence, int baseline,
                        const char* status = "ACTIVE") {
        Json m = Json::object();
        m["id"] = id;
        if (occurrence)
            m["occurrence"] = *occurrence;
        m["title"] = "Word Rocket practice";
        m["stars"] = 5;
        m["status"] = status;
        m["verification"] = "server_completion";
        m["proofBaselineRevision"] = baseline;
        m["activity"] = zovuActivityJson(practice());
        return m;
    }

    // The account revision and the baseline of m1 are both 5, so a plain refresh has nothing to
    // verify and sends no command. Tests that want the automatic pass raise the first or lower the
    // second. The practice mission is reviewed by a parent.
    static Json baseHome() {
        return Json{{"format", "zovu-home-v1"},
                    {"player", {{"playerId", "kiran"}}},
                    {"progress", {{"accountRevision", 5}}},
                    {"allowance", {{"balance", 40}, {"revision", 3}}},
                    {"missions",
                     {{"items",
                       Json::array({mission("m1", 0, 5), Json{{"id", "practice"},
                                                              {"stars", 0},
                                                              {"status", "ACTIVE"},
                                                              {"verification", "parent_review"}}})},
                      {"nextCursor", nullptr}}}};
    }

    static test::FakeResponse refusal(int status, const char* code) {
        return test::FakeResponse::json(status, Json{{"code", code}, {"message", "no"}});
    }

    // The assignment builds the new controller before it frees an earlier one. Tests that reopen
    // the hub call controller.reset() first, so the two do not exist side by side.
    ZovuController& make(const QString& player = QStringLiteral("kiran")) {
        ZovuControllerOptions o;
        o.repository = std::make_shared<FamilyRepository>(options());
        o.familyId = QStringLiteral("fam-1");
        o.playerId = player;
        o.playerName = QStringLiteral("Kiran");
        o.recovery = sources();
        controller = std::make_unique<ZovuController>(std::move(o));
        QObject::connect(controller.get(), &ZovuController::changed, [this] { ++changes; });
        return *controller;
    }

    // Takes over the controller a test already made, or makes one, and reads the home with
    // verification allowed. If the home has a mission behind the account revision, commands may
    // therefore hold entries by the time this returns.
    ZovuController& confirmed() {
        ZovuController& c = controller ? *controller : make();
        test::runTask(c.refresh());
        EXPECT_TRUE(c.canAct());
        return c;
    }

    // Needs a controller that holds a home. An unknown id is recorded as a failure and an empty
    // mission returned, so the test goes on to its end.
    ZovuMission heldMission(const char* id) const {
        for (const ZovuMission& m : controller->home()->missions.items)
            if (m.id == QLatin1String(id))
                return m;
        ADD_FAILURE() << "no mission " << id;
        return {};
    }

    int reads() const { return server.count(QStringLiteral("GET"), kHome); }

    // Journals one attempt of mission m1 the way the game launcher does.
    void attempt(const QString& sessionId, qint64 occurrence = 0, int complete = 1, int settled = 1,
                 const QString& learner = QStringLiteral("kiran")) {
        // The row has to exist before the bind, and the controller before both, because its own
        // journal does the binding. The player is kiran whatever the learner is.
        const auto s = session(sessionId);
        writeRow(learner, s, true, complete, settled);
        test::runTask(controller->recovery().bind(practice(), learner, QStringLiteral("m1"),
                                                  occurrence, QStringLiteral("kiran"), s));
    }

    // Lists the commands in sending order by session id; "discover" stands for one without a
    // session, where the server looks for the evidence itself.
    QStringList sentSessions() const {
        QStringList out;
        for (const Json& c : commands)
            out.append(c.contains("sessionId") ? json::toQString(c["sessionId"])
                                               : QStringLiteral("discover"));
        return out;
    }
};

// Two refreshes called before either is awaited end in one read, and a wish to verify from either
// of them counts for it.
TEST_F(ZovuControllerTest, RefreshesShareOneReadAndKeepTheVerifyWish) {
    ZovuController& c = make();
    EXPECT_FALSE(c.home());
    EXPECT_FALSE(c.canAct());
    // The first asks for no verification, the second does: the shared read verifies.
    home["missions"]["items"].push_back(mission("m2", std::nullopt, 4));
    // m2 has baseline 4 against account revision 5, so it is the mission that gets verified; m1
    // stands at 5 and is passed over.
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_EVIDENCE_PENDING"); };
    auto first = c.refresh(false, false);
    auto second = c.refresh(false, true);
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_EQ(reads(), 1);
    ASSERT_EQ(commands.size(), 1);
    // The comparison starts at "kind" because the request id before it is made afresh for a
    // command and cannot be written down here.
    EXPECT_EQ(commands[0].dump().substr(commands[0].dump().find("\"kind\"")),
              R"("kind":"mission_verify","missionId":"m2","occurrence":null})");
    EXPECT_TRUE(c.confirmed());
    EXPECT_FALSE(c.error()); // a quiet verify shows no error text
    // The confirmed home is what a reopened hub shows at once.
    controller.reset();
    // Three missions: m1, practice and the added m2. They are there before the new controller has
    // read anything, which is why it has a home but is not confirmed.
    EXPECT_EQ(make().home()->missions.items.size(), 3);
    EXPECT_FALSE(controller->confirmed());
}

// The size of an answer may change where it is parsed and whether it is cached, but not what comes
// out: the same fields, or the same failure text.
TEST_F(ZovuControllerTest, AHomeOfAnySizeReadsTheSameAndOneThatIsNoObjectFails) {
    // A few missions, enough to read away from the GUI thread yet be kept, and too many to keep.
    for (const int count : {3, 300, 2000}) {
        SCOPED_TRACE(count);
        // Starts each size with an empty cache, so a home kept in the round before cannot pass for
        // the one just read; the test clock is put in again after the reset.
        ZovuPresentationCache::resetForTests();
        ZovuPresentationCache::setClockForTests([this] { return clockMicros; });
        Json items = Json::array();
        for (int i = 0; i < count; ++i) {
            Json m = mission(("m" + std::to_string(i)).c_str(), i % 2, i);
            m["stars"] = i % 9;
            items.push_back(std::move(m));
        }
        home = baseHome();
        home["missions"]["items"] = items;
        ZovuController& c = make();
        // Read without verification: the missions with baselines 0 to 4 lie behind account
        // revision 5 and would otherwise make the pass send commands.
        test::runTask(c.refresh(false, false));
        ASSERT_TRUE(c.confirmed());
        EXPECT_FALSE(c.error());
        ASSERT_TRUE(c.home());
        const QList<ZovuMission>& read = c.home()->missions.items;
        ASSERT_EQ(read.size(), count);
        // First, middle and last: 0, 150 and 299 for 300 missions. With occurrence, stars and
        // baseline all derived from i, a shifted or repeated element shows up.
        for (int i : {0, count / 2, count - 1}) {
            EXPECT_EQ(read[i].id, QStringLiteral("m%1").arg(i));
            EXPECT_EQ(read[i].occurrence, i % 2);
            EXPECT_EQ(read[i].stars, i % 9);
            EXPECT_EQ(read[i].proofBaselineRevision, i);
            // Writing the mission back must give the JSON the server sent, so a member lost in
            // reading is noticed even if no line above checks it.
            EXPECT_EQ(zovuMissionJson(read[i]), items[size_t(i)]);
        }
        EXPECT_EQ(c.home()->allowanceBalance, 40);
        const std::optional<Json> kept = ZovuPresentationCache::read(c.homeKey(c.playerId()));
        EXPECT_EQ(kept.has_value(), count < 2000) << "kept up to the entry limit";
        if (kept)
            EXPECT_EQ(*kept, home);
        controller.reset();
    }

    // A large answer that is a list, or cut short, fails as a small one does.
    Json list = Json::array();
    for (int i = 0; i < 2000; ++i)
        list.push_back(mission("m", 0, i));
    // home still holds the 2000 missions of the last round, far more than 70,000 bytes, so the cut
    // falls inside the document and leaves it unclosed.
    const QByteArray cut = json::dump(home).left(70'000);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        server.on(QStringLiteral("GET"), kHome, [&](const test::RecordedRequest&) {
            if (whole)
                return test::FakeResponse::json(200, list);
            // Built by hand because the body has to go out as broken text under a JSON content
            // type.
            test::FakeResponse r;
            r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
            r.body = cut;
            return r;
        });
        ZovuController& c = make();
        test::runTask(c.refresh(false, false));
        EXPECT_FALSE(c.confirmed());
        EXPECT_EQ(c.error(), zovu_text::kReadFailed);
        controller.reset();
    }
}

// Without an answer the controller cannot know whether the command took effect. It holds the
// command and blocks other reads and commands until a retry settles it.
TEST_F(ZovuControllerTest, ALostCommandWaitsForAnExactRetry) {
    ZovuController& c = confirmed();
    // Shortens the wait, so the hanging answer ends as a lost one within the test's time.
    shortenedTo = std::chrono::milliseconds(300);
    answerCommand = [](const Json&) { return test::FakeResponse::hang(); };
    const ZovuMission m = heldMission("m1");
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::missionReview(m, true))));
    ASSERT_TRUE(c.pendingCommand());
    EXPECT_FALSE(c.canAct());
    // No server code exists, as nothing was answered; the text alone tells of the failure.
    EXPECT_FALSE(c.errorCode());
    EXPECT_EQ(c.error(), zovu_text::kCommandFailed);

    // Nothing else goes while it waits: no read, no other command.
    test::runTask(c.refresh(true));
    EXPECT_EQ(reads(), 1);
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim())));
    EXPECT_EQ(commands.size(), 1);

    // A 500 keeps it; a refusal below 500 settles it with its text.
    answerCommand = [](const Json&) { return refusal(503, "BUSY"); };
    // The last argument asks for a retry, and the command given with it is ignored: the pending
    // mission review goes out again, not the allowance claim.
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim(), false, true)));
    EXPECT_TRUE(c.pendingCommand());
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_MISSION_EXPIRED"); };
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim(), false, true)));
    ASSERT_EQ(commands.size(), 3);
    // The three bodies are equal down to the request id, which lets a server recognise a repeat of
    // the same request.
    for (const Json& sent : commands)
        EXPECT_EQ(sent, commands[0]);
    EXPECT_EQ(commands[0].begin().key(), "requestId");
    EXPECT_EQ(commands[0]["requestId"].get<std::string>().size(), 36u);
    EXPECT_EQ(commands[0]["kind"], "mission_review");
    EXPECT_FALSE(c.pendingCommand());
    EXPECT_EQ(c.errorCode(), QStringLiteral("ZOVU_MISSION_EXPIRED"));
    EXPECT_EQ(c.error(), zovu_text::kMissionExpired);
    // Without a pending command a retry sends nothing.
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim(), false, true)));
    EXPECT_EQ(commands.size(), 3);
}

// An accepted command sets its notice, may report an event, and starts a read of its own. Answers
// marked replayed or alreadyConfirmed still count as accepted but report no event, so one action
// is not counted twice.
TEST_F(ZovuControllerTest, AcceptedCommandsSetTheirNoticeEventAndRefresh) {
    QList<ZovuProductEvent> events;
    ZovuEvents::addObserver([&](ZovuProductEvent e) { events.append(e); });
    // Built from an id alone. The id practice is what turns the notice of a done mission from
    // kMissionSent into kPracticeSent.
    const ZovuMission practice = readZovuMission(Json{{"id", "practice"}});
    const ZovuMission m1 = readZovuMission(Json{{"id", "m1"}});
    const struct {
        const char* name;
        ZovuCommand command;
        Json answer;
        QString notice;
        std::optional<ZovuProductEvent> event;
    } cases[] = {
        {"start", ZovuCommand::missionStart(m1), Json::object(), zovu_text::kUpToDate,
         ZovuProductEvent::missionStarted},
        {"a replayed start", ZovuCommand::missionStart(m1), Json{{"replayed", true}},
         zovu_text::kUpToDate, std::nullopt},
        {"done, practice", ZovuCommand::missionDone(practice), Json::object(),
         zovu_text::kPracticeSent, ZovuProductEvent::missionCompleted},
        {"done", ZovuCommand::missionDone(m1), Json::object(), zovu_text::kMissionSent,
         ZovuProductEvent::missionCompleted},
        {"not yet", ZovuCommand::missionReview(m1, false), Json::object(), zovu_text::kUpToDate,
         ZovuProductEvent::missionRejected},
        {"approve, already confirmed", ZovuCommand::missionReview(m1, true),
         Json{{"alreadyConfirmed", true}}, zovu_text::kUpToDate, std::nullopt},
        {"verify", ZovuCommand::missionVerify("m1", 0, std::nullopt), Json::object(),
         zovu_text::kMissionConfirmed, ZovuProductEvent::missionApproved},
        {"redeem", ZovuCommand::redemptionReview("q1", true), Json::object(), zovu_text::kUpToDate,
         ZovuProductEvent::rewardRedeemed},
        {"decline a request", ZovuCommand::redemptionReview("q1", false), Json::object(),
         zovu_text::kUpToDate, std::nullopt},
        {"archive", ZovuCommand::rewardArchive("r1"), Json::object(), zovu_text::kUpToDate,
         std::nullopt},
    };
    ZovuController& c = make();
    for (const auto& k : cases) {
        test::runTask(c.refresh(true));
        ASSERT_TRUE(c.canAct()) << k.name;
        // The observer goes on collecting through the cases, so leftovers have to be cleared
        // before the next command.
        events.clear();
        const int before = reads();
        answerCommand = [&](const Json&) { return test::FakeResponse::json(200, k.answer); };
        const auto answer = test::runTask(c.send(k.command));
        ASSERT_TRUE(answer) << k.name;
        EXPECT_EQ(c.notice(), k.notice) << k.name;
        // Compared by size first: Qt compares two empty lists of plain records with a null
        // memcmp, which the sanitizer reports.
        ASSERT_EQ(events.size(), k.event ? 1 : 0) << k.name;
        if (k.event)
            EXPECT_EQ(events.first(), *k.event) << k.name;
        ASSERT_TRUE(c.acknowledgedCommand()) << k.name;
        EXPECT_EQ(c.acknowledgedCommand()->kind(), k.command.kind()) << k.name;
        EXPECT_EQ(zovuAnswerJson(*c.acknowledgedAnswer()), k.answer) << k.name;
        // Not confirmed until the read the command started has landed.
        EXPECT_FALSE(c.canAct()) << k.name;
        // The command's own read has to add exactly one to the count taken before it, and canAct
        // comes back with that read. Waiting here also keeps it from running into the next case.
        ASSERT_TRUE(test::waitUntil([&] { return reads() == before + 1 && c.canAct(); })) << k.name;
    }
}

// The error code is kept in each case, quiet or not; what varies is the text. A quiet pending
// refusal shows nothing, a quiet allowance refusal becomes a notice, and an expired mission shows
// its error even when quiet. The last two cases also drop the cached home.
TEST_F(ZovuControllerTest, RefusedVerificationsKeepTheHomeAndQuietOnesShowNoError) {
    const struct {
        const char* name;
        const char* code;
        bool quiet;
        bool homeKept;
        std::optional<QString> error;
        std::optional<QString> notice;
    } cases[] = {
        {"evidence pending", "ZOVU_EVIDENCE_PENDING", false, true, zovu_text::kEvidencePending,
         std::nullopt},
        {"evidence pending, quiet", "ZOVU_EVIDENCE_PENDING", true, true, std::nullopt,
         std::nullopt},
        {"allowance, quiet", "ZOVU_ALLOWANCE_INSUFFICIENT", true, true, std::nullopt,
         zovu_text::kBonusWaitingParent},
        {"allowance", "ZOVU_ALLOWANCE_INSUFFICIENT", false, true, zovu_text::kAllowanceParent,
         std::nullopt},
        {"expired", "ZOVU_MISSION_EXPIRED", true, false, zovu_text::kMissionExpired, std::nullopt},
        {"unknown", "WHATEVER", false, false, zovu_text::kCommandFailed, std::nullopt},
    };
    ZovuController& c = make();
    for (const auto& k : cases) {
        // Puts the home back into the cache, as an earlier case may have removed it, and asks for
        // no verification so that the command below is the one under test.
        test::runTask(c.refresh(true, false));
        answerCommand = [&](const Json&) { return refusal(409, k.code); };
        EXPECT_FALSE(
            test::runTask(c.send(ZovuCommand::missionVerify("m1", 0, std::nullopt), k.quiet)));
        EXPECT_EQ(ZovuPresentationCache::read(c.homeKey("kiran")).has_value(), k.homeKept)
            << k.name;
        EXPECT_EQ(c.error(), k.error) << k.name;
        EXPECT_EQ(c.notice(), k.notice) << k.name;
        EXPECT_EQ(c.errorCode(), QString::fromLatin1(k.code)) << k.name;
        EXPECT_FALSE(c.pendingCommand()) << k.name;
    }
}

// The code matters as well as the status: 403 removes the player with FAMILY_ACCESS_DENIED but not
// with REWARD_LOCKED. A read answered with 410 removes too, while 502 is a passing failure and
// leaves the player in place.
TEST_F(ZovuControllerTest, LostAccessRemovesThePlayerEverywhere) {
    const struct {
        const char* name;
        bool read;
        int status;
        const char* code;
        bool removed;
        std::optional<QString> error;
    } cases[] = {
        {"command, access denied", false, 403, "FAMILY_ACCESS_DENIED", true,
         zovu_text::kCommandFailed},
        {"command, Zovu off", false, 404, "ZOVU_DISABLED", true, zovu_text::kCommandFailed},
        {"command, another 403", false, 403, "REWARD_LOCKED", false, zovu_text::kCommandFailed},
        {"read, gone", true, 410, "GONE", true, zovu_text::kReadFailed},
        {"read, Zovu off", true, 404, "ZOVU_DISABLED", true, zovu_text::kNotAvailable},
        {"read, server down", true, 502, "DOWN", false, zovu_text::kReadFailed},
    };
    const auto player = [](const char* id) {
        return FamilyPlayer::fromJson(Json{{"playerId", id},
                                           {"displayName", id},
                                           {"language", "en"},
                                           {"sourceKind", "personal"},
                                           {"progress", Json::object()}});
    };
    for (const auto& k : cases) {
        home = baseHome();
        controller.reset();
        ZovuController& c = confirmed();
        // With two players, a removal must leave one, which shows that maya is not swept away with
        // kiran.
        c.setPlayers({player("kiran"), player("maya")});
        // This attempt and the two cache entries give the removal something to erase: a journal
        // key, the evidence checks and the funding pause.
        attempt(QStringLiteral("s-1"));
        ZovuPresentationCache::remember(c.evidenceChecksKey("kiran"), Json{{"checks", "x"}});
        ZovuPresentationCache::remember(c.fundingRetryKey("kiran"), Json{{"until", 1}});
        if (k.read) {
            // A queued answer goes out before the standing handler is used again, so the next read
            // fails and the one that confirmed the home did not.
            server.queue(QStringLiteral("GET"), kHome, refusal(k.status, k.code));
            test::runTask(c.refresh(true));
        } else {
            answerCommand = [&](const Json&) { return refusal(k.status, k.code); };
            test::runTask(c.send(ZovuCommand::allowanceClaim()));
        }
        EXPECT_EQ(c.removed(), k.removed) << k.name;
        EXPECT_EQ(c.error(), k.error) << k.name;
        EXPECT_EQ(c.players().size(), k.removed ? 1 : 2) << k.name;
        EXPECT_EQ(c.home().has_value(), !k.removed) << k.name;
        // The cached home is checked when the player is removed and skipped otherwise, because an
        // ordinary refusal may drop it too, as the unknown code in the test above does.
        for (const QString& key :
             {c.homeKey("kiran"), c.evidenceChecksKey("kiran"), c.fundingRetryKey("kiran")}) {
            // The verification memories go with the player, and stay with one still reachable.
            if (k.removed || key != c.homeKey("kiran")) {
                EXPECT_EQ(ZovuPresentationCache::read(key).has_value(), !k.removed) << k.name;
            }
        }
        // Gives the erasing of the journal key time to finish before the preferences are checked.
        test::pump(50);
        EXPECT_EQ(prefs().containsKey(keyOf("kiran")), !k.removed) << k.name;
        if (k.removed) {
            EXPECT_FALSE(c.canAct()) << k.name;
        }
    }
}

// The lock takes effect as soon as the scope moves, before the late answer is in: name and
// repository are checked first, and then the answer itself must change nothing, neither the home
// nor the cache.
TEST_F(ZovuControllerTest, AScopeChangeDuringAReadLocksAndDropsTheAnswer) {
    ZovuController& c = make();
    server.queue(QStringLiteral("GET"), kHome, [&] {
        auto r = test::FakeResponse::json(200, home);
        r.delayMs = 300;
        return r;
    }());
    auto reading = c.refresh();
    // Moves the scope after the request has reached the server and while its delayed answer is
    // still out; any earlier and there would be no answer to drop.
    ASSERT_TRUE(test::waitUntil([&] { return reads() == 1; }));
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(c.locked());
    EXPECT_EQ(c.playerName(), QStringLiteral("Your family"));
    EXPECT_TRUE(c.repository()->isClosed());
    test::runTask(std::move(reading));
    EXPECT_FALSE(c.home());
    EXPECT_FALSE(c.confirmed());
    EXPECT_FALSE(c.error());
    EXPECT_FALSE(ZovuPresentationCache::read(c.homeKey("kiran")));
    // Locked for good.
    test::runTask(c.refresh(true));
    EXPECT_EQ(reads(), 1);
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim())));
}

// The id ".." would climb out of the player's path, so path() has no value and nothing goes out,
// not even with the retry flag set. The read failure is shown, but the player does not count as
// removed.
TEST_F(ZovuControllerTest, AnIdNoPathCanCarrySendsNothing) {
    ZovuController& c = make(QStringLiteral(".."));
    EXPECT_FALSE(c.path());
    test::runTask(c.refresh());
    EXPECT_EQ(c.error(), zovu_text::kReadFailed);
    EXPECT_FALSE(c.removed());
    EXPECT_FALSE(test::runTask(c.send(ZovuCommand::allowanceClaim(), false, true)));
    EXPECT_TRUE(server.requests().isEmpty());
    // An id holding "/" stays inside its segment.
    controller.reset();
    // The slashes become %2F, so the whole id stays one path segment and the ".." within it is not
    // a segment of its own.
    EXPECT_EQ(make(QStringLiteral("kiran/../maya")).path(),
              QStringLiteral("/fam-1/players/kiran%2F..%2Fmaya/zovu"));
}

// A confirmation stays fresh for less than 30 seconds: 29'999'999 microseconds is still fresh,
// 30'000'000 is not. A clock set back by one microsecond also asks for a refresh, and so does a
// controller that has read nothing.
TEST_F(ZovuControllerTest, ReturnRefreshFollowsTheConfirmationAge) {
    ZovuController& c = make();
    EXPECT_TRUE(c.needsReturnRefresh());
    test::runTask(c.refresh());
    // The clock stood still during the read, so this is the time of the confirmation and the
    // offsets count from it exactly.
    const std::int64_t at = clockMicros;
    const struct {
        std::int64_t offset;
        bool needed;
    } cases[] = {
        {0, false}, {29'000'000, false}, {29'999'999, false}, {30'000'000, true}, {-1, true}};
    for (const auto& k : cases) {
        clockMicros = at + k.offset;
        EXPECT_EQ(c.needsReturnRefresh(), k.needed) << k.offset;
    }
}

// Follows nextCursor until it is null. When the scope moves on the way, the pages already read are
// dropped as well, so a partial list is not shown.
TEST_F(ZovuControllerTest, LoadChildrenReadsEveryPageUnlessTheScopeMoves) {
    const QString path = QStringLiteral("/v1/families/fam-1/players");
    bool moveAfterSecond = false;
    server.on(QStringLiteral("GET"), path, [&](const test::RecordedRequest& r) {
        const QString after = r.query.queryItemValue(QStringLiteral("after"));
        // The cursor is the page number as text: no cursor means page 1, whose answer names "2",
        // and page 3 ends the chain with null. An id such as p21 is page 2, index 1.
        const int page = after.isEmpty() ? 1 : after.toInt();
        Json items = Json::array();
        for (int i = 0; i < 2; ++i)
            items.push_back(Json{{"playerId", "p" + std::to_string(page) + std::to_string(i)},
                                 {"displayName", "P"},
                                 {"language", "en"},
                                 {"sourceKind", "student"},
                                 {"progress", Json::object()}});
        // Changes the scope before the second page is answered; the count of two requests below
        // shows that the third page is no longer asked for.
        if (page == 2 && moveAfterSecond)
            SessionScopeChanges::sessionChanged(true);
        return test::FakeResponse::json(
            200, Json{{"items", items},
                      {"nextCursor", page < 3 ? Json(std::to_string(page + 1)) : Json()}});
    });
    ZovuController& c = make();
    test::runTask(c.loadChildren());
    QStringList ids;
    for (const FamilyPlayer& p : c.players())
        ids.append(p.playerId);
    EXPECT_EQ(ids, (QStringList{"p10", "p11", "p20", "p21", "p30", "p31"}));

    server.clearRequests();
    moveAfterSecond = true;
    // Emptied first, so the check below is about what the second load adds and not about the
    // children of the first.
    c.setPlayers({});
    test::runTask(c.loadChildren());
    EXPECT_TRUE(c.players().isEmpty());
    EXPECT_EQ(server.count(QStringLiteral("GET"), path), 2);
}

// Attempts go out newest first, one after another, until one is accepted or three have been sent,
// so s-1, the oldest of the four, is left out.
TEST_F(ZovuControllerTest, VerifyMissionSendsTheFirstThreeReadyAttempts) {
    ZovuController& c = confirmed();
    for (const char* s : {"s-1", "s-2", "s-3", "s-4"})
        attempt(QString::fromLatin1(s));
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_EVIDENCE_PENDING"); };
    EXPECT_FALSE(test::runTask(c.verifyMission(heldMission("m1"), true)));
    EXPECT_EQ(sentSessions(), (QStringList{"s-4", "s-3", "s-2"}));

    // The first accepted one answers at once.
    commands.clear();
    int n = 0;
    answerCommand = [&](const Json& body) {
        return ++n == 1
                   ? refusal(409, "ZOVU_EVIDENCE_PENDING")
                   : test::FakeResponse::json(
                         200,
                         Json{{"item",
                               {{"id", body["missionId"]}, {"status", "APPROVED"}, {"stars", 5}}}});
    };
    // s-4 is asked again although it was refused a moment ago: a direct call does not skip
    // sessions already tried, unlike the automatic pass.
    const auto answer = test::runTask(c.verifyMission(heldMission("m1")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->item->stars, 5);
    EXPECT_EQ(sentSessions(), (QStringList{"s-4", "s-3"}));
}

// Having no attempt and having none that is ready are two cases. The first asks the server without
// a session; the second sends nothing, because the result is still on its way.
TEST_F(ZovuControllerTest, VerifyMissionWithoutReadyAttempts) {
    ZovuController& c = confirmed();
    // No saved attempt: the server is asked to find the evidence itself.
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_EVIDENCE_PENDING"); };
    EXPECT_FALSE(test::runTask(c.verifyMission(heldMission("m1"))));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_FALSE(commands[0].contains("sessionId"));
    EXPECT_EQ(commands[0]["occurrence"], 0);
    EXPECT_EQ(c.error(), zovu_text::kEvidencePending);

    // Attempts whose round is unfinished or unsettled: nothing is sent.
    commands.clear();
    // Three ways of not being ready: complete but not settled, settled but not complete, and
    // complete with settled at -1.
    attempt(QStringLiteral("s-open"), 0, 1, 0);
    attempt(QStringLiteral("s-playing"), 0, 0, 1);
    attempt(QStringLiteral("s-expired"), 0, 1, -1);
    EXPECT_FALSE(test::runTask(c.verifyMission(heldMission("m1"))));
    EXPECT_TRUE(commands.isEmpty());
    // Nothing was sent, so this code comes from the controller itself, in the same words the
    // server would use.
    EXPECT_EQ(c.errorCode(), QStringLiteral("ZOVU_EVIDENCE_PENDING"));
    EXPECT_EQ(c.notice(), zovu_text::kResultStaysSaved);

    // A journal that fails keeps the attempt and says so.
    beforeRowRead = [] { throw std::runtime_error("database"); };
    EXPECT_FALSE(test::runTask(c.verifyMission(heldMission("m1"))));
    EXPECT_EQ(c.notice(), zovu_text::kAttemptStaysSaved);
    EXPECT_TRUE(commands.isEmpty());
}

// The pass asks when a mission's baseline lies behind the account revision and remembers what it
// has asked, so a home read again and again does not repeat the same question.
TEST_F(ZovuControllerTest, AutomaticPassFollowsTheAccountRevision) {
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_EVIDENCE_PENDING"); };
    // The baseline equals the account revision: nothing to ask.
    confirmed();
    EXPECT_TRUE(commands.isEmpty());

    // The account moved: the server is asked to discover the evidence, once per key.
    home["progress"]["accountRevision"] = 6;
    test::runTask(controller->refresh(true));
    EXPECT_EQ(sentSessions(), QStringList{"discover"});
    // The question is already among the evidence checks, so the second read sends nothing.
    test::runTask(controller->refresh(true));
    EXPECT_EQ(commands.size(), 1);
    const std::optional<Json> checks =
        ZovuPresentationCache::read(controller->evidenceChecksKey("kiran"));
    ASSERT_TRUE(checks);
    // The key joins player, mission, occurrence, "discover" in place of a session, and the account
    // revision. A new revision gives a new key, which is why revision 7 below is asked about at
    // once.
    EXPECT_EQ((*checks)["checks"], Json::array({"kiran:m1:0:discover:6"}));

    // A new controller within 15 minutes finds the key among the evidence checks.
    controller.reset();
    // One microsecond short of the life of a check; the two added further down put the clock one
    // microsecond past it.
    clockMicros += ZovuPresentationCache::kLifeMicros - 1;
    confirmed();
    EXPECT_EQ(commands.size(), 1);
    // Past them, it asks again; so does a moved revision.
    controller.reset();
    clockMicros += 2;
    confirmed();
    EXPECT_EQ(commands.size(), 2);
    home["progress"]["accountRevision"] = 7;
    test::runTask(controller->refresh(true));
    EXPECT_EQ(commands.size(), 3);

    // Ready attempts come first, with their session; a pass sends at most three.
    commands.clear();
    for (const char* s : {"s-1", "s-2", "s-3", "s-4"})
        attempt(QString::fromLatin1(s));
    home["missions"]["items"].push_back(mission("m2", std::nullopt, 1));
    test::runTask(controller->refresh(true));
    // The pass stops at three commands. The next one skips these sessions and has room for s-1 and
    // for m2, which has no attempt and is therefore asked with "discover".
    EXPECT_EQ(sentSessions(), (QStringList{"s-4", "s-3", "s-2"}));
    test::runTask(controller->refresh(true));
    EXPECT_EQ(sentSessions(), (QStringList{"s-4", "s-3", "s-2", "s-1", "discover"}));
    EXPECT_TRUE(commands.back()["occurrence"].is_null());
}

// After a refusal for lack of allowance, asking again is pointless until something changes. The
// pause ends after 30 seconds, or at once when the balance, the allowance revision or the account
// revision moves.
TEST_F(ZovuControllerTest, AnAllowanceRefusalPausesThePassUntilTheMoneyMoves) {
    home["missions"]["items"][0]["proofBaselineRevision"] = 4;
    answerCommand = [](const Json&) { return refusal(409, "ZOVU_ALLOWANCE_INSUFFICIENT"); };
    const struct {
        const char* name;
        std::function<void()> move;
        bool sent;
    } cases[] = {
        {"nothing moved", [] {}, false},
        {"29 seconds on", [this] { clockMicros += 29'000'000; }, false},
        {"30 seconds on", [this] { clockMicros += 30'000'000; }, true},
        {"the allowance balance", [this] { home["allowance"]["balance"] = 41; }, true},
        {"the allowance revision", [this] { home["allowance"]["revision"] = 4; }, true},
        {"the account revision", [this] { home["progress"]["accountRevision"] = 6; }, true},
    };
    for (const auto& k : cases) {
        home = baseHome();
        // Baseline 4 against revision 5 makes the first read of a case send its one command, the
        // refusal of which starts the pause.
        home["missions"]["items"][0]["proofBaselineRevision"] = 4;
        controller.reset();
        commands.clear();
        // Drops the pause left by the case before, which would otherwise hold back the first
        // command. The key is written out because the controller is already gone.
        ZovuPresentationCache::forget(QStringLiteral("funding-retry:parent:fam-1:kiran"));
        confirmed();
        ASSERT_EQ(commands.size(), 1) << k.name;
        EXPECT_EQ(controller->notice(), zovu_text::kBonusWaitingParent) << k.name;
        EXPECT_FALSE(controller->error()) << k.name;
        k.move();
        test::runTask(controller->refresh(true));
        EXPECT_EQ(commands.size(), k.sent ? 2 : 1) << k.name;
    }
}

// An approval settles the occurrence for good, so its saved attempts go together, whichever
// session was sent and whichever learner played; an attempt of another occurrence stays.
TEST_F(ZovuControllerTest, AnAcceptedVerificationForgetsOnlyItsOccurrence) {
    ZovuController& c = confirmed();
    attempt(QStringLiteral("s-a"), 2);
    attempt(QStringLiteral("s-b"), 2);
    attempt(QStringLiteral("s-c"), 2, 1, 1, QStringLiteral("maya"));
    attempt(QStringLiteral("s-d"), 0);
    answerCommand = [](const Json&) {
        return test::FakeResponse::json(
            200, Json{{"item", {{"id", "m1"}, {"occurrence", 2}, {"status", "APPROVED"}}}});
    };
    ASSERT_TRUE(test::runTask(c.send(ZovuCommand::missionVerify("m1", 2, QStringLiteral("s-a")))));
    // Forgetting goes on after the command has been answered, so the test waits for the revision
    // that announces it.
    ASSERT_TRUE(test::waitUntil([&] { return c.attemptRevision() == 1; }));
    const QList<ZovuRecoveredAttempt> left = test::runTask(c.recovery().listForPlayer("kiran"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].sessionId, QStringLiteral("s-d"));
    test::pump(50);
    // Still 1 after three records have gone: the revision counts the clean-up once, not record by
    // record.
    EXPECT_EQ(c.attemptRevision(), 1);
    // An answer that is not an approval forgets nothing.
    attempt(QStringLiteral("s-e"), 2);
    // The accepted command has started a read of its own, and another command has to wait until
    // that one is confirmed.
    ASSERT_TRUE(test::waitUntil([&] { return c.canAct(); }));
    answerCommand = [](const Json&) {
        return test::FakeResponse::json(200, Json{{"item", {{"id", "m1"}, {"occurrence", 2}}}});
    };
    ASSERT_TRUE(test::runTask(c.send(ZovuCommand::missionVerify("m1", 2, QStringLiteral("s-e")))));
    test::pump(100);
    EXPECT_EQ(c.attemptRevision(), 1);
    // s-d and the new s-e: the answer names the mission and occurrence but has no status, so it
    // does not count as an approval.
    EXPECT_EQ(test::runTask(c.recovery().listForPlayer("kiran")).size(), 2);
}

} // namespace
} // namespace tessaly::family
