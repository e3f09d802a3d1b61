#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaly::plugins {

// One device voice. Rate and pitch are on the -1..1 scale with 0 as normal, volume 0..1. Every
// call comes from the GUI thread.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    // Waits until the engine has started; false (with errorText) when it cannot.
    virtual QCoro::Task<bool> ready() = 0;
    // The language tags of the installed voices ("en-GB", "af", ...).
    virtual QStringList languages() const = 0;
    // False when no voice speaks the tag.
    virtual bool selectLanguage(const QString& tag) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void setVolume(double volume) = 0;
    // Finishes when the utterance ended (true) or was stopped or failed (false).
    virtual QCoro::Task<bool> say(QString text) = 0;
    virtual void stop() = 0;
    virtual QString errorText() const = 0;
};

// The text-to-speech plug-in: device voices over the platform's speech service.
class TextToSpeechPlugin : public engine::Plugin {
public:
    virtual std::unique_ptr<SpeechEngine> createEngine() = 0;
};

// The plug-in over Qt's speech engines ("speechd" with espeak-ng voices here).
std::shared_ptr<TextToSpeechPlugin> makeQtTextToSpeech();

} // namespace tessaly::plugins
