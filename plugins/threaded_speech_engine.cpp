/*
 * Runs a speech driver on its own thread and lets the caller await its progress. Calls go out
 * through post(); the host's started and reached signals come back into plain fields, which
 * ready() and say() poll about every 20 ms through tick(). Each utterance takes a number from
 * latest_, the counter both threads share: raising it makes the host drop queued speech and ends a
 * waiting say(). The host's start is posted first, so later calls find the driver made or its
 * making failed.
 */
#include "plugins/text_to_speech.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>

namespace tessaly::plugins {
namespace {

QString tagOf(const QLocale& locale) {
    const QString name = locale.name(); // "en_GB", "af_ZA", "C"
    return QString(name).replace(QLatin1Char('_'), QLatin1Char('-'));
}

// A tag with a region matches that locale only; a bare language matches any of its regions.
bool matches(const QLocale& locale, const QString& tag) {
    // "en-GB" takes only en_GB, while "en" takes en_US too; selectLanguage uses the first match in
    // the driver's order.
    if (tag.contains(QLatin1Char('-')))
        return tagOf(locale).compare(tag, Qt::CaseInsensitive) == 0;
    return QLocale::languageToCode(locale.language()).compare(tag, Qt::CaseInsensitive) == 0;
}

// The caller's event loop runs on during the wait, which is what delivers the host's queued
// answers.
QCoro::Task<void> tick() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(20));
    co_await qCoro(timer).waitForTimeout();
}

enum Phase { PhaseBegan, PhaseEnded, PhaseFailed };

// Drives the service on the engine's thread and says what each utterance reached.
class SpeechHost : public QObject {
    Q_OBJECT
public:
    SpeechHost(std::function<std::unique_ptr<SpeechDriver>()> makeDriver,
               std::shared_ptr<std::atomic<quint64>> latest)
        : makeDriver_(std::move(makeDriver)), latest_(std::move(latest)) {}

    void start() {
        // Made here and not in the constructor, which runs on the caller's thread, so the driver
        // belongs to the thread that uses it.
        driver_ = makeDriver_ ? makeDriver_() : nullptr;
        makeDriver_ = {};
        if (!driver_) {
            Q_EMIT started(false, QStringLiteral("no text-to-speech engine is installed"), {});
            return;
        }
        connect(driver_.get(), &SpeechDriver::stateChanged, this, &SpeechHost::note);
        const bool ok = driver_->start();
        Q_EMIT started(ok, ok ? QString() : driver_->errorText(),
                       ok ? driver_->locales() : QList<QLocale>());
    }

    void say(quint64 utterance, const QString& text) {
        // Superseded while it waited behind a call the service was slow to answer.
        if (!driver_ || utterance != latest_->load())
            return;
        current_ = utterance;
        // Reset for each utterance, so that a Ready state seen before speaking begins is not taken
        // for its end.
        began_ = false;
        driver_->say(text);
        // Catches a state the driver reached without a signal. If the signal came too, note()
        // reports nothing twice.
        note(driver_->state());
    }

    void stop() {
        // Cleared before the driver stops, so the Ready state that follows is not reported as a
        // normal end.
        current_ = 0;
        if (driver_)
            driver_->stop();
    }

    SpeechDriver* driver() const { return driver_.get(); }

Q_SIGNALS:
    void started(bool ok, QString error, QList<QLocale> locales);
    void reached(quint64 utterance, int phase, QString error);

private:
    // Speaking may begin and end within one call, so every state change is noted.
    void note(SpeechDriver::State state) {
        // Copied because an end or a failure clears current_ before reporting, which mutes further
        // changes until the next say. Speaking, Speaking, Ready gives one PhaseBegan and one
        // PhaseEnded.
        const quint64 utterance = current_;
        if (utterance == 0)
            return;
        if (state == SpeechDriver::State::Failed) {
            current_ = 0;
            Q_EMIT reached(utterance, PhaseFailed, driver_->errorText());
        } else if (state == SpeechDriver::State::Speaking) {
            if (!std::exchange(began_, true))
                Q_EMIT reached(utterance, PhaseBegan, QString());
        } else if (began_) {
            current_ = 0;
            Q_EMIT reached(utterance, PhaseEnded, QString());
        }
    }

    std::function<std::unique_ptr<SpeechDriver>()> makeDriver_;
    // Shared, because the host outlives the engine while the service hangs.
    std::shared_ptr<std::atomic<quint64>> latest_;
    std::unique_ptr<SpeechDriver> driver_;
    quint64 current_ = 0;
    bool began_ = false;
};

class ThreadedSpeechEngine : public SpeechEngine {
public:
    ThreadedSpeechEngine(std::function<std::unique_ptr<SpeechDriver>()> makeDriver,
                         SpeechLimits limits)
        : limits_(limits), thread_(new QThread),
          host_(new SpeechHost(std::move(makeDriver), latest_)) {
        thread_->setObjectName(QStringLiteral("speech"));
        host_->moveToThread(thread_);
        // The host and its driver go on their own thread as it ends, the thread after it.
        connect(thread_, &QThread::finished, host_, &QObject::deleteLater);
        connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
        // The signals are raised on the speech thread; with the engine as context they are queued
        // to its thread, so the fields set here need no lock.
        connect(host_, &SpeechHost::started, this,
                [this](bool ok, const QString& error, const QList<QLocale>& locales) {
                    answered_ = true;
                    ok_ = ok;
                    startError_ = error;
                    locales_ = locales;
                });
        connect(host_, &SpeechHost::reached, this,
                [this](quint64 utterance, int phase, const QString& error) {
                    if (phase == PhaseBegan) {
                        began_ = utterance;
                    } else if (phase == PhaseEnded) {
                        ended_ = utterance;
                    } else {
                        failed_ = utterance;
                        failure_ = error;
                    }
                });
        // Runs from construction: with the default 8 s, a ready() called 3 s later waits about 5 s
        // at most.
        making_.start();
        thread_->start();
        post([](SpeechHost* host) { host->start(); });
    }

    // Waits for nothing: a service that hangs keeps the thread until it answers, then both end.
    ~ThreadedSpeechEngine() override {
        latest_->fetch_add(1);
        thread_->quit();
    }

    // A timeout is not final: if the service answers later, the next call returns the real
    // outcome.
    QCoro::Task<bool> ready() override {
        // The engine may be destroyed during a wait, so self is tested before any member is
        // touched again.
        QPointer<ThreadedSpeechEngine> self(this);
        while (!answered_) {
            if (making_.elapsed() >= limits_.start.count()) {
                error_ = QStringLiteral("the speech service did not answer");
                co_return false;
            }
            auto waiting = tick();
            co_await std::move(waiting);
            if (!self)
                co_return false;
        }
        if (!ok_) {
            error_ = startError_;
            co_return false;
        }
        co_return true;
    }

    QStringList languages() const override {
        QStringList out;
        for (const QLocale& locale : locales_)
            out << tagOf(locale);
        return out;
    }

    // Searches the list sent at the start, so every tag gives false until that has arrived. True
    // means the change is queued, not yet applied.
    bool selectLanguage(const QString& tag) override {
        const auto found = std::find_if(locales_.cbegin(), locales_.cend(),
                                        [&](const QLocale& l) { return matches(l, tag); });
        if (found == locales_.cend())
            return false;
        post([locale = *found](SpeechHost* host) {
            if (host->driver())
                host->driver()->setLocale(locale);
        });
        return true;
    }

    void setRate(double rate) override {
        // A rate of 1.5 is sent as 1.0.
        post([v = std::clamp(rate, -1.0, 1.0)](SpeechHost* host) {
            if (host->driver())
                host->driver()->setRate(v);
        });
    }
    void setPitch(double pitch) override {
        post([v = std::clamp(pitch, -1.0, 1.0)](SpeechHost* host) {
            if (host->driver())
                host->driver()->setPitch(v);
        });
    }
    void setVolume(double volume) override {
        post([v = std::clamp(volume, 0.0, 1.0)](SpeechHost* host) {
            if (host->driver())
                host->driver()->setVolume(v);
        });
    }

    QCoro::Task<bool> say(QString text) override {
        if (!answered_ || !ok_)
            co_return false;
        // fetch_add returns the old value, so the first utterance is 1. A second say takes 2, and
        // the first, still waiting with 1, returns false.
        const quint64 mine = latest_->fetch_add(1) + 1;
        post([mine, text](SpeechHost* host) { host->say(mine, text); });
        QPointer<ThreadedSpeechEngine> self(this);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            auto waiting = tick();
            co_await std::move(waiting);
            if (!self || latest_->load() != mine)
                co_return false;
            if (failed_ == mine) {
                error_ = QStringLiteral("the speech service failed: ") + failure_;
                co_return false;
            }
            if (ended_ == mine)
                co_return true;
            // The limit covers only the wait for speech to begin; after that the loop waits as
            // long as the utterance lasts.
            if (began_ != mine && waited.elapsed() >= limits_.begin.count()) {
                error_ = QStringLiteral("the speech service did not start speaking");
                // A start that comes late would speak a word the caller has given up on.
                stop();
                co_return false;
            }
        }
    }

    void stop() override {
        // Raised at once, so a waiting say() gives up at its next tick even while the speech
        // thread is blocked.
        latest_->fetch_add(1);
        post([](SpeechHost* host) { host->stop(); });
    }

    QString errorText() const override { return error_; }

private:
    template <class F> void post(F call) {
        // Captures the host and not the engine, so a call still queued when the engine goes
        // touches nothing of it.
        QMetaObject::invokeMethod(
            host_, [host = host_, call = std::move(call)] { call(host); }, Qt::QueuedConnection);
    }

    SpeechLimits limits_;
    // The latest utterance; the host drops a queued one that is no longer it.
    std::shared_ptr<std::atomic<quint64>> latest_ = std::make_shared<std::atomic<quint64>>(0);
    QThread* thread_;
    // Must stay declared after latest_, which its construction copies.
    SpeechHost* host_;
    QElapsedTimer making_;
    bool answered_ = false;
    bool ok_ = false;
    QString startError_;
    QList<QLocale> locales_;
    // The last utterance to reach each phase, 0 for none. say() compares them with its own number,
    // so late answers for older ones are ignored.
    quint64 began_ = 0;
    quint64 ended_ = 0;
    quint64 failed_ = 0;
    QString failure_;
    QString error_;
};

} // namespace

std::unique_ptr<SpeechEngine>
makeThreadedSpeechEngine(std::function<std::unique_ptr<SpeechDriver>()> makeDriver,
                         SpeechLimits limits) {
    return std::make_unique<ThreadedSpeechEngine>(std::move(makeDriver), limits);
}

} // namespace tessaly::plugins

#include "threaded_speech_engine.moc"
