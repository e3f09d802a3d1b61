/*
 * Checks the guides for a lesson and for the student dashboard: which help actions are offered,
 * which steps are built, and how those steps behave on screen. Lists are compared by title,
 * keyword and order without a card being open. To test behaviour, a test starts a guide, which
 * hands back a task, then drives its cards through an OverlayDriver and lets runTask collect the
 * result once the last card has gone. Revealers that count, record or block their calls show when
 * a step asked for its control to be brought into view.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/lesson_guides.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using test::OverlayDriver;
using test::runTask;

// Reduces the actions to their titles in the order given, so that one comparison covers the
// number, the order and the wording.
QStringList titles(const std::vector<support::VessaScreenHelpAction>& actions) {
    QStringList out;
    for (const auto& a : actions)
        out << a.title;
    return out;
}

TEST(LessonGuide, OffersTheOverviewThenOneActionPerSelectedSection) {
    // Listing needs neither registered targets nor a revealer, so an empty map and a null callback
    // are enough here. Three sections give four actions, because the overview is put in front of
    // them.
    const auto without = lessonJourneyHelpActions(
        {}, nullptr, {LessonSection::reading, LessonSection::spelling, LessonSection::ticket});
    EXPECT_EQ(titles(without),
              (QStringList{s("How this lesson works"), s("Reading & Comprehension"), s("Spelling"),
                           s("Ticket")}));
    EXPECT_EQ(without[1].keywords, (QStringList{s("reading"), s("game"), s("how to play")}));
    EXPECT_TRUE(without[0].keywords.contains(s("razur")));
    // With one section the list is the overview at index 0 and that section at index 1.
    const auto with = lessonJourneyHelpActions({}, nullptr, {LessonSection::writing});
    EXPECT_EQ(with[1].title, s("Write Words"));
    EXPECT_TRUE(with[1].description.startsWith(s("Open the writing prompt")));
}

// Runs the overview action with a single registered id, so that its first step finds a control and
// its second does not. The reveal counter tells the two cases apart.
TEST(LessonGuide, StepsOfUnregisteredIdsShowTheMissingTextWithoutPrepare) {
    test::WidgetHarness ui(new QWidget, QSize(1400, 900));
    OverlayDriver driver(ui.widget());
    auto* header = new QWidget(ui.widget());
    header->setGeometry(20, 20, 600, 80);
    header->show();
    TargetKey headerKey;
    headerKey.bind(header);
    int reveals = 0;
    // The outer lambda does the counting as a plain function and returns the task of an inner
    // coroutine that captures nothing. A coroutine lambda with captures would read them through
    // the lambda object, which has to outlive every suspension.
    LessonReveal reveal = [&reveals](TargetKey) -> QCoro::Task<void> {
        ++reveals;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    // Of the ids the overview points at, "header" is the one given a key. The steps for the others
    // are still built and shown.
    auto actions =
        lessonJourneyHelpActions({{s("header"), headerKey}}, reveal, {LessonSection::eyes});
    auto run = actions[0].action(ui.widget());
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Your lesson, one mission at a time"));
    EXPECT_EQ(driver.progress(), s("1 / 5"));
    EXPECT_FALSE(driver.has("rezi-guide-missing"));
    // The registered header was revealed once before its card appeared.
    EXPECT_EQ(reveals, 1);
    driver.press("rezi-guide-next");
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Check the setup before you start"));
    EXPECT_TRUE(driver.has("rezi-guide-missing"));
    EXPECT_TRUE(ui.visibleText().contains(
        s("This activity is not visible in the current lesson. Check the chosen lesson "
          "activities on the student dashboard.")));
    EXPECT_EQ(reveals, 1); // no prepare for an unregistered id
    driver.press("rezi-guide-exit");
    runTask(std::move(run));

    // Index 1 is the action for the eyes section. Its guide is a single card, so one press of next
    // finishes it and the task can complete.
    auto section = actions[1].action(ui.widget());
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Warm up those explorer eyes"));
    EXPECT_TRUE(
        ui.visibleText().contains(s("Close the guide and use the activity’s launch button")));
    driver.press("rezi-guide-next");
    runTask(std::move(section));
}

// Fixes the order of the full guide and the section each step passes to the revealer. The builder
// step appears once, under the title "Choose which missions appear", and not a second time under
// the Ticket title.
TEST(StudentDashboardGuide, TheFullGuideHasSixteenStepsWithTopicOnesBuilder) {
    std::vector<QString> asked;
    // The callback records its argument before it returns the task, so the order in `asked` is the
    // order in which prepare was called.
    auto targets =
        StudentDashboardGuideTargets::create([&asked](QString section) -> QCoro::Task<void> {
            asked.push_back(section);
            return []() -> QCoro::Task<void> { co_return; }();
        });
    EXPECT_EQ(targets.keys.size(), 36u);
    const auto steps = studentDashboardGuideSteps(targets, toursCopy());
    ASSERT_EQ(steps.size(), 16u);
    QStringList got;
    for (const auto& step : steps)
        got << *step.title;
    EXPECT_EQ(got,
              (QStringList{s("Who is on this adventure?"), s("Choose your story language"),
                           s("Find the right challenge"), s("Pick the story for this journey"),
                           s("Set the reading pace"), s("Look, remember, spell!"),
                           s("A separate reading workout"), s("Pick the memory challenge"),
                           s("Build instant word recognition"), s("Rescue the mystery word"),
                           s("All aboard: words or pictures?"), s("Choose which missions appear"),
                           s("Ready for an adventure?"), s("Follow their progress"),
                           s("Continue learning at home"), s("Their learning story")}));
    EXPECT_FALSE(got.contains(s("Put Ticket in the lesson")));
    EXPECT_TRUE(steps[11].target == targets.keys.at(s("builder")));
    // Every point asks the revealer, also those without a section.
    for (const auto& step : steps) {
        // The assertion comes first because calling an empty std::function would throw
        // std::bad_function_call.
        ASSERT_TRUE(step.prepare);
        // Each prepare is run to its end before the next starts, so asked[i] belongs to steps[i].
        // For example, asked[11] is the section of the builder step at steps[11].
        runTask(step.prepare());
    }
    EXPECT_EQ(asked.front(), QString()); // avatar has no section
    EXPECT_EQ(asked[1], s("reading"));
    EXPECT_EQ(asked[11], s("ticket"));
    EXPECT_EQ(asked[14], s("crew"));
    for (const auto& step : steps)
        EXPECT_EQ(step.missingText,
                  s("This control is not visible on this screen yet. Close the guide and check "
                    "the selected tab, expanded section or student list."));
}

// Fourteen topics take indexes 0 to 13 and the full guide comes last at 14. Topic 8 therefore sits
// at index 7, which is the action run below.
TEST(StudentDashboardGuide, HelpActionsFollowTheTopicsThenTheFullGuide) {
    auto targets = StudentDashboardGuideTargets::create(
        [](QString) -> QCoro::Task<void> { return []() -> QCoro::Task<void> { co_return; }(); });
    const auto actions = studentDashboardHelpActions(targets);
    ASSERT_EQ(actions.size(), 15u);
    EXPECT_EQ(actions[0].title, s("Start a play journey"));
    EXPECT_EQ(actions[7].title, s("Ticket to the Lumarok"));
    EXPECT_EQ(actions[14].title, s("Full Dashboard Guide"));
    EXPECT_TRUE(actions[14].keywords.isEmpty());

    // Topic 8 keeps its own builder point.
    test::WidgetHarness ui(new QWidget, QSize(1400, 900));
    OverlayDriver driver(ui.widget());
    auto run = actions[7].action(ui.widget());
    // Three presses leave cards 1 to 3 behind. The fourth card is then checked before a last press
    // ends the guide.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.waitForOverlay());
        driver.press("rezi-guide-next");
    }
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Put Ticket in the lesson"));
    EXPECT_EQ(driver.progress(), s("4 / 4"));
    driver.press("rezi-guide-next");
    runTask(std::move(run));
}

// Holds the revealer at a gate to show that the guide awaits it before it opens a card, even for a
// step that has no section to expand.
TEST(StudentDashboardGuide, APointWithoutASectionWaitsForTheRevealer) {
    test::WidgetHarness ui(new QWidget, QSize(1400, 900));
    OverlayDriver driver(ui.widget());
    auto gate = std::make_shared<async::Gate>();
    auto targets = StudentDashboardGuideTargets::create(
        [gate](QString) -> QCoro::Task<void> { return gate->wait(); });
    auto run = runStudentDashboardGuide(ui.widget(), targets);
    // Pumping gives a card the chance to appear. Without it the next check could pass merely
    // because no events had run yet.
    test::pump(50);
    EXPECT_EQ(driver.overlay(), nullptr); // avatar (no section) still waits
    gate->open();
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Who is on this adventure?"));
    driver.press("rezi-guide-exit");
    // Leaving through the exit button gives false as the result of the guide.
    EXPECT_FALSE(runTask(std::move(run)));
}

} // namespace
} // namespace tessaly::onboarding
