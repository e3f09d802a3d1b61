/*
 * Runs the comprehension screen without a reward attempt, from choosing the question file to the
 * map it closes with and the row it saves. The fixture writes a five-question file, opens the
 * screen on it and answers through key presses, so the tests pass through the same key handling as
 * a learner. Each round ends in a completion dialog, which either starts a practice round of the
 * wrong questions or leaves. Tests wait for loading, for the dialog and for the end of a
 * submission before they send the next key.
 */
#include "tests/reading/reading_screens_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;

namespace {

// Five questions; the answers are A, B, C, D, A.
const char* kFiveQuestions = "1) Who ran?\nA) Tom\nB) Sam\n@A\n"
                             "2) Where?\nA) Home\nB) School\n@B\n"
                             "3) When?\nA) Now\nB) Later\nC) Never\n@C\n"
                             "4) Why?\nA) Fun\nB) Food\nC) Fear\nD) Fame\n@D\n"
                             "5) How?\nB) Slowly\nA) Fast\n@A\n";

// The tests that need five loaded questions start from openQuestions. Those about file names,
// failed loads or a single question open the screen directly with their own arguments.
struct Comprehension : ReadingScreens {
    ComprehensionScreen* openQuestions(QVariantMap extra = {}) {
        QVariantMap a{{s("story"), s("Storm")},
                      {s("level"), s("3")},
                      {s("student_slug"), s("kid")},
                      {s("session_id"), s("lesson-1")},
                      {s("bgpPath"), writeFile(s("STORM.BGP"), s(kFiveQuestions))}};
        // An entry in extra replaces the default with the same key. Passing an invalid QVariant
        // for student_slug therefore leaves the key present but without a learner.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        auto* screen = open<ComprehensionScreen>(s("/comprehension"), a);
        // Keys sent before the questions are there would have nothing to answer, so the helper
        // returns once loading has finished.
        EXPECT_TRUE(tessaly::test::waitUntil([screen] { return screen->loaded(); }));
        return screen;
    }
    // Chooses by letter and moves on with Enter, one letter a question.
    void answer(ComprehensionScreen* screen, const QString& letters) {
        for (QChar c : letters) {
            key(screen, Qt::Key_A + (c.unicode() - u'A'));
            key(screen, Qt::Key_Return);
        }
    }
    ComprehensionDialog* dialog(ComprehensionScreen* screen) {
        // The dialog appears some time after the last Enter, because the round is submitted first.
        EXPECT_TRUE(tessaly::test::waitUntil([screen] { return screen->completionDialog(); }));
        return screen->completionDialog();
    }
    // Returns the names in the order findChildren gives them, which the tests compare too. The
    // review toggle is a QToolButton and so is not counted among the actions.
    QStringList actions(ComprehensionDialog* d) {
        QStringList names;
        for (auto* b : d->findChildren<QPushButton*>())
            names << b->objectName();
        return names;
    }
};

} // namespace

TEST_F(Comprehension, TheQuestionFileComesFromTheStoryLevelAndLanguage) {
    struct Case {
        const char* name;
        QVariantMap args;
        const char* asset;
        bool afrikaans;
        const char* title;
    };
    // The extension test is case-sensitive and comes before upper-casing, so story1.bgp becomes
    // STORY1.BGP.BGP. Without a level the folder is level 1. A learner's language changes the
    // texts but leaves LEVEL2 as it is, while the language argument changes both, giving VLAK1.
    const Case cases[] = {
        {"Story1 at level 3",
         {{s("story"), s("Story1")}, {s("level"), s("3")}},
         "assets/LEVEL3/STORY1.BGP",
         false,
         "Story detective"},
        {"a name with the extension stays",
         {{s("story"), s("STORY1.BGP")}},
         "assets/LEVEL1/STORY1.BGP",
         false,
         "Story detective"},
        {"a lower-case extension gets another",
         {{s("story"), s("story1.bgp")}},
         "assets/LEVEL1/STORY1.BGP.BGP",
         false,
         "Story detective"},
        {"Afrikaans texts from the learner, the English folder",
         {{s("story"), s("Storm")},
          {s("level"), 2},
          {s("student"), QVariantMap{{s("online_language"), s("Afrikaans")}}}},
         "assets/LEVEL2/STORM.BGP",
         true,
         "Storie-speurder"},
        {"the Afrikaans folder from the language argument",
         {{s("story"), s("Storm")}, {s("language"), s("afr")}},
         "assets/VLAK1/STORM.BGP",
         true,
         "Storie-speurder"},
    };
    for (const Case& c : cases) {
        auto* screen = open<ComprehensionScreen>(s("/comprehension"), c.args);
        ASSERT_NE(screen, nullptr) << c.name;
        // Read straight after opening, without waiting for a load: the path depends on the
        // arguments and not on whether the asset exists.
        EXPECT_EQ(screen->questionAsset(), s(c.asset)) << c.name;
        EXPECT_EQ(screen->afrikaans(), c.afrikaans) << c.name;
        EXPECT_TRUE(harness->visibleText().contains(s(c.title))) << c.name;
        // Removes the page so that the next case's visible text cannot be satisfied by this one.
        nav->pop();
    }
}

// A load that ends without a question says so, in the screen's language, instead of waiting.
TEST_F(Comprehension, QuestionsThatCannotBeLoadedAreSaidSo) {
    struct Case {
        const char* name;
        QVariantMap args;
        const char* message;
    };
    // The second file can be read, but its question has no @ line with the answer, so it yields no
    // complete question and ends like an unreadable one. The third case has no story to make a
    // file name from.
    const Case cases[] = {
        {"neither the file nor the asset reads",
         {{s("story"), s("NoSuchStory")}, {s("bgpPath"), s("/nowhere/NOSUCH.BGP")}},
         "The questions could not be loaded."},
        {"a file without a complete question, in Afrikaans",
         {{s("story"), s("Empty")},
          {s("language"), s("afr")},
          {s("bgpPath"), writeFile(s("EMPTY.BGP"), s("1) Who?\nA) Tom\n"))}},
         "Die vrae kon nie gelaai word nie."},
        {"no story", {{s("level"), s("2")}}, "The questions could not be loaded."},
    };
    for (const Case& c : cases) {
        auto* screen = open<ComprehensionScreen>(s("/comprehension"), c.args);
        // Waits for the failed state itself, since the label and the button are only meaningful
        // once loading has ended.
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->questionsMissing(); }))
            << c.name;
        auto* shown = screen->findChild<QLabel*>(s("questionsNotLoaded"));
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_TRUE(shown->isVisible()) << c.name;
        EXPECT_EQ(shown->text(), s(c.message)) << c.name;
        EXPECT_FALSE(screen->findChild<QLabel*>(s("loadingIndicator"))->isVisible()) << c.name;
        // With no question to answer, the button must not be able to submit an empty round.
        EXPECT_FALSE(screen->findChild<QPushButton*>(s("checkAndNext"))->isEnabled()) << c.name;
        nav->pop();
    }
    // A file with questions shows them, not the message.
    auto* screen = openQuestions();
    EXPECT_FALSE(screen->questionsMissing());
    // The label exists on a loaded screen as well, so the check is for visibility and not for its
    // absence.
    EXPECT_FALSE(screen->findChild<QLabel*>(s("questionsNotLoaded"))->isVisible());
}

TEST_F(Comprehension, FinishUntouchedChoosesTheHighlightedFirstOption) {
    // A single question is also the last one, which is why the button reads Finish at once. Its
    // options are listed B then A, and B is right.
    auto* screen = open<ComprehensionScreen>(
        s("/comprehension"),
        {{s("story"), s("One")},
         {s("student_slug"), s("kid")},
         {s("bgpPath"), writeFile(s("ONE.BGP"), s("1) Pick?\nB) Bee\nA) Ant\n@B\n"))}});
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->loaded(); }));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("checkAndNext"))->text(), s("Finish"));
    // Escape and Enter on a question move nowhere before the first.
    key(screen, Qt::Key_Escape);
    EXPECT_EQ(nav->currentPage(), screen);
    key(screen, Qt::Key_Return);
    ComprehensionDialog* d = dialog(screen);
    // Enter without a choice takes the highlighted option. The highlight starts at the first
    // letter, A, although B stands first in the file.
    EXPECT_EQ(screen->answers().state().selectedAnswers.value(0), s("A"));
    // A is wrong, so a redo is offered. The current action is nevertheless the last, index 1, so a
    // further Enter would leave.
    EXPECT_EQ(actions(d), (QStringList{"dialogAction_redo", "dialogAction_back"}));
    EXPECT_EQ(d->currentAction(), 1);
}

TEST_F(Comprehension, RoundsScoresRowsAndResults) {
    // The first-round fields describe the dialog and the saved row, while correct, total and
    // scorePct describe the round that was played last. They differ only when there is practice.
    struct Case {
        const char* name;
        const char* firstRound;
        int firstCorrect;
        QStringList dialogActions;
        int practiceKey; // 0: leave at once
        const char* practiceRound;
        int correct, total;
        double scorePct;
        bool redo;
    };
    // In the third case ABCAB misses questions 4 and 5. Practice then asks those two, D is right
    // and B is wrong, so the screen closes with 1 of 2 and 50 percent.
    const Case cases[] = {
        {"every answer right", "ABCDA", 5, {"dialogAction_back"}, 0, "", 5, 5, 100, false},
        {"every answer wrong",
         "BADCB",
         0,
         {"dialogAction_redo", "dialogAction_back"},
         0,
         "",
         0,
         5,
         0,
         false},
        {"3 of 5 then 1 of 2",
         "ABCAB",
         3,
         {"dialogAction_redo", "dialogAction_back"},
         Qt::Key_1,
         "DB",
         1,
         2,
         50,
         true},
    };
    for (const Case& c : cases) {
        auto* screen = openQuestions();
        answer(screen, s(c.firstRound));
        ComprehensionDialog* d = dialog(screen);
        EXPECT_EQ(actions(d), c.dialogActions) << c.name;
        // The first round reviews the right answers.
        EXPECT_EQ(d->findChildren<QFrame*>(s("reviewTile")).size(), c.firstCorrect) << c.name;
        // The toggle exists only when there is something to review, so a first round with no right
        // answer has none.
        EXPECT_EQ(d->findChild<QToolButton*>(s("reviewToggle")) != nullptr, c.firstCorrect > 0)
            << c.name;
        if (c.practiceKey) {
            key(d, c.practiceKey);
            // The first round's dialog has just been answered and its submission may still be
            // running. Answering before practice is ready would lose keys.
            ASSERT_TRUE(tessaly::test::waitUntil([screen] {
                return screen->answers().state().practiceRound && !screen->submitting();
            })) << c.name;
            EXPECT_EQ(screen->answers().state().questions.size(), 5 - c.firstCorrect) << c.name;
            answer(screen, s(c.practiceRound));
            d = dialog(screen);
            EXPECT_EQ(actions(d), QStringList{"dialogAction_back"}) << c.name;
            // The practice round reviews what was wrong again.
            EXPECT_EQ(d->findChildren<QFrame*>(s("reviewTile")).size(), c.total - c.correct)
                << c.name;
            // 1 does nothing with one action; 2 leaves.
            key(d, Qt::Key_1);
            EXPECT_TRUE(d->isVisible()) << c.name;
        }
        // Key 2 takes the last action, so it leaves whether the dialog has one button or two.
        key(d, Qt::Key_2);
        const QVariantMap result = closedWith().toMap();
        EXPECT_EQ(result.value(s("correctCount")), c.correct) << c.name;
        EXPECT_EQ(result.value(s("totalQuestions")), c.total) << c.name;
        EXPECT_DOUBLE_EQ(result.value(s("scorePct")).toDouble(), c.scorePct) << c.name;
        EXPECT_EQ(result.value(s("redoCompleted")), c.redo) << c.name;
        EXPECT_EQ(result.value(s("exitReading")), true) << c.name;
        EXPECT_EQ(result.value(s("completed")), true) << c.name;
        // The list keeps the first round's mistakes even after practice: two entries in the third
        // case, although one of them was then put right.
        EXPECT_EQ(result.value(s("wrongAnswers")).toList().size(), 5 - c.firstCorrect) << c.name;
        // One row for the session, of the first round.
        const QList<QVariantMap> saved = rows(s("comprehension"));
        // The cases share the session lesson-1, so a later one must replace the saved row instead
        // of adding to it. The stored count goes from 5 to 0 to 3.
        ASSERT_EQ(saved.size(), 1) << c.name;
        EXPECT_EQ(saved[0].value(s("total_questions")).toInt(), 5) << c.name;
        EXPECT_EQ(saved[0].value(s("correct_answers")).toInt(), c.firstCorrect) << c.name;
        EXPECT_DOUBLE_EQ(saved[0].value(s("score")).toDouble(), c.firstCorrect * 20.0) << c.name;
        EXPECT_EQ(saved[0].value(s("session_id")), s("lesson-1")) << c.name;
    }
}

// Four of five right gives 80 percent. The evaluation map has its own percentage key and no list
// of mistakes, and without a learner no row is written.
TEST_F(Comprehension, TheEvaluationFormAndNoLearner) {
    auto* screen = openQuestions({{s("isEvaluation"), true}, {s("student_slug"), QVariant()}});
    answer(screen, s("ABCDB"));
    key(dialog(screen), Qt::Key_2);
    const QVariantMap result = closedWith().toMap();
    EXPECT_DOUBLE_EQ(result.value(s("comprehensionPercentage")).toDouble(), 80.0);
    EXPECT_FALSE(result.contains(s("wrongAnswers")));
    EXPECT_TRUE(rows(s("comprehension")).isEmpty());
}

TEST_F(Comprehension, KeysWhileSubmittingAreConsumed) {
    auto* screen = openQuestions();
    // Stops after four answers so that the fifth, which ends the round, is sent by the two keys
    // below.
    answer(screen, s("ABCD"));
    key(screen, Qt::Key_A);
    key(screen, Qt::Key_Return);
    ComprehensionDialog* d = dialog(screen);
    ASSERT_TRUE(screen->dialogOpen());
    // A copy and not a reference, so later changes to the screen's state would show up in the
    // comparison.
    const auto before = screen->answers().state().selectedAnswers;
    // Both keys go to the screen behind the dialog. If they were handled, B would replace the
    // fifth answer and Escape would step back to index 3.
    QTest::keyClick(screen, Qt::Key_B);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(screen->answers().state().selectedAnswers, before);
    EXPECT_EQ(screen->answers().state().index, 4);
    // All five answers were right, so the dialog has a single action and Enter leaves.
    key(d, Qt::Key_Return);
    closedWith();
}
