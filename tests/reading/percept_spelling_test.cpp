/*
 * Plays perceptual spelling rounds and checks the judging, the stored rows, the practice rounds,
 * resumed reward attempts and the learner's language. A word goes through a blank, a flash, a
 * typed answer and a feedback that has to be closed before the next word; the helpers fire the
 * flash timer by hand to move through this. A finished first round writes one row, and practice
 * rounds repeat the missed words without adding another. The reward tests journal answers
 * beforehand and let the screen pick up from them.
 */
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "tests/reading/perception_rewards.h"
#include "tests/support/section_arguments.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;

namespace {

const QString kList = QStringLiteral("assets/PERSEP/Pspelling/TEST.SPL");
// Fourteen lines give ten words. Cat repeats cat when case is ignored and is dropped before the
// list is cut to ten; cutting first would leave nine words and lose fox. The words after fox,
// including the repeated bus, fall beyond the limit.
const QString kTen = QStringLiteral("cat\nCat\ndog\nice cream\nsun\nhat\nmap\npen\ncup\nbed\n"
                                    "fox\nbus\nbus\ncar\n");
const QStringList kWords{"cat", "dog", "ice cream", "sun", "hat",
                         "map", "pen", "cup",       "bed", "fox"};

struct PerceptSpelling : RewardedPerception {
    // W must be the class the route builds or a base of it, since open() casts the page. The
    // advanced screen can therefore also be opened as the plain one, as the language test does.
    template <class W = PerceptSpellingScreen>
    W* spell(QVariantMap extra = {}, const QString& route = s("/perceptSpelling")) {
        QVariantMap a{{s("story"), s("test")},
                      {s("student"), QVariantMap{{s("slug"), s("kid")}}},
                      {s("session_id"), s("s1")}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        auto* screen = open<W>(route, a);
        EXPECT_NE(screen, nullptr);
        // Loading ends with words or with an error, so a test that expects the error page does not
        // wait in vain. A list that cannot be read gives neither.
        EXPECT_TRUE(tessaly::test::waitUntil([screen] {
            return !screen->roundWords().isEmpty() || screen->errorMessage().has_value();
        }));
        return screen;
    }
    // Plays the current word's blank and flash, then types the answer and closes the feedback.
    void answer(PerceptSpellingScreen* screen, const QString& text) {
        // A resumed or refused word may already be open for input; otherwise the blank or the
        // flash is still timed.
        tessaly::test::waitUntil(
            [screen] { return screen->awaitingInput() || screen->flashTimer().active(); });
        if (!screen->awaitingInput()) {
            // The first firing ends the blank and shows the word, the second hides it and opens
            // the input.
            screen->flashTimer().fire();
            screen->flashTimer().fire();
        }
        ASSERT_TRUE(screen->awaitingInput());
        // The text is handed straight to the screen, past the input field. One test types into the
        // real field instead.
        screen->submitTyped(text);
        tessaly::test::waitUntil([screen] { return !screen->submitting(); });
        tessaly::test::pump(5);
        // Input still open means that the answer was not taken or could not be saved. No feedback
        // appears then, and trying to dismiss one would fail the test.
        if (screen->awaitingInput())
            return; // refused
        dismissFeedback();
    }
    void answerRound(PerceptSpellingScreen* screen, int right) {
        // The words are copied first, because finishing a practice round can replace the screen's
        // list while this loop is still running.
        const QStringList words = screen->roundWords();
        // The right answers come first, so the missed words are the last ones in list order. With
        // kTen and 7 right they are cup, bed and fox.
        for (int i = 0; i < words.size(); ++i)
            answer(screen, i < right ? words[i] : s("zzz"));
    }
};

} // namespace

TEST_F(PerceptSpelling, RoundsJudgeAnswersAndWriteOneRow) {
    texts[kList] = kTen;
    struct Case {
        const char* name;
        int right;
        const char* video;
    };
    // These two scores sit on either side of the switch between the videos: 70 percent gets the
    // happy one, 60 percent the unhappy one.
    const Case cases[] = {{"7 of 10", 7, "assets/png/happy_cow.mp4"},
                          {"6 of 10", 6, "assets/png/unhappy_cow.mp4"}};
    for (const Case& c : cases) {
        db.exec(s("DELETE FROM results"));
        videos.clear();
        auto* screen = spell();
        ASSERT_EQ(screen->listWords(), kWords) << c.name;
        answerRound(screen, c.right);
        // The row is written asynchronously after the last feedback closes, so it has to be waited
        // for.
        ASSERT_TRUE(tessaly::test::waitUntil([&] {
            return rows(s("perceptual_spelling")).size() == 1;
        })) << c.name;
        const QVariantMap row = rows(s("perceptual_spelling"))[0];
        EXPECT_EQ(row.value(s("total_questions")).toInt(), 10) << c.name;
        EXPECT_EQ(row.value(s("correct_answers")).toInt(), c.right) << c.name;
        // The score is a percentage; with ten words each right answer is worth 10.
        EXPECT_DOUBLE_EQ(row.value(s("score")).toDouble(), c.right * 10.0) << c.name;
        EXPECT_EQ(row.value(s("story")), s("test")) << c.name;
        EXPECT_EQ(row.value(s("student_slug")), s("kid")) << c.name;
        EXPECT_EQ(videos, QStringList{s(c.video)}) << c.name;
        EXPECT_TRUE(screen->showsResult()) << c.name;
        EXPECT_TRUE(harness->visibleText().contains(s("Practise the tricky words"))) << c.name;
        // Back from the result closes with true. In the middle of a round it closes without a
        // value.
        screen->backRequested();
        EXPECT_EQ(closedWith(), QVariant(true)) << c.name;
    }
}

TEST_F(PerceptSpelling, TheFlashAndTheJudging) {
    texts[kList] = kTen;
    auto* screen = spell({{s("language"), s("Afrikaans")}});
    EXPECT_EQ(screen->arguments().flashMs, 600);
    EXPECT_FALSE(screen->flashVisible());
    // The timer serves two steps in turn: 1000 ms of blank, then the flash for the time from the
    // arguments.
    EXPECT_EQ(screen->flashTimer().interval(), 1000);
    screen->flashTimer().fire();
    EXPECT_TRUE(screen->flashVisible());
    EXPECT_EQ(screen->flashTimer().interval(), 600);
    screen->flashTimer().fire();
    EXPECT_TRUE(screen->awaitingInput());
    // " Cat " for cat is right; the Afrikaans feedback says so.
    screen->submitTyped(s(" Cat "));
    ASSERT_NE(feedback(), nullptr);
    dismissFeedback();
    // Typed and checked with Enter: the press that checks does not also close the feedback.
    // (Enter is held for a moment after a feedback closes, as the blank and flash take.)
    tessaly::test::pump(300);
    screen->flashTimer().fire();
    screen->flashTimer().fire();
    ASSERT_TRUE(screen->awaitingInput());
    QLineEdit* field = nullptr;
    ASSERT_TRUE(tessaly::test::waitUntil([&] {
        // The field is looked up by visibility, since the window may hold other line edits that
        // are hidden.
        for (auto* f : nav->window()->findChildren<QLineEdit*>())
            if (f->isVisible())
                field = f;
        return field != nullptr;
    }));
    QTest::keyClicks(field, s("dog"));
    // This goes through the field's own key handling, which submitTyped skips. If the same press
    // reached the feedback as well, the check below would find it already closed.
    QTest::keyClick(field, Qt::Key_Return);
    tessaly::test::pump(30);
    ASSERT_NE(feedback(), nullptr);
    dismissFeedback();
    // Accents and inner spaces count in the judging: an umlaut makes dog wrong, and so does
    // leaving out the space in ice cream.
    answer(screen, s("d\u00F6g"));
    answer(screen, s("icecream"));
    EXPECT_EQ(screen->results(), (QList<bool>{true, true, false, false}));
    // The stored answer is trimmed but keeps the case that was typed, so " Cat " is kept as Cat
    // although case is ignored in the judging.
    EXPECT_EQ(screen->answers(), (QStringList{"Cat", "dog", "d\u00F6g", "icecream"}));
    screen->backRequested();
    EXPECT_EQ(closedWith(), QVariant());
    EXPECT_TRUE(rows(s("perceptual_spelling")).isEmpty());
}

TEST_F(PerceptSpelling, FlashTimesFromTheArguments) {
    struct Case {
        QVariantMap args;
        int ms;
    };
    // Zero is a valid time and is kept, and 9000 is not capped. Whole numbers may come as text,
    // but 2.5 and quick fall back to 600. spellingMs ranks above ms.
    const Case cases[] = {{{}, 600},
                          {{{s("spellingMs"), 0}}, 0},
                          {{{s("flashMs"), s("250")}}, 250},
                          {{{s("ms"), s("quick")}}, 600},
                          {{{s("ms"), 2.5}}, 600},
                          {{{s("spellingMs"), 9000}, {s("ms"), 100}}, 9000}};
    for (const Case& c : cases) {
        QVariantMap a = c.args;
        a.insert(s("story"), s("DE1"));
        EXPECT_EQ(PerceptSpellingArguments::read(a).flashMs, c.ms);
    }
    EXPECT_FALSE(PerceptSpellingArguments::read(QVariantMap{{s("ms"), 5}}).hasStory);
    // A numeric slug is accepted and turned into text.
    EXPECT_EQ(
        PerceptSpellingArguments::read(QVariantMap{{s("story"), s("x")}, {s("slug"), 4}}).slug,
        s("4"));
}

TEST_F(PerceptSpelling, PracticeRoundsRunUntilAllAreRightAndKeepTheFirstRow) {
    texts[kList] = kTen;
    auto* screen = spell();
    answerRound(screen, 7);
    // The result and each next round come after queued steps; a slow build takes its time.
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->showsResult(); }));
    ASSERT_TRUE(click(s("practiseTrickyWords")));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->practiceRound(); }));
    // Seven right answers leave the last three words of the list, still in list order.
    EXPECT_EQ(screen->roundWords(), (QStringList{"cup", "bed", "fox"}));
    answer(screen, s("cup"));
    answer(screen, s("bed"));
    // One wrong answer keeps the practice going, and the next round holds just that word.
    answer(screen, s("box"));
    ASSERT_TRUE(tessaly::test::waitUntil(
        [screen] { return screen->roundWords() == QStringList{QStringLiteral("fox")}; }));
    // Case is ignored here too, so this ends the practice and brings the result back.
    answer(screen, s("FOX"));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->showsResult(); }));
    const QString text = harness->visibleText();
    EXPECT_TRUE(text.contains(s("Perceptual spelling \u2022 Practice round")));
    EXPECT_FALSE(text.contains(s("Practise the tricky words")));
    const QList<QVariantMap> written = rows(s("perceptual_spelling"));
    ASSERT_EQ(written.size(), 1);
    // Still the 7 of the first round; a practice that ends with all words right does not improve
    // the stored score.
    EXPECT_EQ(written[0].value(s("correct_answers")).toInt(), 7);
}

TEST_F(PerceptSpelling, AnUnreadableListKeepsTheLoadingView) {
    unreadable << kList;
    // Opened directly, because spell() waits for words or an error and this case has neither.
    auto* screen =
        open<PerceptSpellingScreen>(s("/perceptSpelling"), QVariantMap{{s("story"), s("test")}});
    tessaly::test::pump(50);
    EXPECT_TRUE(screen->roundWords().isEmpty());
    EXPECT_FALSE(screen->errorMessage().has_value());
    EXPECT_NE(harness->find(s("loadingIndicator")), nullptr);
}

TEST_F(PerceptSpelling, JournalledAnswersResumeAndAFailedCompletionKeepsTheWordOpen) {
    const QByteArray list = "sun\nhat\nmap\n";
    const auto s1 = session(s("perceptual_spelling"), list, 3);
    // Two answers journalled earlier: the run resumes at the third word.
    tessaly::test::runTask(attempt(s1, s("perceptual_spelling"))->record(0, s("sun")));
    // hut is a wrong answer for hat, so the restored run has to carry a mistake as well as a right
    // answer.
    tessaly::test::runTask(attempt(s1, s("perceptual_spelling"))->record(1, s("hut")));
    auto* screen =
        spell({tessaly::test::rewardAttemptEntry(attempt(s1, s("perceptual_spelling")))});
    // Indexes start at 0: two answers restored means that the third word is next, with the first
    // two already judged.
    EXPECT_EQ(screen->index(), 2);
    EXPECT_EQ(screen->results(), (QList<bool>{true, false}));
    // Makes the submission that follows the last answer fail once.
    failSubmits = 1;
    // answer() returns early here, because the word stays open after the failed completion.
    answer(screen, s("map"));
    EXPECT_TRUE(screen->awaitingInput());
    EXPECT_EQ(screen->noticeText(), s("Your answer could not be saved. Please retry."));
    // A changed answer is refused; the same one retries the completion.
    screen->submitTyped(s("mop"));
    tessaly::test::pump(20);
    EXPECT_TRUE(screen->awaitingInput());
    // The count has not moved, so the changed answer was turned down before anything was
    // submitted.
    EXPECT_EQ(submits, 1);
    answer(screen, s("map"));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->showsResult(); }));
    EXPECT_EQ(submits, 2);
    EXPECT_TRUE(
        tessaly::test::waitUntil([this] { return rows(s("perceptual_spelling")).size() == 1; }));
    // sun and map are right and hut is wrong, so the restored answers count towards the score
    // together with the new one.
    EXPECT_EQ(rows(s("perceptual_spelling"))[0].value(s("correct_answers")).toInt(), 2);
    EXPECT_TRUE(harness->visibleText().contains(s("Section saved")));
    nav->pop();
    // All journalled: the result at once, written from the restored answers, without a video.
    db.exec(s("DELETE FROM results"));
    videos.clear();
    // The journal now holds all three answers, so there is no word left to flash and the screen
    // goes straight to the result.
    auto* again = spell({tessaly::test::rewardAttemptEntry(attempt(s1, s("perceptual_spelling")))});
    ASSERT_TRUE(tessaly::test::waitUntil([again] { return again->showsResult(); }));
    EXPECT_TRUE(videos.isEmpty());
    EXPECT_TRUE(
        tessaly::test::waitUntil([this] { return rows(s("perceptual_spelling")).size() == 1; }));
    EXPECT_EQ(rows(s("perceptual_spelling"))[0].value(s("correct_answers")).toInt(), 2);
}

TEST_F(PerceptSpelling, AnAttemptThatCannotVerifyShowsTheErrorPage) {
    // Two words are given with a 3, where the sessions that resume have three words for it. The
    // screen then shows its error instead of a round.
    const auto s1 = session(s("perceptual_spelling"), "sun\nhat\n", 3);
    const std::pair<const char*, const char*> cases[] = {
        {"eng", "This assessment could not be verified. Return to the lesson and refresh."},
        {"afr", "Hierdie assessering kon nie bevestig word nie. Keer terug na die les en verfris."},
    };
    for (const auto& [language, message] : cases) {
        auto* screen =
            spell({tessaly::test::rewardAttemptEntry(attempt(s1, s("perceptual_spelling"))),
                   {s("language"), s(language)}});
        // An ASSERT, because the text check below means nothing unless the error page is up.
        ASSERT_TRUE(screen->errorMessage().has_value()) << language;
        EXPECT_TRUE(harness->visibleText().contains(s(message))) << language;
        nav->pop();
        tessaly::test::pump(20);
    }
}

TEST_F(PerceptSpelling, SightWordsAskBeforePractice) {
    texts[kList] = kTen;
    auto* screen = spell<PerceptSpellingAdvancedScreen>({}, s("/perceptSpellingAdvanced"));
    EXPECT_TRUE(harness->visibleText().contains(s("K.I.T.O.s \u2022 Sight Words")));
    answerRound(screen, 6);
    // The advanced screen stores its rows under a type of its own, so they do not mix with those
    // of the plain screen.
    ASSERT_TRUE(tessaly::test::waitUntil(
        [this] { return rows(s("perceptual_spelling_adv")).size() == 1; }));
    // The result spells words in lower case, unlike the round title checked above, and the
    // comparison is case-sensitive.
    EXPECT_TRUE(harness->visibleText().contains(s("K.I.T.O.s \u2022 Sight words")));
    // A press beside the question starts the practice round.
    ASSERT_TRUE(click(s("practiseTrickyWords")));
    auto* question = nav->window()->findChild<QWidget*>(s("redoQuestion"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(harness->visibleText().contains(s("Redo Perceptual Spelling?")));
    // The point lies in the corner of the question's area, away from its buttons, so the press
    // lands on the question itself.
    QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->practiceRound(); }));
    // Six right answers out of ten leave four. The list is copied because the loop below plays
    // through the round it came from.
    const QStringList missed = screen->roundWords();
    EXPECT_EQ(missed.size(), 4);
    for (const QString& w : missed)
        answer(screen, w);
    ASSERT_TRUE(screen->showsResult());
    EXPECT_TRUE(harness->visibleText().contains(s("Sight words \u2022 Practice round")));
    ASSERT_TRUE(click(s("backToLesson")));
    EXPECT_EQ(closedWith(), QVariant(true));
    EXPECT_EQ(rows(s("perceptual_spelling_adv")).size(), 1);
    // "Back to Adjust" closes with false and keeps the row.
    db.exec(s("DELETE FROM results"));
    auto* second = spell<PerceptSpellingAdvancedScreen>({}, s("/perceptSpellingAdvanced"));
    answerRound(second, 6);
    ASSERT_TRUE(tessaly::test::waitUntil(
        [this] { return rows(s("perceptual_spelling_adv")).size() == 1; }));
    ASSERT_TRUE(click(s("practiseTrickyWords")));
    // Leaving from the question closes with false although a result exists, unlike the way back
    // from the result panel, which gives true.
    ASSERT_TRUE(click(s("redoBack")));
    EXPECT_EQ(closedWith(), QVariant(false));
    const QList<QVariantMap> kept = rows(s("perceptual_spelling_adv"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value(s("correct_answers")).toInt(), 6);
}

// The learner's language holds for the whole screen but for the texts kept the same for every
// learner: the round caption and the result panel's own texts.
TEST_F(PerceptSpelling, AnAfrikaansLearnerSpellsInAfrikaans) {
    texts[kList] = s("sun\nhat\n");
    // Texts that must not appear for an Afrikaans learner, gathered from the round, the result and
    // the practice question.
    const QStringList english{s("Perceptual Spelling"),
                              s("K.I.T.O.s \u2022 Sight Words"),
                              s("What did you see?"),
                              s("Check answer"),
                              s("Redo Perceptual Spelling?"),
                              s("Back to Adjust"),
                              s("Redo Now")};
    struct Case {
        const char* route;
        const char* language;
        const char* title;
        bool afrikaans;
    };
    const Case cases[] = {
        {"/perceptSpelling", "afr", "Perseptuele Spelling", true},
        {"/perceptSpellingAdvanced", "Afrikaans", "K.I.T.O.s \u2022 Sigwoorde", true},
        {"/perceptSpellingAdvanced", "eng", "K.I.T.O.s \u2022 Sight Words", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.language);
        // The language may come as a short code or as a full name; the cases use both forms.
        auto* screen = spell({{s("language"), s(c.language)}}, s(c.route));
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->flashTimer().active(); }));
        screen->flashTimer().fire();
        screen->flashTimer().fire();
        ASSERT_TRUE(screen->awaitingInput());
        // Splitting into lines makes contains() compare whole lines, so a longer text that merely
        // includes one of the phrases does not match.
        const QStringList round = harness->visibleText().split(u'\n');
        EXPECT_TRUE(round.contains(s(c.title)));
        EXPECT_TRUE(round.contains(s("Watch \u2022 remember \u2022 spell")));
        EXPECT_EQ(round.contains(s("Wat het jy gesien?")), c.afrikaans);
        EXPECT_EQ(round.contains(s("Kontroleer antwoord")), c.afrikaans);
        // The list has two words, and missing both ends the round with something left to practise.
        answer(screen, s("zzz"));
        answer(screen, s("zzz"));
        ASSERT_TRUE(screen->showsResult());
        EXPECT_TRUE(harness->visibleText().contains(s("Practise the tricky words")));
        QStringList shown = round + harness->visibleText().split(u'\n');
        // Wrapped in a std::string so that the characters are compared, not the two pointers. The
        // plain screen starts its practice without the question, so this step is for the advanced
        // one.
        if (c.route == std::string("/perceptSpellingAdvanced")) {
            ASSERT_TRUE(click(s("practiseTrickyWords")));
            shown << harness->visibleText().split(u'\n');
            EXPECT_EQ(shown.contains(s("Doen Perseptuele Spelling weer?")), c.afrikaans);
            // "&&" shows one "&".
            EXPECT_EQ(shown.contains(s("Terug na Stel && Begin")), c.afrikaans);
            ASSERT_TRUE(click(s("redoSame")));
        }
        // The English case is left out, since these are the very texts it shows.
        if (c.afrikaans)
            for (const QString& text : english)
                EXPECT_FALSE(shown.contains(text)) << text.toStdString();
        nav->pop();
        tessaly::test::pump(20);
    }
}

TEST_F(PerceptSpelling, AnAfrikaansLearnersFailedSaveNoticeIsAfrikaans) {
    const auto s1 = session(s("perceptual_spelling"), "sun\nhat\nmap\n", 3);
    // With two answers journalled, the next one completes the attempt, which is the step that
    // failSubmits makes fail.
    tessaly::test::runTask(attempt(s1, s("perceptual_spelling"))->record(0, s("sun")));
    tessaly::test::runTask(attempt(s1, s("perceptual_spelling"))->record(1, s("hat")));
    auto* screen = spell({tessaly::test::rewardAttemptEntry(attempt(s1, s("perceptual_spelling"))),
                          {s("language"), s("afr")}});
    failSubmits = 1;
    answer(screen, s("map"));
    EXPECT_TRUE(screen->awaitingInput());
    EXPECT_EQ(screen->noticeText(),
              s("Jou antwoord kon nie gestoor word nie. Probeer asseblief weer."));
}
