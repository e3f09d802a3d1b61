#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}

namespace tessaly::play {

// A screen's music and effects switches ("<key>.music", "<key>.effects" in the preferences
// store). It plays nothing itself: it runs the actions it is given, music starts and stops one
// after another in call order, and lets cues through only while effects are on.
class GameAudioController : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    using CueAction = std::function<QCoro::Task<void>(QString cue)>;

    GameAudioController(CueAction playCue, Action startMusic, QString settingsKey, Action stopMusic,
                        std::shared_ptr<Preferences> preferences, bool defaultMusicEnabled = true,
                        QObject* parent = nullptr);
    ~GameAudioController() override;

    QCoro::Task<void> load();
    QCoro::Task<void> setActive(bool active);
    void cue(const QString& name);
    QCoro::Task<void> toggleMusic();
    QCoro::Task<void> toggleEffects();
    // The first call stops the music; every call answers with that one stop.
    QCoro::Task<void> close();
    void dispose();

    bool musicOn() const;
    bool effectsOn() const;
    bool loaded() const;
    bool closed() const;
    const QString& settingsKey() const { return key_; }

    // The state the queued music steps share; they may outlive the controller.
    struct Core;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> syncMusic();

    QString key_;
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::play
