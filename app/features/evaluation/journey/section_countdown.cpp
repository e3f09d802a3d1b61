/*
 * Runs a one-minute countdown on a replaceable ticker and signals its changes. A start takes a new
 * ticker from the factory and points its beats at tick(); running() depends on ticker_ being set,
 * so stop() and the last beat empty it before they signal.
 */
#include "app/features/evaluation/journey/section_countdown.h"

#include <QTimer>
#include <stdexcept>

namespace tessaly::evaluation {
namespace {

class TimerTicker : public SectionTicker {
public:
    void start(std::function<void()> onTick) override {
        timer_.setInterval(1000);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTick));
        timer_.start();
    }
    void stop() override {
        timer_.stop();
        // Without this, starting the same ticker again would add a second connection and double
        // the beats.
        timer_.disconnect();
    }
    bool active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

SectionTickerFactory secondTickers() {
    return [] { return std::make_unique<TimerTicker>(); };
}

SectionCountdown::SectionCountdown(SectionTickerFactory tickers, QObject* parent)
    : QObject(parent), tickers_(std::move(tickers)) {
    if (!tickers_)
        throw std::invalid_argument("SectionCountdown needs a ticker factory");
}

SectionCountdown::~SectionCountdown() {
    if (ticker_)
        ticker_->stop();
}

void SectionCountdown::start() {
    if (ticker_)
        ticker_->stop();
    retired_.reset();
    ticker_ = tickers_();
    seconds_ = kSeconds;
    ticker_->start([this] { tick(); });
    Q_EMIT changed();
}

void SectionCountdown::stop() {
    if (!ticker_)
        return;
    ticker_->stop();
    ticker_.reset();
    Q_EMIT changed();
}

void SectionCountdown::tick() {
    if (!ticker_)
        return;
    if (seconds_ > 1) {
        --seconds_;
        Q_EMIT changed();
        return;
    }
    ticker_->stop();
    // This beat runs inside the ticker, so it is dropped at the next start or with the page.
    retired_ = std::move(ticker_);
    // When changed() goes out here, running() is already false and 0 seconds are left; expired()
    // follows it.
    seconds_ = 0;
    Q_EMIT changed();
    Q_EMIT expired();
}

} // namespace tessaly::evaluation
