#pragma once

#include "app/features/spelling_bee/bee_voice.h"
#include "plugins/text_to_speech.h"

#include <memory>

namespace tessaly::spelling_bee {

// The device voice over the text-to-speech plug-in. The bee's rate (0..1, 0.5 normal) and pitch
// (1.0 normal) move onto the engine's -1..1 with 0 as normal.
class DeviceBeeEngine : public BeeDeviceEngine {
public:
    explicit DeviceBeeEngine(std::unique_ptr<plugins::SpeechEngine> engine);

    QCoro::Task<QVariant> isLanguageAvailable(QString tag) override;
    QCoro::Task<void> configure(QString tag, double rate, double volume, double pitch) override;
    QCoro::Task<int> speak(QString text) override;
    void stop() override;

    static double engineRate(double beeRate) { return (beeRate - 0.5) * 2.0; }
    static double enginePitch(double beePitch) { return beePitch - 1.0; }

private:
    std::unique_ptr<plugins::SpeechEngine> engine_;
};

// A maker of device engines over the plug-in; none when the slot holds no speech plug-in.
std::function<std::unique_ptr<BeeDeviceEngine>()>
deviceBeeEngines(std::shared_ptr<plugins::TextToSpeechPlugin> plugin);

} // namespace tessaly::spelling_bee
