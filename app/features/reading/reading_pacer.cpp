/*
 * Plans one unit of reading at a time: after the next frame, a start method restarts the clock and
 * runs the mode's scheduler. The scheduler sets a deadline from the words up to the unit's end and
 * arms a single-shot timer, whose action moves on and schedules again until the last deadline
 * calls complete(). A second timer, every 100 ms, only refreshes the countdown. The scheduler is
 * also kept in resume_, so resume() can replan the current unit from the clock. The story must be
 * configured before a start.
 */
#include "app/features/reading/reading_pacer.h"

#include "app/features/reading/reading_pages.h"
#include "app/utils/reading_timing.h"

#include <cmath>

namespace tessaly::reading {

namespace RT = utils::ReadingTiming;

ReadingPacer::ReadingPacer(PacingClock::Source clock, AfterFrame afterFrame, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), afterFrame_(std::move(afterFrame)) {
    if (!afterFrame_)
        afterFrame_ = [this](std::function<void()> step) {
            // Bound to this object, so a step still queued when the pacer is destroyed is dropped.
            QTimer::singleShot(0, this, std::move(step));
        };
    unit_.setSingleShot(true);
    unit_.setTimerType(Qt::PreciseTimer);
    connect(&unit_, &QTimer::timeout, this, [this] {
        // Runs a copy, because the action can arm the next unit and so replace unitAction_ while
        // it runs.
        const auto action = unitAction_;
        if (action)
            action();
    });
    ticker_.setInterval(100);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (clock_.running())
            refreshHud();
    });
}

void ReadingPacer::configure(ReadingMode mode, qint64 wpm, int wordCount, QStringList lines) {
    mode_ = mode;
    wpm_ = wpm;
    wordCount_ = wordCount;
    lines_ = std::move(lines);
    lineWordCounts_.clear();
    for (const QString& line : lines_)
        lineWordCounts_ << RT::countWords(line);
}

void ReadingPacer::begin(std::function<void()> scheduler) {
    resume_ = scheduler;
    afterFrame_([this, scheduler] {
        // An empty resume_ means the reading was stopped during the wait, so the clock stays off.
        if (!started_ || !resume_)
            return;
        clock_.restart();
        deadline_.reset();
        ticker_.start();
        scheduler();
    });
}

bool ReadingPacer::startLineByLine() {
    cancelUnit();
    started_ = true;
    currentLine_ = 0;
    Q_EMIT changed();
    if (wpm_ <= 0)
        return false;
    begin([this] { scheduleLine(); });
    return true;
}

bool ReadingPacer::startWordByWord() {
    cancelUnit();
    started_ = true;
    currentWord_ = 0;
    Q_EMIT changed();
    if (wpm_ <= 0 || wordCount_ <= 0)
        return false;
    begin([this] { scheduleWord(); });
    return true;
}

bool ReadingPacer::startFullPage() {
    started_ = true;
    Q_EMIT changed();
    if (RT::durationForWords(wordCount_, wpm_) < Micros(1))
        return false;
    // Starts from the page in view, where the other modes go back to their first unit. The page is
    // read at each run, so resume() replans the one shown by then.
    begin([this] { schedulePage(currentPage_); });
    return true;
}

// secondsLeft_ counts down with the clock, while slotSeconds_ keeps the unit's full length, by
// which hudNext() chooses between a countdown and "Ready".
void ReadingPacer::setDeadline(Micros deadline, Micros slot) {
    deadline_ = deadline;
    secondsLeft_ = RT::displaySecondsRemaining(deadline - clock_.elapsed());
    slotSeconds_ = RT::displaySecondsRemaining(slot);
}

void ReadingPacer::arm(Micros delay, std::function<void()> action) {
    // A delay of 1200 µs starts a 2 ms timer, as (1200 + 999) / 1000 is 2; unitDelay_ keeps the
    // exact 1200.
    unitAction_ = std::move(action);
    unitDelay_ = delay;
    // Whole milliseconds, rounded up, so a timer never fires before its deadline.
    unit_.start(int((delay.count() + 999) / 1000));
}

void ReadingPacer::cancelUnit() {
    unit_.stop();
    unitAction_ = nullptr;
}

void ReadingPacer::fireUnitTimer() {
    if (!unit_.isActive())
        return;
    // Stopped before the action runs, since the action may arm the timer for the next unit.
    unit_.stop();
    const auto action = unitAction_;
    if (action)
        action();
}

void ReadingPacer::stopAll() {
    cancelUnit();
    ticker_.stop();
    clock_.stop();
    // Without a scheduler, a later resume() and a begin() step still waiting both start nothing.
    resume_ = nullptr;
}

void ReadingPacer::complete() {
    stopAll();
    Q_EMIT finished();
}

void ReadingPacer::scheduleLine() {
    const int i = currentLine_;
    if (i >= lines_.size()) {
        complete();
        return;
    }
    const int w = lineWordCounts_.value(i);
    int c = 0;
    for (int l = 0; l <= i; ++l)
        c += lineWordCounts_.value(l);
    const Micros end = RT::durationForWords(c, wpm_);
    setDeadline(end, end - RT::durationForWords(c - w, wpm_));
    Q_EMIT changed();
    arm(RT::delayUntilWordDeadline(c, clock_.elapsed(), wpm_), [this] {
        ++currentLine_;
        Q_EMIT changed();
        ensureLineOnCorrectPage();
        scheduleLine();
    });
}

void ReadingPacer::scheduleWord() {
    cancelUnit();
    // setPages() can lead here while the clock is paused; nothing may be armed then, and resume()
    // plans the word again.
    if (!clock_.running() || wpm_ <= 0 || wordCount_ <= 0)
        return;
    const Micros e = clock_.elapsed();
    if (e >= RT::durationForWords(wordCount_, wpm_)) {
        complete();
        return;
    }
    // The word comes from the clock, not from a counter, so after a late timer the reading jumps
    // to the word due now.
    const int k = RT::wordIndexAtElapsed(e, wordCount_, wpm_);
    bool moved = k != currentWord_;
    currentWord_ = k;
    if (!pages_.isEmpty()) {
        const int page = pageIndexForWord(pageWordCounts_, k);
        if (page != currentPage_) {
            currentPage_ = page;
            moved = true;
        }
    }
    if (moved)
        Q_EMIT changed();
    setDeadline(RT::durationForWords(k + 1, wpm_), RT::durationForWords(1, wpm_));
    arm(RT::delayUntilWordDeadline(k + 1, clock_.elapsed(), wpm_), [this] { scheduleWord(); });
}

void ReadingPacer::schedulePage(int page) {
    cancelUnit();
    if (wpm_ <= 0 || mode_ != ReadingMode::page || page < 0 || page >= pages_.size() ||
        !clock_.running())
        return;
    const int words =
        page < pageWordCounts_.size() ? pageWordCounts_[page] : RT::countWords(pages_[page]);
    // A page without words waits for the learner to turn it.
    if (words == 0)
        return;
    // With pages of 40 and 50 words, page 1 ends at the deadline of 90 words and its slot covers
    // the last 50.
    const int before = pageStartWordIndex(pageWordCounts_, page);
    const Micros end = RT::durationForWords(before + words, wpm_);
    setDeadline(end, end - RT::durationForWords(before, wpm_));
    arm(RT::delayUntilWordDeadline(before + words, clock_.elapsed(), wpm_), [this, page] {
        if (page + 1 < pages_.size())
            turnTo(page + 1);
        else
            complete();
    });
}

void ReadingPacer::turnTo(int page) {
    if (page < 0 || (page >= pages_.size() && !pages_.isEmpty()))
        return;
    currentPage_ = page;
    Q_EMIT changed();
    if (wpm_ > 0 && mode_ == ReadingMode::page)
        schedulePage(page);
}

void ReadingPacer::setPages(QStringList pages, QList<int> wordCounts, QList<int> startLines,
                            int linesPerPage) {
    pages_ = std::move(pages);
    pageWordCounts_ = std::move(wordCounts);
    pageStartLines_ = std::move(startLines);
    linesPerPage_ = linesPerPage;
    currentPage_ = 0;
    // The armed deadline belongs to the old pages and would turn the new ones by the old word
    // counts.
    if (mode_ == ReadingMode::page)
        cancelUnit();
    afterFrame_([this] {
        if (wpm_ <= 0)
            return;
        if (mode_ == ReadingMode::page)
            schedulePage(0);
        else if (mode_ == ReadingMode::word && started_)
            scheduleWord();
    });
}

void ReadingPacer::ensureLineOnCorrectPage() {
    if (pages_.isEmpty())
        return;
    const int page = pageForLine(pageStartLines_, currentLine_);
    if (page != currentPage_) {
        currentPage_ = page;
        Q_EMIT changed();
    }
}

void ReadingPacer::pause() {
    if (paused_)
        return;
    paused_ = true;
    clock_.stop();
    ticker_.stop();
    cancelUnit();
}

void ReadingPacer::resume() {
    if (!paused_)
        return;
    paused_ = false;
    if (!started_ || wpm_ <= 0 || !resume_)
        return;
    clock_.start();
    ticker_.start();
    // Runs a copy, because the scheduler may complete the reading, and stopAll() then clears
    // resume_.
    const auto again = resume_;
    again();
}

void ReadingPacer::refreshHud() {
    if (!deadline_)
        return;
    const qint64 s = RT::displaySecondsRemaining(*deadline_ - clock_.elapsed());
    // Word by word redraws at every tick: the lens moves with the clock.
    if (mode_ == ReadingMode::word || s != secondsLeft_) {
        secondsLeft_ = s;
        Q_EMIT changed();
    }
}

QString ReadingPacer::hudMode() const {
    return wpm_ < 1 ? QStringLiteral("Test") : QString::number(wpm_) + QStringLiteral(" WPM");
}

QString ReadingPacer::hudWords() const {
    switch (mode_) {
    case ReadingMode::word:
        return QStringLiteral("1");
    case ReadingMode::line:
        return QString::number(lineWordCounts_.value(currentLine_, 0));
    case ReadingMode::page:
        if (currentPage_ < pageWordCounts_.size())
            return QString::number(pageWordCounts_[currentPage_]);
        if (currentPage_ < pages_.size())
            return QString::number(RT::countWords(pages_[currentPage_]));
        return QStringLiteral("0");
    }
    return QStringLiteral("0");
}

QString ReadingPacer::hudNext() const {
    // A slot that shows as less than one second has no countdown. The same text stands before the
    // first deadline is set, when slotSeconds_ is 0.
    if (slotSeconds_ < 1)
        return QStringLiteral("Ready");
    return QString::number(secondsLeft_) + QStringLiteral(" s");
}

} // namespace tessaly::reading
