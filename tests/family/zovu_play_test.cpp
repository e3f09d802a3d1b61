/*
 * Follows a child's mission from price and target to confirmed award, with plain tests for single
 * values and widgets and fixtures for the asynchronous parts. The fixtures register routes on a
 * fake server whose answers are looked up in members such as home, answers or startActivity when a
 * request arrives, so a test steers the server by changing a member before it acts. Controllers
 * and hubs finish their work later, so tests poll with waitUntil and then pump for a fixed time to
 * show that nothing more happens. Commands sent by the code under test are recorded in order and
 * checked afterwards. Two tests also call the demo back-end's handlers directly, so that client
 * and demo are held to the same wire format.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_missions/zovu_catalogue.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_practice_target.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_award_burst.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_learning/kid_learning_shelf.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_missions/zovu_catalogue_sheet.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_mission_completion.h"
#include "app/screens/family_missions/zovu_mission_play.h"
#include "app/screens/family_missions/zovu_practice_launch.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/family/zovu_fixture.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/reward_documents.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_family_calendar.h"
#include "tools/dev_backend/dev_zovu.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// A complete practice activity that the target accepts as it stands. Tests change one or two
// fields of a fresh copy, so a refusal can be traced to the changed field. Its 75 percent of 8
// questions is the source of the "6 of 8" in the labels below.
Json playActivity() {
    return Json{{"kind", "arcade_practice"},
                {"game", "word_rocket"},
                {"language", "en"},
                {"band", 2},
                {"minimumAccuracyPercent", 75},
                {"studentId", "kiran-naidoo"},
                {"arcadeRewards", true}};
}

// ---- the practice target ----

TEST(ZovuPracticeTarget, AnActivityIsCheckedAndLabelledAsTheArcadeOpensIt) {
    // Each row starts from its own new copy, so a field erased or changed for one row cannot leak
    // into the next.
    const auto with = [](std::function<void(Json&)> change) {
        Json a = playActivity();
        change(a);
        return a;
    };
    // Held as a QString so the refused rows can share it as their expected error.
    const QString unavailable = ZovuPracticeTarget::kUnavailable;
    // A percentage becomes a whole number of questions, rounded up: 75% of 8 is 6, and 1% of 8 is
    // 0.08 but the label asks for 1. Zero is a separate case that asks for completion and names no
    // score. The limits are tested on both sides, with 100 accepted and 101 refused, and a learner
    // id of 200 characters accepted and 201 refused.
    const struct {
        const char* name;
        Json activity;
        QString error; // empty: made
        QString target;
        // Rows that leave this out expect word_rocket. Refused rows never reach the comparison, so
        // their default does not matter.
        QString game = QStringLiteral("word_rocket");
    } rows[] = {
        {"no cloud rewards", with([](Json& a) { a.erase("arcadeRewards"); }), unavailable},
        {"rewards off", with([](Json& a) { a["arcadeRewards"] = false; }), unavailable},
        {"the arcade's own word game id", with([](Json& a) { a["game"] = "hangman"; }),
         unavailable},
        {"the word game",
         with([](Json& a) {
             // The activity names the word game "quandra" while the target's local id is
             // "hangman". The row above shows that the local id is refused when it arrives in an
             // activity, so the two ids cannot be swapped.
             a["game"] = "quandra";
             a["minimumAccuracyPercent"] = 60;
         }),
         {},
         QStringLiteral("Solve the word with at least 60% letter accuracy."),
         QStringLiteral("hangman")},
        {"the word game without a target",
         with([](Json& a) {
             // With no minimum, the sentence loses its accuracy clause and does not say "at least
             // 0%".
             a["game"] = "quandra";
             a["minimumAccuracyPercent"] = 0;
         }),
         {},
         QStringLiteral("Solve the word."),
         QStringLiteral("hangman")},
        {"every answer",
         with([](Json& a) { a["minimumAccuracyPercent"] = 100; }),
         {},
         QStringLiteral("Get at least 8 of 8 correct.")},
        {"one percent",
         with([](Json& a) { a["minimumAccuracyPercent"] = 1; }),
         {},
         QStringLiteral("Get at least 1 of 8 correct.")},
        {"no target",
         with([](Json& a) { a["minimumAccuracyPercent"] = 0; }),
         {},
         QStringLiteral("Complete all 8 questions.")},
        {"over 100", with([](Json& a) { a["minimumAccuracyPercent"] = 101; }), unavailable},
        {"accuracy as text", with([](Json& a) { a["minimumAccuracyPercent"] = "75"; }),
         unavailable},
        {"a band of 2.5", with([](Json& a) { a["band"] = 2.5; }), unavailable},
        {"learner of spaces", with([](Json& a) { a["studentId"] = "   "; }), unavailable},
        {"learner of 201 characters", with([](Json& a) { a["studentId"] = std::string(201, 'k'); }),
         unavailable},
        {"learner of 200 characters",
         with([](Json& a) { a["studentId"] = std::string(200, 'k'); }),
         {},
         QStringLiteral("Get at least 6 of 8 correct.")},
        {"centre of spaces", with([](Json& a) { a["centreId"] = "  "; }), unavailable},
        {"centre as a number", with([](Json& a) { a["centreId"] = 7; }), unavailable},
        {"a game outside the ten", with([](Json& a) { a["game"] = "memory_match"; }),
         ZovuPracticeTarget::kNoProducer},
        {"a level the game lacks", with([](Json& a) { a["band"] = 99; }),
         QStringLiteral("This assigned Arcade activity is unavailable.")},
        {"another kind", with([](Json& a) { a["kind"] = "arcade"; }), unavailable},
    };
    // Both outcomes run through the same loop, so a row is checked whichever way it goes: an
    // unexpected success fails on the non-empty error, and an unexpected refusal fails because its
    // message differs from the empty one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Reading stays outside the try block. Even a malformed activity has to be read without
        // throwing, and the refusal has to come from fromActivity; an exception here would fail
        // the test.
        const ZovuActivity activity = readZovuActivity(row.activity);
        try {
            const ZovuPracticeTarget t = ZovuPracticeTarget::fromActivity(activity);
            EXPECT_TRUE(row.error.isEmpty()) << "made, not refused";
            EXPECT_EQ(t.targetLabel(), row.target);
            EXPECT_EQ(t.localGameId(), row.game);
            EXPECT_FALSE(t.centreId()) << "no centre enters the learner";
        } catch (const TessalyException& e) {
            // The exact text is compared, because the rows tell three refusals apart: an
            // unavailable activity, a game without a producer and a level the game does not have.
            EXPECT_EQ(QString::fromUtf8(e.what()), row.error);
        }
    }
}

// Covers the optional parts of an activity: a centre id is carried through when given, where the
// table above expects none, and the language code is spelled out in the label.
TEST(ZovuPracticeTarget, TheLaunchNamesLevelLanguageTargetAndRaviz) {
    Json a = playActivity();
    a["language"] = "af";
    a["centreId"] = "riverside";
    const ZovuPracticeTarget t = ZovuPracticeTarget::fromActivity(readZovuActivity(a));
    EXPECT_EQ(t.centreId(), std::optional<QString>(QStringLiteral("riverside")));
    const arcade::ArcadePracticeLaunch paid = t.launch(5);
    // The label is assembled from the band, the language and the target, with 75% of 8 giving 6.
    // The reward sentence on its second line takes its number from the argument, so launch(5)
    // promises 5 Raviz.
    EXPECT_EQ(paid.label(), QStringLiteral("Level 2 · Afrikaans · Get at least 6 of 8 correct.\n"
                                           "Razur and XP follow normal Lumarok rules. 5 Raviz for "
                                           "your Team planet after Tessaly confirms the target."));
    EXPECT_EQ(paid.level(), 2);
    EXPECT_EQ(paid.language(), QStringLiteral("af"));
    // A launch that pays nothing must not promise Raviz, so zero selects a different closing
    // sentence.
    EXPECT_TRUE(
        t.launch(0).label().endsWith(QStringLiteral("Return to Family to check your mission.")));
    EXPECT_EQ(t.launch(5), t.launch(5)) << "a rebuild does not start the practice again";
    // Zero is a valid amount with its own wording, while a negative one is refused by an exception
    // and does not end up in the label.
    EXPECT_THROW(t.launch(-1), arcade::ArcadeArgumentError);
}

TEST(ZovuPracticeLaunch, ThePageOpensTheArcadeOnTheMissionsGameOrSaysWhyNot) {
    // Declared before the inputs and the pages because the exit callback keeps a reference to it,
    // and locals are destroyed in reverse order.
    int exits = 0;
    ZovuPracticeLaunchInputs in;
    in.activity = readZovuActivity(playActivity());
    in.missionId = QStringLiteral("m1");
    in.occurrence = 3;
    in.childName = QStringLiteral("Kiran");
    in.kidMode = true;
    in.stars = 5;
    in.onExit = [&exits] { ++exits; };
    // build returns a plain QWidget that is either the launch page or a problem page. The casts in
    // this test are how the two results are told apart.
    std::unique_ptr<QWidget> page(ZovuPracticeLaunch::build(in));
    auto* launch = qobject_cast<ZovuPracticeLaunch*>(page.get());
    ASSERT_TRUE(launch);
    const QVariantMap o = launch->arcadeOptions();
    const arcade::ArcadeRoutePlayer player = ui::screenArgument(o, arcade::kArcadePlayer);
    EXPECT_EQ(player.slug, QStringLiteral("kiran-naidoo"));
    // The slot joins mission id and occurrence, here m1 and 3, so two occurrences of a repeating
    // mission get different slots.
    EXPECT_EQ(o.value("practiceSlot").toString(), QStringLiteral("family_mission:m1:3"));
    EXPECT_EQ(player.student.language, QStringLiteral("English"));
    EXPECT_TRUE(player.student.centreId.isEmpty());
    // The launch carried in the options must equal the one the page reports, so the arcade is
    // given the same level, language and target.
    EXPECT_EQ(ui::screenArgument(o, arcade::kArcadeInitialPractice), launch->launch());
    EXPECT_FALSE(o.contains(QString::fromLatin1(arcade::kArcadeCompletionPanel.name)))
        << "no completion panel without a builder";
    // The arcade issues reward sessions unless told to pause them: no flag of its own is needed.
    EXPECT_FALSE(o.contains(QStringLiteral("serverRewards")));
    // Reads the options back the way the arcade does, which shows that leaving the flag out means
    // rewards are running.
    EXPECT_FALSE(arcade::arcadeHubInputsFromOptions(o).rewardsPaused);

    // This activity lacks the reward flag, learner and band and names a game that is not offered.
    // The page still has to be built, with the refusal as its message instead of an exception.
    in.activity = readZovuActivity(Json{{"kind", "arcade_practice"}, {"game", "chess"}});
    std::unique_ptr<QWidget> refused(ZovuPracticeLaunch::build(in));
    auto* problem = qobject_cast<ZovuLaunchProblem*>(refused.get());
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message(), ZovuPracticeTarget::kUnavailable);
    // The counter is shared by both pages, so a final value of 1 also shows that the first page
    // did not call onExit by itself.
    problem->findChild<QPushButton*>(QStringLiteral("zovu-launch-problem-back"))->click();
    EXPECT_EQ(exits, 1) << "Back closes the page";
}

// ---- the price and the reward ideas sheet ----

TEST(ZovuCatalogue, APriceIsAWholeNumberWithAnOptionalSign) {
    // Parsing decides only whether the text is a whole number. -3 is therefore accepted here, and
    // the sheet's own range check is what turns a price down. Outer spaces are dropped, but a
    // space between digits makes the text invalid, and so does a digit from another script.
    const struct {
        const char* text;
        std::optional<qint64> price;
    } rows[] = {{"10", 10},
                {" 12 ", 12},
                {"+7", 7},
                {"-3", -3},
                {"", std::nullopt},
                {"5.5", std::nullopt},
                {"1e2", std::nullopt},
                {"ten", std::nullopt},
                {"1 0", std::nullopt},
                {"٣", std::nullopt}};
    // The rows are UTF-8 because one of them is not ASCII. Reading them as Latin-1 would test a
    // different string.
    for (const auto& row : rows)
        EXPECT_EQ(parseZovuPrice(QString::fromUtf8(row.text)), row.price) << row.text;
}

// Serves a reward catalogue for two children and builds the inputs of the sheet. A test that needs
// another answer puts it in answers under the request path; paths without an entry get the default
// ideas.
class ZovuCatalogueSheetTest : public test::FamilyClientTest {
protected:
    // Keyed by the full request path and looked up for each request, so an entry added after SetUp
    // still takes effect.
    QHash<QString, test::FakeResponse> answers;
    std::shared_ptr<FamilyRepository> repository;

    void SetUp() override {
        // The base set-up comes first because the server and options() used below belong to the
        // base fixture.
        FamilyClientTest::SetUp();
        repository = std::make_shared<FamilyRepository>(options());
        for (const char* player : {"kiran", "maya"}) {
            const QString path = QStringLiteral("/v1/families/fam-1/players/%1/zovu/catalogue")
                                     .arg(QLatin1String(player));
            // The path is captured by value since the loop's variable is gone by the time a
            // request arrives.
            server.on(QStringLiteral("GET"), path, [this, path](const test::RecordedRequest&) {
                return answers.value(path, test::FakeResponse::json(200, ideas()));
            });
        }
    }

    // One reward and one mission, so a test can see that the list is filtered by kind. The
    // reward's limits of 5 and 30 and its suggestion of 10 are the numbers the price tests rely
    // on.
    static Json ideas() {
        return Json{{"items", Json::array({Json{{"id", "idea-movie"},
                                                {"version", 2},
                                                {"kind", "reward"},
                                                {"name", "Movie night pick"},
                                                {"description", "Choose the film."},
                                                {"minimumStars", 5},
                                                {"maximumStars", 30},
                                                {"suggestedStars", 10}},
                                           Json{{"id", "idea-read"},
                                                {"version", 1},
                                                {"kind", "mission"},
                                                {"name", "Read every day"},
                                                {"minimumStars", 1},
                                                {"maximumStars", 5},
                                                {"suggestedStars", 2}}})}};
    }

    // The first player is Kiran and any further one is Maya, so meaningful counts are 1, which
    // leaves no choice of child, and 2.
    ZovuCatalogueSheetInputs inputs(int players = 2) {
        ZovuCatalogueSheetInputs in;
        in.repository = repository;
        in.familyId = QStringLiteral("fam-1");
        in.initialPlayerId = QStringLiteral("kiran");
        for (int i = 0; i < players; ++i) {
            FamilyPlayer p;
            p.playerId = i == 0 ? QStringLiteral("kiran") : QStringLiteral("maya");
            p.displayName = i == 0 ? QStringLiteral("Kiran") : QStringLiteral("Maya");
            in.players.append(p);
        }
        return in;
    }
};

TEST_F(ZovuCatalogueSheetTest, OnlyRewardIdeasAreListedAndAPriceInRangeMakesTheDraft) {
    // The sheet puts its draft into this shared optional, so the test can read the result without
    // asking the widget for it.
    auto result = std::make_shared<std::optional<ZovuDraft>>();
    test::WidgetHarness h(new ZovuCatalogueSheet(inputs(1), result), QSize(680, 720));
    auto* sheet = static_cast<ZovuCatalogueSheet*>(h.widget());
    // The ideas are requested when the sheet starts, so nothing about the list can be checked
    // until loading has ended.
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->loading(); }));
    ASSERT_EQ(sheet->items().size(), 1) << "the mission idea is left out";
    EXPECT_FALSE(h.find<QComboBox>(QStringLiteral("zovu-catalogue-for"))) << "one child";
    ASSERT_TRUE(h.click(QStringLiteral("zovu-catalogue-choose-0")));
    ASSERT_TRUE(sheet->selected());

    // The limits are inclusive: 4 and 31 are refused while 5 and 30 pass. Text that is no whole
    // number gives the same message as a number out of range. The row with 10 stands last because
    // the command checked after the loop is the one it leaves behind.
    const struct {
        const char* price;
        bool made;
    } rows[] = {{"4", false}, {"31", false}, {"", false}, {"5.5", false},
                {"5", true},  {"30", true},  {"10", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.price);
        // Without this reset a draft from an earlier row would make a refused price look accepted.
        result->reset();
        sheet->setPrice(QString::fromUtf8(row.price));
        sheet->activate();
        EXPECT_EQ(result->has_value(), row.made);
        if (!row.made)
            EXPECT_EQ(sheet->error(), std::optional<QString>(QStringLiteral("Choose 5–30 Raviz.")));
    }
    // Reads the draft of the last row, so that row must be an accepted one; an empty result could
    // not be dereferenced here.
    const Json& command = zovuCommandJson((*result)->command);
    EXPECT_EQ((*result)->playerId, QStringLiteral("kiran"));
    // Comparing the dumped bytes fixes the order of the keys as well as the values. The stars are
    // the price typed last, and the version is the one from the catalogue entry. There is no
    // requestId at this stage.
    EXPECT_EQ(json::dump(command),
              QByteArray(R"({"kind":"catalogue_activate","catalogueId":"idea-movie","version":2,)"
                         R"("stars":10,"frequency":"once","maximumAwards":1,)"
                         R"("timeZone":"Africa/Johannesburg"})"));
}

TEST_F(ZovuCatalogueSheetTest, AFailedSwitchKeepsTheIdeasAndDraftsForTheNewChild) {
    // Only Maya's catalogue fails. Kiran's still gets the default answer, so the sheet first loads
    // normally and the failure comes with the switch.
    answers.insert(QStringLiteral("/v1/families/fam-1/players/maya/zovu/catalogue"),
                   test::FakeResponse::json(500, Json{{"code", "X"}}));
    auto result = std::make_shared<std::optional<ZovuDraft>>();
    test::WidgetHarness h(new ZovuCatalogueSheet(inputs(), result), QSize(680, 720));
    auto* sheet = static_cast<ZovuCatalogueSheet*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->loading(); }));
    ASSERT_TRUE(h.find<QComboBox>(QStringLiteral("zovu-catalogue-for")));
    // Switching the child starts another load, so the test waits for loading to end a second time
    // before it reads the error.
    sheet->choosePlayer(QStringLiteral("maya"));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(sheet->error(), std::optional<QString>(kZovuCatalogueRefreshFailed));
    ASSERT_EQ(sheet->items().size(), 1) << "the earlier ideas stay";
    // No price is typed in this test. The draft comes from the price the sheet holds once an idea
    // is picked.
    sheet->pick(0);
    sheet->activate();
    ASSERT_TRUE(result->has_value());
    // The ideas on show were loaded for Kiran, yet the draft must go to the child now chosen, or
    // the reward would be added for the wrong one.
    EXPECT_EQ((*result)->playerId, QStringLiteral("maya"));
}

TEST_F(ZovuCatalogueSheetTest, OnlyMissionIdeasShowTheEmptyBlockAndAScopeChangeEmptiesTheSheet) {
    // Serves just the mission entry of the default ideas. The request succeeds with a non-empty
    // list, so the empty block must result from filtering and not from an error.
    answers.insert(
        QStringLiteral("/v1/families/fam-1/players/kiran/zovu/catalogue"),
        test::FakeResponse::json(200, Json{{"items", Json::array({ideas()["items"][1]})}}));
    auto result = std::make_shared<std::optional<ZovuDraft>>();
    test::WidgetHarness h(new ZovuCatalogueSheet(inputs(), result), QSize(680, 720));
    auto* sheet = static_cast<ZovuCatalogueSheet*>(h.widget());
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->loading(); }));
    EXPECT_TRUE(h.find(QStringLiteral("zovu-catalogue-empty")));
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("No eligible missions yet")));

    // A change of session makes what the sheet shows belong to somebody else's scope, so texts and
    // names have to disappear.
    SessionScopeChanges::sessionChanged(true);
    // current() must be false at once, before any event is processed; the visible texts are
    // checked after the pump, which gives the sheet time to redraw.
    EXPECT_FALSE(sheet->current());
    test::pump(10);
    EXPECT_FALSE(h.visibleText().contains(QStringLiteral("No eligible missions yet")));
    EXPECT_FALSE(h.visibleText().contains(QStringLiteral("Kiran")));
    // Activation after the change must have no effect, otherwise a draft could be made for a child
    // of the previous session.
    sheet->activate();
    EXPECT_FALSE(result->has_value());
}

// ---- the award burst ----

TEST(ZovuAwardBurst, ItCountsUpOrShowsTheFullCountAtOnce) {
    // The second setting controls reduced motion. It is fixed before the burst is built, so the
    // result does not depend on the machine that runs the test.
    platform::overrideUiSettings(std::nullopt, false);
    {
        auto* holder = new QWidget;
        // The third argument selects the language: false gives the English texts here, true the
        // Afrikaans ones in the second block.
        auto* burst = new ZovuAwardBurst(40, true, false, holder);
        (new QVBoxLayout(holder))->addWidget(burst);
        test::WidgetHarness h(holder, QSize(600, 400));
        // After 50 ms the animation has begun but cannot be finished, so the count has to lie
        // below 40.
        test::pump(50);
        EXPECT_GT(burst->flight(), 0.0);
        EXPECT_LT(burst->shownCount(), 40);
        // The accessible name states the full amount from the start, so a screen reader does not
        // hear an intermediate count.
        EXPECT_EQ(burst->accessibleName(), QStringLiteral("40 Raviz earned"));
        ASSERT_TRUE(test::waitUntil([&] { return burst->flight() >= 1.0; }, 4000));
        EXPECT_EQ(burst->counterText(), QStringLiteral("+40 Raviz"));
        EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Earned · safely saved")));
    }
    platform::overrideUiSettings(std::nullopt, true);
    {
        auto* holder = new QWidget;
        auto* burst = new ZovuAwardBurst(40, true, true, holder);
        (new QVBoxLayout(holder))->addWidget(burst);
        test::WidgetHarness h(holder, QSize(600, 400));
        // There is no pump before this check: with reduced motion the burst must be at its end
        // state as soon as it is shown.
        EXPECT_EQ(burst->flight(), 1.0) << "less motion: the full count, no particles";
        EXPECT_EQ(burst->counterText(), QStringLiteral("+40 Raviz"));
        EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Verdien · veilig gestoor")));
    }
    // Removes both overrides, since they are global settings and would otherwise carry over into
    // later tests.
    platform::overrideUiSettings(std::nullopt, std::nullopt);
}

// ---- the completion panel over a controller on the fake server ----

const QString kPlayHome = QStringLiteral("/v1/families/fam-1/players/kiran/zovu");

// Puts the completion panel on a real controller that talks to the fake server. A test chooses the
// home and the answer to commands, calls show() and then watches the panel's state and the
// recorded commands. Journal data comes from the second base.
class ZovuCompletionTest : public test::FamilyClientTest, public test::ZovuJournalFixture {
protected:
    // Copied into the answer for each GET, so a test can change it at any point and the next
    // refresh sees the change.
    Json home;
    // Bodies of all posted commands in order of arrival, including those that get an error answer.
    QList<Json> commands;
    // While this is empty, each command gets a 409 with ZOVU_EVIDENCE_PENDING, which leaves the
    // panel pending.
    std::function<test::FakeResponse(const Json&)> answerCommand;
    std::unique_ptr<ZovuController> controller;
    std::unique_ptr<test::WidgetHarness> harness;
    // Owned by the holder widget inside the harness, so it is not valid after harness is reset.
    ZovuMissionCompletion* panel = nullptr;
    int confirmations = 0;

    void SetUp() override {
        FamilyClientTest::SetUp();
        // The account revision of 5 equals the proofBaselineRevision of the test mission, so the
        // home starts without progress beyond the mission's baseline.
        home = Json{
            {"format", "zovu-home-v1"},
            {"player", {{"playerId", "kiran"}}},
            {"progress", {{"accountRevision", 5}}},
            {"missions", {{"items", Json::array({mission("ACTIVE")})}, {"nextCursor", nullptr}}}};
        server.on(QStringLiteral("GET"), kPlayHome, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(200, home);
        });
        server.on(QStringLiteral("POST"), kPlayHome + QStringLiteral("/commands"),
                  [this](const test::RecordedRequest& r) {
                      // Recorded before the answer is chosen, so a count of commands shows what
                      // was sent and not what succeeded.
                      commands.append(r.json());
                      if (answerCommand)
                          return answerCommand(r.json());
                      return test::FakeResponse::json(409, Json{{"code", "ZOVU_EVIDENCE_PENDING"}});
                  });
        ZovuControllerOptions o;
        o.repository = std::make_shared<FamilyRepository>(options());
        o.familyId = QStringLiteral("fam-1");
        o.playerId = QStringLiteral("kiran");
        o.playerName = QStringLiteral("Kiran");
        o.recovery = sources();
        controller = std::make_unique<ZovuController>(std::move(o));
    }
    void TearDown() override {
        // The order matters: the panel works with a plain pointer to the controller, so the
        // widgets go first, then the controller, and the base with its server last.
        harness.reset();
        controller.reset();
        FamilyClientTest::TearDown();
    }

    // stars is a Json value and not a number so that a test can also send the text "5", which must
    // not count as an amount.
    static Json mission(const char* status, Json stars = 5,
                        const char* verification = "server_completion") {
        return Json{{"id", "m1"},
                    {"title", "Practise Word Rocket"},
                    {"stars", stars},
                    {"status", status},
                    {"verification", verification},
                    {"proofBaselineRevision", 5},
                    {"activity", playActivity()}};
    }

    // Counts the verify commands sent since commands was last cleared; the comparison adds 1 for a
    // match and 0 otherwise.
    int verifies() const {
        int n = 0;
        for (const Json& c : commands)
            n += c.value("kind", "") == "mission_verify";
        return n;
    }

    // Builds the panel for one mission in a new harness. beforeRetry is the step that runs before
    // a manual check, and limit is how long such a retry may take.
    void show(Json item, std::function<QCoro::Task<void>()> beforeRetry = {},
              std::chrono::milliseconds limit = std::chrono::milliseconds(15'000)) {
        ZovuMissionCompletionInputs in;
        in.controller = controller.get();
        in.mission = readZovuMission(item);
        in.learnerId = QStringLiteral("kiran-naidoo");
        in.language = QStringLiteral("en");
        in.beforeRetry = std::move(beforeRetry);
        in.onConfirmed = [this] { ++confirmations; };
        in.retryLimit = limit;
        // The controller is refreshed first when it has nothing yet. If it already holds a
        // confirmed state or an unanswered command, it is left alone, because that state is what
        // the test wants the panel to meet.
        if (!controller->confirmed() && !controller->pendingCommand())
            test::runTask(controller->refresh(true, false));
        auto* holder = new QWidget;
        panel = new ZovuMissionCompletion(std::move(in), holder);
        (new QVBoxLayout(holder))->addWidget(panel);
        // The new harness is complete before the old one is destroyed, so a second call in the
        // same test replaces the earlier panel.
        harness = std::make_unique<test::WidgetHarness>(holder, QSize(600, 500));
    }

    // An approval worth 5 stars. The occurrence is returned only when the command named one, so
    // the answer refers to the same occurrence as the question.
    static test::FakeResponse approved(const Json& command, bool replayed = false) {
        Json item{{"id", "m1"}, {"status", "APPROVED"}, {"stars", 5}};
        if (command.contains("occurrence"))
            item["occurrence"] = command["occurrence"];
        return test::FakeResponse::json(200, Json{{"item", item}, {"replayed", replayed}});
    }
};

TEST_F(ZovuCompletionTest, AMissionThatPaysNothingOrThatAParentReviewsShowsNothing) {
    // Three reasons to stay hidden, each changing one field: no stars, stars given as text, and a
    // parent who reviews the mission. None of them may cost a check or a command.
    for (Json item :
         {mission("ACTIVE", 0), mission("ACTIVE", "5"), mission("ACTIVE", 5, "parent_review")}) {
        SCOPED_TRACE(json::dump(item).toStdString());
        commands.clear();
        show(item);
        // Leaves time for a check that should not happen; without the wait, the zero counts would
        // prove nothing.
        test::pump(100);
        EXPECT_EQ(panel->view(), ZovuMissionCompletion::View::hidden);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->checksRun(), 0);
        EXPECT_EQ(verifies(), 0);
    }
}

TEST_F(ZovuCompletionTest, TheStartCheckFindsTheApprovalInTheHomeWithoutCelebrating) {
    // No occurrence on the held mission, occurrence 0 on the home's.
    Json approvedItem = mission("APPROVED");
    // The panel has to treat a missing occurrence as 0. If it compared the two strictly, the
    // approval in the home would not be recognised as this mission's.
    approvedItem["occurrence"] = 0;
    // Set before show(), because the refresh inside show() is what brings this approval to the
    // controller.
    home["missions"]["items"] = Json::array({approvedItem});
    show(mission("ACTIVE"));
    ASSERT_TRUE(test::waitUntil([&] { return panel->stars().has_value(); }));
    EXPECT_EQ(panel->view(), ZovuMissionCompletion::View::confirmed);
    EXPECT_FALSE(panel->award()->animating()) << "found in the home: no celebration";
    test::pump(20);
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Mission reward already saved")));
    // The approval was already in the home, so the panel must be confirmed without posting a
    // verify command.
    EXPECT_EQ(verifies(), 0);
    EXPECT_EQ(confirmations, 1);
}

// A replayed answer means the award had been given earlier. The panel is confirmed in both cases,
// but only a new award is animated and only a replayed one is described as already saved.
TEST_F(ZovuCompletionTest, AVerifyAnswerConfirmsAndAReplayedOneDoesNotCountUp) {
    for (bool replayed : {false, true}) {
        SCOPED_TRACE(replayed);
        commands.clear();
        answerCommand = [replayed](const Json& c) { return approved(c, replayed); };
        show(mission("ACTIVE"));
        ASSERT_TRUE(test::waitUntil([&] { return panel->stars().has_value(); }));
        EXPECT_EQ(verifies(), 1);
        EXPECT_EQ(panel->award()->animating(), !replayed);
        EXPECT_EQ(harness->visibleText().contains(QStringLiteral("Mission reward already saved")),
                  replayed);
        controller = nullptr;
        harness.reset();
        // The next pass needs a controller that knows nothing of this approval, so that show()
        // refreshes again and a verify is really sent.
        ZovuControllerOptions o;
        o.repository = std::make_shared<FamilyRepository>(options());
        o.familyId = QStringLiteral("fam-1");
        o.playerId = QStringLiteral("kiran");
        o.recovery = sources();
        controller = std::make_unique<ZovuController>(std::move(o));
    }
}

TEST_F(ZovuCompletionTest, ProgressEventsCloseTogetherLeadToOneCheckAfterTheDebounce) {
    show(mission("ACTIVE"));
    // The panel runs one check by itself at the start. The test lets it end first, so that the
    // later counts refer to progress events only.
    ASSERT_TRUE(test::waitUntil([&] { return panel->checksRun() == 1 && !panel->checking(); }));
    EXPECT_EQ(panel->view(), ZovuMissionCompletion::View::pending);
    auto& progress = gamification::ProgressChanges::instance();
    progress.notify(QStringLiteral("kiran-naidoo"));
    // The second event comes 100 ms after the first, inside the 250 ms debounce, so it must start
    // the waiting time again.
    test::pump(100);
    QElapsedTimer second;
    progress.notify(QStringLiteral("kiran-naidoo"));
    second.start();
    // An event for another learner must neither start a check nor prolong the wait.
    progress.notify(QStringLiteral("someone-else"));
    // Now about 300 ms have passed since the first event and 200 ms since the second. A debounce
    // that was not restarted would have fired already, so a count of 1 shows the restart.
    test::pump(200);
    EXPECT_EQ(panel->checksRun(), 1) << "not before 250 ms after the second event";
    ASSERT_TRUE(test::waitUntil([&] { return panel->checksRun() == 2; }));
    EXPECT_GE(second.elapsed(), 250);
    // Twice the debounce time, long enough for a separate check for the first event to show up if
    // there were one.
    test::pump(500);
    EXPECT_EQ(panel->checksRun(), 2) << "one check for both events";
}

// The two passes differ in how the first verify ends. A 409 is a definite answer, so progress seen
// meanwhile deserves one more check. After a 503 the controller still holds the unanswered
// command, and no further check may start on its own.
TEST_F(ZovuCompletionTest, ProgressDuringACheckGivesOneMoreUnlessACommandIsHeld) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        commands.clear();
        bool during = false;
        answerCommand = [&](const Json&) {
            test::FakeResponse r =
                held ? test::FakeResponse::json(503, Json{{"code", "DOWN"}})
                     : test::FakeResponse::json(409, Json{{"code", "ZOVU_EVIDENCE_PENDING"}});
            // Only the first command raises the event. If the follow-up raised one too, it would
            // cause yet another check and the count would not settle at 2.
            if (!during) {
                during = true;
                // Progress arrives while this verification is in flight.
                gamification::ProgressChanges::instance().notify(QStringLiteral("kiran-naidoo"));
                // 450 ms is longer than the 250 ms debounce, so the debounce runs out while this
                // check is still waiting for its answer.
                r.delayMs = 450;
            }
            return r;
        };
        show(mission("ACTIVE"));
        ASSERT_TRUE(test::waitUntil([&] { return panel->checksRun() >= 1 && !panel->checking(); }));
        // Covers the debounce and one more round trip, so an extra check in the held case would be
        // seen.
        test::pump(600);
        EXPECT_EQ(panel->checksRun(), held ? 1 : 2);
        harness.reset();
        ZovuControllerOptions o;
        o.repository = std::make_shared<FamilyRepository>(options());
        o.familyId = QStringLiteral("fam-1");
        o.playerId = QStringLiteral("kiran");
        o.recovery = sources();
        controller = std::make_unique<ZovuController>(std::move(o));
    }
}

// A manual check may send the held command again only if it belongs to the mission on show. With
// "other" held, the click must not resend it and the panel must stay without an award, although
// the server would now approve any command.
TEST_F(ZovuCompletionTest, CheckRavizResendsTheHeldVerifyOfThisMissionOnly) {
    const struct {
        const char* mission;
        int resends;
    } rows[] = {{"m1", 1}, {"other", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mission);
        commands.clear();
        // A verify the server did not answer is held by the controller.
        answerCommand = [](const Json&) {
            return test::FakeResponse::json(503, Json{{"code", "DOWN"}});
        };
        // Done by hand here because show() skips its refresh once a command is pending.
        test::runTask(controller->refresh(true, false));
        test::runTask(controller->send(
            ZovuCommand::missionVerify(QString::fromLatin1(row.mission), 0, QStringLiteral("s-1")),
            true));
        ASSERT_TRUE(controller->pendingCommand());
        // The request id identifies the held command. A resend has to carry the same id, which is
        // how it is told apart from a new verify.
        const QString held = *controller->pendingCommand()->requestId();
        show(mission("ACTIVE"));
        test::pump(200);
        // Drops what was sent before the click, so the count below covers only the commands the
        // button caused.
        commands.clear();
        answerCommand = [](const Json& c) { return approved(c); };
        ASSERT_TRUE(harness->click(QStringLiteral("zovu-completion-check")));
        ASSERT_TRUE(test::waitUntil([&] { return !panel->checking(); }));
        test::pump(100);
        int sameRequest = 0;
        // Counts commands that repeat the held request id; other commands may be present and are
        // ignored.
        for (const Json& c : commands)
            sameRequest += c.value("requestId", "") == held.toStdString();
        EXPECT_EQ(sameRequest, row.resends);
        EXPECT_EQ(panel->stars().has_value(), row.resends == 1);
        harness.reset();
        ZovuControllerOptions o;
        o.repository = std::make_shared<FamilyRepository>(options());
        o.familyId = QStringLiteral("fam-1");
        o.playerId = QStringLiteral("kiran");
        o.recovery = sources();
        controller = std::make_unique<ZovuController>(std::move(o));
    }
}

TEST_F(ZovuCompletionTest, ASyncThatNeverEndsIsGivenUpAtItsLimit) {
    // The gate stays closed until the end of the test. It is shared so that the waiting task and
    // the test both keep it alive.
    auto never = std::make_shared<async::Gate>();
    const auto beforeRetry = [never]() -> QCoro::Task<void> { co_await never->wait(); };
    // 200 ms replaces the default of 15 seconds, so the test sees the limit take effect without a
    // long wait.
    show(mission("ACTIVE"), beforeRetry, std::chrono::milliseconds(200));
    // The start check ends although the gate is closed, which shows that beforeRetry is not part
    // of it but belongs to the manual check.
    ASSERT_TRUE(test::waitUntil([&] { return panel->checksRun() == 1 && !panel->checking(); }));
    ASSERT_TRUE(harness->click(QStringLiteral("zovu-completion-check")));
    EXPECT_TRUE(panel->checking());
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Checking your game reward…")));
    // The bound of 2 seconds lies well under the default limit, so passing shows that the given
    // limit of 200 ms was used.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->checking(); }, 2000));
    EXPECT_EQ(panel->view(), ZovuMissionCompletion::View::pending);
    EXPECT_TRUE(harness->find<QPushButton>(QStringLiteral("zovu-completion-check"))->isVisible());
    // Lets the abandoned wait finish, so no suspended task is left behind when the test ends.
    never->open();
}

TEST_F(ZovuCompletionTest, AScopeChangeHidesThePanel) {
    answerCommand = [](const Json& c) { return approved(c); };
    show(mission("ACTIVE"));
    // The award must be on show before the scope changes, or the checks below would pass on a
    // panel that was hidden all along.
    ASSERT_TRUE(test::waitUntil([&] { return panel->stars().has_value(); }));
    SessionScopeChanges::sessionChanged(true);
    // Gives the panel a controller change to react to, after which it has to notice that its scope
    // is no longer current.
    controller->setNotice(QStringLiteral("poke"));
    test::pump(50);
    EXPECT_EQ(panel->view(), ZovuMissionCompletion::View::hidden);
    EXPECT_FALSE(panel->stars());
}

} // namespace
} // namespace tessaly::family

namespace tessaly::family {
namespace {

// ---- the saved-attempt panel ----

TEST(ZovuSavedAttempts, TheCardSaysWhatTheSavedAttemptsHold) {
    // The rows use settled as a sign: 1 is a confirmed round, 0 one not settled yet, and -1 one
    // the server gave up.
    const auto attempt = [](bool complete, int settled) {
        ZovuRecoveredAttempt a;
        a.missionId = QStringLiteral("m1");
        a.complete = complete;
        a.settled = settled;
        return a;
    };
    // In the first row one confirmed attempt among several decides the message. The second row is
    // complete but unconfirmed, so it promises nothing beyond the saved result. Only the
    // unfinished round offers a button to open the game.
    const struct {
        const char* name;
        QList<ZovuRecoveredAttempt> attempts;
        QString title;
        QString message;
        bool open;
    } rows[] = {
        {"a confirmed round",
         {attempt(true, 0), attempt(true, 1)},
         QStringLiteral("Saved mission result"),
         QStringLiteral("Your game reward is confirmed. Connect to check your Raviz."),
         false},
        {"a finished round given up by the server",
         {attempt(true, -1)},
         QStringLiteral("Saved mission result"),
         QStringLiteral("Your game result is saved on this device. Connect to confirm Razur and "
                        "Raviz."),
         false},
        {"an unfinished round",
         {attempt(false, 0)},
         QStringLiteral("Saved mission progress"),
         QStringLiteral("Your mission attempt is saved. Open Lumarok to continue your saved game."),
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The second argument marks a check in progress. It is false for the rows and true for the
        // card built after the loop.
        test::WidgetHarness h(ZovuMissionPlay::savedAttemptsCard(
                                  row.attempts, false, true, [] {}, [] {}, true),
                              QSize(600, 400));
        EXPECT_TRUE(h.visibleText().contains(row.title));
        EXPECT_EQ(h.find<QLabel>(QStringLiteral("zovu-saved-message"))->text(), row.message);
        EXPECT_EQ(h.find(QStringLiteral("zovu-saved-open")) != nullptr, row.open);
    }
    test::WidgetHarness busy(ZovuMissionPlay::savedAttemptsCard(
                                 {attempt(true, 0)}, true, false, [] {}, {}, true),
                             QSize(600, 400));
    auto* check = busy.find<QPushButton>(QStringLiteral("zovu-saved-check"));
    EXPECT_EQ(check->text(), QStringLiteral("Checking saved result…"));
    // While a check runs the button is disabled, so a second click cannot start another one.
    EXPECT_FALSE(check->isEnabled());
}

} // namespace
} // namespace tessaly::family

namespace tessaly::family {
namespace {

// The demo's catalogue read as the sheet reads it, and the draft of its first idea at the
// suggested price, are accepted by the demo's command route.
TEST_F(ZovuCatalogueSheetTest, TheDemoServiceAcceptsADraftAtTheSuggestedPrice) {
    devbackend::DevZovu zovu;
    devbackend::DevZovu::Context parentContext;
    parentContext.playerId = QStringLiteral("kiran");
    // The catalogue and the create command are used from the parent's side, so the same context
    // serves both calls.
    parentContext.parent = true;
    const QString base = QStringLiteral("/v1/families/fam-1/players/kiran/zovu");
    const devbackend::DevZovu::Answer catalogue =
        zovu.handle(QStringLiteral("GET"), base + QStringLiteral("/catalogue"), {}, Json::object(),
                    parentContext);
    ASSERT_EQ(catalogue.status, 200);
    // The demo's body is passed on through the fake server, so the repository reads it over its
    // normal route and any difference in format shows up as a failure.
    answers.insert(base + QStringLiteral("/catalogue"),
                   test::FakeResponse::json(200, catalogue.body));
    const QList<ZovuCatalogueIdea> ideas = test::runTask(
        loadZovuRewardIdeas(*repository, QStringLiteral("fam-1"), QStringLiteral("kiran")));
    // Guards first() and the reference taken from it; an empty list would otherwise be read out of
    // range.
    ASSERT_FALSE(ideas.isEmpty());
    const ZovuCatalogueIdea& idea = ideas.first();
    // Needs a suggested price on the demo's first idea, because the optional is dereferenced
    // without a check.
    Json body = zovuCommandJson(
        catalogueActivation(idea, *idea.suggestedStars, QStringLiteral("Africa/Johannesburg")));
    // The command JSON made from a draft has no request id. It is added here since the demo is
    // called directly and no controller is involved.
    body["requestId"] = "r-idea";
    const devbackend::DevZovu::Answer added = zovu.handle(
        QStringLiteral("POST"), base + QStringLiteral("/commands"), {}, body, parentContext);
    EXPECT_EQ(added.status, 200) << json::dump(added.body).toStdString();
}

} // namespace
} // namespace tessaly::family

namespace tessaly::family {
namespace {

// ---- mission play in a child's hub ----

const QString kChildZovu = QStringLiteral("/v1/player/zovu");

class ZovuPlayHubTest : public test::FamilyClientTest, public test::ZovuJournalFixture {
protected:
    // The home document is copied into each GET answer; changing it before open() decides what the
    // hub loads.
    Json home;
    QList<Json> commands;
    // Returned for mission_start, whatever activity the home lists for the mission. The hub acts
    // on this answer, so it decides which page or sheet opens.
    Json startActivity;
    // The answer to "mission_verify": an approved item, else "no result yet".
    Json verifiedItem;
    // Names of the pages the navigator was asked to create by name. The hub is pushed with its own
    // builder and does not appear here.
    QStringList pushed;
    QList<QVariantMap> pushedOptions;
    std::unique_ptr<test::WidgetHarness> harness;
    // Becomes null when the harness destroys the hub, where a plain pointer would dangle.
    QPointer<ZovuHub> hub;
    // The child's reward account is in place at once.
    ChildArcadePreparationDeps preparation = readyPreparation();

    // Each dependency finishes at once with a fixed answer, so preparing the reward account does
    // not hold up the launch.
    static ChildArcadePreparationDeps readyPreparation() {
        ChildArcadePreparationDeps d;
        d.currentScopeKey = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral(R"(["u1","t1","c1"])");
        };
        // Builds an account for whichever player is asked for. The "t1" passed with it is the same
        // value as the second entry of the scope key above.
        d.read = [](QString player,
                    QString) -> QCoro::Task<std::optional<gamification::RewardAccountState>> {
            gamification::RewardAccountState state;
            state.snapshot = gamification::RewardAccountSnapshot::fromJson(
                test::rewardAccountDocument(player.toStdString()), player, QStringLiteral("t1"));
            co_return state;
        };
        d.markUpgradeRequired = [](QString, QString) -> QCoro::Task<void> { co_return; };
        d.refresh = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        return d;
    }

    void SetUp() override {
        FamilyClientTest::SetUp();
        home = Json{{"format", "zovu-home-v1"},
                    {"player", {{"playerId", "kiran"}}},
                    {"missions",
                     {{"items", Json::array({Json{{"id", "m1"},
                                                  {"occurrence", 0},
                                                  {"title", "Practise a game"},
                                                  {"stars", 5},
                                                  {"status", "ACTIVE"},
                                                  {"verification", "server_completion"},
                                                  {"activity", {{"kind", "arcade"}}}}})},
                      {"nextCursor", nullptr}}}};
        // The child's own route without a family id; the repository made in open() uses the
        // matching /player base.
        server.on(QStringLiteral("GET"), kChildZovu, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(200, home);
        });
        server.on(QStringLiteral("POST"), kChildZovu + QStringLiteral("/commands"),
                  [this](const test::RecordedRequest& r) {
                      commands.append(r.json());
                      // Three outcomes by kind: a start succeeds with startActivity, a verify
                      // succeeds once verifiedItem is set, and anything else gets the 409 for a
                      // missing result.
                      if (r.json().value("kind", "") == "mission_start")
                          return test::FakeResponse::json(
                              200, Json{{"item", {{"id", "m1"}, {"status", "ACTIVE"}}},
                                        {"activity", startActivity}});
                      if (r.json().value("kind", "") == "mission_verify" && !verifiedItem.is_null())
                          return test::FakeResponse::json(
                              200, Json{{"item", verifiedItem}, {"replayed", false}});
                      return test::FakeResponse::json(409, Json{{"code", "ZOVU_EVIDENCE_PENDING"}});
                  });
    }
    void TearDown() override {
        // The hub and its controller live in the harness, so they are destroyed before the base
        // fixture takes the server down.
        harness.reset();
        FamilyClientTest::TearDown();
    }

    // Opens a hub in Kid Mode and waits until it can act. adjust may change the arguments after
    // the defaults are in place. A second call replaces the harness, so a reference returned
    // earlier is no longer valid.
    ZovuHub& open(const std::function<void(ZovuHubArguments&)>& adjust = {}) {
        ZovuHubArguments a;
        a.kidMode = true;
        a.playerId = QStringLiteral("kiran");
        a.playerName = QStringLiteral("Kiran");
        a.repository = std::make_shared<FamilyRepository>(options(QStringLiteral("/player")));
        if (adjust)
            adjust(a);
        ZovuHubServices services;
        services.recovery = sources();
        services.scope = [this] { return test::answerText(scope); };
        services.arcadePreparation = preparation;
        // Stands in for the real page registry: it stores name and options and returns an empty
        // widget, so no arcade or calendar is started and the test can inspect what those pages
        // would have received.
        auto* navigator =
            new app::Navigator(nullptr, [this](const QString& name, const QVariantMap& o) {
                pushed << name;
                pushedOptions << o;
                auto* page = new QWidget;
                page->setObjectName(name);
                return page;
            });
        harness = std::make_unique<test::WidgetHarness>(navigator);
        navigator->push(
            [&] {
                // Moves the arguments out of open(), so this builder can run only once and only
                // while open() is still active.
                hub = new ZovuHub(std::move(a), services, nullptr, QStringLiteral("en"));
                return hub.data();
            },
            QStringLiteral("ZovuHub"));
        // EXPECT is used since this function returns a value and ASSERT needs a void function. A
        // failed wait is reported, but the test goes on.
        EXPECT_TRUE(test::waitUntil([&] { return hub->controller().canAct(); }));
        return *hub;
    }

    // The cast holds because open() gives the harness a navigator as its widget.
    app::Navigator* nav() const { return static_cast<app::Navigator*>(harness->widget()); }
};

TEST_F(ZovuPlayHubTest, AnArcadeMissionPlaysInMissionModeAndItsRoundCountsForTheMission) {
    for (const bool rewards : {false, true}) {
        SCOPED_TRACE(rewards ? "with cloud rewards" : "without cloud rewards");
        pushed.clear();
        pushedOptions.clear();
        commands.clear();
        // Back to null, so a verify from this pass is answered with "no result yet" until the test
        // sets the approval.
        verifiedItem = Json();
        startActivity = Json{{"kind", "arcade"},
                             {"studentId", "kiran-naidoo"},
                             {"language", "en"},
                             {"arcadeRewards", rewards}};
        ZovuHub& h = open();
        h.startMission(h.controller().home()->missions.items.first());
        ASSERT_TRUE(test::waitUntil([&] { return pushed.contains("ArcadePlatformScreen"); }));
        EXPECT_EQ(commands.first()["kind"], "mission_start");
        const QVariantMap& options = pushedOptions.last();
        EXPECT_EQ(ui::screenArgument(options, arcade::kArcadePlayer).slug,
                  QStringLiteral("kiran-naidoo"));
        // Decodes the recorded options the way the arcade does, so the checks apply to what the
        // arcade would act on.
        const arcade::ArcadeHubInputs in = arcade::arcadeHubInputsFromOptions(options);
        EXPECT_TRUE(in.familyMissionChoice) << "the mission's games, not the library";
        EXPECT_TRUE(in.childMode);
        // Without cloud rewards the sessions are paused, a wallet source is supplied and there is
        // no session callback; with them, all three are the other way round.
        EXPECT_EQ(in.rewardsPaused, !rewards);
        EXPECT_EQ(bool(in.walletSource), !rewards) << "an empty wallet without cloud rewards";
        ASSERT_EQ(bool(in.onRewardSessionIssued), rewards);
        // The launch is not over when the page opens. It lasts until the child comes back, which
        // is checked again after the pop.
        EXPECT_TRUE(h.launching());
        auto* play = h.findChild<ZovuMissionPlay*>();
        ASSERT_TRUE(play);
        if (rewards) {
            // The arcade hands the round's issued session over: it is journalled for the mission.
            const auto round = std::make_shared<const test::TestIssuedSession>(
                session(QStringLiteral("s-arcade")));
            writeRow(QStringLiteral("kiran-naidoo"), *round, true, 1, 1);
            test::runTask(in.onRewardSessionIssued(round));
            // The saved attempts are updated asynchronously, so both their presence and the
            // session id are polled.
            ASSERT_TRUE(test::waitUntil([&] {
                return !play->savedAttempts().isEmpty() &&
                       play->savedAttempts().first().sessionId == QStringLiteral("s-arcade");
            }));
            EXPECT_EQ(play->savedAttempts().first().missionId, QStringLiteral("m1"));
            EXPECT_EQ(play->savedAttempts().first().learnerId, QStringLiteral("kiran-naidoo"));
        } else {
            // With no session to hand over, a progress event for the learner is the sign that a
            // round was played. The next test leaves this out and expects no result.
            gamification::ProgressChanges::instance().notify(QStringLiteral("kiran-naidoo"));
        }
        // Set just before the return, so an approval can only come from a check made after this
        // point.
        verifiedItem = Json{{"id", "m1"},           {"occurrence", 0}, {"title", "Practise a game"},
                            {"status", "APPROVED"}, {"stars", 5},      {"accuracyPercent", 88}};
        // The child comes back from the arcade: its page closes, the mission is checked and the
        // result shows.
        nav()->pop();
        ASSERT_TRUE(test::waitUntil([&] {
            return h.outcomeMission() && h.outcomeMission()->status == QStringLiteral("APPROVED");
        }));
        ASSERT_TRUE(test::waitUntil([&] { return !h.launching(); }));
        // Lists the session named by each verify, with "any" for one that names none. With
        // rewards, at least one has to name s-arcade, which ties the award to the round played for
        // this mission.
        QStringList verified;
        for (const Json& c : commands)
            if (c["kind"] == "mission_verify")
                verified << (c.contains("sessionId") ? json::toQString(c["sessionId"])
                                                     : QStringLiteral("any"));
        EXPECT_FALSE(verified.isEmpty());
        if (rewards)
            EXPECT_TRUE(verified.contains(QStringLiteral("s-arcade")))
                << verified.join(u',').toStdString();
        EXPECT_EQ(h.watchedArcadeId(), std::optional<QString>(QStringLiteral("kiran-naidoo")))
            << "the opened activity's learner is the one watched";
        ASSERT_TRUE(
            test::waitUntil([&] { return h.findChild<QWidget*>("zovu-outcome") != nullptr; }));
    }
}

// Two ways to come back without having played: leaving the arcade before any session or progress
// event, and a launch page that refuses the activity. In both the launch must end without a verify
// command and without a result panel.
TEST_F(ZovuPlayHubTest, AGameLeftWithoutARoundOrAPageThatCannotOpenShowsNoResult) {
    struct Case {
        const char* name;
        Json activity;
    };
    const Case cases[] = {
        {"the arcade left at once", Json{{"kind", "arcade"}, {"studentId", "kiran-naidoo"}}},
        // A practice the reader refuses: its page says why and offers only Back.
        {"an activity without cloud rewards", Json{{"kind", "arcade_practice"},
                                                   {"game", "word_rocket"},
                                                   {"language", "en"},
                                                   {"band", 1},
                                                   {"minimumAccuracyPercent", 0},
                                                   {"studentId", "kiran-naidoo"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        commands.clear();
        startActivity = k.activity;
        ZovuHub& h = open();
        h.startMission(h.controller().home()->missions.items.first());
        if (k.activity["kind"] == "arcade") {
            ASSERT_TRUE(test::waitUntil([&] { return pushed.contains("ArcadePlatformScreen"); }));
            // Popped straight away, with no session handed over and no progress event.
            nav()->pop();
        } else {
            ZovuLaunchProblem* problem = nullptr;
            // The problem page is created during the launch, so the search is repeated until it
            // exists and is visible.
            ASSERT_TRUE(test::waitUntil([&] {
                problem = nav()->findChild<ZovuLaunchProblem*>();
                return problem && problem->isVisible();
            }));
            EXPECT_EQ(problem->message(), ZovuPracticeTarget::kUnavailable);
            test::pump(20);
            // The page paints the look's dark backdrop under its light text, wherever it lies.
            const QImage shot = nav()->grab().toImage();
            // The picture is of the whole navigator, so a point near the page's corner has to be
            // converted to the navigator's coordinates.
            const QPoint corner = problem->mapTo(nav(), QPoint(4, 4));
            // Lightness runs from 0 to 255, so under 80 is a dark background, and the text's value
            // above 200 is light enough to be read on it.
            EXPECT_LT(shot.pixelColor(corner).lightness(), 80);
            auto* text = problem->findChild<QLabel*>(QStringLiteral("zovu-launch-problem-text"));
            EXPECT_GT(text->palette().color(QPalette::WindowText).lightness(), 200);
            problem->findChild<QPushButton*>(QStringLiteral("zovu-launch-problem-back"))->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return !h.launching(); }));
        // A result panel could still appear shortly after the launch ends, so its absence is
        // checked after a short wait.
        test::pump(50);
        EXPECT_FALSE(h.outcomeMission()) << "no result panel for a mission never played";
        EXPECT_EQ(h.findChild<QWidget*>("zovu-outcome"), nullptr);
        for (const Json& c : commands)
            EXPECT_NE(c["kind"], "mission_verify");
    }
}

// A task done at home has no game page. Its detail sheet takes that place, and closing the sheet
// ends the launch as leaving the arcade does.
TEST_F(ZovuPlayHubTest, AHomeTaskOpensItsDetailSheetAndTheLaunchLastsUntilItCloses) {
    startActivity = Json{{"kind", "home"}};
    ZovuHub& h = open();
    h.startMission(h.controller().home()->missions.items.first());
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    EXPECT_TRUE(h.launching());
    EXPECT_FALSE(pushed.contains("ArcadePlatformScreen"));
    h.openSheet()->close(false);
    ASSERT_TRUE(test::waitUntil([&] { return !h.launching(); }));
}

// ---- the child's pages ----

const QString kChildAssignments = QStringLiteral("/v1/player/learning/assignments-v1");

// A single assignment with one of three rounds done. Its game, difficulty 2 and language are the
// values a click on play has to pass on.
Json childAssignments() {
    return Json{{"version", "learning-assignments-v1"},
                {"items", Json::array({Json{{"id", "as-1"},
                                            {"title", "Rocket words"},
                                            {"message", ""},
                                            {"centreName", "Riverside"},
                                            {"gameId", "word_rocket"},
                                            {"difficulty", 2},
                                            {"language", "en"},
                                            {"targetRounds", 3},
                                            {"completedRounds", 1},
                                            {"status", "assigned"}}})},
                {"canAssign", false},
                {"shared", true},
                {"hasMore", false},
                {"activities", Json::array()}};
}

// Collects the texts a child could read on the current page. isVisibleTo looks at visibility
// relative to root, so labels on hidden tabs are left out even if root itself is not on screen.
QStringList kidPageTexts(const QWidget& root) {
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root))
            out << label->text();
    return out;
}

TEST_F(ZovuPlayHubTest, DoShowsTheCentreAssignmentsOnTheHubsControllerOrSaysThereAreNone) {
    server.on(QStringLiteral("GET"), kChildAssignments, [](const test::RecordedRequest&) {
        return test::FakeResponse::json(200, childAssignments());
    });
    struct Case {
        const char* name;
        bool fromCentre;
        bool world;
        bool panel;
    };
    // A centre learner and a connected world each suffice for the panel. An empty LearningWorld
    // counts as connected, so its presence matters and not its content.
    for (const Case& k :
         {Case{"neither", false, false, false}, Case{"a centre learner", true, false, true},
          Case{"a connected world", false, true, true}}) {
        SCOPED_TRACE(k.name);
        ZovuHub& h = open([&](ZovuHubArguments& a) {
            a.learningFromCentre = k.fromCentre;
            if (k.world)
                a.centreWorld = LearningWorld{};
        });
        h.go(zovu_tab::kDo);
        auto* panel = h.findChild<LearningAssignmentsPanel*>();
        EXPECT_EQ(panel != nullptr, k.panel);
        EXPECT_EQ(kidPageTexts(h).contains(QStringLiteral("No centre missions yet")), !k.panel);
        // The family's missions are reached through the calendar, not listed here.
        EXPECT_FALSE(kidPageTexts(h).join(u'\n').contains(QStringLiteral("Practise a game")));
        if (!panel) {
            // Without a panel the hub does not create a controller either, so no request is made
            // in this case.
            EXPECT_EQ(h.assignmentController(), nullptr);
            continue;
        }
        EXPECT_EQ(panel->controller(), h.assignmentController());
        // The hub keeps ownership, so the panel can be rebuilt without losing the controller and
        // the rows it has loaded.
        EXPECT_FALSE(panel->ownsController());
        ASSERT_TRUE(
            test::waitUntil([&] { return h.assignmentController()->document().has_value(); }));
        // A rebuild shows the same rows without reading them again.
        h.rebuild();
        test::pump(20);
        // The panel is looked up again because a rebuild may replace the widget; the controller
        // behind it has to stay the same.
        EXPECT_EQ(h.findChild<LearningAssignmentsPanel*>()->controller(), h.assignmentController());
        EXPECT_NE(h.findChild<QWidget*>(QStringLiteral("assignment-results")), nullptr);
    }
    // The count covers all three cases: one read for each of the two with a panel, none for the
    // first, and none for the rebuilds.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kChildAssignments), 2);
}

// The child reaches a mission through its calendar entry, which starts it by id and occurrence.
TEST_F(ZovuPlayHubTest, ACalendarEntryStartsItsMissionWhichNoChildPageLists) {
    startActivity = Json{{"kind", "home"}};
    ZovuHub& h = open();
    // Card names combine mission id and occurrence, so m1 at occurrence 0 would be found as
    // mission-m1-0 on any of the six tabs.
    for (const QString& tab : {zovu_tab::kHome, zovu_tab::kDo, zovu_tab::kPlay, zovu_tab::kMe,
                               zovu_tab::kWorlds, zovu_tab::kRewards}) {
        h.go(tab);
        EXPECT_EQ(h.findChild<ZovuExpandableCard*>(QStringLiteral("mission-m1-0")), nullptr)
            << tab.toStdString();
    }
    // The entry carries nothing but kind, mission id and occurrence, which must be enough to find
    // the mission in the loaded home and start it.
    h.openCalendarItem(
        CalendarEntryWire::read(Json{{"kind", "mission"}, {"missionId", "m1"}, {"occurrence", 0}}));
    ASSERT_TRUE(test::waitUntil([&] { return !commands.isEmpty(); }));
    EXPECT_EQ(commands.first()["kind"], "mission_start");
    EXPECT_EQ(commands.first()["missionId"], "m1");
    // The start command is recorded before its answer has been handled, so the test waits for the
    // sheet before closing it.
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    h.openSheet()->close(false);
}

TEST_F(ZovuPlayHubTest, AnAssignedGamePlaysThroughTheHostAndTheAssignmentsAreReadAgain) {
    server.on(QStringLiteral("GET"), kChildAssignments, [](const test::RecordedRequest&) {
        return test::FakeResponse::json(200, childAssignments());
    });
    QStringList played;
    ZovuHub& h = open([&](ZovuHubArguments& a) {
        a.learningFromCentre = true;
        // Stands in for the host that opens the game. The assignment's difficulty arrives as text,
        // so the number 2 becomes "2" in the joined string.
        a.onPlayAssigned = [&played](QString game, QString level, QString language) {
            played << game + u':' + level + u':' + language;
        };
    });
    h.go(zovu_tab::kDo);
    QPushButton* play = nullptr;
    // The play button exists once the assignments have been read and is usable only when enabled,
    // so both conditions are polled.
    ASSERT_TRUE(test::waitUntil([&] {
        play = h.findChild<QPushButton*>(QStringLiteral("assignment-play"));
        return play && play->isEnabled();
    }));
    play->click();
    ASSERT_TRUE(test::waitUntil([&] { return !played.isEmpty() && !h.launching(); }));
    EXPECT_EQ(played, QStringList{"word_rocket:2:en"});
    // The first read loads the tab and the second follows the game, since a played round may have
    // changed the number of completed rounds.
    EXPECT_TRUE(test::waitUntil(
        [&] { return server.count(QStringLiteral("GET"), kChildAssignments) == 2; }));
}

TEST_F(ZovuPlayHubTest, TheGalaxyOpensOnTheHubsClientAndPlaysARoundAtItsLevel) {
    QStringList played;
    ZovuHub& h = open([&](ZovuHubArguments& a) {
        a.onPlayAtLevel = [&played](QString game, QString level, QString language) {
            played << game + u':' + level + u':' + language;
        };
    });
    h.go(zovu_tab::kDo);
    auto* galaxy = h.findChild<QAbstractButton*>(QStringLiteral("kid-do-galaxy"));
    ASSERT_NE(galaxy, nullptr);
    galaxy->click();
    ASSERT_EQ(pushed.last(), QStringLiteral("LearningHubScreen"));
    const LearningHubArguments args =
        ui::screenArgument(pushedOptions.last(), kLearningHubArguments);
    // The page works on the hub's own repository and is told that it does not own it, so closing
    // the page must not end the hub's connection.
    EXPECT_EQ(args.repository, h.controller().repository());
    EXPECT_FALSE(args.ownsRepository);
    EXPECT_TRUE(args.childView);
    EXPECT_EQ(args.section, QStringLiteral("insights"));
    EXPECT_EQ(args.playerId, QStringLiteral("kiran"));
    EXPECT_EQ(args.playerName, QStringLiteral("Kiran"));
    ASSERT_TRUE(args.onPlayRound);
    LearningResultRow round;
    round.gameId = QStringLiteral("word_rocket");
    round.difficulty = 3;
    round.language = QStringLiteral("en");
    // Calls what the learning page would call for a chosen row. The row's difficulty of 3 has to
    // reach the host as level "3".
    test::runTask(args.onPlayRound(round));
    ASSERT_TRUE(test::waitUntil([&] { return !played.isEmpty() && !h.launching(); }));
    EXPECT_EQ(played, QStringList{"word_rocket:3:en"});
    // A round without its game is refused.
    round.gameId.clear();
    test::runTask(args.onPlayRound(round));
    test::pump(20);
    // The count stays at 1, so the row without a game was dropped before it reached the host.
    EXPECT_EQ(played.size(), 1);
}

TEST_F(ZovuPlayHubTest, TheHomeShelfDrawsTheHomesLearningAndSeeAllOpensTheLearningPages) {
    // A learning section with one pack that is both listed and activated. The pack's id becomes
    // part of the row's object name, which tells the two sources apart.
    const auto learning = [](const char* pack) {
        return Json{
            {"activated", Json::array({pack})},
            {"catalogue", Json::array({Json{{"id", pack}, {"kind", "pack"}, {"title", pack}}})}};
    };
    struct Case {
        const char* name;
        bool zovuLearning;
        QString row;
    };
    for (const Case& k :
         {Case{"the Zovu home's", true, QStringLiteral("kid-shelf-pack-reading_booster")},
          Case{"the child's home's", false, QStringLiteral("kid-shelf-pack-memory_booster")}}) {
        SCOPED_TRACE(k.name);
        // The arguments carry memory_booster in both cases. When the loaded home has its own
        // learning section, that one wins; the arguments serve as the fallback.
        if (k.zovuLearning)
            home["learning"] = learning("reading_booster");
        else
            home.erase("learning");
        QStringList opened;
        ZovuHub& h = open([&](ZovuHubArguments& a) {
            a.learning = learningHomeFromJson(learning("memory_booster"));
            a.onOpenPacks = [&opened] { opened << QStringLiteral("packs"); };
            a.onOpenChecks = [&opened] { opened << QStringLiteral("checks"); };
        });
        ASSERT_NE(h.findChild<KidLearningShelf*>(), nullptr);
        EXPECT_NE(h.findChild<QWidget*>(k.row), nullptr);
        // The two buttons must reach different callbacks, and the order of the recorded words
        // shows that they are not swapped.
        h.findChild<QPushButton*>(QStringLiteral("kid-shelf-packs-all"))->click();
        h.findChild<QPushButton*>(QStringLiteral("kid-shelf-checks-all"))->click();
        EXPECT_EQ(opened, (QStringList{"packs", "checks"}));
    }
    // Without a way to the learning pages there is no shelf.
    ZovuHub& bare = open();
    EXPECT_EQ(bare.findChild<KidLearningShelf*>(), nullptr);
}

// The child's "Rewards" tab: the wallet with XP, Razur and whether it is confirmed, the candyshop
// and the child's stuff; never the Home page.
TEST_F(ZovuPlayHubTest, TheRewardsTabShowsTheWalletTheCandyshopAndTheChildsStuff) {
    // The balance is in units of a thousandth, so 10500 appears as 10.5 in the wallet.
    home["progress"] = Json{{"source", "rewards_account"}, {"balanceRazurUnits", 10500}};
    struct Case {
        const char* name;
        std::optional<qint64> xp;
        bool stuff;
        const char* xpLine;
    };
    // An unknown XP total must leave the line out and not show 0 XP. The same row leaves out the
    // stuff callback, which has to remove its card.
    for (const Case& k : {Case{"with XP and stuff", 820, true, "820 XP"},
                          Case{"an unknown total", std::nullopt, false, nullptr}}) {
        SCOPED_TRACE(k.name);
        int store = 0;
        int stuff = 0;
        ZovuHub& h = open([&](ZovuHubArguments& a) {
            a.xp = k.xp;
            a.onOpenStore = [&store] { ++store; };
            if (k.stuff)
                a.onOpenStuff = [&stuff] { ++stuff; };
        });
        // The widget exists on the first page as well but is hidden there, so visibility is tested
        // and not presence.
        EXPECT_FALSE(h.findChild<QWidget*>(QStringLiteral("zovu-my-space"))->isVisibleTo(&h));
        h.go(zovu_tab::kRewards);
        EXPECT_EQ(h.findChild<QWidget*>(QStringLiteral("kid-home")), nullptr);
        EXPECT_TRUE(h.findChild<QWidget*>(QStringLiteral("zovu-my-space"))->isVisibleTo(&h));
        auto* wallet = h.findChild<QWidget*>(QStringLiteral("kid-rewards-wallet"));
        ASSERT_NE(wallet, nullptr);
        auto* xp = wallet->findChild<QLabel*>(QStringLiteral("wallet-xp"));
        // A missing label and a missing expectation both become an empty string, so one comparison
        // serves both rows.
        EXPECT_EQ(xp ? xp->text() : QString(), k.xpLine ? QString::fromUtf8(k.xpLine) : QString());
        EXPECT_EQ(wallet->findChild<QLabel*>(QStringLiteral("kid-wallet-amount"))->text(),
                  QStringLiteral("10.5"));
        // Confirmed by the server: no "last confirmed" line.
        EXPECT_EQ(wallet->findChild<QLabel*>(QStringLiteral("kid-wallet-stale")), nullptr);
        auto* shop = h.findChild<FamilyActionCard*>(QStringLiteral("kid-candyshop"));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->title(), QStringLiteral("Lumarok candyshop"));
        EXPECT_EQ(shop->subtitle(),
                  QStringLiteral("Razur looks and XP discoveries. Come explore!"));
        shop->click();
        EXPECT_EQ(store, 1);
        auto* mine = h.findChild<FamilyActionCard*>(QStringLiteral("kid-rewards-stuff"));
        // The card depends on the callback being set, so the child never gets a card that leads
        // nowhere.
        EXPECT_EQ(mine != nullptr, k.stuff);
        if (mine) {
            EXPECT_EQ(mine->subtitle(), QStringLiteral("Your discoveries and achievements"));
            mine->click();
            EXPECT_EQ(stuff, 1);
        }
    }
}

// Stands in for opening the lesson. The co_return makes it a coroutine that completes at once.
QCoro::Task<void> kidLessonOpened() {
    co_return;
}

// The lesson card shows the home's lesson under the centre's mark; a newer Kid Mode home of the
// same child changes what the pages show, another child's does not.
TEST_F(ZovuPlayHubTest, TheLessonCardFollowsTheKidModeHomesLesson) {
    const auto lesson = [](const char* title) {
        HomeLessonCardInput in;
        in.homeLesson = Json{{"assignmentId", title}, {"available", true}, {"isNew", true}};
        return in;
    };
    ZovuHub& h = open([&](ZovuHubArguments& a) {
        a.homeLesson = lesson("as-9");
        a.onOpenHomeLesson = [] { return kidLessonOpened(); };
    });
    auto* card = h.findChild<HomeLessonCard*>(QStringLiteral("kid-lesson-card"));
    ASSERT_NE(card, nullptr);
    // The lesson is available and marked as new, which gives the New state with a usable button.
    EXPECT_EQ(card->view().state, HomeLessonState::New);
    EXPECT_TRUE(card->view().buttonEnabled);

    // Starts from the hub's current arguments, so the player stays the same and the update counts
    // as a newer home of the same child.
    ZovuHubArguments fresh = h.arguments();
    fresh.homeLessonOpening = true;
    fresh.xp = 900;
    h.updateKidHome(fresh);
    // Looked up again because the update may have rebuilt the page and replaced the card.
    card = h.findChild<HomeLessonCard*>(QStringLiteral("kid-lesson-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->view().spinning);
    EXPECT_EQ(h.arguments().xp, 900);

    // From here the arguments belong to another child. Their 5 XP must not be taken over, so the
    // hub still reports the 900 from before.
    fresh.playerId = QStringLiteral("maya");
    fresh.xp = 5;
    h.updateKidHome(fresh);
    EXPECT_EQ(h.arguments().xp, 900);
}

// Without a family (on the child's device) the progress opens as the "Tessaly progress" sheet:
// the Razur coin beside the balance, then the XP total and the streak.
TEST_F(ZovuPlayHubTest, TheProgressSheetShowsTheRazurCoinTheBalanceAndTheXpTotal) {
    home["progress"] = Json{
        {"source", "rewards_account"}, {"balanceRazurUnits", 10500}, {"xp", Json{{"total", 820}}}};
    // The initial action opens the sheet by itself, so the test waits for it instead of clicking.
    ZovuHub& h = open([](ZovuHubArguments& a) { a.initialAction = QStringLiteral("progress"); });
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    ZovuHubSheet* sheet = h.openSheet();
    EXPECT_EQ(sheet->title(), QStringLiteral("Tessaly progress"));
    auto* panel = sheet->findChild<QWidget*>(QStringLiteral("progress-razur-panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QLabel*>(QStringLiteral("razur-coin")), nullptr);
    // 10500 units are again shown as 10.5, here with the unit's name after it.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("progress-razur"))->text(),
              QStringLiteral("10.5 Razur"));
    // The home gives a total of 820 but no streak, so a dash takes the streak's place and no
    // number is made up.
    EXPECT_TRUE(kidPageTexts(*sheet).contains(QStringLiteral("820 learning XP · — day streak")));
    EXPECT_TRUE(pushed.isEmpty());
}

} // namespace
} // namespace tessaly::family

namespace tessaly::family {
namespace {

// The whole loop over the demo back-end: a game mission posted as the parent's practice
// workspace posts it is found by the child in "My Schedule", opens the arcade on its game with
// its target, the round the arcade hands over is tied to it and confirmed, and the parent reads
// the mission back as approved with the round's result.
TEST_F(ZovuPlayHubTest, AMissionTheParentSendsIsPlayedAndConfirmedOnTheChildsSide) {
    // Keeps the demo service and its settled rounds together. The route handlers share ownership
    // of it, so it lives as long as they do.
    struct Demo {
        devbackend::DevZovu zovu;
        std::vector<Json> settled;
        devbackend::DevZovu::Context context(bool parent) {
            devbackend::DevZovu::Context c;
            c.playerId = QString::fromLatin1(devbackend::DevZovu::kKiran);
            c.parent = parent;
            c.balanceUnits = 12500;
            c.accountRevision = 7;
            // The context asks for the rounds when it needs them, so a round added later in the
            // test is seen by the checks that follow.
            c.settledRounds = [this] { return settled; };
            return c;
        }
    };
    auto demo = std::make_shared<Demo>();
    const QString parentZovu =
        QStringLiteral("/v1/families/family-naidoo/players/kiran-naidoo/zovu");
    // Band 1 and a minimum of 0 are the source of "Level 1" and "Complete all 8 questions." in the
    // arcade label further down, and the single star is the "1 Raviz" in the outcome.
    const Json create{
        {"kind", "mission_create"},
        {"requestId", "7d1f3c1e-9a52-4a6e-8d2f-0c4b1d2e3f40"},
        {"title", "Practise Word Rocket"},
        {"description", "Your parent chose this game for you. Complete the stated target."},
        {"stars", 1},
        {"activity",
         {{"kind", "arcade_practice"},
          {"game", "word_rocket"},
          {"language", "en"},
          {"band", 1},
          {"minimumAccuracyPercent", 0}}},
        {"repeatDays", nullptr},
        {"timeZone", "Africa/Johannesburg"},
        {"dueAt", "2027-01-06T21:59:00.000Z"},
        {"bonus", false}};
    // The parent's calls go straight to the demo service; only the child's side uses the fake
    // server.
    const devbackend::DevZovu::Answer created =
        demo->zovu.handle(QStringLiteral("POST"), parentZovu + QStringLiteral("/commands"), {},
                          create, demo->context(true));
    ASSERT_EQ(created.status, 200);
    // The demo chooses the id, so it has to be read from the answer and is used to find the
    // mission again in the calendar and in the parent's home.
    const std::string missionId = created.body["item"]["id"];

    // The test relies on this route and the next one taking the place of the fixed answers from
    // SetUp, so the hub talks to the demo throughout.
    server.on(QStringLiteral("GET"), kChildZovu, [demo](const test::RecordedRequest&) {
        const auto a = demo->zovu.handle(QStringLiteral("GET"), kChildZovu, {}, Json::object(),
                                         demo->context(false));
        return test::FakeResponse::json(a.status, a.body);
    });
    server.on(QStringLiteral("POST"), kChildZovu + QStringLiteral("/commands"),
              [this, demo](const test::RecordedRequest& r) {
                  commands.append(r.json());
                  const auto a = demo->zovu.handle(QStringLiteral("POST"), kChildZovu + "/commands",
                                                   {}, r.json(), demo->context(false));
                  return test::FakeResponse::json(a.status, a.body);
              });
    ZovuHub& h = open([](ZovuHubArguments& a) {
        a.playerId = QString::fromLatin1(devbackend::DevZovu::kKiran);
        a.arcadeId = a.playerId;
    });

    // "Schedule": the family calendar, whose entry for the mission starts it.
    h.openCalendar();
    ASSERT_TRUE(test::waitUntil([&] { return pushed.contains("SharedCalendarScreen"); }));
    const CalendarOpenActivity openEntry =
        ui::screenArgument(pushedOptions.last(), kCalendarOnOpen);
    devbackend::DevFamilyCalendar calendar;
    // The calendar reads missions from the same demo object, so the mission created above can
    // appear in it without being entered twice.
    calendar.setZovuMissions(
        [demo](const QString& player) { return demo->zovu.missionsOf(player); });
    // The first and last day are both today, which asks for a window of a single day.
    QUrlQuery today;
    today.addQueryItem(QStringLiteral("fromDay"), QDate::currentDate().toString(Qt::ISODate));
    today.addQueryItem(QStringLiteral("toDay"), QDate::currentDate().toString(Qt::ISODate));
    const Json child =
        Json::parse(R"({"role":"player","loginMode":"player-pairing","playerId":"kiran-naidoo"})");
    const devbackend::DevFamilyCalendar::Answer day = calendar.handle(
        QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"), today, Json(), child);
    // Stays null when no entry carries the mission's id, and the check below then stops the test
    // before the callback is used.
    Json entry;
    for (const Json& e : day.body["entries"])
        if (e.value("missionId", "") == missionId)
            entry = e;
    ASSERT_TRUE(entry.is_object()) << "the mission is on today's calendar";
    EXPECT_EQ(entry["kind"], "mission") << "a game: \"Open activity\"";
    // Opening the entry starts the mission through the hub, as a tap in the calendar would.
    test::runTask(openEntry(CalendarEntryWire::read(entry)));

    // The arcade opens on the mission's game, at its level, with its target.
    ASSERT_TRUE(
        test::waitUntil([&] { return pushed.contains(ZovuPracticeLaunch::kArcadeScreen); }));
    const arcade::ArcadeHubInputs in = arcade::arcadeHubInputsFromOptions(pushedOptions.last());
    EXPECT_EQ(in.studentSlug, QStringLiteral("kiran-naidoo"));
    // Stops the test here if there is no practice, since the lines below dereference it.
    ASSERT_TRUE(in.practice);
    EXPECT_EQ(in.practice->gameId(), QStringLiteral("word_rocket"));
    EXPECT_EQ(in.practice->level(), 1);
    EXPECT_TRUE(in.practice->label().startsWith(
        QStringLiteral("Level 1 · English · Complete all 8 questions.")));
    ASSERT_TRUE(in.onRewardSessionIssued);

    // The launcher hands the round's issued session over; the rewards service settles the round,
    // eight of eight right.
    Json issued = sessionDocument(QStringLiteral("s-loop"), QStringLiteral("word_rocket"),
                                  QStringLiteral("en"), 1);
    const auto round = std::make_shared<const test::TestIssuedSession>(issued, scopeKey());
    writeRow(QStringLiteral("kiran-naidoo"), *round, true, 1, 1);
    test::runTask(in.onRewardSessionIssued(round));
    Json trials = Json::array();
    Json responses = Json::array();
    // Each response repeats the answer of its trial, so 8 of 8 are right, which gives the 100
    // percent the parent reads at the end.
    for (int i = 0; i < 8; ++i) {
        trials.push_back(Json{{"trialId", "trial_" + std::to_string(i)}, {"answer", "a"}});
        responses.push_back(Json{{"trialId", "trial_" + std::to_string(i)}, {"choice", "a"}});
    }
    issued["trials"] = trials;
    issued["finishEvidence"] = Json{{"responses", responses}};
    // Has to be in place before the page is popped, since the return triggers the check that looks
    // for a settled round.
    demo->settled.push_back(issued);

    // Back from the arcade: the mission is checked and shows as confirmed.
    nav()->pop();
    ASSERT_TRUE(test::waitUntil([&] {
        return h.outcomeMission() && h.outcomeMission()->status == QStringLiteral("APPROVED");
    }));
    bool named = false;
    // Other verify commands may be sent as well; one that names s-loop is enough to show that the
    // check referred to this round.
    for (const Json& c : commands)
        named = named || (c["kind"] == "mission_verify" && c.value("sessionId", "") == "s-loop");
    EXPECT_TRUE(named) << "the check names the round played";
    // The outcome label may be drawn later than the mission's state changes, so its text is polled
    // too.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* line = h.findChild<QLabel*>(QStringLiteral("zovu-outcome-raviz"));
        return line && line->text() == QStringLiteral("1 Raviz awarded · saved");
    }));

    // The parent's side reads it back.
    const ZovuHome parentHome = readZovuHome(
        demo->zovu
            .handle(QStringLiteral("GET"), parentZovu, {}, Json::object(), demo->context(true))
            .body);
    // Occurrence 0 is the one the child played, as the mission was created without repeat days.
    const auto mission = zovuListedMission(parentHome, QString::fromStdString(missionId), 0);
    ASSERT_TRUE(mission);
    EXPECT_EQ(mission->status, QStringLiteral("APPROVED"));
    EXPECT_EQ(mission->accuracyPercent, 100);
    // The total includes the 1 Raviz from this mission, so it depends on the demo's own starting
    // data as well as on the stars set above.
    EXPECT_EQ(parentHome.earnedBalance, 41);
}

} // namespace
} // namespace tessaly::family
