/*
 * Checks what a learner sees after an answer or a lesson by building the widgets from plain inputs
 * and reading back their texts, sizes and animation values. The dialogs are coroutines that end
 * when they close, so the tests wrap them in a counter and see from it whether, and how often, one
 * has closed. Events are pumped between steps because layout and closing need the event loop. Text
 * scale, reduced motion and the style sheet belong to the whole process, so the fixture sets or
 * clears them around each test.
 */
#include "app/core/async.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_adventure.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/play/presentation/lesson_word_feedback.h"
#include "app/screens/play/presentation/section_reward_feedback_builder.h"
#include "app/ui/theme.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::SectionRewardFeedback;
using play::LessonCelebration;
using play::LessonCelebrationInputs;
using play::LessonResultAction;
using play::LessonResultPanel;

namespace {

class LessonResults : public ::testing::Test {
protected:
    void SetUp() override {
        // The fonts come before any widget, because text widths, and with them wrapping and
        // clipping, depend on them.
        play::registerLessonFonts(test::binDir() + QStringLiteral("/data"));
        // Text scale 1 with motion reduced: animated values then stand at their end from the start
        // and a test need not wait for them. Tests of movement override this again with false.
        platform::overrideUiSettings(1.0, true);
    }
    void TearDown() override {
        // Empty values lift both overrides, so the settings a test chose do not reach the next
        // one.
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        qApp->setStyleSheet({});
    }
    // Pictures for a person to look at, when TESSALY_SCREENSHOT_DIR names a folder.
    static void picture(QWidget* w, const QString& name) {
        // Without the variable nothing is drawn or saved. With it, the folder must already exist,
        // because a picture that cannot be saved fails the test.
        const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(w->grab().save(QDir(folder).filePath(name)));
    }
};

// A page whose field counts the Enter presses that reach it.
class Page : public QWidget {
public:
    Page() {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        // The page watches its field from outside and so sees a press before the field handles it.
        field->installEventFilter(this);
        resize(800, 600);
        show();
        // Focus needs an active window. Without this and the pump below, the page might have no
        // focus widget and the keys would not go to the field.
        QApplication::setActiveWindow(this);
        field->setFocus();
        test::pump(10);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Counts the main Return key and the keypad's Enter alike, auto-repeated presses
            // included, so a held key that leaks through shows as more than one.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ++enters;
        }
        // Nothing is held back: the field still gets the event after it has been counted.
        return false;
    }
    QLineEdit* field = nullptr;
    int enters = 0;
};

// As the window delivers a key: to its focus widget.
void sendKey(QWidget* window, QEvent::Type type, int key, bool repeat) {
    // The target is looked up for each key, since an open dialog moves the focus. With no focus
    // widget the window itself gets the key.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent event(type, key, Qt::NoModifier, QStringLiteral("\r"), repeat);
    // Delivery is immediate and goes through the application, so application-wide event filters
    // see the key as they would a real one.
    QApplication::sendEvent(target, &event);
}

// Both arguments are taken by value, because the coroutine goes on after its caller's expressions
// have ended and references could dangle. The count rises after the task has ended, and not at all
// if it throws.
QCoro::Task<void> counted(QCoro::Task<void> task, std::shared_ptr<int> count) {
    co_await std::move(task);
    ++*count;
}

QCoro::Task<void> failing() {
    // The short delay makes the error come out of the event loop, after the press has already
    // handed back its task, and not during the call.
    co_await async::delay(std::chrono::milliseconds(5));
    throw std::runtime_error("no save");
}

// Either number may be left out, which stands for a result that has no such count.
LessonResultPanel::Inputs scored(std::optional<int> correct, std::optional<int> total) {
    LessonResultPanel::Inputs in;
    in.title = QStringLiteral("Spelling");
    in.correct = correct;
    in.total = total;
    return in;
}

} // namespace

TEST_F(LessonResults, ThePanelScoresHeadlinesAndMetrics) {
    struct Case {
        const char* name;
        std::optional<int> correct, total;
        std::optional<QString> metric;
        bool afrikaans;
        QStringList metrics;
        std::optional<double> bar;
        QString headline, message;
    };
    const QString keep = QStringLiteral("Keep growing!");
    const QString little = QStringLiteral("A little practice. A little progress. You’ve got this!");
    // For 7 of 10 the bar is at 0.7 and the accuracy reads 70.0%. For 12 of 10 both stop at full,
    // but the count stays as given and the headline is not the one for a perfect score. A total of
    // 0 gives no accuracy and no bar, so nothing is divided by it, and a missing correct count
    // does the same.
    const std::vector<Case> cases{
        {"seven of ten",
         7,
         10,
         std::nullopt,
         false,
         {"7 / 10|Correct", "70.0%|Accuracy"},
         0.7,
         keep,
         little},
        {"all right",
         10,
         10,
         std::nullopt,
         false,
         {"10 / 10|Correct", "100.0%|Accuracy"},
         1.0,
         "Moo-velous!",
         "Every answer correct. Great focus!"},
        {"all right in Afrikaans",
         10,
         10,
         std::nullopt,
         true,
         {"10 / 10|Korrek", "100.0%|Akkuraatheid"},
         1.0,
         "Koei-tasties!",
         "Elke antwoord reg. Mooi gekonsentreer!"},
        {"nothing scored",
         0,
         0,
         QStringLiteral("142 WPM"),
         false,
         {"142 WPM|Speed"},
         std::nullopt,
         keep,
         little},
        {"no correct count", std::nullopt, 10, std::nullopt, false, {}, std::nullopt, keep, little},
        {"more right than asked",
         12,
         10,
         std::nullopt,
         false,
         {"12 / 10|Correct", "100.0%|Accuracy"},
         1.0,
         keep,
         little},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = scored(c.correct, c.total);
        in.afrikaans = c.afrikaans;
        // The label is set together with its value, so the cases without a metric leave both
        // unset.
        if (c.metric) {
            in.metricValue = c.metric;
            in.metricLabel = QStringLiteral("Speed");
        }
        LessonResultPanel panel(in);
        // Each metric is read as "value|label" in the order shown, so wording and order are
        // checked together.
        EXPECT_EQ(panel.metrics(), c.metrics);
        EXPECT_EQ(panel.barValue(), c.bar);
        EXPECT_EQ(panel.headlineText(), c.headline);
        EXPECT_EQ(panel.messageText(), c.message);
    }
    // Given texts win over the defaults, even for a perfect score.
    auto in = scored(3, 3);
    in.headline = QStringLiteral("Eyes on the prize!");
    in.message = QStringLiteral("Done.");
    LessonResultPanel given(in);
    EXPECT_EQ(given.headlineText(), u"Eyes on the prize!");
    EXPECT_EQ(given.messageText(), u"Done.");
}

TEST_F(LessonResults, TheRewardAreaShowsTheFeedbackOverTheStatusLine) {
    // The same inputs gain one thing at a time. The status text stays set throughout, which is
    // what makes the later panels show that feedback takes its place.
    auto in = scored(1, 2);
    in.statusText = QStringLiteral("Saved");
    LessonResultPanel plain(in);
    EXPECT_EQ(plain.rewardLine(), u"Saved");

    in.rewardFeedback = SectionRewardFeedback(QStringLiteral("Practice only: no rewards"));
    LessonResultPanel withFeedback(in);
    EXPECT_EQ(withFeedback.rewardLine(), u"Practice only: no rewards");
    // The texts of the whole panel are gathered because rewardLine reports one line; a status
    // label left elsewhere would not show there.
    QStringList shown;
    for (auto* label : withFeedback.findChildren<QLabel*>())
        shown << label->text();
    EXPECT_FALSE(shown.contains(QStringLiteral("Saved")));
    // Nothing earned and nothing pending: the message alone.
    QWidget* content = withFeedback.rewardArea()->content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->findChildren<QWidget*>(QStringLiteral("sectionRewardBurst")).size(), 0);
    EXPECT_EQ(content->findChildren<QWidget*>(QStringLiteral("sectionPendingRewards")).size(), 0);
    // One label means that the message has no heading or caption beside it.
    EXPECT_EQ(content->findChildren<QLabel*>().size(), 1);

    // An estimate shows its pending chips above its message.
    in.rewardFeedback =
        SectionRewardFeedback::pending(QStringLiteral("Saved on this device"), 8, 500);
    // The chips are looked for inside the reward area's content and not in the whole panel, so
    // they must be in that place.
    LessonResultPanel pending(in);
    EXPECT_EQ(pending.rewardArea()
                  ->content()
                  ->findChildren<QWidget*>(QStringLiteral("sectionPendingRewards"))
                  .size(),
              1);
}

// The change from side by side to stacked is checked on both sides of its edge, which moves with
// the text scale.
TEST_F(LessonResults, ScoreBoxesStackOnNarrowOrLargeTextScreens) {
    struct Case {
        int width;
        double scale;
        bool side;
    };
    // At scale 1.0 the boxes stack at 259 pixels and stand side by side at 260. At scale 1.5 the
    // same 260 is too narrow, while 400 is enough at 1.4.
    for (const Case& c : std::vector<Case>{
             {259, 1.0, false}, {260, 1.0, true}, {260, 1.5, false}, {400, 1.4, true}}) {
        SCOPED_TRACE(c.width);
        // Set before the panel is built, so the panel takes its text sizes from this scale from
        // the start.
        platform::overrideUiSettings(c.scale, true);
        LessonResultPanel panel(scored(7, 10));
        // The boxes get the panel's width less its padding and border.
        panel.resize(c.width + 44, 900);
        panel.show();
        test::pump(5);
        // The 44 pixels above are a first guess; this corrects the remainder from what was
        // measured. If the boxes came out at 257 for a wanted 259, the panel grows by 2.
        panel.resize(panel.width() + c.width - panel.scoreBoxesWidth(), 900);
        test::pump(5);
        // The edge is one pixel wide, so a width that is off by one would test the wrong side. The
        // case stops here if the correction did not land exactly.
        ASSERT_EQ(panel.scoreBoxesWidth(), c.width);
        EXPECT_EQ(panel.scoreBoxesSideBySide(), c.side);
    }
}

TEST_F(LessonResults, ThePictureScalesInUnlessMotionIsReduced) {
    // Under the fixture's reduced motion the picture has its full size at once, with no events
    // pumped.
    LessonResultPanel still(scored(1, 1));
    still.show();
    EXPECT_EQ(still.pictureScale(), 1.0);
    // Changed before the second panel is built; the first one was already checked.
    platform::overrideUiSettings(1.0, false);
    LessonResultPanel moving(scored(1, 1));
    moving.show();
    // Read straight after show, before the event loop has moved the animation on, so the scale
    // must still be well below 1.
    EXPECT_LT(moving.pictureScale(), 0.9);
    // The wait ends as soon as the full size is reached and fails after two seconds.
    EXPECT_TRUE(test::waitUntil([&] { return moving.pictureScale() == 1.0; }, 2000));
}

TEST_F(LessonResults, AnActionIsBusyWhileItRunsAndFreeAfterAFailure) {
    // The gate keeps the action's work unfinished for as long as the test needs to look at the
    // busy state.
    auto gate = std::make_shared<async::Gate>();
    LessonResultAction action(QStringLiteral("Back to lesson"),
                              [gate]() -> QCoro::Task<void> { co_await gate->wait(); });
    // The task runs up to the closed gate before press returns, so the button is already busy on
    // the next line. A disabled button cannot be clicked a second time while its work runs.
    auto pressing = action.press();
    EXPECT_TRUE(action.running());
    EXPECT_FALSE(action.isEnabled());
    gate->open();
    // Opening the gate lets the work go on; running the task to its end makes sure the button has
    // been released before it is checked.
    test::runTask(std::move(pressing));
    EXPECT_FALSE(action.running());
    EXPECT_TRUE(action.isEnabled());

    LessonResultAction broken(
        QStringLiteral("Retry"), [] { return failing(); }, {}, true);
    // The error reaches whoever awaits the press, yet the button is released on the way out, so a
    // failed save can be tried again.
    EXPECT_THROW(test::runTask(broken.press()), std::runtime_error);
    EXPECT_FALSE(broken.running());
    EXPECT_TRUE(broken.isEnabled());
}

TEST_F(LessonResults, TheResultDialogClosesFromItsAction) {
    ui::applyApplicationTheme(ui::ThemeOptions{});
    Page page;
    auto count = std::make_shared<int>(0);
    // The pointer clears itself if the panel is deleted, so the check below tells whether the
    // panel was both built and still there.
    QPointer<LessonResultPanel> shown;
    // The builder receives the function that closes the dialog and hands it to the panel's closing
    // action; the panel itself does not know that it is in a dialog.
    auto running =
        counted(play::showLessonResultDialog(&page,
                                             [&shown](std::function<void()> close) {
                                                 auto in = scored(7, 10);
                                                 in.actions = {LessonResultAction::closing(
                                                     QStringLiteral("Back to lesson"), close)};
                                                 shown = new LessonResultPanel(in);
                                                 return shown.data();
                                             }),
                count);
    // Gives the dialog time to appear and lay itself out before its buttons are measured.
    test::pump(20);
    ASSERT_TRUE(shown);
    EXPECT_EQ(test::clippedButtons(&page), QStringList());
    picture(&page, QStringLiteral("lesson_result_dialog.png"));
    // A press beside the panel does not close it.
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("lessonResultDialog")),
                      Qt::LeftButton, {}, QPoint(3, 3));
    // Gives a close that was set off by mistake the time to finish, so that a count of 0 means
    // something.
    test::pump(10);
    EXPECT_EQ(*count, 0);
    auto* back = shown->findChild<LessonResultAction*>();
    QTest::mouseClick(back, Qt::LeftButton);
    // The dialog's task ends through the event loop, so the count is waited for and not read at
    // once.
    EXPECT_TRUE(test::waitUntil([&] { return *count == 1; }, 2000));
}

// A result too tall for a 1280 by 720 window scrolls as little as shows the action that leads
// on, as a page, as a result dialog and as the lesson's celebration.
TEST_F(LessonResults, ATallResultKeepsItsClosingActionOnScreen) {
    ui::applyApplicationTheme(ui::ThemeOptions{});
    // Builds a panel with a status line, extra details and two actions to make it too tall. It has
    // the shape that the result dialog expects of its builder, so the page case and the dialog
    // case share it.
    const auto tallPanel = [](std::function<void()> close) {
        auto in = scored(3, 10);
        in.statusText = QStringLiteral("Reward confirmation pending");
        auto* details = new QLabel(QStringLiteral("Review your answers"));
        details->setMinimumHeight(80);
        in.details = details;
        // The first action does nothing when pressed, and the closing one comes last, so it is the
        // one furthest down and first to be pushed off the screen.
        in.actions = {new LessonResultAction(
                          QStringLiteral("Practise the tricky words"),
                          []() -> QCoro::Task<void> { co_return; }, {}, true),
                      LessonResultAction::closing(QStringLiteral("Back to lesson"), close)};
        // The name is how the case table finds this action among the page's children.
        in.actions.last()->setObjectName(QStringLiteral("backToLesson"));
        return new LessonResultPanel(in);
    };
    // Fills in the optional parts of the celebration, such as the unlock message, highlights,
    // details and waiting sections, because each adds to its height.
    const auto celebration = [](std::function<void()> close) {
        LessonCelebration::Inputs in;
        in.lessonXp = 40;
        in.accuracy = 80;
        in.reward = QVariantMap{{"pendingXp", 40},      {"pendingRazurUnits", 2000},
                                {"pendingSections", 2}, {"eligible", true},
                                {"base", 10},           {"accuracyBonus", 20},
                                {"levelBonus", 25},     {"capped", true}};
        in.unlockMessage = QStringLiteral("Level 4 unlocked!");
        in.highlights = {QStringLiteral("Fast reader")};
        in.details = {{QStringLiteral("Reading"), QStringLiteral("142 WPM")}};
        // The celebration's own button closes the dialog through this, as the closing action does
        // for the panel.
        in.onDone = close;
        return in;
    };
    struct Case {
        const char* name;
        // Puts the result on the page and returns a task: for a dialog it ends at closing, for the
        // plain page it is over at once.
        std::function<QCoro::Task<void>(QWidget*)> show;
        const char* action;
        bool dialog;
    };
    const std::vector<Case> cases{
        {"page",
         [&](QWidget* page) -> QCoro::Task<void> {
             // The panel gets an empty close function here, as there is no dialog to close; the
             // dialog flag below keeps the test from pressing the action.
             auto* body = new play::LessonScaffold(
                 new play::LessonAdventureBackdrop(new play::LessonViewport(tallPanel({}), 620)),
                 play::LessonScaffold::topBarWithTitle(QStringLiteral("Spelling Test Results")));
             page->layout()->addWidget(body);
             co_return;
         },
         "backToLesson", false},
        {"result dialog",
         [&](QWidget* page) { return play::showLessonResultDialog(page, tallPanel); },
         "backToLesson", true},
        {"celebration",
         [&](QWidget* page) { return play::showLessonCelebration(page, celebration); },
         "celebrationDone", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        // The hidden field takes no room in the layout, so the page case has the whole window for
        // the result.
        page.field->hide();
        page.resize(1280, 720);
        auto shown = c.show(&page);
        test::pump(50);
        auto* action = page.findChild<QWidget*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        // A page may hold several scroll areas, so the one that has the action inside it is
        // picked; the others say nothing about whether it can be seen.
        QScrollArea* scrolled = nullptr;
        for (auto* area : page.findChildren<QScrollArea*>())
            if (area->isAncestorOf(action))
                scrolled = area;
        ASSERT_NE(scrolled, nullptr);
        // If everything fitted, the action would be visible without any scrolling and the next
        // check would prove nothing.
        EXPECT_GT(scrolled->verticalScrollBar()->maximum(), 0) << "fits; nothing to keep";
        EXPECT_TRUE(test::shownWhole(action));
        // A dialog's task would wait for ever without this press. The page's task has already
        // ended.
        if (c.dialog)
            QTest::mouseClick(action, Qt::LeftButton);
        // The dialog is closed completely before the page it sits on is destroyed at the end of
        // the loop body.
        test::runTask(std::move(shown));
    }
}

TEST_F(LessonResults, WordFeedbackTexts) {
    struct Case {
        bool correct;
        const char* answer;
        bool last;
        bool afrikaans;
        QStringList texts;
    };
    // A right answer leaves out the "You spelled" part, even when the answer is empty. A wrong and
    // empty one shows "No answer" in that place. The last word changes the button from "Next word"
    // to "See results", in both languages.
    const std::vector<Case> cases{
        {true,
         "cat",
         false,
         false,
         {"Well spelled!", "Correct word", "cat", "Next word", "Press Enter or tap to continue"}},
        {true,
         "",
         true,
         false,
         {"Well spelled!", "Correct word", "cat", "See results", "Press Enter or tap to continue"}},
        {false,
         "kat",
         false,
         false,
         {"Keep practising!", "Correct word", "cat", "You spelled", "kat", "Next word",
          "Press Enter or tap to continue"}},
        {false,
         "",
         true,
         false,
         {"Keep practising!", "Correct word", "cat", "You spelled", "No answer", "See results",
          "Press Enter or tap to continue"}},
        {false,
         "",
         false,
         true,
         {"Hou aan oefen!", "Korrekte woord", "cat", "Jy het gespel", "Geen antwoord",
          "Volgende woord", "Druk Enter of tik om voort te gaan"}},
        {true,
         "cat",
         true,
         true,
         {"Mooi gespel!", "Korrekte woord", "cat", "Sien uitslae",
          "Druk Enter of tik om voort te gaan"}},
    };
    for (const Case& c : cases) {
        // The card is built directly, without a dialog and with an empty second argument, since
        // nothing is pressed here.
        play::LessonWordFeedback card(
            {c.correct, QStringLiteral("cat"), QString::fromUtf8(c.answer), c.last, c.afrikaans},
            {});
        QStringList texts;
        // Labels and buttons are gathered in one walk over the widget tree, so the list also
        // checks their order; two separate searches would lose where the button stands. Labels
        // without text are passed over.
        for (QWidget* w : card.findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
                texts << l->text();
            else if (auto* b = qobject_cast<QPushButton*>(w))
                texts << b->text();
        }
        EXPECT_EQ(texts, c.texts) << c.correct << c.answer << c.last << c.afrikaans;
    }
}

// The count and the page's Enter presses run on through the three blocks, so the expected numbers
// build up: the dialogs bring the count to 1, 2 and 3, and the presses that reach the page bring
// enters to 1 and then 2.
TEST_F(LessonResults, WordFeedbackKeepsEnterFromThePage) {
    ui::applyApplicationTheme(ui::ThemeOptions{});
    Page page;
    auto count = std::make_shared<int>(0);
    {
        // Two quick presses close it once; neither reaches the page.
        auto running = counted(play::showLessonWordFeedback(
                                   &page, {false, QStringLiteral("cat"), QString(), false, false}),
                               count);
        test::pump(10);
        auto* dialog = page.findChild<QWidget*>(QStringLiteral("lessonWordFeedbackDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(test::clippedButtons(dialog), QStringList());
        picture(&page, QStringLiteral("lesson_word_feedback.png"));
        // Escape and a press beside it do nothing.
        sendKey(&page, QEvent::KeyPress, Qt::Key_Escape, false);
        // The point lies in the corner of the dialog's widget, away from the card in its middle.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        test::pump(10);
        EXPECT_EQ(*count, 0);
        // This press closes the dialog; the keypad's Enter follows with no pump in between, so it
        // arrives while the closing is still under way. That is the press that could slip through
        // to the page.
        sendKey(&page, QEvent::KeyPress, Qt::Key_Return, false);
        sendKey(&page, QEvent::KeyRelease, Qt::Key_Return, false);
        sendKey(&page, QEvent::KeyPress, Qt::Key_Enter, false);
        sendKey(&page, QEvent::KeyRelease, Qt::Key_Enter, false);
        EXPECT_TRUE(test::waitUntil([&] { return *count == 1; }, 2000));
        EXPECT_EQ(page.enters, 0);
        // The field has the focus back, so a learner can type the next word without a click.
        EXPECT_EQ(page.focusWidget(), page.field);
        // A second close would come through the event loop a little later, so the count is read
        // again after a pause.
        test::pump(300);
        EXPECT_EQ(*count, 1);
    }
    {
        // Enter held down: its repeats and its release stay away from the page, however long.
        auto running =
            counted(play::showLessonWordFeedback(
                        &page, {true, QStringLiteral("cat"), QStringLiteral("cat"), true, false}),
                    count);
        test::pump(10);
        // The key goes down here and is not let go until after the loop below, so the dialog
        // closes while it is still held.
        sendKey(&page, QEvent::KeyPress, Qt::Key_Return, false);
        EXPECT_TRUE(test::waitUntil([&] { return *count == 2; }, 2000));
        // A held key arrives as pairs of release and press marked as repeats. Five pairs 80 ms
        // apart go on for about 400 ms after the dialog has closed.
        for (int i = 0; i < 5; ++i) {
            sendKey(&page, QEvent::KeyRelease, Qt::Key_Return, true);
            sendKey(&page, QEvent::KeyPress, Qt::Key_Return, true);
            test::pump(80);
        }
        // This is the real release, without the repeat mark, and it ends the time in which the key
        // is kept from the page.
        sendKey(&page, QEvent::KeyRelease, Qt::Key_Return, false);
        EXPECT_EQ(page.enters, 0);
        // The next press belongs to the page again.
        test::pump(50);
        sendKey(&page, QEvent::KeyPress, Qt::Key_Return, false);
        // One press counted means that the held key added none and that the new press was not
        // swallowed.
        EXPECT_EQ(page.enters, 1);
    }
    {
        // A tap on the button closes it; Enter pressed later reaches the page.
        auto running = counted(play::showLessonWordFeedback(
                                   &page, {true, QStringLiteral("cat"), QString(), false, false}),
                               count);
        test::pump(10);
        // Buttons of dialogs closed earlier may still be among the page's children, so the visible
        // one is taken.
        QPushButton* button = nullptr;
        for (auto* b : page.findChildren<QPushButton*>(QStringLiteral("wordFeedbackContinue")))
            if (b->isVisible())
                button = b;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return *count == 3; }, 2000));
        // After a tap no key is being held, so once the dialog has gone the page must get the next
        // Enter straight away, with nothing left behind that swallows it.
        test::pump(300);
        sendKey(&page, QEvent::KeyPress, Qt::Key_Return, false);
        EXPECT_EQ(page.enters, 2);
        // The Enter went to the page and did not end another dialog, so the count stays where the
        // tap left it.
        EXPECT_EQ(*count, 3);
    }
}

TEST_F(LessonResults, RewardStatusTexts) {
    // The status is a QVariant because it may be absent or of another type in the reward map.
    struct Case {
        QVariant status;
        const char* text;
    };
    // Known codes become sentences and an unknown text is shown as it came, so a new code is at
    // least visible. An invalid value and the number 3 are not text and both fall back to the
    // pending wording.
    for (const Case& c :
         std::vector<Case>{{QStringLiteral("eligible"), "Completion reward confirmed"},
                           {QStringLiteral("capped"),
                            "Your daily or monthly Razur limit applied. XP still counts."},
                           {QStringLiteral("content_already_rewarded_today"),
                            "This lesson content already earned rewards today."},
                           {QStringLiteral("completion_already_processed"),
                            "This completion was already rewarded."},
                           {QStringLiteral("new_server_code"), "new_server_code"},
                           {QVariant(), "Reward confirmation pending"},
                           {QVariant(3), "Reward confirmation pending"}})
        EXPECT_EQ(play::lessonRewardStatusText(c.status), QString::fromUtf8(c.text));
}

TEST_F(LessonResults, TheCelebrationReadsTheRewardSummary) {
    using Map = QVariantMap;
    // The present texts must appear word for word as whole entries of the card's list, and the
    // absent ones must not. A text that merely contains one of them does not count.
    struct Case {
        const char* name;
        // No map and an empty map are different inputs, and the table has a case for each.
        std::optional<Map> reward;
        double accuracy;
        QStringList present;
        QStringList absent;
    };
    const QString pendingHeading = QStringLiteral("Estimated rewards");
    // In the current scheme 1500 units read +1.5 Razur; units of 0 read +0, but missing units give
    // no amount. In the older one 45.7 is cut to +45. A pendingSections of 2.9 counts as 2, and 1
    // takes the singular. An accuracy of 66.5 rounds to 67%. The text "true" does not count as
    // eligible, and the level bonus line reads +25 even where the map says 3.
    const std::vector<Case> cases{
        {"no reward map",
         std::nullopt,
         80,
         {"Razur awaiting sync", "80% accuracy", "+40 lesson XP"},
         {"Confirmed Razur", "Lesson +", "+40 confirmed XP",
          "Complete every activity with recorded answers to earn lesson Razur."}},
        {"current scheme",
         Map{{"newScheme", true}, {"awardedUnits", 1500}, {"status", "eligible"}},
         80,
         {"+1.5 Razur", "Completion reward confirmed"},
         {"Razur awaiting sync"}},
        {"current scheme without units",
         Map{{"newScheme", true}, {"status", "capped"}},
         80,
         {"Your daily or monthly Razur limit applied. XP still counts."},
         {"+0 Razur"}},
        {"unknown status",
         Map{{"newScheme", true}, {"awardedUnits", 0}, {"status", "brand_new"}},
         80,
         {"+0 Razur", "brand_new"},
         {}},
        {"missing status", Map{{"newScheme", true}}, 80, {"Reward confirmation pending"}, {}},
        {"one section waiting",
         Map{{"pendingSections", 1}},
         80,
         {"1 section awaiting reward confirmation"},
         {"1 sections awaiting reward confirmation"}},
        {"two sections waiting",
         Map{{"pendingSections", 2.9}},
         80,
         {"2 sections awaiting reward confirmation"},
         {}},
        {"pending Razur only",
         Map{{"pendingXp", 0}, {"pendingRazurUnits", 250}},
         80,
         {"Confirmed Razur", "+40 confirmed XP"},
         {"+40 lesson XP"}},
        {"completion only",
         Map{{"completionOnly", true}},
         66.5,
         {"+40 lesson XP"},
         {"67% accuracy"}},
        {"rounded accuracy", Map{}, 66.5, {"67% accuracy"}, {}},
        {"older scheme, eligible",
         Map{{"awarded", 45.7},
             {"eligible", true},
             {"base", 10},
             {"accuracyBonus", 20},
             {"levelBonus", 3},
             {"capped", true}},
         90,
         {"+45 Razur", "Lesson +10  •  Accuracy +20", "New level bonus +25!",
          "Today’s 100 lesson Razur limit applied."},
         {"Complete every activity with recorded answers to earn lesson Razur."}},
        {"older scheme, not eligible",
         Map{{"awarded", 0}, {"eligible", "true"}},
         90,
         {"+0 Razur", "Complete every activity with recorded answers to earn lesson Razur."},
         {"New level bonus +25!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonCelebrationInputs in;
        // The same 40 XP goes into every case, so the wording alone changes: "lesson XP" normally,
        // "confirmed XP" once something is pending.
        in.lessonXp = 40;
        in.accuracy = c.accuracy;
        in.reward = c.reward;
        LessonCelebration card(in);
        const QStringList texts = card.texts();
        for (const QString& t : c.present)
            EXPECT_TRUE(texts.contains(t))
                << t.toStdString() << " in " << texts.join('|').toStdString();
        for (const QString& t : c.absent)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        // Chips are expected from 1 pending XP or from any units above 0. The case with 0 XP and
        // 250 units therefore has them, and the empty map does not.
        const bool pending = c.reward && (c.reward->value("pendingXp").toInt() >= 1 ||
                                          c.reward->value("pendingRazurUnits").toInt() > 0);
        EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("sectionPendingRewards")).size(),
                  pending ? 1 : 0);
        // At most one line stands for the waiting sections, however many there are; a missing
        // entry reads as 0 and gives none.
        EXPECT_EQ(card.findChildren<QWidget*>(QStringLiteral("celebrationPendingSections")).size(),
                  c.reward && c.reward->value("pendingSections").toDouble() >= 1 ? 1 : 0);
    }
    // No reward and no submission are given here, so the card must speak of a lesson kept on the
    // device and of results still to be sent.
    LessonCelebrationInputs saved;
    saved.details = {{QStringLiteral("Reading"), QStringLiteral("142 WPM")}};
    // Two highlights, because the line to be found joins them with a bullet.
    saved.highlights = {QStringLiteral("Fast reader"), QStringLiteral("Perfect spelling")};
    saved.unlockMessage = QStringLiteral("Level 4 unlocked!");
    LessonCelebration card(saved);
    const QStringList texts = card.texts();
    for (const char* t :
         {"Lesson saved on this device", "Level 4 unlocked!", "Fast reader • Perfect spelling",
          "My lesson results",
          "We’ll send your results when you’re connected. Razur is confirmed after syncing."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
}

TEST_F(LessonResults, ConfettiFallsOnceAndNotUnderReducedMotion) {
    ui::applyApplicationTheme(ui::ThemeOptions{});
    {
        // This part still runs under the fixture's reduced motion; the override further down
        // applies to the card built after it.
        Page page;
        auto done = std::make_shared<int>(0);
        auto running = counted(play::showLessonCelebration(&page,
                                                           [](std::function<void()> close) {
                                                               LessonCelebrationInputs in;
                                                               in.submitted = true;
                                                               in.onDone = close;
                                                               return in;
                                                           }),
                               done);
        test::pump(10);
        auto* card = page.findChild<LessonCelebration*>();
        ASSERT_NE(card, nullptr);
        // The confetti is not running and its value is 1.0, the same state as after a complete
        // fall, so the painter has nothing to show.
        EXPECT_FALSE(card->confettiRunning());
        EXPECT_EQ(card->confettiValue(), 1.0);
        EXPECT_EQ(test::clippedButtons(&page), QStringList());
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("celebrationDone")),
                          Qt::LeftButton);
        // The button still ends the dialog when there is no animation to wait for.
        EXPECT_TRUE(test::waitUntil([&] { return *done == 1; }, 2000));
    }
    // Comes before the second card is built, so that this one is allowed to move.
    platform::overrideUiSettings(1.0, false);
    LessonCelebrationInputs in;
    in.submitted = true;
    in.lessonXp = 60;
    in.accuracy = 92;
    in.reward = QVariantMap{{"newScheme", true}, {"awardedUnits", 2500}, {"status", "eligible"}};
    LessonCelebration card(in);
    // The card stands alone with no layout around it, so it is given the height its wrapped texts
    // need at this width.
    card.resize(560, card.heightForWidth(560));
    card.show();
    EXPECT_TRUE(card.confettiRunning());
    // Half a second in, the value must be strictly between its ends, which shows a fall under way
    // and not a jump.
    test::pump(500);
    EXPECT_GT(card.confettiValue(), 0.0);
    EXPECT_LT(card.confettiValue(), 1.0);
    picture(&card, QStringLiteral("lesson_celebration.png"));
    // Once it has stopped, the value stays at its end and does not go back to the start for
    // another round.
    EXPECT_TRUE(test::waitUntil([&] { return !card.confettiRunning(); }, 4000));
    EXPECT_EQ(card.confettiValue(), 1.0);

    // The painter draws nothing at the end and its pieces while it runs.
    QImage frame(400, 400, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so both this one and the one it is compared with are
    // cleared first.
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    LessonCelebration::paintConfetti(p, frame.size(), 1.0);
    // The painter is ended before the image is compared and before a second painter opens on it,
    // since an image takes one painter at a time.
    p.end();
    EXPECT_EQ(frame, [] {
        QImage empty(400, 400, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
    QPainter q(&frame);
    // The value 0.0 is the start of the fall, when the pieces are drawn.
    LessonCelebration::paintConfetti(q, frame.size(), 0.0);
    q.end();
    // Looks at one pixel that a piece covers at the start, so a new arrangement of the pieces may
    // need another point here.
    EXPECT_NE(frame.pixelColor(200, 100).alpha(), 0);
}

// The guide's sheets name colours Qt can read: a sheet it cannot parse is dropped whole, and the
// card loses its navy field and the note its dimmed white.
TEST_F(LessonResults, TheRazurGuideDrawsItsOwnColours) {
    play::LessonRazurGuide guide;
    guide.resize(480, 200);
    // Applies the style sheets without showing the widget; until then the colours are not the
    // sheet's.
    guide.ensurePolished();
    // The note is found by how its text begins, so rewording it means changing this search as
    // well.
    QLabel* note = nullptr;
    for (auto* label : guide.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("New reading level")))
            note = label;
    ASSERT_NE(note, nullptr);
    // The note is polished separately, because its palette is read directly below and has to hold
    // the sheet's colour by then.
    note->ensurePolished();
    // White with an alpha of 178 out of 255, about 70 percent. Were the sheet dropped, the label
    // would have its inherited colour.
    EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(255, 255, 255, 178));
    const QImage picture = guide.grab().toImage();
    // Takes the pixel in the middle, 8 above the lower edge, where the card's field shows and no
    // text is expected to cover it.
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() - 8)).name(),
              QStringLiteral("#0b1033"));
}
