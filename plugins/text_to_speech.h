#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::plugins {

// One device voice. Rate and pitch are on the -1..1 scale with 0 as normal, volume 0..1. Every
// call comes from the GUI thread and none of them waits on the speech service.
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

// The platform's speech service as one engine thread sees it. It is made, used and destroyed on
// that thread only, and any call may block for as long as the service does not answer.
class SpeechDriver : public QObject {
    Q_OBJECT
public:
    enum class State { Ready, Speaking, Failed };

    // Connects to the service: false (with errorText) when it cannot.
    virtual bool start() = 0;
    virtual QList<QLocale> locales() = 0;
    virtual void setLocale(const QLocale& locale) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual QString errorText() const = 0;

Q_SIGNALS:
    void stateChanged(tessaly::plugins::SpeechDriver::State state);
};

// How long the GUI side waits on a service that does not answer before it calls that a failure.
struct SpeechLimits {
    // From the engine's making until the service has connected and listed its voices.
    std::chrono::milliseconds start{8000};
    // From say until the utterance is heard.
    std::chrono::milliseconds begin{5000};
};

// An engine whose driver lives on a thread of its own: calls are queued to it, its answers queued
// back, so a service that hangs stalls that thread and never the caller's. makeDriver runs on the
// engine's thread.
std::unique_ptr<SpeechEngine>
makeThreadedSpeechEngine(std::function<std::unique_ptr<SpeechDriver>()> makeDriver,
                         SpeechLimits limits = {});

// The text-to-speech plug-in: device voices over the platform's speech service.
class TextToSpeechPlugin : public engine::Plugin {
public:
    virtual std::unique_ptr<SpeechEngine> createEngine() = 0;
};

// The plug-in over Qt's speech engines ("speechd" with espeak-ng voices here).
std::shared_ptr<TextToSpeechPlugin> makeQtTextToSpeech();

} // namespace tessaly::plugins
