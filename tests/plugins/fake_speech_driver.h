#pragma once

#include "plugins/text_to_speech.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessaly::test {

// What a fake speech service does and what it was asked, shared with the engine's thread. The
// calls told to hang wait until the test lets them go, or give up after ten seconds so a caller
// that waited on them is seen instead of hanging the test.
struct FakeSpeechService {
    std::atomic<bool> hangInStart{false};
    std::atomic<bool> hangInSay{false};
    std::atomic<bool> hangInStop{false};
    std::atomic<bool> failToStart{false};
    // A service that takes the utterance and never begins it.
    std::atomic<bool> silent{false};
    std::atomic<int> says{0};
    std::atomic<int> stops{0};
    std::atomic<QThread*> madeOn{nullptr};
    std::atomic<QThread*> saidOn{nullptr};
    std::atomic<bool> destroyed{false};

    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    int hanging = 0;

    void hang() {
        std::unique_lock lock(mutex);
        ++hanging;
        released.wait_for(lock, std::chrono::seconds(10), [this] { return letGo; });
        --hanging;
    }
    // True while a call is held inside the service.
    bool stuck() {
        const std::lock_guard lock(mutex);
        return hanging > 0;
    }
    void release() {
        hangInStart = hangInSay = hangInStop = false;
        {
            const std::lock_guard lock(mutex);
            letGo = true;
        }
        released.notify_all();
    }
};

class FakeSpeechDriver : public plugins::SpeechDriver {
public:
    explicit FakeSpeechDriver(std::shared_ptr<FakeSpeechService> service)
        : service_(std::move(service)) {
        service_->madeOn = QThread::currentThread();
    }
    ~FakeSpeechDriver() override { service_->destroyed = true; }

    bool start() override {
        if (service_->hangInStart)
            service_->hang();
        return !service_->failToStart;
    }
    QList<QLocale> locales() override {
        return {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Afrikaans)};
    }
    void setLocale(const QLocale&) override {}
    void setRate(double) override {}
    void setPitch(double) override {}
    void setVolume(double) override {}
    void say(const QString&) override {
        ++service_->says;
        service_->saidOn = QThread::currentThread();
        if (service_->hangInSay)
            service_->hang();
        if (service_->silent)
            return;
        move(State::Speaking);
        QTimer::singleShot(10, this, [this] { move(State::Ready); });
    }
    void stop() override {
        ++service_->stops;
        if (service_->hangInStop)
            service_->hang();
        if (state_ == State::Speaking)
            move(State::Ready);
    }
    State state() const override { return state_; }
    QString errorText() const override {
        return service_->failToStart ? QStringLiteral("no voices here") : QString();
    }

private:
    void move(State state) {
        state_ = state;
        Q_EMIT stateChanged(state);
    }

    std::shared_ptr<FakeSpeechService> service_;
    State state_ = State::Ready;
};

inline std::function<std::unique_ptr<plugins::SpeechDriver>()>
fakeSpeechDrivers(std::shared_ptr<FakeSpeechService> service) {
    return [service] { return std::make_unique<FakeSpeechDriver>(service); };
}

} // namespace tessaly::test
