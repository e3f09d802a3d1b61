/*
 * Puts the speech plug-in's engine behind the bee's device voice interface. A caller asks for a
 * language, configures the voice and then speaks, and each step passes through to the one engine
 * this object owns. The engine may be null, so every call that reaches it tests for that first.
 */
#include "app/features/spelling_bee/bee_device_engine.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"

namespace tessaly::spelling_bee {
using namespace tessaly::json;

DeviceBeeEngine::DeviceBeeEngine(std::unique_ptr<plugins::SpeechEngine> engine)
    : engine_(std::move(engine)) {}

QCoro::Task<QVariant> DeviceBeeEngine::isLanguageAvailable(QString tag) {
    if (!engine_)
        co_return QVariant(false);
    auto starting = engine_->ready();
    const bool ready = co_await std::move(starting);
    if (!ready) {
        debugLog(QStringLiteral("[bee.voice] device voice: ") + engine_->errorText());
        co_return QVariant(false);
    }
    const QStringList tags = engine_->languages();
    bool found = false;
    for (const QString& have : tags) {
        // A tag with a hyphen must match in full, ignoring case, while a bare "af" also matches an
        // engine's "af-ZA".
        const bool regional = tag.contains(QLatin1Char('-'));
        if (regional ? have.compare(tag, Qt::CaseInsensitive) == 0
                     : have.section(QLatin1Char('-'), 0, 0).compare(tag, Qt::CaseInsensitive) == 0)
            found = true;
    }
    co_return QVariant(found);
}

QCoro::Task<void> DeviceBeeEngine::configure(QString tag, double rate, double volume,
                                             double pitch) {
    // A missing engine and a refused language end in the same error, before any setting changes.
    if (!engine_ || !engine_->selectLanguage(tag))
        throw BeeVoiceError(QStringLiteral("No matching voice"));
    engine_->setRate(engineRate(rate));
    engine_->setVolume(volume);
    engine_->setPitch(enginePitch(pitch));
    co_return;
}

QCoro::Task<int> DeviceBeeEngine::speak(QString text) {
    if (!engine_)
        co_return 0;
    auto saying = engine_->say(text);
    const bool ended = co_await std::move(saying);
    // 0 stands both for speech that did not end and for no engine.
    co_return ended ? 1 : 0;
}

void DeviceBeeEngine::stop() {
    if (engine_)
        engine_->stop();
}

std::function<std::unique_ptr<BeeDeviceEngine>()>
deviceBeeEngines(std::shared_ptr<plugins::TextToSpeechPlugin> plugin) {
    return [plugin]() -> std::unique_ptr<BeeDeviceEngine> {
        if (!plugin)
            return nullptr;
        // A null engine is still wrapped; only a null plug-in gives no object.
        return std::make_unique<DeviceBeeEngine>(plugin->createEngine());
    };
}

} // namespace tessaly::spelling_bee
