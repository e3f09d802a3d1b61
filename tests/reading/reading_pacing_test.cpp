/*
 * Checks the reading pacer against a clock held in a plain variable, so delays can be compared
 * exactly and nothing has to wait. A test configures the pacer, sets pages where it needs them,
 * starts it in one mode, moves the clock and then calls fireUnitTimer() or tick() itself. The
 * expected delays follow from end times planned from the start of the reading, so a late timer
 * shortens the next delay instead of pushing the rest of the reading back.
 */
#include "app/features/reading/reading_pacer.h"
#include "app/utils/reading_timing.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly::reading;
using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;

namespace {

// A pacer on a clock the test moves; steps "after the frame" run at once.
struct Paced {
    // Microseconds, as advanceTo() stores them. Moving it triggers nothing by itself; the test
    // must also fire the timer or tick.
    qint64 now = 0;
    ReadingPacer pacer{[this] { return now; }, [](std::function<void()> step) { step(); }};
    QSignalSpy finished{&pacer, &ReadingPacer::finished};

    void advanceTo(Micros t) { now = t.count(); }
};

// Gives "w0", "w1" and so on; for zero it gives an empty list, which joins to an empty story.
QStringList words(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("w%1").arg(i);
    return out;
}

} // namespace

TEST(ReadingPacing, SevenWordsAMinuteGiveOneWordEveryEightAndAHalfSeconds) {
    Paced p;
    p.pacer.configure(ReadingMode::word, 7, 3, {words(3).join(u' ')});
    EXPECT_EQ(p.pacer.hudNext(), QStringLiteral("Ready"));
    ASSERT_TRUE(p.pacer.startWordByWord());
    // 60 s / 7 is 8.5714285... s, rounded to the nearest microsecond. The display rounds the same
    // delay up to whole seconds, hence "9 s" below.
    EXPECT_EQ(p.pacer.unitDelay(), Micros(8'571'429));
    EXPECT_EQ(p.pacer.hudMode(), QStringLiteral("7 WPM"));
    EXPECT_EQ(p.pacer.hudWords(), QStringLiteral("1"));
    EXPECT_EQ(p.pacer.hudNext(), QStringLiteral("9 s"));
    EXPECT_TRUE(p.pacer.tickerActive());
}

TEST(ReadingPacing, ALineShowsItsSecondsRoundedUpUntilItsLastHalfSecond) {
    Paced p;
    p.pacer.configure(ReadingMode::line, 120, 7,
                      {QStringLiteral("one two three four five six seven")});
    ASSERT_TRUE(p.pacer.startLineByLine());
    // Seven words at 120 a minute take 7 * 60 / 120 = 3.5 s, shown as 4.
    EXPECT_EQ(p.pacer.unitDelay(), 3500ms);
    EXPECT_EQ(p.pacer.hudWords(), QStringLiteral("7"));
    EXPECT_EQ(p.pacer.hudNext(), QStringLiteral("4 s"));
    // 0.4 s are left here, which still shows as "1 s" and not as zero.
    p.advanceTo(3100ms);
    p.pacer.tick();
    EXPECT_EQ(p.pacer.hudNext(), QStringLiteral("1 s"));
    p.advanceTo(3500ms);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.finished.count(), 1);
    EXPECT_FALSE(p.pacer.clockRunning());
    EXPECT_FALSE(p.pacer.tickerActive());
}

TEST(ReadingPacing, NoPaceOrNoWordsEndsAtOnceWithoutAClock) {
    struct Case {
        const char* name;
        ReadingMode mode;
        qint64 wpm;
        int words;
    };
    // A zero or negative pace and a zero word count are separate reasons not to run, so each is
    // tried with the other value valid.
    const Case cases[] = {{"word at 0", ReadingMode::word, 0, 5},
                          {"word at -3", ReadingMode::word, -3, 5},
                          {"line at 0", ReadingMode::line, 0, 5},
                          {"word without words", ReadingMode::word, 100, 0},
                          {"page without words", ReadingMode::page, 100, 0}};
    for (const Case& c : cases) {
        Paced p;
        p.pacer.configure(c.mode, c.wpm, c.words, {words(c.words).join(u' ')});
        const bool running = c.mode == ReadingMode::word   ? p.pacer.startWordByWord()
                             : c.mode == ReadingMode::line ? p.pacer.startLineByLine()
                                                           : p.pacer.startFullPage();
        EXPECT_FALSE(running) << c.name;
        // The reading counts as started although no clock runs, so callers must use the return
        // value or clockRunning() to tell whether it is being paced.
        EXPECT_TRUE(p.pacer.started()) << c.name;
        EXPECT_FALSE(p.pacer.clockRunning()) << c.name;
    }
}

TEST(ReadingPacing, ALateTimerSkipsTheWordsWhoseSlotsPassedAndTheEndFollowsTheClock) {
    Paced p;
    p.pacer.configure(ReadingMode::word, 60, 10, {words(10).join(u' ')});
    p.pacer.setPages({words(10).join(u' ')}, {10}, {0}, 1);
    ASSERT_TRUE(p.pacer.startWordByWord());
    // At 60 words a minute word 3 owns the slot from 3 s to 4 s, so one firing at 3.7 s jumps
    // straight from word 0 to word 3.
    p.advanceTo(3'700ms);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.pacer.currentWord(), 3);
    // Planned from the clock: the rest of word 3's slot, not a whole slot.
    EXPECT_EQ(p.pacer.unitDelay(), 300ms);
    // One microsecond before the 10 s end the last word must still be showing and nothing may have
    // finished.
    p.advanceTo(9'999'999us);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.pacer.currentWord(), 9);
    EXPECT_EQ(p.finished.count(), 0);
    p.advanceTo(tessaly::utils::ReadingTiming::durationForWords(10, 60));
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.finished.count(), 1);
}

TEST(ReadingPacing, APageWithoutWordsWaitsForTheLearnerAndTheNextKeepsItsDeadline) {
    Paced p;
    p.pacer.configure(ReadingMode::page, 60, 4, {"a b", "", "c d"});
    p.pacer.setPages({"a b", "", "c d"}, {2, 0, 2}, {0, 1, 2}, 1);
    ASSERT_TRUE(p.pacer.startFullPage());
    EXPECT_EQ(p.pacer.unitDelay(), 2s);
    p.advanceTo(2s);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.pacer.currentPage(), 1);
    // A page with no words has no duration to time, so the unit timer rests while the reading
    // clock goes on.
    EXPECT_FALSE(p.pacer.unitTimerActive());
    EXPECT_TRUE(p.pacer.clockRunning());
    p.advanceTo(2'500ms);
    p.pacer.turnTo(2);
    // The two words of page 0 and the two of page 2 make 4 s in all. The half second spent on the
    // empty page is taken from page 2, leaving 1.5 s.
    EXPECT_EQ(p.pacer.deadline(), Micros(4s));
    EXPECT_EQ(p.pacer.unitDelay(), 1'500ms);
    p.advanceTo(4s);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.finished.count(), 1);
}

TEST(ReadingPacing, AMinuteInactiveResumesTheSameLineWithTheTimeItHadLeft) {
    Paced p;
    p.pacer.configure(ReadingMode::line, 60, 5, {"a b c", "d e"});
    ASSERT_TRUE(p.pacer.startLineByLine());
    p.advanceTo(1s);
    p.pacer.pause();
    EXPECT_FALSE(p.pacer.unitTimerActive());
    EXPECT_FALSE(p.pacer.tickerActive());
    // The 60 s spent paused must not count: the three-word line lasts 3 s, 1 s was used before the
    // pause, and 2 s remain after it.
    p.advanceTo(61s);
    p.pacer.resume();
    EXPECT_EQ(p.pacer.currentLine(), 0);
    EXPECT_EQ(p.pacer.elapsed(), Micros(1s));
    EXPECT_EQ(p.pacer.unitDelay(), 2s);
    EXPECT_EQ(p.pacer.hudNext(), QStringLiteral("2 s"));
}

TEST(ReadingPacing, ARepaginationShowsPageZeroAndTurnsThroughThePassedPagesAtOnce) {
    Paced p;
    const QStringList pages{"a b", "c d", "e f"};
    p.pacer.configure(ReadingMode::page, 60, 6, pages);
    p.pacer.setPages(pages, {2, 2, 2}, {0, 1, 2}, 1);
    ASSERT_TRUE(p.pacer.startFullPage());
    p.advanceTo(2s);
    p.pacer.fireUnitTimer();
    // At 5 s pages 0 and 1 are overdue, their ends being 2 s and 4 s, so each gets a zero delay.
    // Page 2 ends at 6 s and gets the remaining second.
    p.advanceTo(5s);
    p.pacer.setPages(pages, {2, 2, 2}, {0, 1, 2}, 1);
    EXPECT_EQ(p.pacer.currentPage(), 0);
    EXPECT_EQ(p.pacer.unitDelay(), 0s);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.pacer.currentPage(), 1);
    EXPECT_EQ(p.pacer.unitDelay(), 0s);
    p.pacer.fireUnitTimer();
    EXPECT_EQ(p.pacer.currentPage(), 2);
    EXPECT_EQ(p.pacer.unitDelay(), 1s);
}
