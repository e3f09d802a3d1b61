#include "plugins/text_to_speech.h"

#include <QCoro/QCoroTimer>
#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>
#include <chrono>

namespace tessaly::plugins {
namespace {

QString tagOf(const QLocale& locale) {
    const QString name = locale.name(); // "en_GB", "af_ZA", "C"
    return QString(name).replace(QLatin1Char('_'), QLatin1Char('-'));
}

// A tag with a region matches that locale only; a bare language matches any of its regions.
bool matches(const QLocale& locale, const QString& tag) {
    if (tag.contains(QLatin1Char('-')))
        return tagOf(locale).compare(tag, Qt::CaseInsensitive) == 0;
    return QLocale::languageToCode(locale.language()).compare(tag, Qt::CaseInsensitive) == 0;
}

class QtSpeechEngine : public SpeechEngine {
public:
    QtSpeechEngine() {
        const QStringList engines = QTextToSpeech::availableEngines();
        const QString name = engines.contains(QStringLiteral("speechd"))
                                 ? QStringLiteral("speechd")
                                 : (engines.isEmpty() ? QString() : engines.first());
        if (name.isEmpty()) {
            error_ = QStringLiteral("no text-to-speech engine is installed");
            return;
        }
        speech_ = new QTextToSpeech(name, this);
    }

    QCoro::Task<bool> ready() override {
        if (!speech_)
            co_return false;
        if (speech_->state() == QTextToSpeech::Error) {
            error_ = QStringLiteral("the speech service did not start: ") + speech_->errorString();
            co_return false;
        }
        co_return true;
    }

    QStringList languages() const override {
        QStringList out;
        if (!speech_)
            return out;
        for (const QLocale& locale : speech_->availableLocales())
            out << tagOf(locale);
        return out;
    }

    bool selectLanguage(const QString& tag) override {
        if (!speech_)
            return false;
        for (const QLocale& locale : speech_->availableLocales()) {
            if (matches(locale, tag)) {
                speech_->setLocale(locale);
                return true;
            }
        }
        return false;
    }

    void setRate(double rate) override {
        if (speech_)
            speech_->setRate(std::clamp(rate, -1.0, 1.0));
    }
    void setPitch(double pitch) override {
        if (speech_)
            speech_->setPitch(std::clamp(pitch, -1.0, 1.0));
    }
    void setVolume(double volume) override {
        if (speech_)
            speech_->setVolume(std::clamp(volume, 0.0, 1.0));
    }

    QCoro::Task<bool> say(QString text) override {
        if (!speech_)
            co_return false;
        const quint64 mine = ++utterance_;
        QPointer<QTextToSpeech> speech = speech_;
        // Speaking may begin and end between two looks, so every state change is noted.
        auto began = std::make_shared<bool>(false);
        QObject watch;
        QObject::connect(speech, &QTextToSpeech::stateChanged, &watch,
                         [began](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Speaking)
                                 *began = true;
                         });
        speech->say(text);
        while (speech && mine == utterance_) {
            const auto state = speech->state();
            if (state == QTextToSpeech::Error) {
                error_ = QStringLiteral("the speech service failed: ") + speech->errorString();
                co_return false;
            }
            if (state == QTextToSpeech::Speaking)
                *began = true;
            else if (*began && state == QTextToSpeech::Ready)
                co_return true;
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(std::chrono::milliseconds(20));
            co_await qCoro(tick).waitForTimeout();
        }
        co_return false;
    }

    void stop() override {
        ++utterance_;
        if (speech_)
            speech_->stop();
    }

    QString errorText() const override { return error_; }

private:
    QTextToSpeech* speech_ = nullptr;
    QString error_;
    quint64 utterance_ = 0;
};

class QtTextToSpeechPlugin : public TextToSpeechPlugin {
public:
    std::unique_ptr<SpeechEngine> createEngine() override {
        return std::make_unique<QtSpeechEngine>();
    }
};

} // namespace

std::shared_ptr<TextToSpeechPlugin> makeQtTextToSpeech() {
    return std::make_shared<QtTextToSpeechPlugin>();
}

} // namespace tessaly::plugins
