/*
 * Checks the lesson hub as a learner sees it, by opening the real screen over fake services and
 * then reading its cards, buttons and help. The open helper puts one learner row into the fake
 * gateway, shows the screen and waits until loading is over, so tests start from a settled page.
 * From there they change progress through the screen's state or click child widgets found by
 * object name, and let the event loop run before looking again. Steps that stay open, such as a
 * launch or a dialog, are held as tasks and run to their end later in the same test.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/coachmark_runner.h"
#include "app/screens/play/hub/zave_dovudu.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/support/vessa_help.h"
#include "app/utils/student_asset_utils.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;

namespace {

class PlayHubScreenTest : public test::ProcessStateFixture {
protected:
    // The fakes are members so that a test can set delays or swap one before it calls open. The
    // screen sees what they hold at that moment.
    std::shared_ptr<test::FakeHubGateway> gateway = std::make_shared<test::FakeHubGateway>();
    std::shared_ptr<test::FakeHubRewards> rewards = std::make_shared<test::FakeHubRewards>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::shared_ptr<PlayProgressRegistry> progress = std::make_shared<PlayProgressRegistry>();

    std::unique_ptr<ZaveDovudu> open(QVariantMap row, QVariantMap overrides = {},
                                     QSize size = {1280, 720}) {
        gateway->rows = {row};
        PlayHubServices services;
        // The factories capture local copies of the shared pointers, so they keep the fakes alive
        // and do not depend on the fixture object.
        auto g = gateway;
        auto r = rewards;
        services.gateway = [g] { return g; };
        services.rewards = [r] { return r; };
        services.preferences = prefs;
        services.progress = progress;
        services.completion = test::noCompletion();
        ZaveDovuduOpening o;
        o.studentSlug = row.value(s("slug")).toString();
        // An empty map is treated as no overrides at all and leaves the opening's field unset.
        if (!overrides.isEmpty())
            o.lessonOverrides = overrides;
        auto screen = std::make_unique<ZaveDovudu>(ui::ScreenContext{}, services, o);
        screen->resize(size);
        screen->show();
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns the screen.
        EXPECT_TRUE(test::waitUntil([&] { return !screen->state().loading(); }));
        test::pump(20);
        return screen;
    }
    // The card must not be null, so callers check it first. A card without the label gives an
    // empty string.
    static QString eyebrow(QWidget* card) {
        auto* label = card->findChild<QLabel*>(s("lesson-step-eyebrow"));
        return label ? label->text() : QString();
    }
};

// The spaces around the name are deliberate, since the page has to cope with them. Entries in
// extra replace those with the same key.
QVariantMap amy(QVariantMap extra = {}) {
    QVariantMap row{{s("slug"), s("amy")},
                    {s("name"), s("  Amy Lee ")},
                    {s("online_language"), s("English")},
                    {s("online_level"), s("2")},
                    {s("online_story"), s("KITE")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

TEST_F(PlayHubScreenTest, CardsFollowTheRequiredSectionsAndTheWidth) {
    // The row names reading before spelling, yet spelling is expected as activity 1: the page
    // keeps its own order of sections and numbers just the cards it shows.
    auto screen = open(amy({{s("online_lesson_sections"), s("[\"reading\",\"spelling\"]")}}));
    ASSERT_TRUE(screen->card(LessonSection::spelling));
    ASSERT_TRUE(screen->card(LessonSection::reading));
    EXPECT_FALSE(screen->card(LessonSection::eyes));
    EXPECT_EQ(eyebrow(screen->card(LessonSection::spelling)), s("ACTIVITY 1"));
    EXPECT_EQ(eyebrow(screen->card(LessonSection::reading)), s("ACTIVITY 2"));
    EXPECT_FALSE(screen->finishButton()->isEnabled()); // nothing done yet
    EXPECT_FALSE(screen->arcadeButton()->isEnabled());
    EXPECT_EQ(screen->arcadeButton()->toolTip(),
              s("Complete your activities to unlock the arcade"));

    // Two columns once the list is at least 740 wide, else one.
    for (const auto& [pageWidth, twoColumns] : {std::pair{1000, true}, std::pair{700, false}}) {
        screen->resize(pageWidth, 720);
        test::pump(30);
        const int list = screen->card(LessonSection::reading)->parentWidget()->width();
        // The 16 is the gap between the columns: a list 900 wide would give cards of (900 - 16) /
        // 2 = 442. The tolerance of 40 allows for margins and is still far smaller than the
        // difference between one and two columns.
        const int expected = twoColumns ? (list - 16) / 2 : list;
        EXPECT_NEAR(screen->card(LessonSection::reading)->width(), expected, 40) << pageWidth;
    }
}

TEST_F(PlayHubScreenTest, ArcadeUnlocksAt180XpOrTwoQuests) {
    struct Case {
        qint64 xp;
        qint64 quests;
        bool unlocked;
    };
    // The first case stays just below both limits, and the other two reach one limit with the
    // other value at 0, so either is enough by itself.
    for (const Case c : {Case{179, 1, false}, Case{180, 0, true}, Case{0, 2, true}}) {
        // A new registry keeps the XP and quests set in one case from reaching the next, which
        // opens the same learner.
        progress = std::make_shared<PlayProgressRegistry>();
        auto screen = open(amy());
        screen->state().progressCtrl()->setXpEarned(c.xp);
        screen->state().progressCtrl()->setQuestsCompletedToday(c.quests);
        test::pump(20);
        EXPECT_EQ(screen->arcadeUnlocked(), c.unlocked) << c.xp << " " << c.quests;
        EXPECT_EQ(screen->arcadeButton()->isEnabled(), c.unlocked);
    }
}

TEST_F(PlayHubScreenTest, DetailLinesAndTexts) {
    EXPECT_EQ(hub_text::firstName(s("  Amy Lee ")), s("Amy"));
    EXPECT_EQ(hub_text::firstName(s("")), s("Explorer"));
    // Both kinds of slash separate folders, and outer spaces are dropped. A path that ends in a
    // separator gives an empty name, while blank text gives no value at all.
    EXPECT_EQ(hub_text::fileName(s(" /x\\y/cat.spl ")), s("cat.spl"));
    EXPECT_EQ(hub_text::fileName(s("stories\\")), s(""));
    EXPECT_FALSE(hub_text::fileName(s("  ")).has_value());
    EXPECT_EQ(hub_text::formatPercent(s("87")), s("87%"));
    // A whole number gets no decimals and others are rounded to one, so 87.25 becomes 87.3. Text
    // that already ends in a percent sign, or is not a number, comes back as it was.
    EXPECT_EQ(hub_text::formatPercent(s("87.25")), s("87.3%"));
    EXPECT_EQ(hub_text::formatPercent(s("90%")), s("90%"));
    EXPECT_EQ(hub_text::formatPercent(s("good")), s("good"));

    auto na = open(amy({{s("last_comp_score"), s("N/A")}}));
    const QStringList hidden = na->detailLines(LessonSection::reading);
    EXPECT_FALSE(hidden.join(s("|")).contains(s("Last comprehension")));
    EXPECT_TRUE(hidden.contains(s("Narration: On • Afrikaans • 150 WPM")));
    // The first screen is destroyed before the gateway's row is replaced for the second.
    na.reset();

    // The score is a number here and not text, and the word null stands in the previous score, so
    // both forms have to be accepted.
    auto scored = open(amy({{s("last_comp_score"), 75}, {s("comp_prev_score"), s("null")}}));
    EXPECT_TRUE(scored->detailLines(LessonSection::reading).contains(s("Last comprehension: 75%")));
    EXPECT_TRUE(scored->detailLines(LessonSection::ticket).contains(s("Enabled: No")));
    const QStringList pills = scored->setupPills();
    EXPECT_EQ(pills.first(), s("English • Level 2"));
    EXPECT_TRUE(pills.contains(s("Read 200 WPM")));
}

TEST_F(PlayHubScreenTest, ButtonsWaitWhileAnActivityRuns) {
    auto screen = open(amy());
    // With one activity done the finish button is enabled, so its being disabled later can be put
    // down to the launch.
    screen->state().progressCtrl()->markDone(2);
    test::pump(20);
    EXPECT_TRUE(screen->finishButton()->isEnabled());
    gateway->scopeDelay = 200ms; // the launch waits in its reward preparation
    // The task is kept and not yet waited for. The 50 ms of event loop below end well inside the
    // 200 ms delay, which catches the launch halfway.
    auto run = screen->state().startStep(4);
    test::pump(50);
    ASSERT_TRUE(screen->state().launching());
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    for (LessonSection section : screen->state().resolvedSections())
        EXPECT_FALSE(
            static_cast<LessonStepCard*>(screen->card(section))->startButton()->isEnabled());
    // The launch has to end before the screen goes away, and the finish button comes back once it
    // has.
    test::runTask(std::move(run), 5000);
    EXPECT_TRUE(screen->finishButton()->isEnabled());
}

TEST_F(PlayHubScreenTest, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    for (const auto& [width, name] :
         {std::pair{1280, "play_hub_1280.png"}, std::pair{900, "play_hub_900.png"}}) {
        auto screen = open(amy(), {}, QSize(width, 720));
        // One finished activity gives the picture a mix of done and open cards.
        screen->state().progressCtrl()->markDone(2);
        test::pump(300);
        EXPECT_TRUE(screen->grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
    }
}

TEST_F(PlayHubScreenTest, HelpWalksThroughTheChosenPartOfThePage) {
    auto screen = open(amy({{s("online_lesson_sections"), s("[\"reading\",\"spelling\"]")}}));
    QTest::mouseClick(screen->findChild<QWidget*>(s("HubHelp")), Qt::LeftButton);
    support::VessaHelpPopup* popup = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        popup = screen->findChild<support::VessaHelpPopup*>();
        return popup != nullptr;
    }));
    // One general entry comes first, then one for each section this learner has, in the order of
    // the cards.
    EXPECT_EQ(popup->visibleTitles(), (QStringList{s("How this lesson works"), s("Spelling"),
                                                   s("Reading & Comprehension")}));
    // The reading card's walkthrough shows its coach mark over that card.
    QTest::mouseClick(popup->findChild<QPushButton*>(s("vessa-help-action-2")), Qt::LeftButton);
    onboarding::CoachmarkOverlay* mark = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Overlays that are hidden or finished may still be children of the screen, so they are
        // passed over.
        for (auto* o : screen->findChildren<onboarding::CoachmarkOverlay*>())
            if (o->isVisible() && !o->isFinished())
                mark = o;
        return mark != nullptr;
    }));
    QWidget* card = screen->card(LessonSection::reading);
    // The target is optional, and this check has to come before it is dereferenced.
    ASSERT_TRUE(mark->placement().visibleTarget);
    const QRectF target = *mark->placement().visibleTarget;
    // The card's position is relative to its parent, so it is mapped to the screen before it is
    // compared with the overlay's target.
    const QRect cardRect(card->mapTo(screen.get(), QPoint(0, 0)), card->size());
    EXPECT_NEAR(target.center().x(), cardRect.center().x(), 2);
    EXPECT_NEAR(target.center().y(), cardRect.center().y(), 2);
    // Escape may delete the overlay or just hide it. The guarded pointer turns null on deletion,
    // so both endings can be tested without touching a dead object.
    QPointer<onboarding::CoachmarkOverlay> watched(mark);
    QTest::keyClick(mark, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return watched.isNull() || !watched->isVisible(); }));
}

TEST_F(PlayHubScreenTest, TheRewardsGuideShowsTheCoinAndTheWritingResultItsPanel) {
    // The folder is set before the screen opens, so the guide can find its coin picture when it is
    // built.
    utils::AssetManifestCache::setBundleFolder(test::binDir() + s("/data"));
    auto screen = open(amy());
    auto* guide = screen->findChild<LessonRazurGuide*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->showsCoin());

    // Writing marked done: its result panel counts the story's words.
    auto run = screen->state().startStep(3);
    QPushButton* done = nullptr;
    // The button belongs to a dialog that the running step opens, so it is polled for until it is
    // there and visible.
    ASSERT_TRUE(test::waitUntil([&] {
        done = screen->findChild<QPushButton*>(s("MarkCompleted"));
        return done != nullptr && done->isVisible();
    }));
    // Clicked from inside the event loop, as a learner's click comes: a dialog deleted on close
    // is gone before its answer reaches the hub.
    QTimer::singleShot(0, done, [done] { QTest::mouseClick(done, Qt::LeftButton); });
    LessonResultPanel* panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        panel = screen->findChild<LessonResultPanel*>();
        return panel != nullptr;
    }));
    EXPECT_EQ(panel->headlineText(), s("Words worth celebrating!"));
    // The size is asserted before the first entry is read. An entry is a value and a label joined
    // by a bar, and just the label is checked here.
    ASSERT_EQ(panel->metrics().size(), 1);
    EXPECT_TRUE(panel->metrics()[0].endsWith(s("|Words in this lesson")));
    // The step waits for this panel to be answered, so the click has to come before the task is
    // run to its end. Slot 3 is marked done by then.
    QTest::mouseClick(screen->findChild<QPushButton*>(s("BackToLesson")), Qt::LeftButton);
    test::runTask(std::move(run), 5000);
    EXPECT_TRUE(screen->state().progressRead().done.at(3));
}
