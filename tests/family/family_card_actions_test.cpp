/*
 * Tests how an action on a child's card leads to a tool or to kid mode, from the small helpers up
 * to the flow, the screen and the grid. A target ties a family, a player id and the source map
 * that identifies the child; the flow finds or makes one, remembers it and reports it, then opens
 * the tool. Remembered targets and the session scope are shared static state, so the fixtures that
 * use them reset both around each test. Flow tests register server answers first, then load a flow
 * whose hooks only record, and compare the records with the requests counted on the fake server.
 */
#include "app/api/api_errors.h"
#include "app/features/family_home/family_card_action_flow.h"
#include "app/features/family_home/family_card_targets.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/screens/family_home/family_card_action_grid.h"
#include "app/screens/family_home/family_card_action_screen.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/parent_learning_plan.h"
#include "app/screens/family_learning/player_practice_workspace.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/coro.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// The kind decides what an action may do: a lesson is accepted for the "student" source and
// refused for the "personal" one. The order of the entries matters too, because a remembered
// target is looked up by a key that follows it.
const Json kKiranSource{{"kind", "student"}, {"studentSlug", "kiran-naidoo"}};
const Json kHomeSource{{"kind", "personal"}, {"arcadePlayerId", "remote-7"}};

// Gives the family as the client holds it, for tests that put a target in place directly.
// cardFamilyJson is its counterpart for server answers, and both build the same name from the id.
FamilySummary cardFamily(const char* id, bool linkPlayers = true) {
    return FamilySummary{QString::fromLatin1(id), QStringLiteral("Family ") + id, linkPlayers};
}

Json cardFamilyJson(const char* id, bool linkPlayers) {
    Json f{{"id", id}, {"name", std::string("Family ") + id}, {"capabilities", Json::object()}};
    // Without the capability the key is left out instead of being set to false, so these families
    // test that a missing key counts as not linkable.
    if (linkPlayers)
        f["capabilities"]["linkPlayers"] = true;
    return f;
}

// The source is taken by value, so it lives in the coroutine's own frame and not in a variable of
// the caller. There is nothing to await, so the task has its result as soon as it runs.
QCoro::Task<std::optional<Json>> cardSource(std::optional<Json> source) {
    co_return source;
}

// The memory and the scope are static and outlive a test object. A scope left signed out or
// pending would make later lookups come back empty, so both are put back before and after each
// test.
class FamilyCardTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SessionScopeChanges::resetForTests();
        FamilyCardTargets::resetForTests();
    }
    void TearDown() override {
        SessionScopeChanges::resetForTests();
        FamilyCardTargets::resetForTests();
    }
};

// Gives each number its own slug, and so its own key: 31 becomes "learner-31".
Json numberedSource(int i) {
    return Json{{"kind", "student"}, {"studentSlug", "learner-" + std::to_string(i)}};
}

TEST_F(FamilyCardTargetsTest, KeepsThirtyAndDropsTheOldestEvenWhenRememberedAgain) {
    // Thirty different sources fill the memory exactly to its limit, so the next new key has to
    // push one out.
    for (int i = 1; i <= 30; ++i)
        FamilyCardTargets::remember(
            {cardFamily("f"), QStringLiteral("p%1").arg(i), numberedSource(i)});
    // A second remember replaces the target but keeps its place: it is still dropped first.
    FamilyCardTargets::remember({cardFamily("f"), QStringLiteral("again"), numberedSource(1)});
    EXPECT_EQ(FamilyCardTargets::get(numberedSource(1))->playerId(), QStringLiteral("again"));
    // Key 31 is the first one beyond the thirty held. Source 1 must go although it was replaced a
    // moment ago, and source 2 must stay, which shows that a single entry was dropped.
    FamilyCardTargets::remember({cardFamily("f"), QStringLiteral("p31"), numberedSource(31)});
    EXPECT_EQ(FamilyCardTargets::keysForTests().size(), 30);
    EXPECT_FALSE(FamilyCardTargets::get(numberedSource(1)));
    EXPECT_TRUE(FamilyCardTargets::get(numberedSource(2)));
    EXPECT_TRUE(FamilyCardTargets::get(numberedSource(31)));
}

// Two comparisons with different rules. Both maps hold the same two pairs, yet their keys differ,
// so a lookup with the reversed map misses while matches() on the found target accepts it. A
// caller that wants a hit must build its source in the same order each time.
TEST_F(FamilyCardTargetsTest, KeyFollowsTheMapsOwnOrderWhileMatchingIgnoresIt) {
    const Json ordered{{"kind", "student"}, {"studentSlug", "kiran"}};
    Json reversed = Json::object();
    reversed["studentSlug"] = "kiran";
    reversed["kind"] = "student";
    EXPECT_NE(familyCardTargetKey(ordered), familyCardTargetKey(reversed));
    FamilyCardTargets::remember({cardFamily("f"), QStringLiteral("p"), ordered});
    EXPECT_FALSE(FamilyCardTargets::get(reversed));
    const auto found = FamilyCardTargets::get(ordered);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->matches(reversed));
    EXPECT_FALSE(found->matches(Json{{"kind", "student"}, {"studentSlug", "other"}}));
    // A map with only some of the target's entries does not match; "kind" alone is not enough to
    // name the child.
    EXPECT_FALSE(found->matches(Json{{"kind", "student"}}));
}

TEST_F(FamilyCardTargetsTest, TheArgumentsAreCopiedWhenTheTargetIsMade) {
    Json source = kKiranSource;
    const FamilyCardTarget target(cardFamily("f"), QStringLiteral("p"), source);
    // Edits the caller's map after the target was built. If the target only referred to that map,
    // arguments() would now show "changed".
    source["studentSlug"] = "changed";
    EXPECT_EQ(target.arguments(), kKiranSource);
}

// Each row looks at two things after the change: the memory, which must be empty, and a target
// made earlier, which must stop matching although its own map is the same. A copy held elsewhere
// therefore goes stale together with the memory.
TEST_F(FamilyCardTargetsTest, AScopeChangeEmptiesTheMemoryAndUnsettledScopesHoldNothing) {
    // The change step moves the scope and the settle step brings it back to a usable state. Settle
    // is empty where the change already ends settled, as with the centre switch, which begins and
    // ends its credential change in one go.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> settle;
    };
    const Case cases[] = {
        {"sign-out", [] { SessionScopeChanges::sessionChanged(false); },
         [] { SessionScopeChanges::sessionChanged(true); }},
        {"sign-in", [] { SessionScopeChanges::sessionChanged(true); }, [] {}},
        {"centre switch (a revision bump)",
         [] {
             SessionScopeChanges::beginCredentialChange();
             SessionScopeChanges::endCredentialChange();
         },
         [] {}},
        {"credential change in progress", [] { SessionScopeChanges::beginCredentialChange(); },
         [] { SessionScopeChanges::endCredentialChange(); }},
        {"protected return pending", [] { SessionScopeChanges::setProtectedReturnPending(true); },
         [] { SessionScopeChanges::setProtectedReturnPending(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one test body, so the fixture's reset does not run between them. Without
        // this one, the lookup that has to succeed before the change would depend on the state
        // left by the previous row.
        SessionScopeChanges::resetForTests();
        FamilyCardTargets::resetForTests();
        const FamilyCardTarget before(cardFamily("f"), QStringLiteral("p"), kKiranSource);
        FamilyCardTargets::remember(before);
        ASSERT_TRUE(FamilyCardTargets::get(kKiranSource));
        c.change();
        EXPECT_FALSE(FamilyCardTargets::get(kKiranSource));
        EXPECT_FALSE(before.matches(kKiranSource));
        // Stored after the change but before settle. In the two rows checked below the scope is
        // still unsettled here, so the target has to be discarded, not just hidden: it must not
        // turn up once the scope has settled.
        FamilyCardTargets::remember({cardFamily("f"), QStringLiteral("p"), kKiranSource});
        c.settle();
        if (std::string(c.name) == "credential change in progress" ||
            std::string(c.name) == "protected return pending")
            EXPECT_FALSE(FamilyCardTargets::get(kKiranSource)) << "stored while unsettled";
    }
}

// Both inputs can force a single column: 599 is one short of the width that gives two, and a scale
// of 1.4 gives one even at 1200, while 1.3 still allows two. With two columns a gap of 12 comes
// off before halving: (600 - 12) / 2 = 294 and (900 - 12) / 2 = 444.
TEST(FamilyCardLayout, ColumnsFollowWidthAndTextScale) {
    struct Case {
        double width, scale;
        int columns;
        double tile;
    };
    const Case cases[] = {{599, 1.0, 1, 599},
                          {600, 1.0, 2, 294},
                          {600, 1.3, 2, 294},
                          {1200, 1.4, 1, 1200},
                          {900, 1.0, 2, 444}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 @ %2").arg(c.width).arg(c.scale).toStdString());
        const int columns = familyCardColumns(c.width, c.scale);
        EXPECT_EQ(columns, c.columns);
        EXPECT_DOUBLE_EQ(familyCardTileWidth(c.width, columns), c.tile);
    }
}

// An id must not be able to add a segment, a query or a fragment. The slash in "a/b" becomes %2F,
// "?" becomes %3F and "#" becomes %23, so "../p" turns into the single segment "..%2Fp".
TEST(FamilyCardPaths, EveryIdIsOneEncodedSegmentAndBadIdsAreRefused) {
    EXPECT_EQ(familyPlayerLinkPath(QStringLiteral("a/b")), QStringLiteral("/a%2Fb/players/link"));
    EXPECT_EQ(familyPlayerProgressPath(QStringLiteral("f?x"), QStringLiteral("p#1")),
              QStringLiteral("/f%3Fx/players/p%231/progress"));
    EXPECT_EQ(familyLearningPath(QStringLiteral("f"), QStringLiteral("../p")),
              QStringLiteral("/f/players/..%2Fp/learning"));
    EXPECT_EQ(familySchoolRecordsPath(QStringLiteral("f/1"), QStringLiteral("p")),
              QStringLiteral("/f%2F1/players/p/school-records-v1"));
    EXPECT_EQ(familyTeamShopPath(QStringLiteral("f#1")), QStringLiteral("/f%231/team-shop"));
    // Percent encoding leaves these three as they are: dots need no escape and an empty id has
    // nothing to escape. They would still change the shape of the path, so each builder has to
    // throw, whichever of its ids is the bad one.
    for (const char* bad : {"", ".", ".."}) {
        SCOPED_TRACE(bad);
        const QString id = QString::fromLatin1(bad);
        EXPECT_THROW(familyPlayerLinkPath(id), api::InvalidRequestException);
        EXPECT_THROW(familyPlayerProgressPath(QStringLiteral("f"), id),
                     api::InvalidRequestException);
        EXPECT_THROW(familyLearningPath(id, QStringLiteral("p")), api::InvalidRequestException);
        EXPECT_THROW(familySchoolRecordsPath(QStringLiteral("f"), id),
                     api::InvalidRequestException);
        EXPECT_THROW(familyTeamShopPath(id), api::InvalidRequestException);
    }
}

// The group settles how an action ends. The kidMode keys lead to the startKidMode hook, while
// "insights", an inlineTool key, opens its tool without the flow counting as handed off, as the
// flow tests below show.
TEST(FamilyCardGroups, ActionKeysMapToTheirGroupsAndTools) {
    EXPECT_EQ(familyCardGroup(QStringLiteral("kid")), FamilyCardGroup::kidMode);
    EXPECT_EQ(familyCardGroup(QStringLiteral("play")), FamilyCardGroup::kidMode);
    EXPECT_EQ(familyCardGroup(QStringLiteral("lesson")), FamilyCardGroup::kidMode);
    EXPECT_EQ(familyCardGroup(QStringLiteral("insights")), FamilyCardGroup::inlineTool);
    EXPECT_EQ(familyCardGroup(QStringLiteral("school")), FamilyCardGroup::inlineTool);
    EXPECT_EQ(familyCardGroup(QStringLiteral("login")), FamilyCardGroup::connect);
    EXPECT_EQ(familyCardGroup(QStringLiteral("packs")), FamilyCardGroup::page);
    EXPECT_EQ(familyCardGroup(QStringLiteral("messages")), FamilyCardGroup::page);
}

// The flow against the fake family service.
class FamilyCardFlowTest : public test::FamilyClientTest {
protected:
    // The base fixture goes first because the default answers are registered on its server. Those
    // defaults let a test reach the tool for player p1 of family f1 without setting up the
    // capabilities and progress reads itself.
    void SetUp() override {
        test::FamilyClientTest::SetUp();
        SessionScopeChanges::resetForTests();
        FamilyCardTargets::resetForTests();
        capabilities(true);
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f1/players/p1/progress"),
                  test::FakeResponse::json(200, playerJson()));
    }
    // Runs in the reverse order of SetUp: the shared state is cleared while the base fixture is
    // still whole.
    void TearDown() override {
        SessionScopeChanges::resetForTests();
        FamilyCardTargets::resetForTests();
        test::FamilyClientTest::TearDown();
    }
    // The player as the progress read returns it. The screen test takes this as a base and changes
    // the name and language to see which screens use the values that were read.
    static Json playerJson() {
        return Json{{"playerId", "p1"},
                    {"displayName", "Kiran"},
                    {"language", "en"},
                    {"sourceKind", "student"},
                    {"progress", Json::object()}};
    }
    // A later call takes the place of the answer from SetUp, which is how a test turns the family
    // tools off for the account.
    void capabilities(bool on) {
        server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/capabilities"),
                  test::FakeResponse::json(200, Json{{"familyHub", on}}));
    }
    // Pages are queued and used up one per read, unlike the standing answers set with on(). A test
    // must queue as many pages as its flow will read, and queue again before a second load.
    void familyPages(std::vector<Json> pages) {
        for (const Json& page : pages)
            server.queue(QStringLiteral("GET"), QStringLiteral("/v1/families"),
                         test::FakeResponse::json(200, page));
    }
    // A delay keeps the link request open for a while, so that a test can change the session in
    // the middle of it. The family id goes into the path as it is, so pass plain ids.
    void linkAnswers(const char* family, const char* playerId, int delayMs = 0) {
        test::FakeResponse r = test::FakeResponse::json(200, Json{{"playerId", playerId}});
        r.delayMs = delayMs;
        server.on(QStringLiteral("POST"),
                  QStringLiteral("/v1/families/") + QString::fromLatin1(family) +
                      QStringLiteral("/players/link"),
                  r);
    }
    int count(const char* method, const char* path) const {
        return server.count(QString::fromLatin1(method), QString::fromLatin1(path));
    }

    // Builds a flow whose hooks write into the lists below and open nothing. The hooks capture the
    // fixture, so the flow must not outlive it, and initialTarget has to be set before this call
    // because it is read here.
    std::unique_ptr<FamilyCardActionFlow> flow(QString action,
                                               std::optional<Json> source = kKiranSource,
                                               std::optional<ChildLearningIntent> intent = {}) {
        FamilyCardActionInput in;
        in.childName = QStringLiteral("Kiran");
        in.action = std::move(action);
        // The flow gets a function to ask for the source, not the value. The lambda keeps its own
        // copy and passes another into the coroutine, so the argument of this call may go away.
        in.source = [source] { return cardSource(source); };
        in.onTarget = [this](const FamilyCardTarget& t) { reported.append(t); };
        in.intent = std::move(intent);
        if (initialTarget)
            in.initialTarget = initialTarget;
        FamilyCardActionHooks hooks;
        hooks.repository = options();
        // Records the start and returns at once without replacing any screen. To the flow this
        // looks like a kid mode that was cancelled, so it should offer to start again.
        hooks.startKidMode = [this](FamilySummary f, QString p,
                                    std::optional<ChildLearningIntent> i) -> QCoro::Task<void> {
            kidStarts.append({f.id, p});
            kidIntents.append(i);
            co_return;
        };
        hooks.openTool = [this](const FamilyCardTool& tool) { tools.append(tool); };
        return std::make_unique<FamilyCardActionFlow>(std::move(in), std::move(hooks));
    }

    // Filled by the hooks from flow(). kidStarts holds pairs of family id and player id, and
    // kidIntents gets one entry for each of those starts, so a test that loops must clear the two
    // together.
    QList<FamilyCardTarget> reported;
    QList<QPair<QString, QString>> kidStarts;
    QList<std::optional<ChildLearningIntent>> kidIntents;
    QList<FamilyCardTool> tools;
    // When set, the flow starts from this target, so tests of the later steps need no family list
    // and no link answer.
    std::optional<FamilyCardTarget> initialTarget;
};

// The listed family "old" lacks the capability, so it counts as no family at all. The expected
// path is list, create f1, link the child there, then open the tool. The list and the creation
// share one address and differ only in the method.
TEST_F(FamilyCardFlowTest, WithoutALinkableFamilyOneIsCreatedAndTheChildLinked) {
    familyPages({Json{{"items", Json::array({cardFamilyJson("old", false)})}}});
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families"),
              test::FakeResponse::json(200, cardFamilyJson("f1", true)));
    linkAnswers("f1", "p1");
    auto f = flow(QStringLiteral("devices"));
    test::runTask(f->load());
    ASSERT_FALSE(f->error()) << f->error()->toStdString();
    EXPECT_EQ(count("POST", "/v1/families"), 1);
    const auto links = server.requestsTo(QStringLiteral("/v1/families/f1/players/link"));
    ASSERT_EQ(links.size(), 1);
    // The source map is sent unchanged as the body of the link request.
    EXPECT_EQ(links.first().json(), kKiranSource);
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.first().kind, FamilyCardToolKind::devices);
    EXPECT_FALSE(tools.first().issueCode);
    EXPECT_TRUE(f->handedOff());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().playerId(), QStringLiteral("p1"));
    // The target that was reported to the caller is also in the shared memory, so a later action
    // on the same card can skip the list and the link.
    EXPECT_EQ(FamilyCardTargets::get(kKiranSource)->family().id, QStringLiteral("f1"));
}

// The first page has no linkable family but does carry a cursor. The flow must read every page
// before it decides: stopping after the first would make it create a family although f1 exists.
TEST_F(FamilyCardFlowTest, OneLinkableFamilyOverPagesIsUsedWithoutAChoice) {
    familyPages(
        {Json{{"items", Json::array({cardFamilyJson("nope", false)})}, {"nextCursor", "c2"}},
         Json{{"items", Json::array({cardFamilyJson("f1", true)})}}});
    linkAnswers("f1", "p1");
    auto f = flow(QStringLiteral("login"));
    test::runTask(f->load());
    EXPECT_EQ(count("POST", "/v1/families"), 0);
    EXPECT_EQ(count("POST", "/v1/families/nope/players/link"), 0);
    EXPECT_EQ(count("POST", "/v1/families/f1/players/link"), 1);
    const auto reads = server.requestsTo(QStringLiteral("/v1/families"));
    ASSERT_EQ(reads.size(), 2);
    // The cursor from one page goes back as the "after" value of the next read.
    EXPECT_EQ(reads.last().query.queryItemValue(QStringLiteral("after")), QStringLiteral("c2"));
    ASSERT_EQ(tools.size(), 1);
    // Login opens with a code to be issued, whereas the devices action above opens its tool
    // without one.
    EXPECT_TRUE(tools.first().issueCode);
}

// With more than one candidate, load() ends without an error and without a tool, and waits for
// open(). The list offered leaves out f3, which may not link, and keeps the server's order, so
// index 1 is f2.
TEST_F(FamilyCardFlowTest, TwoLinkableFamiliesAreOfferedAndTheChosenOneIsLinked) {
    familyPages({Json{{"items", Json::array({cardFamilyJson("f1", true), cardFamilyJson("f2", true),
                                             cardFamilyJson("f3", false)})}}});
    linkAnswers("f2", "p2");
    auto f = flow(QStringLiteral("messages"));
    test::runTask(f->load());
    EXPECT_FALSE(f->busy());
    EXPECT_FALSE(f->error());
    ASSERT_EQ(f->families().size(), 2);
    EXPECT_TRUE(tools.isEmpty());
    test::runTask(f->open(f->families().at(1)));
    ASSERT_EQ(tools.size(), 1);
    EXPECT_EQ(tools.first().kind, FamilyCardToolKind::missionsHub);
    EXPECT_EQ(tools.first().family.id, QStringLiteral("f2"));
    EXPECT_EQ(tools.first().hubSection, QStringLiteral("messages"));
    EXPECT_TRUE(tools.first().centreLearner);
}

TEST_F(FamilyCardFlowTest, ARememberedTargetGoesStraightToTheToolWithoutAsking) {
    // Stored under the same source that flow() uses by default, so load() finds it. The player is
    // still read from the server, because a target holds only the player's id and the tool needs
    // the name.
    FamilyCardTargets::remember({cardFamily("f1"), QStringLiteral("p1"), kKiranSource});
    auto f = flow(QStringLiteral("insights"));
    test::runTask(f->load());
    EXPECT_EQ(count("GET", "/v1/families/capabilities"), 0);
    EXPECT_EQ(count("GET", "/v1/families"), 0);
    EXPECT_EQ(count("GET", "/v1/families/f1/players/p1/progress"), 1);
    ASSERT_EQ(tools.size(), 1);
    // Insights is the learning plan inside this screen, not the learning hub.
    EXPECT_EQ(tools.first().kind, FamilyCardToolKind::learningPlan);
    EXPECT_TRUE(tools.first().insights);
    EXPECT_TRUE(tools.first().inlineTool());
    ASSERT_TRUE(tools.first().player);
    EXPECT_EQ(tools.first().player->displayName, QStringLiteral("Kiran"));
    EXPECT_FALSE(f->busy());
    // An inline tool stays within the action screen, so the flow has not handed over, in contrast
    // to the devices action, where handedOff() is true.
    EXPECT_FALSE(f->handedOff());
}

// The rows also fix the order of the checks. The home player comes with a blank lesson id as well,
// yet the expected message is the one about the source, so the kind of source is tested before the
// lesson.
TEST_F(FamilyCardFlowTest, StopsWithTheRightMessageBeforeAnyFamilyRequest) {
    ChildLearningIntent blankLesson;
    // An id made only of spaces must count as missing, so it must not get as far as a request.
    blankLesson.assignmentId = QStringLiteral("   ");
    ChildLearningIntent arcade{ChildLearningDestination::arcade, {}, {}, {}, {}};
    struct Case {
        const char* name;
        const char* action;
        std::optional<Json> source;
        std::optional<ChildLearningIntent> intent;
        QString message;
    };
    const Case cases[] = {
        {"no source", "kid", std::nullopt, std::nullopt, card_text::kNoSource},
        {"a lesson for a home player", "lesson", kHomeSource, blankLesson,
         card_text::kLessonNotStudent},
        {"a lesson id of blanks", "lesson", kKiranSource, blankLesson, card_text::kNoLesson},
        {"a lesson without an intent", "lesson", kKiranSource, std::nullopt, card_text::kNoLesson},
        {"a lesson with an arcade intent", "lesson", kKiranSource, arcade, card_text::kNoLesson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that the empty list at the end speaks for this row alone.
        server.clearRequests();
        auto f = flow(QString::fromLatin1(c.action), c.source, c.intent);
        test::runTask(f->load());
        ASSERT_TRUE(f->error());
        EXPECT_EQ(*f->error(), c.message);
        EXPECT_FALSE(f->busy());
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST_F(FamilyCardFlowTest, KidModeChecksTheFamilyAndTheIntent) {
    // The target is left at its default, which the lesson row shows to be the lesson destination.
    ChildLearningIntent lesson;
    lesson.assignmentId = QStringLiteral("a-1");
    // A message means that kid mode must not start at all. Without one it must start once, and an
    // empty started field then means that no intent is passed along.
    struct Case {
        const char* name;
        const char* action;
        bool linkPlayers;
        std::optional<ChildLearningIntent> intent;
        std::optional<QString> message;
        std::optional<ChildLearningDestination> started;
    };
    const Case cases[] = {
        {"kid", "kid", true, std::nullopt, std::nullopt, std::nullopt},
        {"play without an intent opens the arcade", "play", true, std::nullopt, std::nullopt,
         ChildLearningDestination::arcade},
        {"lesson", "lesson", true, lesson, std::nullopt, ChildLearningDestination::lesson},
        {"play with a lesson intent", "play", true, lesson, card_text::kMismatchedIntent,
         std::nullopt},
        {"a family that may not link players", "kid", false, std::nullopt, card_text::kNoKidMode,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kidStarts.clear();
        kidIntents.clear();
        // A target given up front skips the list, where families that may not link are filtered
        // out. The flow therefore has to check the capability again before kid mode, which the
        // last row proves with linkPlayers set to false.
        initialTarget =
            FamilyCardTarget(cardFamily("f1", c.linkPlayers), QStringLiteral("p1"), kKiranSource);
        auto f = flow(QString::fromLatin1(c.action), kKiranSource, c.intent);
        test::runTask(f->load());
        if (c.message) {
            ASSERT_TRUE(f->error());
            EXPECT_EQ(*f->error(), *c.message);
            EXPECT_TRUE(kidStarts.isEmpty());
            continue;
        }
        EXPECT_FALSE(f->error());
        ASSERT_EQ(kidStarts.size(), 1);
        EXPECT_EQ(kidStarts.first().second, QStringLiteral("p1"));
        EXPECT_EQ(kidIntents.first().has_value(), c.started.has_value());
        if (c.started && kidIntents.first())
            EXPECT_EQ(kidIntents.first()->target, *c.started);
        // The start returned without replacing the stack: the Play tile is offered.
        EXPECT_FALSE(f->busy());
        EXPECT_TRUE(f->launchTarget());
    }
}

// After the first start returns, the flow keeps its launch target and relaunch() uses it. Two
// starts against one link request show that the child is not linked a second time.
TEST_F(FamilyCardFlowTest, ACancelledKidModeStartsAgainWithoutLinkingAgain) {
    familyPages({Json{{"items", Json::array({cardFamilyJson("f1", true)})}}});
    linkAnswers("f1", "p1");
    auto f = flow(QStringLiteral("kid"));
    test::runTask(f->load());
    ASSERT_TRUE(f->launchTarget());
    EXPECT_EQ(kidStarts.size(), 1);
    test::runTask(f->relaunch());
    EXPECT_EQ(kidStarts.size(), 2);
    EXPECT_EQ(count("POST", "/v1/families/f1/players/link"), 1);
}

// Two kinds of failure. A refused request has a message of its own, while a 200 answer without a
// usable player id is a failure in the answer's content and gets the generic text.
TEST_F(FamilyCardFlowTest, RequestErrorsShowTheirMessageAndOthersTheGenericOne) {
    struct Case {
        const char* name;
        test::FakeResponse link;
        QString message;
    };
    const Case cases[] = {
        {"forbidden", test::FakeResponse::json(403, Json::object()),
         QStringLiteral("This Family or Player is no longer available to your account.")},
        {"no player id", test::FakeResponse::json(200, Json::object()), card_text::kGeneric},
        {"a player id of \"..\"", test::FakeResponse::json(200, Json{{"playerId", ".."}}),
         card_text::kGeneric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to pass through the link request, and a remembered target would bypass it.
        FamilyCardTargets::resetForTests();
        tools.clear();
        familyPages({Json{{"items", Json::array({cardFamilyJson("f1", true)})}}});
        server.on(QStringLiteral("POST"), QStringLiteral("/v1/families/f1/players/link"), c.link);
        auto f = flow(QStringLiteral("school"));
        test::runTask(f->load());
        ASSERT_TRUE(f->error());
        EXPECT_EQ(*f->error(), c.message);
        EXPECT_TRUE(tools.isEmpty());
    }
    // A ".." player id is refused before the progress read goes out.
    EXPECT_EQ(count("GET", "/v1/families/f1/players/../progress"), 0);
}

TEST_F(FamilyCardFlowTest, NoFamilyToolsForTheAccount) {
    // The family list is empty as well, which would normally lead to a new family. With the tools
    // switched off the flow must stop with its message and create nothing.
    capabilities(false);
    familyPages({Json{{"items", Json::array()}}});
    auto f = flow(QStringLiteral("devices"));
    test::runTask(f->load());
    ASSERT_TRUE(f->error());
    EXPECT_EQ(*f->error(), card_text::kNoFamilyTools);
    EXPECT_EQ(count("POST", "/v1/families"), 0);
}

TEST_F(FamilyCardFlowTest, ASignOutDuringTheLinkOpensNothing) {
    familyPages({Json{{"items", Json::array({cardFamilyJson("f1", true)})}}});
    // The delay leaves time to sign out after the request has been sent and before its answer
    // comes.
    linkAnswers("f1", "p1", 300);
    auto f = flow(QStringLiteral("devices"));
    bool done = false;
    // The load runs inside a coroutine of its own so that the test can go on while it is
    // suspended. The lambda has a name because a coroutine reads its captures from the lambda
    // object, which must live until the coroutine ends.
    auto run = [&]() -> QCoro::Task<void> {
        auto load = f->load();
        co_await std::move(load);
        done = true;
    };
    auto task = run();
    // Waits until the server has seen the link request; signing out earlier would test a different
    // step of the flow.
    ASSERT_TRUE(
        test::waitUntil([&] { return count("POST", "/v1/families/f1/players/link") == 1; }));
    SessionScopeChanges::sessionChanged(false);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(f->error());
    // Whatever becomes of the link answer, it belongs to the old session. The flow must end with
    // the account message, and p1 must not be opened, reported or remembered.
    EXPECT_EQ(*f->error(), card_text::kAccountChanged);
    EXPECT_FALSE(f->current());
    EXPECT_TRUE(tools.isEmpty());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(FamilyCardTargets::get(kKiranSource));
}

// The screen and the grid.
class FamilyCardScreenTest : public FamilyCardFlowTest {
protected:
    // The caller takes ownership, through a unique_ptr or by handing the screen to a navigator.
    // With placeTools the openTool hook stays unset, so the screen puts the tool in place itself;
    // otherwise the tool is only recorded. The fixture's initialTarget is not used here, so a test
    // that needs a target must remember it first.
    FamilyCardActionScreen* screen(const QString& action, std::optional<Json> source = kKiranSource,
                                   bool placeTools = false) {
        FamilyCardActionInput in;
        in.childName = QStringLiteral("Kiran");
        in.action = action;
        in.source = [source] { return cardSource(source); };
        FamilyCardActionHooks hooks;
        hooks.repository = options();
        hooks.startKidMode = [this](FamilySummary f, QString p,
                                    std::optional<ChildLearningIntent>) -> QCoro::Task<void> {
            kidStarts.append({f.id, p});
            co_return;
        };
        if (!placeTools)
            hooks.openTool = [this](const FamilyCardTool& tool) { tools.append(tool); };
        return new FamilyCardActionScreen(std::move(in), std::move(hooks));
    }
    // Returns null when no child has both the name and the type, which lets the tests use it for
    // presence and absence alike.
    template <class T = QWidget> T* find(QWidget* root, const char* name) {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(FamilyCardScreenTest, ShowsLoadingThenTheChoiceThenTheError) {
    familyPages(
        {Json{{"items", Json::array({cardFamilyJson("f1", true), cardFamilyJson("f2", true)})}}});
    // Only f2 gets a failing link answer, so the error shown later can be traced to the family
    // that was clicked.
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/families/f2/players/link"),
              test::FakeResponse::json(409, Json::object()));
    std::unique_ptr<FamilyCardActionScreen> s(screen(QStringLiteral("messages")));
    EXPECT_TRUE(find(s.get(), "card-action-loading"));
    ASSERT_TRUE(test::waitUntil([&] { return find(s.get(), "card-action-family-f2") != nullptr; }));
    EXPECT_TRUE(find(s.get(), "card-action-family-f1"));
    EXPECT_FALSE(find(s.get(), "card-action-loading"));
    find<QAbstractButton>(s.get(), "card-action-family-f2")->click();
    ASSERT_TRUE(test::waitUntil([&] { return find(s.get(), "card-action-error") != nullptr; }));
    EXPECT_TRUE(find(s.get(), "card-action-retry"));
    // Try again starts from the beginning: the choice comes back.
    familyPages(
        {Json{{"items", Json::array({cardFamilyJson("f1", true), cardFamilyJson("f2", true)})}}});
    // The new list has to be queued before this click, because the first one was used up by the
    // opening load.
    find<QAbstractButton>(s.get(), "card-action-retry")->click();
    ASSERT_TRUE(test::waitUntil([&] { return find(s.get(), "card-action-family-f1") != nullptr; }));
}

TEST_F(FamilyCardScreenTest, AnAccountChangeLeavesOnlyTheMessageWithoutTryAgain) {
    // Without a source the screen settles on an error with a retry button and no request under
    // way, so what changes afterwards is due to the sign-out alone.
    std::unique_ptr<FamilyCardActionScreen> s(screen(QStringLiteral("kid"), std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] { return find(s.get(), "card-action-retry") != nullptr; }));
    SessionScopeChanges::sessionChanged(false);
    test::pump();
    EXPECT_FALSE(find(s.get(), "card-action-retry"));
    auto* error = find(s.get(), "card-action-error");
    ASSERT_TRUE(error);
    bool said = false;
    // The error area may hold several labels, so it is enough that one of them carries the account
    // message. The header is searched in the same way below.
    for (QLabel* label : error->findChildren<QLabel*>())
        said = said || label->text() == card_text::kAccountChanged;
    EXPECT_TRUE(said);
    auto* header = find(s.get(), "card-action-header");
    ASSERT_TRUE(header);
    bool family = false;
    for (QLabel* label : header->findChildren<QLabel*>())
        family = family || label->text() == QStringLiteral("My Family");
    EXPECT_TRUE(family);
}

TEST_F(FamilyCardScreenTest, ACancelledKidModeOffersPlayAsTheChild) {
    initialTarget.reset();
    // With the target already known, the screen goes straight to kid mode and no link request is
    // needed.
    FamilyCardTargets::remember({cardFamily("f1"), QStringLiteral("p1"), kKiranSource});
    std::unique_ptr<FamilyCardActionScreen> s(screen(QStringLiteral("kid")));
    ASSERT_TRUE(test::waitUntil([&] { return find(s.get(), "card-action-play") != nullptr; }));
    auto* play = find<QAbstractButton>(s.get(), "card-action-play");
    EXPECT_TRUE(play->accessibleName().startsWith(QStringLiteral("Play as Kiran")));
    play->click();
    // The first start came from loading the screen and the second from the click.
    ASSERT_TRUE(test::waitUntil([&] { return kidStarts.size() == 2; }));
    EXPECT_EQ(count("POST", "/v1/families/f1/players/link"), 0);
}

TEST_F(FamilyCardScreenTest, ToolsReplaceTheScreenUnderTheFamilyHomePageName) {
    struct Case {
        const char* action;
        const char* screen; // pushed by name
    };
    // Some actions share a screen, such as "learning-plan" with "insights" and "messages" with
    // "progress". The name alone cannot tell them apart, so the options are checked further down.
    const Case cases[] = {
        {"devices", "PlayerDevicesScreen"},
        {"team-shop", "TeamShopScreen"},
        {"learning-plan", "ParentLearningPlan"},
        {"insights", "ParentLearningPlan"},
        {"school", "SchoolProgressScreen"},
        {"packs", "LearningHubScreen"},
        {"challenge", "PlayerPracticeWorkspace"},
        {"messages", "ZovuHub"},
        {"progress", "ZovuHub"},
    };
    // The school records open with the read player's own name and language.
    Json player = playerJson();
    // This name differs from the "Kiran" given to the card, so the checks can tell where a screen
    // got it: the school records and the learning plan expect "Kiran Naidoo", the practice
    // workspace expects "Kiran".
    player["displayName"] = "Kiran Naidoo";
    player["language"] = "af";
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families/f1/players/p1/progress"),
              test::FakeResponse::json(200, player));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        FamilyCardTargets::resetForTests();
        FamilyCardTargets::remember({cardFamily("f1"), QStringLiteral("p1"), kKiranSource});
        QStringList built;
        QVariantMap lastOptions;
        // Stands in for the factory that builds pages by name. It notes the name and options and
        // returns an empty widget, so the test sees what was asked for without building the real
        // screens.
        app::Navigator navigator(nullptr, [&](const QString& name, const QVariantMap& options) {
            built << name;
            lastOptions = options;
            return new QWidget;
        });
        navigator.push([] { return new QWidget; }, QStringLiteral("/family/child"));
        // Turns null by itself when the screen is destroyed, which the end of the loop waits for.
        QPointer<FamilyCardActionScreen> s;
        navigator.push(
            [&] {
                s = screen(QString::fromLatin1(c.action), kKiranSource, true);
                return s.data();
            },
            QStringLiteral("FamilyCardActionScreen"));
        ASSERT_TRUE(test::waitUntil([&] { return !built.isEmpty(); }));
        EXPECT_EQ(built, QStringList{QString::fromLatin1(c.screen)});
        // The child page and the action screen make two. Replacing the action screen keeps the
        // depth at 2, while a push on top of it would give 3.
        EXPECT_EQ(navigator.depth(), 2) << "the action screen is replaced, not covered";
        EXPECT_EQ(navigator.currentPage()->property("pageName").toString(),
                  QStringLiteral("/family/home"));
        if (std::string(c.screen) == "ZovuHub") {
            // The hub opens on the card's player with the card's section as its first action.
            const ZovuHubArguments hub = ui::screenArgument(lastOptions, kZovuHubArguments);
            EXPECT_EQ(hub.familyId, QStringLiteral("f1"));
            EXPECT_EQ(hub.playerId, QStringLiteral("p1"));
            EXPECT_EQ(hub.initialTab, QStringLiteral("Home"));
            EXPECT_EQ(hub.initialAction, QString::fromLatin1(c.action));
            EXPECT_FALSE(hub.focused);
            EXPECT_TRUE(hub.repository);
        }
        if (std::string(c.action) == "school") {
            EXPECT_EQ(lastOptions.value(QStringLiteral("recordsPath")).toString(),
                      QStringLiteral("/f1/players/p1/school-records-v1"));
            EXPECT_EQ(lastOptions.value(QStringLiteral("learnerName")).toString(),
                      QStringLiteral("Kiran Naidoo"));
            EXPECT_EQ(lastOptions.value(QStringLiteral("learnerLanguage")).toString(),
                      QStringLiteral("af"));
            EXPECT_EQ(lastOptions.value(QStringLiteral("parentView")), QVariant(true));
        }
        if (std::string(c.action) == "packs") {
            const family::LearningHubArguments hub =
                ui::screenArgument(lastOptions, family::kLearningHubArguments);
            EXPECT_EQ(hub.path, QStringLiteral("/f1/players/p1/learning"));
            EXPECT_EQ(hub.section, QStringLiteral("packs"));
            EXPECT_TRUE(hub.parentView);
            // The hub gets the client together with charge of it, as the action screen that used
            // it is being replaced. The practice workspace has closeRepository for the same
            // handover.
            EXPECT_TRUE(hub.ownsRepository);
            EXPECT_TRUE(hub.repository);
        }
        if (std::string(c.action) == "learning-plan" || std::string(c.action) == "insights") {
            // The player as progress read it, the card's client, and Recent results on top
            // for "insights" only.
            const auto args = ui::screenArgument(lastOptions, kParentLearningPlanArguments);
            EXPECT_EQ(args.family.id, QStringLiteral("f1"));
            EXPECT_EQ(args.player.displayName, QStringLiteral("Kiran Naidoo"));
            EXPECT_TRUE(args.repository != nullptr);
            EXPECT_EQ(args.openResultsFirst, std::string(c.action) == "insights");
        }
        if (std::string(c.action) == "challenge") {
            // A mission for this child on the practice tab, with the card's client handed over.
            const PracticeWorkspaceInputs workspace =
                ui::screenArgument(lastOptions, kPracticeWorkspaceInputs);
            EXPECT_EQ(workspace.familyId, QStringLiteral("f1"));
            EXPECT_EQ(workspace.playerId, QStringLiteral("p1"));
            EXPECT_EQ(workspace.playerName, QStringLiteral("Kiran"));
            EXPECT_TRUE(workspace.missionMode);
            EXPECT_EQ(workspace.initialTab, 1);
            EXPECT_TRUE(workspace.closeRepository);
            EXPECT_TRUE(workspace.repository != nullptr);
        }
        // Waits for the replaced screen to be really destroyed while this row's navigator and
        // recorders still exist.
        ASSERT_TRUE(test::waitUntil([&] { return s.isNull(); }));
    }
    // Page tools got the screen's client; the family id was encoded into the shop path.
    EXPECT_EQ(count("GET", "/v1/families/capabilities"), 0);
}

TEST_F(FamilyCardScreenTest, TheGridOpensOneScreenAtATimeAndForgetsItsTargetOnAScopeChange) {
    int opened = 0;
    std::optional<std::function<void(const FamilyCardTarget&)>> report;
    // Holds the open callback suspended until the test releases it, standing for an action screen
    // that is still on display.
    async::Gate closed;
    FamilyCardActionsInput in;
    in.childName = QStringLiteral("Kiran");
    in.source = [] { return cardSource(kKiranSource); };
    in.textScale = 1.0;
    in.open = [&](FamilyCardActionInput input) -> QCoro::Task<void> {
        ++opened;
        // Keeps the callback the grid passed in, so that the test can report a target just as the
        // opened screen would.
        report = input.onTarget;
        co_await closed.wait();
    };
    FamilyCardActions grid(in);
    grid.show();
    // 599 and 600 lie on either side of the two-column limit at a text scale of 1.0. The events
    // are pumped after each resize so that the layout has caught up before it is read.
    grid.resize(599, 400);
    test::pump();
    EXPECT_EQ(grid.columns(), 1);
    grid.resize(600, 400);
    test::pump();
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.findChild<QWidget*>(QStringLiteral("player-team-school"))->isVisibleTo(&grid),
              true);
    grid.activate(QStringLiteral("school"));
    // The first activation is still waiting at the gate, so this second tap has to be ignored and
    // the count stays at 1.
    grid.activate(QStringLiteral("devices"));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(grid.opening());
    ASSERT_TRUE(report);
    (*report)(FamilyCardTarget(cardFamily("f1"), QStringLiteral("p1"), kKiranSource));
    EXPECT_TRUE(grid.lastTarget());
    EXPECT_TRUE(FamilyCardTargets::get(kKiranSource));
    // Ends the first opening before the sign-out. Otherwise the last tap would be ignored because
    // a screen is open, and the test would say nothing about being signed out.
    closed.open();
    ASSERT_TRUE(test::waitUntil([&] { return !grid.opening(); }));
    SessionScopeChanges::sessionChanged(false);
    // No events are pumped in between, so the grid must drop its target during the scope change
    // itself.
    EXPECT_FALSE(grid.lastTarget());
    grid.activate(QStringLiteral("school"));
    EXPECT_EQ(opened, 1) << "signed out: the tap is ignored";
}

} // namespace
