#pragma once

#include "app/features/reading/pacing_clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly::reading {

enum class ReadingMode { word, line, page };

// The pace of a paced reading. Every unit (word, line or page) ends at a deadline on one
// pausable clock, computed from the words read since the start, so a late timer delays nothing
// after it: the next unit is planned from the clock, not from the timer that fired.
class ReadingPacer : public QObject {
    Q_OBJECT
public:
    using Micros = std::chrono::microseconds;
    // Runs a step after the next frame is drawn.
    using AfterFrame = std::function<void(std::function<void()>)>;

    // An empty afterFrame posts the step to the event loop.
    explicit ReadingPacer(PacingClock::Source clock, AfterFrame afterFrame = {},
                          QObject* parent = nullptr);

    // The story and pace; before a start.
    void configure(ReadingMode mode, qint64 wpm, int wordCount, QStringList lines);

    // False when the reading ends at once (no pace, or nothing to read): no clock runs then.
    bool startLineByLine();
    bool startWordByWord();
    bool startFullPage();

    // A stored pagination: back to page 0; the paced modes catch up after the frame.
    void setPages(QStringList pages, QList<int> wordCounts, QList<int> startLines,
                  int linesPerPage);
    // The page the learner or the screen turned to; a paced full page plans its deadline.
    void turnTo(int page);

    // The application went inactive / came back: the clock and every timer stop and resume.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    ReadingMode mode() const { return mode_; }
    qint64 wpm() const { return wpm_; }
    bool started() const { return started_; }
    bool clockRunning() const { return clock_.running(); }
    Micros elapsed() const { return clock_.elapsed(); }
    int currentWord() const { return currentWord_; }
    int currentLine() const { return currentLine_; }
    int currentPage() const { return currentPage_; }
    const QStringList& pages() const { return pages_; }
    const QList<int>& pageWordCounts() const { return pageWordCounts_; }
    const QList<int>& pageStartLines() const { return pageStartLines_; }
    int linesPerPage() const { return linesPerPage_; }
    std::optional<Micros> deadline() const { return deadline_; }
    qint64 secondsLeft() const { return secondsLeft_; }
    qint64 slotSeconds() const { return slotSeconds_; }

    // The display's three chips.
    QString hudMode() const;
    QString hudWords() const;
    QString hudNext() const;

    // For tests and benchmarks: the unit timer as it stands, and firing it now.
    bool unitTimerActive() const { return unit_.isActive(); }
    Micros unitDelay() const { return unitDelay_; }
    void fireUnitTimer();
    bool tickerActive() const { return ticker_.isActive(); }
    void tick() { refreshHud(); }

Q_SIGNALS:
    // Something the page or the display shows changed.
    void changed();
    // The last deadline passed; the clock and the timers have stopped.
    void finished();

private:
    void begin(std::function<void()> scheduler);
    void setDeadline(Micros deadline, Micros slot);
    void arm(Micros delay, std::function<void()> action);
    void cancelUnit();
    void stopAll();
    void complete();
    void scheduleLine();
    void scheduleWord();
    void schedulePage(int page);
    void ensureLineOnCorrectPage();
    void refreshHud();

    PacingClock clock_;
    AfterFrame afterFrame_;
    ReadingMode mode_ = ReadingMode::word;
    qint64 wpm_ = 0;
    int wordCount_ = 0;
    QStringList lines_;
    QList<int> lineWordCounts_;
    QStringList pages_;
    QList<int> pageWordCounts_;
    QList<int> pageStartLines_;
    int linesPerPage_ = 0;
    bool started_ = false;
    bool paused_ = false;
    int currentWord_ = 0;
    int currentLine_ = 0;
    int currentPage_ = 0;
    std::optional<Micros> deadline_;
    qint64 secondsLeft_ = 0;
    qint64 slotSeconds_ = 0;
    std::function<void()> resume_;
    QTimer unit_;
    std::function<void()> unitAction_;
    Micros unitDelay_{0};
    QTimer ticker_;
};

} // namespace tessaly::reading
