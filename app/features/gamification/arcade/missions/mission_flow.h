#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/missions/arcade_mission_engine.h"
#include "app/features/gamification/arcade/missions/mission_clock.h"
#include "app/features/gamification/arcade/missions/mission_rewards.h"

#include <QObject>
#include <QRandomGenerator>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// What opens one mission.
struct MissionInputs {
    QString gameId;
    QStringList skills; // the game's skill ids
    QString studentSlug;
    int level = 1;
    QString language = QStringLiteral("en");
    int rounds = 8;
    bool checkMode = false;
    // None in check mode and when the hub plays without rewards.
    std::shared_ptr<MissionRewards> rewards;
    // Stores the finished round and answers the practice XP granted for it.
    std::function<QCoro::Task<qint64>(ArcadeGameSession)> onFinished;
    // Server stage content to play instead of generated trials.
    std::optional<QList<ArcadeMissionTrial>> trials;
    bool stageLaunch = false;
    std::optional<int> cognitiveStep; // 1..25: play generated cognitive trials
    int stage = 1;
};

// What a mission runs on; the product's are the precise clock, the global generator and the
// platform's motion setting.
struct MissionRuntime {
    std::shared_ptr<MissionClock> clock;
    QRandomGenerator* random = nullptr;
    std::function<bool()> reduceMotion;
    // The sound cues ("press", "success", "collection", "error", "complete").
    std::function<void(const QString&)> cue;
    // Music plays only while the mission is active.
    std::function<void(bool)> setAudioActive;
};

// One mission as it is played: the introduction, eight trials with their preview and answer
// windows, every answer journalled before it is judged, feedback and the automatic advance, the
// finish with the reward confirmation, the save with its retry, pause and resume. It keeps no
// widget: the mission screen shows its state and calls its actions. Every action checks its
// state first and does nothing when it does not apply.
class MissionFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString kStartFailed =
        QStringLiteral("Could not start this reward mission. Connect and retry.");
    static inline const QString kAccountChanged =
        QStringLiteral("Your account changed. Reopen the mission to continue.");
    static constexpr int kAdvanceMs = 650;
    static constexpr int kReducedAdvanceMs = 120;

    // Refuses an input the engine refuses (ArcadeArgumentError) and a runtime without a clock
    // or random source.
    MissionFlow(MissionInputs inputs, MissionRuntime runtime, QObject* parent = nullptr);
    ~MissionFlow() override;

    const MissionInputs& inputs() const { return inputs_; }
    const ArcadeMissionEngine& engine() const { return *engine_; }
    bool afrikaans() const { return engine_->afrikaans(); }
    QString tr(const QString& english, const QString& afrikaans) const {
        return engine_->tr(english, afrikaans);
    }
    const QString& sessionId() const { return sessionId_; }

    bool issuing() const { return issuing_; }
    bool started() const { return started_; }
    bool previewing() const { return previewing_; }
    bool answerPending() const { return pendingMs_.has_value(); }
    const std::optional<QString>& pendingChoice() const { return pendingChoice_; }
    std::optional<qint64> pendingMs() const { return pendingMs_; }
    bool committing() const { return committing_; }
    const std::optional<ArcadeMissionResponse>& feedback() const { return feedback_; }
    const ArcadeMissionTrial& answeredTrial() const { return answeredTrial_; }
    bool paused() const { return paused_; }
    bool appInactive() const { return appInactive_; }
    bool dialogOpen() const { return dialogOpen_; }
    bool finishing() const { return finishing_; }
    const std::optional<ArcadeGameSession>& result() const { return result_; }
    bool saving() const { return saving_; }
    bool saved() const { return saved_; }
    const std::optional<QString>& message() const { return message_; }
    bool busy() const { return issuing_ || committing_ || finishing_ || saving_; }
    // Nothing is under way, and the mission has not started or its result is saved.
    bool leaveAllowed() const { return !busy() && (!started_ || saved_); }
    // The answer window of the current trial, none when it is untimed.
    std::optional<int> answerWindowMs() const;
    // The window the page announces: the trial's own, else a stage launch's colour and scan
    // windows; none otherwise.
    std::optional<int> choiceWindowMs() const;
    qint64 missionElapsedMs() const { return missionClock_.elapsedMs(); }
    qint64 trialElapsedMs() const { return trialClock_.elapsedMs(); }

    void start();
    // An option, or none when time ran out or the signal was let pass.
    void choose(const std::optional<QString>& choice);
    // Journals the pending answer again.
    void commit();
    void advance();
    void save();
    void playAgain();
    void pause();
    void resume();
    void setAppActive(bool active);
    void setDialogOpen(bool open);
    // Stops every timer and clock; the flow does nothing more.
    void close();

Q_SIGNALS:
    void changed();

private:
    void makeEngine();
    void newSession();
    void showTrial();
    void arm();
    void scheduleAdvance();
    void finish();
    void emitChanged() { Q_EMIT changed(); }
    async::OwnedTask startRound();
    async::OwnedTask commitAnswer();
    async::OwnedTask finishMission();
    async::OwnedTask saveResult();

    MissionInputs inputs_;
    MissionRuntime runtime_;
    std::unique_ptr<ArcadeMissionEngine> engine_;
    MissionStopwatch missionClock_;
    MissionStopwatch trialClock_;
    QString sessionId_;
    ArcadeTime startedAt_;
    bool issuing_ = false;
    bool started_ = false;
    bool previewing_ = false;
    std::optional<QString> pendingChoice_;
    std::optional<qint64> pendingMs_;
    bool committing_ = false;
    std::optional<ArcadeMissionResponse> feedback_;
    ArcadeMissionTrial answeredTrial_;
    bool paused_ = false;
    bool appInactive_ = false;
    bool dialogOpen_ = false;
    bool finishing_ = false;
    std::optional<ArcadeGameSession> result_;
    bool saving_ = false;
    bool saved_ = false;
    std::optional<QString> message_;
    bool closed_ = false;
};

} // namespace tessaly::arcade
