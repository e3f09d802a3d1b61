/*
 * Drives the reading screen from start to finish with key presses and checks the visible text,
 * saved settings, database rows and the value its route closes with. A story is written to a
 * temporary file, opened as a route, started with Return and brought to its end by moving `now`.
 * With readingWpm 0 the learner turns the pages and the speed is measured; with a positive pace
 * the tests fire the pacer's timer themselves. Loading and saving finish asynchronously, so the
 * tests wait for the matching state before they read results.
 */
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/utils/reading_timing.h"
#include "tests/reading/reading_screens_fixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;
using namespace tessaly::reading::test;
using namespace std::chrono_literals;

namespace {

// Builds a story of exactly n words with a line break after each `perLine` words; a last, shorter
// line is kept, and zero words give an empty text.
QString wordsText(int n, int perLine = 10) {
    QStringList lines;
    QStringList line;
    for (int i = 0; i < n; ++i) {
        line << s("word");
        if (line.size() == perLine) {
            lines << line.join(u' ');
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line.join(u' ');
    return lines.join(u'\n');
}

// Adds the steps shared by these tests: opening a loaded story, starting it, and running a paced
// reading to its end.
struct Reading : ReadingScreens {
    ReadingScreen* openStory(const QString& text, QVariantMap extra = {}) {
        QVariantMap a{{s("story"), s("storm")},
                      {s("txtPath"), writeFile(s("STORM.TXT"), text)},
                      {s("student"), QVariantMap{{s("slug"), s("kid")}}}};
        // Inserting after the defaults lets a test replace any of them, such as `story` or
        // `student`, because an existing key is overwritten.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            a.insert(it.key(), it.value());
        auto* screen = open<ReadingScreen>(s("/reading"), a);
        // The story loads after the screen opens, and a start without a loaded story does nothing,
        // so the key press must wait for this.
        EXPECT_TRUE(tessaly::test::waitUntil([screen] { return screen->storyLoaded(); }));
        return screen;
    }
    void start(ReadingScreen* screen) {
        // Return is the one key used throughout: it starts the reading, turns pages in the speed
        // test and, once the reading is complete, opens the comprehension.
        key(screen, Qt::Key_Return);
        tessaly::test::pump(20);
    }
    // Moves the clock to the end of the paced reading and lets its timer fire.
    void readToTheEnd(ReadingScreen* screen, std::chrono::microseconds end) {
        // The caller gives the planned duration of the whole story. open() has set `now` to zero,
        // so this is also the time since the start.
        now = end.count();
        // A reading may need several firings, one for each overdue page or line, and the limit of
        // 50 keeps a stuck pacer from hanging the test.
        for (int i = 0; i < 50 && !screen->completed(); ++i) {
            screen->pacer().fireUnitTimer();
            tessaly::test::pump(5);
        }
        ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->completed(); }));
    }
};

} // namespace

TEST_F(Reading, TheSpeedTestMeasuresTheWholeStoryOverAllPages) {
    // Five words a line make 60 lines, enough to need more than one page, which is asserted below.
    // A pace of 0 selects the manual speed test.
    auto* screen = openStory(wordsText(300, 5), {{s("readingWpm"), 0}});
    EXPECT_TRUE(screen->arguments().manualTest());
    EXPECT_FALSE(screen->showsHud());
    start(screen);
    EXPECT_TRUE(screen->showsHud());
    EXPECT_TRUE(screen->hudText().contains(s("Mode Test")));
    EXPECT_TRUE(screen->hudText().contains(s("Next Ready")));
    ASSERT_TRUE(screen->manualClock().running());
    ASSERT_GT(screen->pacer().pages().size(), 1);
    // 300 words in 120 s are 150 words a minute. The clock moves once, before the pages are
    // turned, so the result depends on the total time alone.
    now = std::chrono::microseconds(120s).count();
    // Return turns one page at a time and finishes on the last; the page limit is a guard against
    // an endless loop.
    while (!screen->completed() && screen->pacer().currentPage() < 100)
        key(screen, Qt::Key_Return);
    // Finishing makes two saves, first the pace and method and then the tested speed, so the
    // checks by index below rely on this order.
    ASSERT_TRUE(tessaly::test::waitUntil([this] { return saved.size() == 2; }));
    EXPECT_EQ(screen->wpm(), 150);
    EXPECT_TRUE(harness->visibleText().contains(s("150 WPM")));
    EXPECT_EQ(saved[0].first, s("kid"));
    EXPECT_EQ(saved[0].second, (Json{{"readingWpm", 150}, {"readingMethod", "Full"}}));
    EXPECT_EQ(saved[1].second, (Json{{"testedReadingSpeed", 150}}));
    // The tested speed is held on the student as text, unlike the number in the saved settings.
    EXPECT_EQ(screen->student()->testedReadingSpeed, tessaly::db::Given<QString>(s("150")));
    // The row waits for the comprehension.
    EXPECT_TRUE(rows(s("reading")).isEmpty());
}

TEST_F(Reading, ASpeedThatRoundsToNothingFinishesNothing) {
    auto* screen = openStory(s("Hello"), {{s("readingWpm"), 0}});
    start(screen);
    // One word in 121 s is 60 / 121 = 0.496 words a minute, which rounds to 0. At 120 s it would
    // be exactly 0.5.
    now = std::chrono::microseconds(121s).count();
    key(screen, Qt::Key_Return);
    EXPECT_FALSE(screen->completed());
    // The failed finish stops the clock as well, so the long time already measured cannot leak
    // into the next try.
    EXPECT_FALSE(screen->manualClock().running());
    key(screen, Qt::Key_Return);
    // A press after the failed finish starts the timing again from zero.
    EXPECT_FALSE(screen->completed());
    EXPECT_TRUE(saved.empty());
}

TEST_F(Reading, APacedReadingAddsItsRowOrReplacesTheSessionsRow) {
    struct Case {
        const char* name;
        QVariantMap args;
        // A `session_id` makes the second reading replace the first one's row; without it each
        // reading adds a row of its own.
        int rowsAfterTwo;
    };
    const Case cases[] = {
        {"from the dashboard, word by word", {{s("mode"), s("word")}, {s("readingWpm"), 90}}, 2},
        {"from the dashboard, full page", {{s("readingWpm"), 90}}, 2},
        {"from the hub",
         {{s("mode"), s("Word")}, {s("readingWpm"), 90}, {s("session_id"), s("h1")}},
         1},
    };
    for (const Case& c : cases) {
        // The cases share one database, so rows left by the case before would spoil the count.
        db.exec(s("DELETE FROM results"));
        for (int run = 0; run < 2; ++run) {
            auto* screen = openStory(s("The cat sat.\nOn the mat."), c.args);
            start(screen);
            // Six words at 90 a minute take 4 s.
            readToTheEnd(screen, utils::ReadingTiming::durationForWords(6, 90));
            // The screen is complete before its row is written, so waiting for completed() alone
            // could pop it too early.
            ASSERT_TRUE(tessaly::test::waitUntil([screen] { return screen->resultSaved(); }))
                << c.name;
            EXPECT_TRUE(harness->visibleText().contains(s("90 WPM"))) << c.name;
            nav->pop();
        }
        // This local list of rows hides the fixture's `saved`, which holds settings.
        const QList<QVariantMap> saved = rows(s("reading"));
        ASSERT_EQ(saved.size(), c.rowsAfterTwo) << c.name;
        EXPECT_EQ(saved[0].value(s("score")).toDouble(), 90.0) << c.name;
        EXPECT_EQ(saved[0].value(s("reading_wpm")).toInt(), 90) << c.name;
    }
}

TEST_F(Reading, LineByLinePacesEachLineAndWritesItsRowAtTheEnd) {
    // The mode is given in capitals here, as "Word" is in the hub case above, so its case must not
    // matter.
    auto* screen = openStory(s("one two three four five six seven\nlast line"),
                             {{s("mode"), s("LINE")}, {s("readingWpm"), 120}});
    start(screen);
    EXPECT_EQ(screen->pageView()->visibleText(), s("one two three four five six seven"));
    EXPECT_TRUE(screen->hudText().contains(s("Words 7")));
    EXPECT_TRUE(screen->hudText().contains(s("Next 4 s")));
    // Seven words at 120 a minute end at 3.5 s, and the two words of the second line bring the
    // whole reading to 4.5 s.
    now = std::chrono::microseconds(3500ms).count();
    screen->pacer().fireUnitTimer();
    EXPECT_EQ(screen->pageView()->visibleText(), s("last line"));
    readToTheEnd(screen, utils::ReadingTiming::durationForWords(9, 120));
    EXPECT_EQ(rows(s("reading")).size(), 1);
}

TEST_F(Reading, WithoutAStoryTheGateStaysAndStartingDoesNothing) {
    auto* screen = open<ReadingScreen>(s("/reading"), {{s("readingWpm"), 0}});
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(harness->visibleText().contains(s("Ready for your story?")));
    start(screen);
    // The key press must leave the screen at its gate, with no clock running towards a speed.
    EXPECT_FALSE(screen->started());
    EXPECT_EQ(screen->wpm(), 0);
}

TEST_F(Reading, AStoryWithoutWordsEndsAtOnceWithThePace) {
    // "..." is text but holds no word, so there is nothing to pace. The screen completes at once,
    // shows the requested 75 as its speed and saves no row.
    auto* screen = openStory(s("..."), {{s("readingWpm"), 75}});
    start(screen);
    EXPECT_TRUE(screen->completed());
    EXPECT_FALSE(screen->resultSaved());
    EXPECT_TRUE(harness->visibleText().contains(s("75 WPM")));
    EXPECT_TRUE(harness->visibleText().contains(s("Start comprehension")));
}

TEST_F(Reading, TheHandOffClosesWithTheComprehensionOnlyWhenItAsksToLeave) {
    stubComprehension = true;
    // The story name given here replaces the default from openStory(), and with Afrikaans the
    // comprehension must receive it as "STORM.BGP": upper case, with another extension.
    auto* screen = openStory(s("A short story."), {{s("readingWpm"), 90},
                                                   {s("story"), s("storm.txt")},
                                                   {s("session_id"), s("h1")},
                                                   {s("language"), s("Afrikaans")}});
    start(screen);
    readToTheEnd(screen, utils::ReadingTiming::durationForWords(3, 90));
    EXPECT_TRUE(harness->visibleText().contains(s("Begin begripstoets")));
    key(screen, Qt::Key_Return);
    ASSERT_EQ(comprehensionArguments.size(), 1u);
    EXPECT_EQ(comprehensionArguments[0].value(s("story")), s("STORM.BGP"));
    EXPECT_EQ(comprehensionArguments[0].value(s("language")), s("Afrikaans"));
    EXPECT_EQ(comprehensionArguments[0].value(s("student_slug")), s("kid"));
    // A result without `exitReading` brings the learner back to the finished reading, from which
    // the comprehension can be opened again.
    nav->pop(QVariantMap{{s("completed"), true}});
    tessaly::test::pump(20);
    EXPECT_EQ(nav->currentPage(), screen);
    key(screen, Qt::Key_Return);
    ASSERT_EQ(comprehensionArguments.size(), 2u);
    // Opening the comprehension a second time must not write the reading's row again.
    EXPECT_EQ(rows(s("reading")).size(), 1);
    // The reading closes with this same map, so whoever opened it also sees the section that asked
    // to leave.
    const QVariantMap leave{{s("exitReading"), true}, {s("section"), s("comprehension")}};
    nav->pop(leave);
    EXPECT_EQ(closedWith(), QVariant(leave));
}

TEST_F(Reading, TheEvaluationClosesWithItsResult) {
    stubComprehension = true;
    evaluation::EvaluationLocalDb store(db.helper());
    // The evaluation session has to exist before the reading ends, since the reading's result is
    // stored into it and loaded again below.
    tessaly::test::runTask(
        store.saveSession(evaluation::EvaluationSession::initial(s("ev-1"), s("kid"), 4)));
    const QVariantMap evaluationArgs{{s("readingWpm"), 90},
                                     {s("mode"), s("word")},
                                     {s("isEvaluation"), true},
                                     {s("session_id"), s("ev-1")},
                                     {s("level"), s("3")}};
    {
        auto* screen = openStory(s("One two three."), evaluationArgs);
        start(screen);
        readToTheEnd(screen, utils::ReadingTiming::durationForWords(3, 90));
        key(screen, Qt::Key_Return);
        ASSERT_TRUE(
            tessaly::test::waitUntil([this] { return comprehensionArguments.size() == 1; }));
        nav->pop(QVariantMap{{s("comprehensionPercentage"), 80}});
        // The record itself, as the evaluation journey reads it.
        const QVariant closed = closedWith();
        // The type is checked first because value<>() on a different type would quietly give a
        // default record.
        EXPECT_EQ(closed.metaType(), QMetaType::fromType<evaluation::ReadingEvaluationResult>());
        const auto r = closed.value<evaluation::ReadingEvaluationResult>();
        EXPECT_EQ(r.speedWpm, 90.0);
        EXPECT_EQ(r.comprehensionPercentage, 80.0);
        // The level arrives as the text "3" and leaves as a number.
        EXPECT_EQ(r.levelUsed, 3);
    }
    // Loaded afresh from the store, so the checks below prove that the result was written and not
    // only returned.
    const auto session = tessaly::test::runTask(store.loadSession(s("ev-1")));
    ASSERT_TRUE(session);
    const auto* reading = session->sections().find(evaluation::EvaluationSectionType::reading);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(reading->completed());
    // For the reading section the total is the speed in words a minute, not a count of questions.
    EXPECT_EQ(reading->total(), 90.0);
    EXPECT_EQ(session->gradedReadingSpeed(), 90.0);
    EXPECT_EQ(session->readingLevelUsed(), 3);
    {
        // Left without a result: the session's rows decide, the newest first.
        db.exec(s("INSERT INTO results (student_slug, story, total_questions, correct_answers, "
                  "score, date_taken, session_id, type) VALUES ('kid', 'S', 5, 3, 'sixty', "
                  "'2099-01-01T10:00:00', 'ev-1', 'comprehension')"));
        auto* screen = openStory(s("One two three."), evaluationArgs);
        start(screen);
        readToTheEnd(screen, utils::ReadingTiming::durationForWords(3, 90));
        key(screen, Qt::Key_Return);
        // The list still holds the arguments of the first reading, so the second hand-off brings
        // it to two.
        ASSERT_TRUE(
            tessaly::test::waitUntil([this] { return comprehensionArguments.size() == 2; }));
        nav->pop();
        const auto r = closedWith().value<evaluation::ReadingEvaluationResult>();
        EXPECT_EQ(r.speedWpm, 90.0);
        EXPECT_EQ(r.comprehensionPercentage, 0.0);
    }
}

// The start gate and the pacing display speak the finished panel's language: the arguments'
// language, else the learner's; "af" alone is not Afrikaans.
TEST_F(Reading, TheGateAndTheDisplaySpeakTheLearnersLanguage) {
    // Labels that must not appear in an Afrikaans run; they are compared with whole lines of text,
    // not with parts of a line.
    const QStringList english{s("Ready for your story?"),
                              s("Start reading"),
                              s("Mode"),
                              s("Words"),
                              s("Next"),
                              s("Test"),
                              s("Ready")};
    struct Case {
        const char* name;
        QVariantMap args;
        const char* modeLine;
        const char* nextTip; // the speed test's page button, once started
    };
    const Case cases[] = {
        {"word by word for language afr",
         {{s("language"), s("afr")}, {s("mode"), s("word")}, {s("readingWpm"), 120}},
         "Woord vir woord begin die leesoefening.",
         nullptr},
        {"line by line for a learner at home in Afrikaans",
         {{s("student"), QVariantMap{{s("slug"), s("kid")}, {s("home_language"), s("afr")}}},
          {s("mode"), s("line")},
          {s("readingWpm"), 120}},
         "Reël vir reël begin die leesoefening.",
         nullptr},
        {"the speed test in Afrikaans",
         {{s("language"), s("Afrikaans")}, {s("readingWpm"), 0}},
         "Volle bladsy begin die leesoefening.",
         "Voltooi en bereken spoed"},
        {"language af stays English",
         {{s("language"), s("af")}, {s("readingWpm"), 0}},
         "Full Page will start the reading flow.",
         "Finish and calculate speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Derived from the expected sentence, so the table needs no extra column: only the last
        // case starts with "Full Page".
        const bool afrikaans = !std::string(c.modeLine).starts_with("Full Page");
        auto* screen = openStory(s("The cat sat.\nOn the mat."), c.args);
        // Splitting into lines makes contains() match a complete label, so "Words" inside a longer
        // sentence would not count.
        QStringList shown = harness->visibleText().split(u'\n');
        EXPECT_TRUE(shown.contains(s(c.modeLine)));
        EXPECT_EQ(shown.contains(s("Gereed vir jou storie?")), afrikaans);
        EXPECT_EQ(shown.contains(s("Begin lees")), afrikaans);
        start(screen);
        ASSERT_TRUE(screen->showsHud());
        // The display's texts are added to those of the gate, so the check for English labels
        // below covers both stages.
        shown << harness->visibleText().split(u'\n');
        EXPECT_EQ(shown.contains(s("Modus")), afrikaans);
        EXPECT_EQ(shown.contains(s("Volgende")), afrikaans);
        // Only the speed test has a page button tip to check; the paced cases leave it null.
        if (c.nextTip) {
            EXPECT_EQ(shown.contains(s("Toets")), afrikaans);
            EXPECT_EQ(harness->find(s("nextPage"))->toolTip(), s(c.nextTip));
        }
        if (afrikaans)
            for (const QString& text : english)
                EXPECT_FALSE(shown.contains(text)) << text.toStdString();
        // The screen is closed before the next case, so its texts cannot turn up in that case's
        // visible text.
        nav->pop();
        tessaly::test::pump(20);
    }
}
