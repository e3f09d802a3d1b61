/*
 * Tests the session controller without widgets, driving it as a screen would: start, wait through
 * the pause and the flash, submit, then resume once the feedback is over. Timers are fired by
 * hand, and coroutine tasks are run to their end unless a gate holds them back. What a run leaves
 * behind is checked in the controller's state, in the rows of the results table and in the journal
 * of a reward attempt.
 */
#include "app/core/json.h"
#include "tests/spelling/spelling_fixture.h"

#include <QDateTime>

using namespace tessaly;
using namespace tessaly::spelling;
using namespace tessaly::spelling::test;

namespace {

struct Session : SpellingFixture {
    std::unique_ptr<SpellingSessionController> controller;

    // The new controller replaces the old one, so references from an earlier start() end here,
    // those to its state included. Tests that start twice finish with the first before starting
    // the second.
    SpellingSessionController& start(SpellingSessionArgs args) {
        controller = std::make_unique<SpellingSessionController>(services(), std::move(args));
        EXPECT_TRUE(tessaly::test::waitUntil([this] { return !controller->state().isLoading; }));
        return *controller;
    }
    SpellingSessionArgs storyArgs(const QStringList& words, const char* story = "TOM") {
        writeAsset(s("assets/LEVEL1/") + s(story) + s(".SPL"), listOf(words));
        SpellingSessionArgs a;
        a.story = s(story);
        a.student = {{s("slug"), s("ana")}};
        a.sessionId = s("lesson-1");
        return a;
    }
    // Waits through the pause and the flash, then types and checks one answer.
    SpellingSubmitResult answer(const QString& typed) {
        while (!controller->state().inputPhase && timers->fire()) {
        }
        controller->updateUserInput(typed);
        SpellingSubmitResult r = tessaly::test::runTask(controller->submitAnswer());
        // Stands for the screen closing its feedback. Without it no timer is set for the next
        // word, and the next call would submit before typing is open.
        controller->resumeAfterResultVideo();
        return r;
    }
    void answerAll(const QStringList& typed) {
        for (const QString& t : typed)
            EXPECT_TRUE(answer(t).accepted) << t.toStdString();
    }
};

} // namespace

TEST_F(Session, EachWordShowsAfterAPauseForItsFlashTime) {
    SpellingSessionArgs a = storyArgs({s("cat"), s("dog")});
    a.flashMs = 1500;
    SpellingSessionController& c = start(a);
    EXPECT_EQ(c.state().wordList, (QStringList{s("cat"), s("dog")}));
    // next() gives the delay of the waiting timer, or -1 for none: first the 1000 ms pause, then
    // the 1500 ms flash.
    EXPECT_EQ(timers->next(), 1000);
    EXPECT_FALSE(c.state().showWord);
    c.updateUserInput(s("cat"));
    EXPECT_FALSE(tessaly::test::runTask(c.submitAnswer()).accepted); // before the flash

    timers->fire();
    EXPECT_TRUE(c.state().showWord);
    EXPECT_EQ(timers->next(), 1500);
    EXPECT_FALSE(tessaly::test::runTask(c.submitAnswer()).accepted); // during the flash
    EXPECT_EQ(c.state().currentWordIndex, 0);

    timers->fire();
    EXPECT_FALSE(c.state().showWord);
    EXPECT_TRUE(c.state().inputPhase);
    EXPECT_EQ(timers->next(), -1);
    // The recorded answer is trimmed but keeps its capital, Cat, while the comparison ignores
    // case.
    c.updateUserInput(s("  Cat "));
    const SpellingSubmitResult r = tessaly::test::runTask(c.submitAnswer());
    EXPECT_TRUE(r.accepted && r.isCorrect && r.showFeedback);
    EXPECT_EQ(r.expectedWord, s("cat"));
    EXPECT_EQ(r.answer, s("Cat"));
    EXPECT_EQ(c.state().currentWordIndex, 1);
    EXPECT_EQ(c.state().userAnswers, QStringList{s("Cat")});
    EXPECT_TRUE(c.state().userInput.isEmpty());
    EXPECT_EQ(cues, QList<bool>{true});
    // The next flash waits for the screen's feedback.
    EXPECT_EQ(timers->next(), -1);
    c.resumeAfterResultVideo();
    EXPECT_EQ(timers->next(), 1000);
}

TEST_F(Session, AnswersMatchAfterTrimmingAndLowerCasingOnly) {
    // Accents, inner spaces and apostrophes all count: cafe fails for café, and two spaces fail
    // for one.
    const struct {
        const char* typed;
        const char* word;
        bool correct;
    } cases[] = {
        {" Cat ", "cat", true},
        {"CAFÉ", "café", true},
        {"cafe", "café", false},
        {"icecream", "ice cream", false},
        {"ice  cream", "ice cream", false},
        {"dont", "don't", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spellingAnswerMatches(s(c.typed), s(c.word)), c.correct) << c.typed;
}

TEST_F(Session, ListsWithoutAnAttemptTestTenWordsAndIssuedListsAll) {
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("word%1").arg(i);
    EXPECT_EQ(start(storyArgs(twelve)).state().wordList.size(), 10);

    // The story's own list holds just x, so the twelve words must have come from the attempt.
    // Issued words are not cut to ten as a story's list is.
    SpellingSessionArgs rewarded = storyArgs({s("x")});
    rewarded.rewardAttempt = attempt(rewardSession(twelve));
    EXPECT_EQ(start(rewarded).state().wordList, twelve);
}

TEST_F(Session, MissingAndEmptyListsEndTheSessionWithTheirText) {
    SpellingSessionArgs missing;
    missing.story = s("NOPE");
    const SpellingSessionState& st = start(missing).state();
    ASSERT_TRUE(st.errorMessage);
    // Only the fixed opening is compared, because the rest depends on the cause of the failure.
    EXPECT_TRUE(st.errorMessage->startsWith(s("Failed to load words: ")))
        << st.errorMessage->toStdString();
    EXPECT_TRUE(st.showResults);

    const SpellingSessionState& empty = start(storyArgs({}, "BLANK")).state();
    EXPECT_EQ(empty.errorMessage, s("No words available for BLANK"));
    EXPECT_TRUE(empty.showResults);
    EXPECT_TRUE(empty.wordList.isEmpty());
}

TEST_F(Session, JournalledAnswersAreRestoredAndCountInTheRow) {
    const QStringList words{s("sun"), s("hat"), s("map"), s("pen"), s("cup")};
    const auto lesson = rewardSession(words);
    // A later attempt over the same lesson reads what this one recorded, so it stands for an
    // earlier run that stopped after three words.
    auto earlier = attempt(lesson);
    tessaly::test::runTask(earlier->record(0, s("sun")));
    tessaly::test::runTask(earlier->record(1, s("hut")));
    tessaly::test::runTask(earlier->record(2, s("map")));

    SpellingSessionArgs a = storyArgs({s("x")});
    a.rewardAttempt = attempt(lesson);
    SpellingSessionController& c = start(a);
    EXPECT_EQ(c.state().currentWordIndex, 3);
    EXPECT_EQ(c.state().userAnswers, (QStringList{s("sun"), s("hut"), s("map")}));
    // hut is wrong for hat, so the restored marks are right, wrong, right. With pen right and cap
    // wrong the row comes to 3 of 5: restored answers count together with new ones.
    EXPECT_EQ(c.state().results, (QList<bool>{true, false, true}));
    EXPECT_FALSE(c.state().showResults);
    answerAll({s("pen"), s("cap")});
    EXPECT_EQ(c.originalRewardAnswers(),
              (QStringList{s("sun"), s("hut"), s("map"), s("pen"), s("cap")}));
    EXPECT_EQ(submits, 1);
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].value(s("correct_answers")).toInt(), 3);
    EXPECT_EQ(saved[0].value(s("total_questions")).toInt(), 5);

    // A run that restores every answer opens on the results.
    SpellingSessionArgs again = a;
    again.rewardAttempt = attempt(lesson);
    EXPECT_TRUE(start(again).state().showResults);
}

TEST_F(Session, AJournalThatFailsOrWaitsLeavesTheWordOpen) {
    SpellingSessionArgs a = storyArgs({s("x")});
    a.rewardAttempt = attempt(rewardSession({s("sun"), s("hat")}));
    SpellingSessionController& c = start(a);
    while (!c.state().inputPhase && timers->fire()) {
    }
    // The attempt no longer matches the current owner, so its journal write throws. The word stays
    // open with the typed text in place and no cue is played, so the same answer can be submitted
    // again.
    scope = s(R"(["u2","t1","c1"])");
    c.updateUserInput(s("sun"));
    EXPECT_ANY_THROW(tessaly::test::runTask(c.submitAnswer()));
    EXPECT_EQ(c.state().currentWordIndex, 0);
    EXPECT_EQ(c.state().userInput, s("sun"));
    EXPECT_TRUE(c.state().inputPhase);
    EXPECT_TRUE(cues.isEmpty());

    // While the journal write waits, a second submission is refused.
    scope = kOwner;
    // The closed gate keeps the journal write waiting, which leaves the first submission half
    // done.
    hold = std::make_shared<async::Gate>();
    auto first = c.submitAnswer();
    bool firstDone = false;
    SpellingSubmitResult firstResult;
    // Parameters are copied or moved into the coroutine's frame, while captures would vanish with
    // this temporary lambda once the statement ends. The frame also keeps the task alive while the
    // gate is closed.
    auto watch = [](QCoro::Task<SpellingSubmitResult> task, SpellingSubmitResult* out,
                    bool* done) -> QCoro::Task<void> {
        *out = co_await std::move(task);
        *done = true;
    }(std::move(first), &firstResult, &firstDone);
    EXPECT_FALSE(firstDone);
    EXPECT_FALSE(tessaly::test::runTask(c.submitAnswer()).accepted);
    hold->open();
    ASSERT_TRUE(tessaly::test::waitUntil([&] { return firstDone; }));
    EXPECT_TRUE(firstResult.accepted && firstResult.isCorrect);
    EXPECT_EQ(c.state().currentWordIndex, 1);
    EXPECT_EQ(c.originalRewardAnswers(), QStringList{s("sun")});
}

TEST_F(Session, TheRedoRoundTakesTheWrongWordsAndTheRowKeepsTheFirstRound) {
    SpellingSessionArgs a = storyArgs({s("cat"), s("dog"), s("sun"), s("hat"), s("map")});
    SpellingSessionController& c = start(a);
    answerAll({s("cat"), s("dgo"), s("sun"), s("hta"), s("map")});
    EXPECT_EQ(c.state().currentWordIndex, 5);
    EXPECT_TRUE(c.state().firstRoundSaved);

    // The row was written just before this line, so two seconds of slack are allowed. Its date
    // carries no zone mark, and fromString() then reads it as local time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    auto row = rows();
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value(s("student_slug")), s("ana"));
    EXPECT_EQ(row[0].value(s("story")), s("TOM"));
    EXPECT_DOUBLE_EQ(row[0].value(s("score")).toDouble(), 60.0);
    EXPECT_EQ(row[0].value(s("session_id")), s("lesson-1"));
    const QString taken = row[0].value(s("date_taken")).toString();
    EXPECT_FALSE(taken.endsWith(QLatin1Char('Z')) || taken.contains(QLatin1Char('+')));
    EXPECT_GE(QDateTime::fromString(taken, Qt::ISODateWithMs), before);

    tessaly::test::runTask(c.redoIncorrectWords());
    EXPECT_TRUE(c.state().redoMode);
    EXPECT_EQ(c.state().wordList, (QStringList{s("dog"), s("hat")}));
    answerAll({s("dog"), s("hat")});
    EXPECT_TRUE(c.state().showResults);
    EXPECT_EQ(c.state().results, (QList<bool>{true, true}));
    // The redo round was perfect, but finishing it neither adds a row nor changes the first one:
    // still 3 of 5, not 2 of 2.
    tessaly::test::runTask(c.completeSession());
    row = rows();
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value(s("total_questions")).toInt(), 5);
    EXPECT_EQ(row[0].value(s("correct_answers")).toInt(), 3);
}

TEST_F(Session, AllRightOffersNoRedo) {
    SpellingSessionController& c = start(storyArgs({s("cat"), s("dog")}));
    answerAll({s("cat"), s("dog")});
    // Asking for a redo with no wrong word changes nothing: the results stay and no timer starts.
    tessaly::test::runTask(c.redoIncorrectWords());
    EXPECT_FALSE(c.state().redoMode);
    EXPECT_TRUE(c.state().showResults);
    EXPECT_EQ(timers->next(), -1);
}

TEST_F(Session, PracticeWritesAndJournalsNothing) {
    const QStringList words{s("sun"), s("hat")};
    const auto lesson = rewardSession(words);
    SpellingSessionArgs a = storyArgs({s("cat"), s("dog")});
    a.practice = true;
    // The attempt is there to be ignored. Practice must take the story's words over the issued
    // ones and leave the journal empty, which a fresh attempt on the same lesson confirms.
    a.rewardAttempt = attempt(lesson);
    SpellingSessionController& c = start(a);
    EXPECT_EQ(c.state().wordList, (QStringList{s("cat"), s("dog")}));
    answerAll({s("cat"), s("dgo")});
    tessaly::test::runTask(c.completeSession());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(c.originalRewardAnswers().isEmpty());
    EXPECT_TRUE(tessaly::test::runTask(attempt(lesson)->restore()).isEmpty());
    EXPECT_EQ(submits, 0);
}

TEST_F(Session, AResultRowThatFailsIsTriedOnceMoreThenReported) {
    db.exec(s("CREATE TRIGGER refuse_spelling BEFORE INSERT ON results BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    SpellingSessionController& c = start(storyArgs({s("cat"), s("dog")}));
    answerAll({s("cat"), s("dog")});
    // After the first failure both flags are false: the row is not saved, but one try remains, so
    // nothing is reported yet.
    EXPECT_FALSE(c.state().firstRoundSaved);
    EXPECT_FALSE(c.state().resultSaveFailed);
    db.exec(s("DROP TRIGGER refuse_spelling"));
    tessaly::test::runTask(c.completeSession());
    EXPECT_TRUE(c.state().firstRoundSaved);
    EXPECT_EQ(rows().size(), 1);

    // The old row is removed so that the count starts from zero. This time the retry fails too,
    // which sets resultSaveFailed.
    db.exec(s("DELETE FROM results"));
    db.exec(s("CREATE TRIGGER refuse_spelling BEFORE INSERT ON results BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    SpellingSessionController& again = start(storyArgs({s("cat")}));
    answerAll({s("cat")});
    tessaly::test::runTask(again.completeSession());
    EXPECT_TRUE(again.state().resultSaveFailed);
    EXPECT_FALSE(again.state().firstRoundSaved);
    db.exec(s("DROP TRIGGER refuse_spelling"));
    // Writing would work again, but both tries are used up, so no row appears.
    tessaly::test::runTask(again.completeSession()); // no third try
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Session, NoLearnerSlugWritesNoRow) {
    SpellingSessionArgs a = storyArgs({s("cat")});
    a.student.clear();
    SpellingSessionController& c = start(a);
    answerAll({s("cat")});
    // With no learner to file a row under, saving counts as done, so nothing is left to retry.
    EXPECT_TRUE(c.state().firstRoundSaved);
    EXPECT_TRUE(rows().isEmpty());
}
