#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace tessaly::evaluation {

// A one-second beat; the pages take theirs from a factory so tests can beat by hand.
class SectionTicker {
public:
    virtual ~SectionTicker() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};
using SectionTickerFactory = std::function<std::unique_ptr<SectionTicker>()>;

// Beats every second on a QTimer.
SectionTickerFactory secondTickers();

// A 60-second countdown: a start always begins again from 60; each beat takes one off while
// more than one is left, and the last one ends it at 0 (60 beats after the start).
class SectionCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;

    explicit SectionCountdown(SectionTickerFactory tickers, QObject* parent = nullptr);
    ~SectionCountdown() override;

    int secondsLeft() const { return seconds_; }
    bool running() const { return ticker_ != nullptr; }
    void start();
    // Keeps the seconds shown.
    void stop();

Q_SIGNALS:
    void changed();
    // The countdown ran out (not sent for a stop).
    void expired();

private:
    void tick();

    SectionTickerFactory tickers_;
    std::unique_ptr<SectionTicker> ticker_;
    std::unique_ptr<SectionTicker> retired_;
    int seconds_ = kSeconds;
};

} // namespace tessaly::evaluation
