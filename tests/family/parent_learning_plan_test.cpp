/*
 * Checks how a parent's view of one child's learning is put together over a fake HTTP server:
 * which journal slug a player resolves to, how the insights page hosts the synced hub, and how the
 * learning plan loads, fails, refreshes and ends. The tests register answers first, build the
 * widget or coroutine over a FamilyRepository made from the fixture's options, then wait on its
 * state, because loads finish asynchronously. The identity answers normally name player kid, so an
 * answer naming another player stages a mismatch. Registering the same route again replaces its
 * answer, which is how a later refresh is made to see something new.
 */
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_learning/arcade_insights_identity.h"
#include "app/features/family_learning/learning_plan_reads.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/screens/family_learning/parent_arcade_insights.h"
#include "app/screens/family_learning/parent_learning_plan.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QLabel>

namespace tessaly::family {
namespace {

using test::FakeResponse;

// The learning path is also the prefix of the results and assignments routes, which the tests
// build by appending to it. Request counts name the full path, so a read of the results is counted
// apart from a read of the learning document.
const QString kProgress = QStringLiteral("/v1/families/fam/players/kid/progress");
const QString kLearning = QStringLiteral("/v1/families/fam/players/kid/learning");

// Gives an alias of "home_" and 64 copies of one character, 69 characters in all. Two different
// fill characters therefore give two distinct aliases of the same shape, which the ambiguous case
// relies on.
QString homeId(char fill) {
    return QStringLiteral("home_") + QString(64, QLatin1Char(fill));
}

// Builds the progress answer for player kid and lets a test replace or add members through extra.
Json learner(const char* kind, Json extra = Json::object()) {
    Json p{{"playerId", "kid"},
           {"displayName", "Kiran"},
           {"language", "en"},
           {"sourceKind", kind},
           {"progress", Json::object()}};
    // Written after the defaults, so a key present in both takes the value from extra: passing
    // language "Afrikaans" replaces "en", while studentSlug is simply added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// The learnerId member is fixed while the alias list is left entirely to the caller, so a case can
// hand over a list that lacks the learner id and so contradicts the rest of the document.
Json identity(QStringList aliases) {
    Json list = Json::array();
    for (const QString& a : aliases)
        list.push_back(a.toStdString());
    return Json{{"version", "arcade-learning-v1"},
                {"playerId", "kid"},
                {"learnerId", "family_player:kid"},
                {"learnerAliases", list}};
}

// A free coroutine that finishes at once. The onPlay lambda returns its task instead of being a
// coroutine itself, so no suspended frame depends on the lambda's captures.
QCoro::Task<void> planNothing() {
    co_return;
}

class ArcadeInsightsIdentityTest : public test::FamilyClientTest {};

TEST_F(ArcadeInsightsIdentityTest, OnlyAnIdentityThatFitsTogetherNamesAJournal) {
    const QString learnerId = QStringLiteral("family_player:kid");
    // One entry plus 32 more makes 33, all the same text. A list holding that text once is
    // accepted in another case, so the refusal of this one comes from its length and not from its
    // content.
    QStringList many{learnerId};
    for (int i = 0; i < 32; ++i)
        many << learnerId;
    // One row is one call of the resolver. An empty expected slug means the call must throw, and a
    // null learning document means the learning route must not be read at all.
    struct Case {
        const char* name;
        Json player;
        Json learning; // null: not asked
        std::optional<QString> arcadeSlug;
        std::optional<QString> personalLocalId;
        std::optional<QString> slug; // none: refused
    };
    // Student rows settle from the progress answer alone. A personal player needs the learning
    // document too, unless the host's slug already fits: local id 7 on both sides and
    // arcade_player:7 give the slug without a second request. With the document read, one home id
    // wins, no home id falls back to the learner id, and two home ids are refused.
    const Case cases[] = {
        {"a student alias equal to the host's slug reads that journal",
         learner("student",
                 {{"studentSlug", "kiran-naidoo"}, {"studentAliases", Json::array({"kiran-old"})}}),
         Json(), QStringLiteral("kiran-old"), std::nullopt, QStringLiteral("kiran-old")},
        {"a host slug of another child falls back to the student slug",
         learner("student", {{"studentSlug", "kiran-naidoo"}}), Json(),
         QStringLiteral("someone-else"), std::nullopt, QStringLiteral("kiran-naidoo")},
        {"a student without a slug", learner("student"), Json(), std::nullopt, std::nullopt,
         std::nullopt},
        {"the host's own personal player", learner("personal", {{"personalLocalId", "7"}}), Json(),
         QStringLiteral("arcade_player:7"), QStringLiteral("7"), QStringLiteral("arcade_player:7")},
        {"one home id", learner("personal"), identity({learnerId, homeId('a')}), std::nullopt,
         std::nullopt, homeId('a')},
        {"no home id: the learner id", learner("personal"), identity({learnerId}), std::nullopt,
         std::nullopt, learnerId},
        {"two home ids are ambiguous", learner("personal"),
         identity({learnerId, homeId('a'), homeId('b')}), std::nullopt, std::nullopt, std::nullopt},
        {"an arcade slug among the aliases", learner("personal"),
         identity({learnerId, QStringLiteral("arcade_player:3")}), std::nullopt, std::nullopt,
         std::nullopt},
        {"33 aliases", learner("personal"), identity(many), std::nullopt, std::nullopt,
         std::nullopt},
        {"aliases without the learner id", learner("personal"), identity({homeId('a')}),
         std::nullopt, std::nullopt, std::nullopt},
        {"another player answered",
         Json{{"playerId", "other"},
              {"displayName", "X"},
              {"language", "en"},
              {"sourceKind", "student"},
              {"studentSlug", "x"}},
         Json(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log of the previous row, since the request count at the end of the loop must
        // cover this row's call alone.
        server.clearRequests();
        server.on(QStringLiteral("GET"), kProgress, FakeResponse::json(200, c.player));
        // The learning route answers even for rows that must not use it, so an unwanted read shows
        // up in the count below.
        server.on(QStringLiteral("GET"), kLearning,
                  FakeResponse::json(200, c.learning.is_null() ? Json::object() : c.learning));
        ArcadeInsightsIdentityRequest r;
        r.repository = std::make_shared<FamilyRepository>(options());
        r.familyId = QStringLiteral("fam");
        r.playerId = QStringLiteral("kid");
        r.arcadeSlug = c.arcadeSlug;
        r.personalLocalId = c.personalLocalId;
        // The caller's scope is held current throughout, so a refusal in this test comes from the
        // documents and slugs and not from a changed session.
        r.current = [] { return true; };
        std::optional<QString> slug;
        bool refused = false;
        try {
            slug = test::runTask(resolveArcadeInsightsSlug(std::move(r)));
        } catch (...) {
            refused = true;
        }
        // The resolver reports refusal by throwing, so the slug is compared just for rows that
        // expect one. A row with no expected slug passes when refused is true, whatever the type
        // of the exception.
        EXPECT_EQ(refused, !c.slug.has_value());
        if (c.slug)
            EXPECT_EQ(slug, c.slug);
        EXPECT_EQ(server.count(QStringLiteral("GET"), kLearning), c.learning.is_null() ? 0 : 1);
    }
}

// --- the parent's insights --------------------------------------------------------------------

class ParentArcadeInsightsTest : public test::FamilyClientTest {};

TEST_F(ParentArcadeInsightsTest, SyncedActivityIsTheHubInPlaceAndItPlaysOnlyPlayableGames) {
    server.on(QStringLiteral("GET"), kLearning + QStringLiteral("/results"),
              FakeResponse::json(200, Json{{"items", Json::array()}, {"hasMore", false}}));
    QStringList played;
    ParentArcadeInsightsInputs in;
    in.repository = std::make_shared<FamilyRepository>(options());
    in.familyId = QStringLiteral("fam");
    in.playerId = QStringLiteral("kid");
    // The callback keeps a reference to the played list. The list is declared before the harness,
    // so it is destroyed after it and outlives the widget that may call back.
    in.onPlayGame = [&](const arcade::ArcadeGameDefinition& game) { played << game.id; };
    test::WidgetHarness h(new ParentArcadeInsights(std::move(in)), QSize(900, 700));
    // The cast needs no check because the harness was given exactly this type one line above.
    auto* insights = static_cast<ParentArcadeInsights*>(h.widget());
    LearningHubBody* hub = insights->syncedHub();
    ASSERT_NE(hub, nullptr) << "Synced activity is shown first, with the hub in it";
    const LearningHubArguments& a = hub->arguments();
    EXPECT_EQ(a.path, QStringLiteral("/fam/players/kid/learning"));
    EXPECT_EQ(a.section, QStringLiteral("insights"));
    EXPECT_TRUE(a.parentView && a.embedded);
    EXPECT_FALSE(a.ownsRepository || a.centreView || a.childView);
    // The panel appears once the results answer has been handled, so the refresh button is looked
    // up after this wait and not straight after construction.
    ASSERT_TRUE(test::waitUntil([&] { return hub->progressPanel() != nullptr; }));
    EXPECT_NE(h.find("learning-hub-refresh-results"), nullptr);
    // Only a built-in game that can be played and is no check reaches the host.
    for (const char* id : {"word_rocket", "memory_check", "echo_mission", "no_such_game"})
        a.onOpenGame(QString::fromLatin1(id));
    // Four ids go in and one comes out. Comparing the whole list also catches a duplicate call,
    // which a test for mere presence would miss.
    EXPECT_EQ(played, QStringList{QStringLiteral("word_rocket")});
    // The chips move between the views; the hub and what it loaded stay.
    insights->chooseOriginal();
    EXPECT_FALSE(hub->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !insights->loading(); }));
    insights->chooseSynced();
    test::pump();
    // The same pointer and a results count of one show together that switching views hid the hub
    // and brought it back, without building it or loading it again.
    EXPECT_EQ(insights->syncedHub(), hub);
    EXPECT_TRUE(hub->isVisible());
    EXPECT_EQ(server.count(QStringLiteral("GET"), kLearning + QStringLiteral("/results")), 1);
}

// --- the learning plan ------------------------------------------------------------------------

class ParentLearningPlanTest : public test::FamilyClientTest {
protected:
    void SetUp() override {
        test::FamilyClientTest::SetUp();
        // The focus plan holds one game the app knows and one it does not, so the saved choices
        // list should show a single row. The learnerId and playerId members match player kid, the
        // player the plan is opened for.
        server.on(
            QStringLiteral("GET"), kLearning + QStringLiteral("/results"),
            FakeResponse::json(
                200,
                Json{{"items", Json::array()},
                     {"hasMore", false},
                     {"learnerId", "family_player:kid"},
                     {"playerId", "kid"},
                     {"focusPlan",
                      Json::array(
                          {Json{{"gameId", "word_rocket"}, {"band", 2}, {"language", "af"}},
                           Json{{"gameId", "sky_painter"}, {"band", 1}, {"language", "en"}}})}}));
        // An empty, read-only assignments answer gives the centre section something valid to load,
        // so the panel can be built without staging assignments.
        server.on(QStringLiteral("GET"), kLearning + QStringLiteral("/assignments-v1"),
                  FakeResponse::json(200, Json{{"version", "learning-assignments-v1"},
                                               {"items", Json::array()},
                                               {"canAssign", false},
                                               {"shared", true},
                                               {"hasMore", false},
                                               {"activities", Json::array()}}));
    }

    // Returns a raw pointer that the caller passes straight to a WidgetHarness. The played list is
    // optional, but when given it must outlive the widget, because the callback holds its address.
    ParentLearningPlan* plan(const char* kind, QList<ChildLearningIntent>* played = nullptr) {
        ParentLearningPlanArguments a;
        a.family.id = QStringLiteral("fam");
        a.player = FamilyPlayer::fromJson(learner(kind, {{"studentSlug", "kiran-naidoo"}}));
        a.repository = std::make_shared<FamilyRepository>(options());
        // The intent is appended before the task is returned, so it is recorded even if nobody has
        // awaited the task yet.
        a.onPlay = [played](ChildLearningIntent intent) -> QCoro::Task<void> {
            if (played)
                played->append(intent);
            return planNothing();
        };
        return new ParentLearningPlan(std::move(a), nullptr, &Preferences::instance());
    }
};

TEST_F(ParentLearningPlanTest, RefreshReadsThePlayerAndResultsAndShowsTheSectionsItMay) {
    // The widget is constructed with a player whose language is "en", while the server answers
    // "Afrikaans". Reading "af" afterwards shows that the refreshed player is the one in use and
    // that its language name was turned into a code.
    server.on(QStringLiteral("GET"), kProgress,
              FakeResponse::json(200, learner("personal", {{"language", "Afrikaans"}})));
    QList<ChildLearningIntent> played;
    test::WidgetHarness h(plan("personal", &played), QSize(1000, 800));
    auto* p = static_cast<ParentLearningPlan*>(h.widget());
    // Both conditions are needed: not loading would also hold before a first load had begun, while
    // the load counter shows that one has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !p->loading() && p->loads() == 1; }));
    EXPECT_EQ(p->language(), QStringLiteral("af"));
    EXPECT_NE(h.find("learning-section-1"), nullptr);
    EXPECT_EQ(h.find("learning-section-2"), nullptr) << "no centre chip for a personal player";
    EXPECT_EQ(h.find("learning-plan-centre"), nullptr);
    // No journal here: the suggestions say where to look, the rest stays.
    EXPECT_EQ(p->suggestionsMessage(),
              QStringLiteral("Open Daveve Dezodo to see your latest suggestions."));
    ASSERT_TRUE(p->results().has_value());
    p->showSection(1);
    EXPECT_NE(h.find("learning-plan-saved-0"), nullptr);
    EXPECT_EQ(h.find("learning-plan-saved-1"), nullptr) << "an unknown game is not listed";
    // The row carries its focus plan entry into the intent: word_rocket with band 2 and "af"
    // becomes that game id with difficulty 2 and language "af".
    static_cast<QAbstractButton*>(h.find("learning-plan-saved-0"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return played.size() == 1; }));
    EXPECT_EQ(played[0].gameId, QStringLiteral("word_rocket"));
    EXPECT_EQ(played[0].difficulty, 2);
    EXPECT_EQ(played[0].language, QStringLiteral("af"));
}

TEST_F(ParentLearningPlanTest, FailuresClearWhatTheyMustAndTheCentreSectionStaysBuilt) {
    // Results fail alone: the player stays, the warning shows, no saved choices.
    server.on(QStringLiteral("GET"), kProgress, FakeResponse::json(200, learner("student")));
    // Replaces the good results answer registered in SetUp, which leaves the player readable and
    // the results failing.
    server.on(QStringLiteral("GET"), kLearning + QStringLiteral("/results"),
              FakeResponse::json(500, Json::object()));
    test::WidgetHarness h(plan("student"), QSize(1000, 800));
    auto* p = static_cast<ParentLearningPlan*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !p->loading() && p->loads() == 1; }));
    EXPECT_TRUE(p->resultsFailed());
    EXPECT_TRUE(p->loadedPlayer().has_value());
    EXPECT_NE(h.find("learning-plan-results-failed"), nullptr);
    EXPECT_NE(h.find("learning-plan-xp"), nullptr);
    p->showSection(2);
    ASSERT_NE(p->assignmentsPanel(), nullptr);
    // The pointer is kept to compare identity: switching to section 0 and back must give the same
    // panel, while a refresh must not.
    LearningAssignmentsPanel* first = p->assignmentsPanel();
    p->showSection(0);
    p->showSection(2);
    EXPECT_EQ(p->assignmentsPanel(), first) << "kept while switching";
    p->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !p->loading() && p->loads() == 2; }));
    EXPECT_NE(p->assignmentsPanel(), first) << "made again after a refresh";
    EXPECT_TRUE(p->centreOpened());
    // Another player answering clears everything.
    server.on(QStringLiteral("GET"), kProgress,
              FakeResponse::json(200, Json{{"playerId", "other"},
                                           {"displayName", "X"},
                                           {"language", "en"},
                                           {"sourceKind", "student"}}));
    // The plan belongs to kid but the answer now names "other", so the refresh counts as failed.
    // The wait watches the error, and the player and results loaded earlier must be gone with it.
    p->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !p->loading() && p->error().has_value(); }));
    EXPECT_EQ(*p->error(),
              QStringLiteral("Could not refresh this learning plan. Reconnect and try again."));
    EXPECT_FALSE(p->loadedPlayer().has_value());
    EXPECT_FALSE(p->results().has_value());
}

TEST_F(ParentLearningPlanTest, InsightsOpenRecentResultsOnTopAndAScopeChangeEndsThePage) {
    server.on(QStringLiteral("GET"), kProgress, FakeResponse::json(200, learner("student")));
    ParentLearningPlanArguments a;
    a.family.id = QStringLiteral("fam");
    a.player = FamilyPlayer::fromJson(learner("student"));
    a.repository = std::make_shared<FamilyRepository>(options());
    a.openResultsFirst = true;
    // The route factory returns nothing, since the page under test is pushed through its own
    // builder and not looked up by name.
    auto* navigator = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    // A QPointer turns null when the page is deleted, so the waits test it before calling into the
    // page.
    QPointer<ParentLearningPlan> p;
    // The builder moves the arguments out of the local variable by reference, so it is good for
    // one run and the variable must still be alive when that run happens.
    navigator->push(
        [&] { return p = new ParentLearningPlan(std::move(a), nullptr, &Preferences::instance()); },
        QStringLiteral("ParentLearningPlan"));
    test::WidgetHarness h(navigator, QSize(1000, 800));
    // Depth 2 is the plan with the results page on top of it: openResultsFirst pushed the second
    // route without a click. Popping it uncovers the plan, which is then left to finish loading.
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    EXPECT_EQ(navigator->routeNames().last(), QStringLiteral("ParentLearningPlanResults"));
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([&] { return p && !p->loading(); }));
    // The signal is static and reaches whatever page is alive. Even a change that ends in a
    // signed-in session ends this page, because it was opened under the earlier scope.
    SessionScopeChanges::sessionChanged(true);
    test::pump();
    EXPECT_FALSE(p->current());
    EXPECT_EQ(p->error(), QStringLiteral("Your account changed. Reopen this player."));
    EXPECT_TRUE(h.find("learning-plan-account-changed")->isVisible());
}

TEST_F(ParentLearningPlanTest, ProgressTellsTheStoryWhosePeriodOutlivesARefreshAndOpensResults) {
    server.on(QStringLiteral("GET"), kProgress, FakeResponse::json(200, learner("personal")));
    ParentLearningPlanArguments a;
    a.family.id = QStringLiteral("fam");
    a.player = FamilyPlayer::fromJson(learner("personal"));
    a.repository = std::make_shared<FamilyRepository>(options());
    auto* navigator = new app::Navigator([](const app::RouteSettings&) { return nullptr; });
    QPointer<ParentLearningPlan> p;
    navigator->push(
        [&] { return p = new ParentLearningPlan(std::move(a), nullptr, &Preferences::instance()); },
        QStringLiteral("ParentLearningPlan"));
    test::WidgetHarness h(navigator, QSize(1000, 800));
    ASSERT_TRUE(test::waitUntil([&] { return p && !p->loading() && p->loads() == 1; }));
    LearningStoryOverview* story = p->storyOverview();
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->objectName(), QStringLiteral("story-fam-kid"));
    EXPECT_EQ(story->inputs().learnerId, QStringLiteral("family_player:kid"));
    EXPECT_EQ(story->inputs().learnerName, QStringLiteral("Kiran"));
    EXPECT_FALSE(story->inputs().childView);
    EXPECT_FALSE(story->inputs().stale);
    // The period is chosen before the refresh, and the same story object with 7 days is expected
    // after it. Rebuilding the story on a refresh would lose the parent's choice.
    story->chooseDays(7);
    p->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return !p->loading() && p->loads() == 2; }));
    EXPECT_EQ(p->storyOverview(), story);
    EXPECT_EQ(story->days(), 7);
    // The story drawn after the refresh is shown and the earlier one deleted, as a running
    // app's loop would.
    test::pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The history control leads out of the story to the same results route that openResultsFirst
    // opens, pushed on top of the plan.
    ASSERT_TRUE(h.click("story-history"));
    ASSERT_TRUE(test::waitUntil([&] { return navigator->depth() == 2; }));
    EXPECT_EQ(navigator->routeNames().last(), QStringLiteral("ParentLearningPlanResults"));
}

} // namespace
} // namespace tessaly::family
