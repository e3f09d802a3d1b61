/*
 * Speaks through Qt's QTextToSpeech behind the SpeechDriver interface. The plug-in passes a driver
 * factory to the threaded engine, whose thread then calls start() before anything else. Until
 * start() has made the speech object, the setters, say and stop do nothing and the state reads
 * Failed.
 */
#include "plugins/text_to_speech.h"

#include <QTextToSpeech>

namespace tessaly::plugins {
namespace {

// All other states, Paused among them, count as Ready, which SpeechHost takes as the end of an
// utterance that had begun.
SpeechDriver::State stateOf(QTextToSpeech::State state) {
    switch (state) {
    case QTextToSpeech::Speaking:
        return SpeechDriver::State::Speaking;
    case QTextToSpeech::Error:
        return SpeechDriver::State::Failed;
    default:
        return SpeechDriver::State::Ready;
    }
}

// Every call may wait on the speech service, so the engine's thread makes the calls.
class QtSpeechDriver : public SpeechDriver {
public:
    bool start() override {
        // speechd is preferred wherever it stands in the list; without it the first engine is
        // used.
        const QStringList engines = QTextToSpeech::availableEngines();
        const QString name = engines.contains(QStringLiteral("speechd"))
                                 ? QStringLiteral("speechd")
                                 : (engines.isEmpty() ? QString() : engines.first());
        if (name.isEmpty()) {
            error_ = QStringLiteral("no text-to-speech engine is installed");
            return false;
        }
        // Owned by the driver as its child, so it is destroyed with it.
        speech_ = new QTextToSpeech(name, this);
        connect(speech_, &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { Q_EMIT stateChanged(stateOf(state)); });
        // The constructor may already have failed, before stateChanged was connected, so the state
        // is read once here.
        if (speech_->state() == QTextToSpeech::Error) {
            error_ = QStringLiteral("the speech service did not start: ") + speech_->errorString();
            return false;
        }
        return true;
    }

    QList<QLocale> locales() override {
        return speech_ ? speech_->availableLocales() : QList<QLocale>();
    }
    void setLocale(const QLocale& locale) override {
        if (speech_)
            speech_->setLocale(locale);
    }
    void setRate(double rate) override {
        if (speech_)
            speech_->setRate(rate);
    }
    void setPitch(double pitch) override {
        if (speech_)
            speech_->setPitch(pitch);
    }
    void setVolume(double volume) override {
        if (speech_)
            speech_->setVolume(volume);
    }
    void say(const QString& text) override {
        if (speech_)
            speech_->say(text);
    }
    void stop() override {
        if (speech_)
            speech_->stop();
    }
    State state() const override { return speech_ ? stateOf(speech_->state()) : State::Failed; }
    // A message kept by start() comes before the service's own.
    QString errorText() const override {
        return error_.isEmpty() && speech_ ? speech_->errorString() : error_;
    }

private:
    QTextToSpeech* speech_ = nullptr;
    QString error_;
};

class QtTextToSpeechPlugin : public TextToSpeechPlugin {
public:
    // Passes a factory and not a driver, so that the driver is made on the engine's thread.
    std::unique_ptr<SpeechEngine> createEngine() override {
        return makeThreadedSpeechEngine([] { return std::make_unique<QtSpeechDriver>(); });
    }
};

} // namespace

std::shared_ptr<TextToSpeechPlugin> makeQtTextToSpeech() {
    return std::make_shared<QtTextToSpeechPlugin>();
}

} // namespace tessaly::plugins
