/*
 * Checks the logic behind the comprehension page without opening a screen: moving through
 * questions and options, mapping keys to actions, naming the question file, and scoring a round.
 * The controller test runs its steps in sequence on one object, while the other tables use
 * independent cases. Scores, wrong answers and review tiles are worked out from the same pair of
 * question list and chosen letters keyed by zero-based index. The result maps are then built from
 * the plain counts.
 */
#include "app/core/utf8_text.h"
#include "app/features/reading/comprehension_state.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using stories::BgpQuestion;

namespace {

// The options arrive by value and are moved into the question. Their order is kept, which lets a
// test list B before A.
BgpQuestion question(const char* prompt, QList<std::pair<QString, QString>> options,
                     const char* answer) {
    return {s(prompt), std::move(options), s(answer)};
}

// Three shapes of question: options in letter order, options listed B then A, and no options at
// all. The steps below visit them as indexes 0, 1 and 2.
QList<BgpQuestion> threeQuestions() {
    return {question("1) Who ran?", {{"A", "Tom"}, {"B", "Sam"}, {"C", "Ann"}}, "B"),
            question("2) Where?", {{"B", "Home"}, {"A", "School"}}, "A"),
            question("3) When?", {}, "A")};
}

} // namespace

TEST(ComprehensionAnswers, HighlightChoiceAndMovesFollowTheOptionsInLetterOrder) {
    // Each step acts on the state the previous one left behind, so reordering or removing a step
    // changes what the later ones expect.
    struct Step {
        const char* name;
        std::function<void(ComprehensionUiController&)> act;
        int index;
        std::optional<QString> highlighted;
    };
    using C = ComprehensionUiController;
    // On question 0 the highlight goes A, C by wrapping left, then A again. D is not an option
    // there and leaves it on A, while b moves it to B. Question 1 starts at A and steps to B, and
    // going back to question 0 finds the chosen B.
    const Step steps[] = {
        {"a fresh question highlights its first option", [](C&) {}, 0, s("A")},
        {"left on the first option wraps to the last", [](C& c) { c.moveHighlight(-1); }, 0,
         s("C")},
        {"right on the last wraps to the first", [](C& c) { c.moveHighlight(1); }, 0, s("A")},
        {"D on A to C is recorded but moves no highlight", [](C& c) { c.selectOption(0, s("D")); },
         0, s("A")},
        {"a chosen option takes the highlight", [](C& c) { c.selectOption(0, s("b")); }, 0, s("B")},
        {"options listed B then A highlight A first", [](C& c) { c.moveQuestion(1); }, 1, s("A")},
        {"and step A then B", [](C& c) { c.moveHighlight(1); }, 1, s("B")},
        {"returning shows the chosen option", [](C& c) { c.moveQuestion(-1); }, 0, s("B")},
        {"moving before the first question stays", [](C& c) { c.moveQuestion(-1); }, 0, s("B")},
        {"a question without options has nothing to take", [](C& c) { c.setQuestionIndex(2); }, 2,
         std::nullopt},
        {"moving past the last question stays", [](C& c) { c.moveQuestion(5); }, 2, std::nullopt},
    };
    ComprehensionUiController c;
    c.setQuestions(threeQuestions());
    for (const Step& step : steps) {
        step.act(c);
        EXPECT_EQ(c.state().index, step.index) << step.name;
        // A question without options has no highlight, which is nullopt and not an empty letter.
        EXPECT_EQ(c.currentHighlightedAnswer(), step.highlighted) << step.name;
    }
    // The choice is stored as it was passed, in lower case, although the highlight matched it to
    // option B. Scoring compares exactly, so the case of a stored letter matters.
    EXPECT_EQ(c.state().selectedAnswers.value(0), s("b"));
    EXPECT_FALSE(c.state().practiceRound);
    // A redo replaces the questions and drops the old choices. Otherwise the b chosen for the
    // earlier question 0 would count for the new one.
    c.startRedo({threeQuestions()[1]});
    EXPECT_TRUE(c.state().practiceRound);
    EXPECT_TRUE(c.state().selectedAnswers.isEmpty());
    EXPECT_EQ(c.currentHighlightedAnswer(), s("A"));
}

TEST(ComprehensionAnswers, KeysOfThePage) {
    using K = ComprehensionKey;
    // The busy flag stands for a running submission or an open dialog, and modifiers tell keypad
    // keys from the main row.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool busy;
        K action;
        const char* letter;
    };
    // Digits stand for letters by position, so 3 means C, but the same digit from the keypad is
    // passed on. Enter submits from either place. E lies beyond the four letters and is passed on,
    // while a busy page consumes even keys it would otherwise act on.
    const Case cases[] = {
        {Qt::Key_Return, {}, false, K::submit, ""},
        {Qt::Key_Enter, Qt::KeypadModifier, false, K::submit, ""},
        {Qt::Key_Right, {}, false, K::highlightNext, ""},
        {Qt::Key_Down, {}, false, K::highlightNext, ""},
        {Qt::Key_Left, {}, false, K::highlightPrevious, ""},
        {Qt::Key_Up, {}, false, K::highlightPrevious, ""},
        {Qt::Key_Escape, {}, false, K::previous, ""},
        {Qt::Key_Backspace, {}, false, K::previous, ""},
        {Qt::Key_A, {}, false, K::choose, "A"},
        {Qt::Key_D, Qt::ShiftModifier, false, K::choose, "D"},
        {Qt::Key_3, {}, false, K::choose, "C"},
        {Qt::Key_3, Qt::KeypadModifier, false, K::pass, ""},
        {Qt::Key_E, {}, false, K::pass, ""},
        {Qt::Key_A, {}, true, K::consume, ""},
        {Qt::Key_Return, {}, true, K::consume, ""},
    };
    for (const Case& c : cases) {
        const ComprehensionKeyAction a = comprehensionKeyAction(c.key, c.modifiers, c.busy);
        EXPECT_EQ(a.action, c.action) << c.key;
        EXPECT_EQ(a.letter, s(c.letter)) << c.key;
    }
}

TEST(ComprehensionAnswers, KeysOfTheCompletionDialog) {
    // The keys are pressed in order, and chosen is the index of the action taken, or nullopt when
    // none was.
    struct Case {
        const char* name;
        int actions;
        std::vector<int> keys;
        std::optional<int> chosen;
    };
    // With two actions the current one starts at 1. Left twice goes to 0 and wraps back to 1,
    // which Space takes, while Tab wraps from 1 to 0 for Enter. Key 1 needs two actions, so that a
    // lone leave button answers to 2 alone.
    const Case cases[] = {
        {"1 answers the first of two", 2, {Qt::Key_1}, 0},
        {"2 answers the last of two", 2, {Qt::Key_2}, 1},
        {"1 does nothing with one action", 1, {Qt::Key_1}, std::nullopt},
        {"2 answers the only action", 1, {Qt::Key_2}, 0},
        {"Enter takes the current, at first the last", 2, {Qt::Key_Return}, 1},
        {"left wraps from the first to the last",
         2,
         {Qt::Key_Left, Qt::Key_Left, Qt::Key_Space},
         1},
        {"tab moves on", 2, {Qt::Key_Tab, Qt::Key_Enter}, 0},
        {"other keys do nothing", 2, {Qt::Key_X}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts on the last action, as the dialog does. The variable is passed to each call, and
        // the arrow and Tab keys change it there, so it must outlive the loop over the keys.
        int current = c.actions - 1;
        std::optional<int> chosen;
        for (int key : c.keys)
            if (!chosen)
                chosen = completionDialogKey(key, {}, c.actions, current);
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

TEST(ComprehensionFiles, NamesFoldersAndLanguage) {
    // Quotes are removed and the name is upper-cased. The extension is added unless the name
    // already ends in upper-case .BGP, which is why story1.bgp gets it twice.
    const std::pair<const char*, const char*> names[] = {{"Story1", "STORY1.BGP"},
                                                         {"STORY1.BGP", "STORY1.BGP"},
                                                         {"story1.bgp", "STORY1.BGP.BGP"},
                                                         {"\"Storm\"", "STORM.BGP"}};
    for (auto [story, file] : names)
        EXPECT_EQ(questionFileName(s(story)), s(file)) << story;
    EXPECT_EQ(questionFolder(s("eng"), s("3")), s("assets/LEVEL3"));
    EXPECT_EQ(questionFolder(s("afrikaans"), s("3")), s("assets/VLAK3"));
    // The texts follow the learner; the folder follows the language argument alone.
    const auto learner =
        tessaly::db::LearnerRow::fromRow(QVariantMap{{s("online_language"), s("Afrikaans")}});
    // The argument outranks the learner: with none given the learner's Afrikaans counts, and eng
    // switches it off. Either language field of the learner is enough, and with no learner the
    // texts are English.
    EXPECT_TRUE(comprehensionAfrikaans({}, learner));
    EXPECT_FALSE(comprehensionAfrikaans({{s("language"), s("eng")}}, learner));
    EXPECT_TRUE(comprehensionAfrikaans(
        {}, tessaly::db::LearnerRow::fromRow(QVariantMap{{s("learning_language"), s("afr")}})));
    EXPECT_FALSE(comprehensionAfrikaans({}, std::nullopt));
}

TEST(ComprehensionScoring, ScoresWrongAnswersAndReviewTiles) {
    // The third question names E as its answer without offering it, so no available choice can
    // score there.
    const QList<BgpQuestion> q{
        question("1) Who?", {{"A", "Tom"}, {"B", "Sam"}}, "A"),
        question("2) What?", {{"A", "Cat"}, {"B", "Dog"}}, "B"),
        question("3) Odd?", {{"A", "Yes"}, {"B", "No"}}, "E"),
    };
    struct Case {
        const char* name;
        QMap<int, QString> selected;
        int score;
        QList<int> wrong;
    };
    // For three questions the score and the number of wrong indexes add up to 3. An unanswered
    // question is wrong, and so is a lower-case a where A is the answer.
    const Case cases[] = {
        {"all right but the unanswerable", {{0, "A"}, {1, "B"}, {2, "A"}}, 2, {2}},
        {"all wrong", {{0, "B"}, {1, "A"}, {2, "B"}}, 0, {0, 1, 2}},
        {"unanswered counts as wrong", {{1, "B"}}, 1, {0, 2}},
        {"the letter compares exactly", {{0, "a"}, {1, "B"}}, 1, {0, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoreRound(q, c.selected), c.score) << c.name;
        EXPECT_EQ(wrongIndexes(q, c.selected), c.wrong) << c.name;
        EXPECT_EQ(wrongAnswerMaps(q, c.selected).size(), c.wrong.size()) << c.name;
    }
    // Only the second question is answered, with A instead of B, so all three come back as wrong
    // and the list positions match the question indexes.
    const QVariantList wrong = wrongAnswerMaps(q, {{1, "A"}});
    const QVariantMap skipped = wrong[0].toMap();
    EXPECT_EQ(skipped.value(s("questionNumber")), 1);
    // A skipped question carries an invalid value instead of an empty string, which keeps it apart
    // from a real answer. Its number counts from one.
    EXPECT_FALSE(skipped.value(s("selectedAnswer")).isValid());
    EXPECT_EQ(skipped.value(s("correctText")), s("Tom"));
    const QVariantMap chose = wrong[1].toMap();
    EXPECT_EQ(chose.value(s("selectedAnswer")), s("A"));
    EXPECT_EQ(chose.value(s("selectedText")), s("Cat"));
    EXPECT_EQ(chose.value(s("correctAnswer")), s("B"));
    // The answer E has no option to take a text from, so the text is null.
    EXPECT_TRUE(wrong[2].toMap().value(s("correctText")).isNull());

    // Tiles are made for right, wrong and unanswered questions alike and stay in question order.
    // Narrowing them to the ones worth reviewing is not done here.
    const QList<ReviewTile> tiles = reviewTiles(q, {{0, "A"}}, false);
    EXPECT_EQ(tiles[0].title, s("Q1: 1) Who?"));
    EXPECT_EQ(tiles[0].body, s("Your answer: A (Tom)\nCorrect answer: A (Tom)"));
    EXPECT_TRUE(tiles[0].correct);
    // A missing choice reads None with empty brackets, and an answer without an option keeps its
    // letter but has no text.
    EXPECT_EQ(tiles[2].body, s("Your answer: None ()\nCorrect answer: E ()"));
    EXPECT_EQ(reviewTiles(q, {}, true)[1].body,
              s("Jou antwoord: Geen ()\nKorrekte antwoord: B (Dog)"));
}

TEST(ComprehensionScoring, ResultMaps) {
    // One of two gives 50 percent, and the list of mistakes is carried into the map as given.
    const QVariantMap lesson = lessonComprehensionResult(1, 2, true, {QVariantMap{}});
    EXPECT_EQ(lesson.value(s("scorePct")).toDouble(), 50.0);
    EXPECT_EQ(lesson.value(s("exitReading")), true);
    EXPECT_EQ(lesson.value(s("section")), s("comprehension"));
    EXPECT_EQ(lesson.value(s("wrongAnswers")).toList().size(), 1);
    const QVariantMap evaluation = evaluationComprehensionResult(2, 3, false);
    EXPECT_DOUBLE_EQ(evaluation.value(s("comprehensionPercentage")).toDouble(), 200.0 / 3);
    EXPECT_FALSE(evaluation.contains(s("exitReading")));
    // Dividing zero by zero would give NaN, which compares unequal to everything, so an empty
    // round has to be caught and scored as 0.
    EXPECT_EQ(scorePercentage(0, 0), 0.0);
}
