/*
 * Runs the spelling screen inside a navigator and widget tree, from the route arguments going in
 * to the value the route closes with. The fixture pushes a blank page, then the spelling route,
 * and fires the session's timers by hand, so a test decides when a word appears and when typing
 * may start. Answers go through the real field and buttons, found by object name. The outcome is
 * read from the visible text, the session state, the results table and the route's payload.
 */
#include "app/core/errors.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/spelling/spelling_screen.h"
#include "app/ui/navigator.h"
#include "tests/spelling/spelling_fixture.h"
#include "tests/support/section_arguments.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace tessaly;
using namespace tessaly::spelling;
using namespace tessaly::spelling::test;

namespace {

// "/spelling" on a navigator over the fixture's database, assets and timers.
struct Screen : SpellingFixture {
    std::shared_ptr<SpellingServices> spellingServices = std::make_shared<SpellingServices>();
    app::Navigator* nav = nullptr;
    std::unique_ptr<tessaly::test::WidgetHarness> harness;
    app::RouteHandle route;
    // Counts each run of the section callback, failing ones too, because the count goes up before
    // the throw.
    int sectionCalls = 0;
    bool sectionFails = false;

    void SetUp() override {
        SpellingFixture::SetUp();
        spellingServices->session = services();
        auto* navigator = new app::Navigator([this](const app::RouteSettings& r) -> QWidget* {
            if (r.name == u"/spelling")
                return new SpellingScreen(spellingServices, r.arguments.toMap());
            return nullptr;
        });
        harness = std::make_unique<tessaly::test::WidgetHarness>(navigator, QSize(1100, 800));
        nav = navigator;
        nav->push([] { return new QWidget; }, s("lesson"));
    }
    void TearDown() override {
        // The widgets go first, while the database and timers that the screen works with are still
        // in place.
        harness.reset();
        SpellingFixture::TearDown();
    }

    // Gives the key and value under which a lesson passes its section callback, ready for a map
    // initialiser. sectionFails is read when the callback runs, so a test may set it after
    // building the arguments.
    std::pair<QString, QVariant> completion() {
        return tessaly::test::sectionCompletionEntry(
            [this]() -> QCoro::Task<gamification::SectionRewardFeedback> {
                ++sectionCalls;
                if (sectionFails)
                    throw TessalyException(s("offline"));
                co_return gamification::SectionRewardFeedback(s("Spelling saved"));
            });
    }
    // Words, when given, are written as the LEVEL1 list of TOM, so they matter only if the
    // arguments name that story. Loading is waited for only when there is a session: without a
    // story session() is null. The result is null if the page on top is not a spelling screen.
    SpellingScreen* open(QVariantMap args, const QStringList& words = {}) {
        if (!words.isEmpty())
            writeAsset(s("assets/LEVEL1/TOM.SPL"), listOf(words));
        route = nav->pushNamed(s("/spelling"), args);
        auto* screen = qobject_cast<SpellingScreen*>(nav->currentPage());
        if (screen && screen->session())
            EXPECT_TRUE(tessaly::test::waitUntil(
                [screen] { return !screen->session()->state().isLoading; }));
        return screen;
    }
    QVariantMap lessonArgs(QVariantMap extra = {}) {
        QVariantMap a{{s("story"), s("TOM")},
                      {s("student_slug"), s("ana")},
                      {s("session_id"), s("lesson-1")},
                      completion()};
        // Extras go in last and replace a default with the same key: a story of NOPE takes the
        // place of TOM.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        return a;
    }
    // A button can exist while hidden, so the first visible one is taken. Null means that none is
    // showing, which tests also use to prove a button absent.
    QPushButton* visibleButton(const QString& name) {
        for (auto* b : harness->widget()->findChildren<QPushButton*>(name))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    // Fires the pause and the flash, types the answer, checks it and closes the feedback.
    void answer(SpellingScreen* screen, const QString& typed) {
        // Nothing is fired once typing is open, so a word already flashed by hand is left alone.
        // The loop also ends when fire() returns false, so it cannot spin with no timer pending.
        while (!screen->session()->state().inputPhase && timers->fire())
            tessaly::test::pump(1);
        tessaly::test::pump(5);
        auto* field = screen->findChild<QLineEdit*>(s("lesson-answer-field"));
        ASSERT_NE(field, nullptr);
        field->setText(typed);
        QTest::mouseClick(screen->findChild<QPushButton*>(s("lesson-check-button")),
                          Qt::LeftButton);
        const bool shown = tessaly::test::waitUntil(
            [this] { return visibleButton(s("wordFeedbackContinue")) != nullptr; }, 3000);
        if (!shown) {
            // Lists the likely widgets before the fatal check below, to help show why the dialog
            // did not open. The fragment "eedback" matches the word with a capital or a small
            // first letter.
            for (auto* w : QApplication::allWidgets())
                if (w->objectName().contains(s("eedback")) || w->objectName().contains(s("answer")))
                    ADD_FAILURE() << w->objectName().toStdString() << " visible " << w->isVisible();
            ADD_FAILURE() << "feedbackOpen " << screen->feedbackOpen() << " index "
                          << screen->session()->state().currentWordIndex;
        }
        ASSERT_TRUE(shown);
        QTest::mouseClick(visibleButton(s("wordFeedbackContinue")), Qt::LeftButton);
        // The session sets no timer for the next word until the feedback is over, so a following
        // answer() must not begin before the dialog has closed.
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->feedbackOpen(); }));
    }
    void answerAll(SpellingScreen* screen, const QStringList& typed) {
        for (const QString& t : typed)
            answer(screen, t);
    }
    QVariantMap closedWith() {
        EXPECT_TRUE(tessaly::test::waitUntil([this] { return route.finished(); }));
        return tessaly::test::runTask(route.result()).toMap();
    }
    bool says(const char* text) { return harness->visibleText().contains(s(text)); }
};

} // namespace

TEST(SpellingArguments, TheRouteArgumentsAreReadAsTheTestNeedsThem) {
    // A value that is present but unusable, such as 1500.0 or "fast", gives the 2000 default even
    // though flashMs holds a good 700. A null value, by contrast, lets the lookup go on to
    // flashMs.
    const struct {
        const char* name;
        QVariantMap args;
        int flashMs;
    } cases[] = {
        {"text 1500", {{s("spellingMs"), s("1500")}}, 1500},
        {"integer", {{s("spellingMs"), 900}}, 900},
        {"real number", {{s("spellingMs"), 1500.0}, {s("flashMs"), 700}}, 2000},
        {"a word", {{s("spellingMs"), s("fast")}, {s("flashMs"), 700}}, 2000},
        {"null falls through", {{s("spellingMs"), QVariant()}, {s("flashMs"), 700}}, 700},
        {"ms last", {{s("ms"), s("1200")}}, 1200},
        {"none", {}, 2000},
    };
    for (const auto& c : cases) {
        QVariantMap a = c.args;
        a.insert(s("story"), s("TOM"));
        EXPECT_EQ(readSpellingArguments(a).session->flashMs, c.flashMs) << c.name;
    }
    // The number 3 becomes the text 3, a missing language becomes eng, and practice given as the
    // text true does not count as true. The empty slug inside student is filled from student_slug,
    // while the name beside it is kept.
    const SpellingRouteArguments read = readSpellingArguments(
        {{s("story"), s("TOM")},
         {s("level"), 3},
         {s("practice"), s("true")},
         {s("student"), QVariantMap{{s("slug"), s("")}, {s("name"), s("Ana")}}},
         {s("student_slug"), s("ana")}});
    EXPECT_EQ(read.session->level, s("3"));
    EXPECT_EQ(read.session->language, s("eng"));
    EXPECT_FALSE(read.session->practice);
    EXPECT_EQ(read.session->student.value(s("slug")), s("ana"));
    EXPECT_EQ(read.session->student.value(s("name")), s("Ana"));
    EXPECT_FALSE(read.session->sessionId);
    EXPECT_FALSE(readSpellingArguments({{s("story"), s("")}}).session);

    // Seven of ten right earns the happy video and six of ten does not, so the limit lies above 60
    // percent and no higher than 70. An empty list gets the unhappy one.
    EXPECT_EQ(spellingResultVideo(QList<bool>(7, true) + QList<bool>(3, false)),
              s("assets/png/happy_cow.mp4"));
    EXPECT_EQ(spellingResultVideo(QList<bool>(6, true) + QList<bool>(4, false)),
              s("assets/png/unhappy_cow.mp4"));
    EXPECT_EQ(spellingResultVideo({}), s("assets/png/unhappy_cow.mp4"));
    // The page check ignores case and outer spaces but does not take af-ZA, while the feedback
    // check does. The two can therefore differ for one learner.
    EXPECT_TRUE(spellingPageAfrikaans(s(" AFR ")));
    EXPECT_FALSE(spellingPageAfrikaans(s("af-ZA")));
    EXPECT_TRUE(spellingFeedbackAfrikaans(s("af-ZA")));
}

TEST_F(Screen, WithoutAStoryOnlyTheMissingTextShows) {
    SpellingScreen* screen = open({completion()});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->session(), nullptr);
    EXPECT_TRUE(says("Spelling session arguments missing"));
    EXPECT_EQ(sectionCalls, 0);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_TRUE(route.finished());
}

TEST_F(Screen, FlashAnswerFeedbackAndResultsInEnglish) {
    SpellingScreen* screen = open(lessonArgs(), {s("cat"), s("dog")});
    EXPECT_TRUE(says("Spelling Test"));
    EXPECT_TRUE(says("1 / 2"));
    EXPECT_TRUE(says("Watch \u2022 remember \u2022 spell"));
    // The first fire ends the pause and shows the word; the second, below, ends the flash and
    // opens typing. answer() then finds typing open and fires nothing for this word.
    timers->fire();
    tessaly::test::pump(5);
    auto* flash = screen->findChild<play::LessonFlashPanel*>(s("flashPanel"));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->shownWord(), s("cat"));
    timers->fire();
    tessaly::test::pump(5);
    EXPECT_TRUE(says("What did you see?"));
    EXPECT_TRUE(says("Check answer"));
    answer(screen, s("cat"));
    answer(screen, s("dgo"));
    EXPECT_TRUE(says("Spelling Test Results"));
    EXPECT_TRUE(says("Practise the tricky words"));
    EXPECT_TRUE(says("Back to lesson"));
    EXPECT_EQ(sectionCalls, 1);
    EXPECT_TRUE(tessaly::test::waitUntil([this] { return says("Spelling saved"); }));
    EXPECT_EQ(rows().size(), 1);

    // The redo round reports nothing more; the payload is that round's.
    QTest::mouseClick(visibleButton(s("redoAction")), Qt::LeftButton);
    // The redo round may start after the click has returned, and answering before redoMode is set
    // could meet the finished first round.
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->session()->state().redoMode; }));
    answer(screen, s("dog"));
    EXPECT_FALSE(says("Practise the tricky words"));
    EXPECT_EQ(sectionCalls, 1);
    QTest::mouseClick(visibleButton(s("backToLessonAction")), Qt::LeftButton);
    const QVariantMap payload = closedWith();
    EXPECT_EQ(payload.value(s("completed")), true);
    EXPECT_EQ(payload.value(s("section")), s("spelling"));
    // The payload counts the redo round alone, one of one, although the first round was one of
    // two. A run with a reward attempt reports its first round instead.
    EXPECT_EQ(payload.value(s("correctCount")), 1);
    EXPECT_EQ(payload.value(s("totalQuestions")), 1);
    EXPECT_EQ(payload.value(s("redoCompleted")), true);
    EXPECT_TRUE(payload.value(s("wrongItems")).toList().isEmpty());
}

TEST_F(Screen, AfZaHasEnglishPagesAndAnAfrikaansDialog) {
    SpellingScreen* screen = open(lessonArgs({{s("language"), s("af-ZA")}}), {s("kat")});
    EXPECT_FALSE(screen->afrikaans());
    while (!screen->session()->state().inputPhase && timers->fire()) {
    }
    tessaly::test::pump(5);
    EXPECT_TRUE(says("What did you see?"));
    // The steps of answer() are written out here because that helper would close the dialog whose
    // text is checked.
    auto* field = screen->findChild<QLineEdit*>(s("lesson-answer-field"));
    field->setText(s("kat"));
    QTest::mouseClick(screen->findChild<QPushButton*>(s("lesson-check-button")), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([this] { return says("Mooi gespel!"); }));
    EXPECT_TRUE(says("Sien uitslae"));
}

TEST_F(Screen, AfrikaansPagesForAfr) {
    SpellingScreen* screen = open(lessonArgs({{s("language"), s("afr")}}));
    EXPECT_TRUE(screen->afrikaans());
    EXPECT_TRUE(tessaly::test::waitUntil([this] { return says("Speltoets"); }));
}

TEST_F(Screen, ARewardRunReportsItsFirstRound) {
    QStringList words;
    for (int i = 1; i <= 10; ++i)
        words << QStringLiteral("word%1").arg(i);
    QVariantMap args = lessonArgs();
    args.remove(QString::fromLatin1(gamification::kSectionCompletedArgument.name));
    ui::putScreenArgument(args, gamification::kRewardAttemptArgument,
                          attempt(rewardSession(words)));
    SpellingScreen* screen = open(args);
    QStringList typed = words;
    // Indexes count from zero, so 2 and 7 spoil word3 and word8, leaving eight of ten right.
    typed[2] = s("wrd3");
    typed[7] = s("wodr8");
    answerAll(screen, typed);
    EXPECT_EQ(submits, 1);
    QTest::mouseClick(visibleButton(s("redoAction")), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->session()->state().redoMode; }));
    answerAll(screen, {s("word3"), s("word8")});
    // Back from the results goes back to the lesson.
    screen->requestBack();
    const QVariantMap payload = closedWith();
    // Both words were right in the redo round, yet the payload keeps the first round: 8 of 10,
    // with the wrong answers as they were typed.
    EXPECT_EQ(payload.value(s("correctCount")), 8);
    EXPECT_EQ(payload.value(s("totalQuestions")), 10);
    EXPECT_EQ(payload.value(s("redoCompleted")), true);
    const QVariantList wrong = payload.value(s("wrongItems")).toList();
    ASSERT_EQ(wrong.size(), 2);
    EXPECT_EQ(wrong[0].toMap().value(s("word")), s("word3"));
    EXPECT_EQ(wrong[0].toMap().value(s("answer")), s("wrd3"));
    EXPECT_EQ(wrong[1].toMap().value(s("word")), s("word8"));
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(Screen, AllRightShowsOnlyTheWayBack) {
    SpellingScreen* screen = open(lessonArgs(), {s("cat")});
    answer(screen, s("cat"));
    EXPECT_EQ(visibleButton(s("redoAction")), nullptr);
    EXPECT_NE(visibleButton(s("backToLessonAction")), nullptr);
}

TEST_F(Screen, AFailingSectionCallbackShowsThePendingTextAndStillCloses) {
    sectionFails = true;
    SpellingScreen* screen = open(lessonArgs(), {s("cat")});
    answer(screen, s("cat"));
    EXPECT_TRUE(tessaly::test::waitUntil(
        [this] { return says("Section save pending. Return to the lesson to retry."); }));
    QTest::mouseClick(visibleButton(s("backToLessonAction")), Qt::LeftButton);
    EXPECT_EQ(closedWith().value(s("correctCount")), 1);
}

TEST_F(Screen, MissingListsShowTheErrorAndBackClosesWithoutAPayload) {
    // No list is written for this story name, so the session ends with an error. Leaving from
    // there gives an invalid value, not a payload of zeros, so it differs from a completed
    // section.
    SpellingScreen* screen = open(lessonArgs({{s("story"), s("NOPE")}}));
    EXPECT_TRUE(says("Failed to load words: "));
    screen->requestBack();
    EXPECT_TRUE(route.finished());
    EXPECT_FALSE(tessaly::test::runTask(route.result()).isValid());
}

TEST_F(Screen, ARowThatCannotBeSavedIsReportedAndTheLessonGoesOn) {
    db.exec(s("CREATE TRIGGER refuse_spelling BEFORE INSERT ON results BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    SpellingScreen* screen = open(lessonArgs(), {s("cat")});
    answer(screen, s("cat"));
    // The first failed save stays quiet because one more try is still to come. completeSession()
    // makes that try, and its failure brings up the message.
    EXPECT_FALSE(says("Your spelling result could not be saved on this device."));
    tessaly::test::runTask(screen->session()->completeSession());
    tessaly::test::pump(5);
    EXPECT_TRUE(says("Your spelling result could not be saved on this device."));
    QTest::mouseClick(visibleButton(s("backToLessonAction")), Qt::LeftButton);
    EXPECT_EQ(closedWith().value(s("correctCount")), 1);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Screen, AnAnswerThatCannotBeJournalledStaysOpen) {
    QVariantMap args = lessonArgs();
    ui::putScreenArgument(args, gamification::kRewardAttemptArgument,
                          attempt(rewardSession({s("sun")})));
    SpellingScreen* screen = open(args);
    while (!screen->session()->state().inputPhase && timers->fire()) {
    }
    tessaly::test::pump(5);
    // The attempt was made under the first owner. Changing the scope now makes its journal refuse
    // the answer, so the word must stay open.
    scope = s(R"(["u2","t1","c1"])");
    auto* field = screen->findChild<QLineEdit*>(s("lesson-answer-field"));
    field->setText(s("sun"));
    QTest::mouseClick(screen->findChild<QPushButton*>(s("lesson-check-button")), Qt::LeftButton);
    // The expected outcome is that nothing changes, so there is no event to wait for; a fixed time
    // is allowed instead.
    tessaly::test::pump(50);
    EXPECT_EQ(screen->session()->state().currentWordIndex, 0);
    EXPECT_EQ(visibleButton(s("wordFeedbackContinue")), nullptr);
    EXPECT_NE(screen->findChild<QLineEdit*>(s("lesson-answer-field")), nullptr);
}

// With TESSALY_SCREENSHOT_DIR set, the pages of a short Afrikaans run are saved to look at.
TEST_F(Screen, PagesKeepTheirButtonsWholeAndCanBePictured) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    // Events are pumped first so that the layout has settled. Clipped buttons are checked on each
    // call and only the saving depends on the folder, so the test still checks something without
    // it.
    const auto picture = [&](const char* name) {
        tessaly::test::pump(20);
        EXPECT_TRUE(tessaly::test::clippedButtons(harness->widget()).isEmpty()) << name;
        if (folder.isEmpty())
            return;
        QPixmap shot = harness->widget()->grab();
        // An open dialog is grabbed on its own and painted over the page at its position, so that
        // the picture shows both.
        for (auto* dialog : harness->widget()->findChildren<QWidget*>(s("lessonDialog")))
            if (dialog->isVisible()) {
                QPainter p(&shot);
                p.drawPixmap(dialog->geometry().topLeft(), dialog->grab());
            }
        EXPECT_TRUE(shot.save(QDir(folder).filePath(s(name) + s(".png"))));
    };
    // This Afrikaans list lies under VLAK1, while open() writes under LEVEL1, so it is written
    // here instead.
    writeAsset(s("assets/VLAK1/HOND.SPL"), listOf({s("hond"), s("kat")}));
    SpellingScreen* screen = open(lessonArgs({{s("story"), s("HOND")}, {s("language"), s("afr")}}));
    timers->fire();
    picture("spelling_flash_af");
    timers->fire();
    picture("spelling_answer_af");
    // answer() would close the feedback before it could be pictured, so the first word is answered
    // step by step.
    auto* field = screen->findChild<QLineEdit*>(s("lesson-answer-field"));
    field->setText(s("hnod"));
    QTest::mouseClick(screen->findChild<QPushButton*>(s("lesson-check-button")), Qt::LeftButton);
    ASSERT_TRUE(
        tessaly::test::waitUntil([this] { return visibleButton(s("wordFeedbackContinue")); }));
    picture("spelling_feedback_af");
    QTest::mouseClick(visibleButton(s("wordFeedbackContinue")), Qt::LeftButton);
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return !screen->feedbackOpen(); }));
    answer(screen, s("kat"));
    picture("spelling_results_af");
    // In a 1280 by 720 window the results scroll as little as shows "Terug na les".
    harness->resize(QSize(1280, 720));
    tessaly::test::pump(20);
    EXPECT_TRUE(tessaly::test::shownWhole(screen->findChild<QWidget*>(s("backToLessonAction"))));
}
