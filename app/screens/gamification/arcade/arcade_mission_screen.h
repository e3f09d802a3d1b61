#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/missions/mission_flow.h"
#include "app/ui/route_close.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessaly {
class Preferences;
}
namespace tessaly::play {
class ArcadeAudioService;
class GameAudioController;
} // namespace tessaly::play
namespace tessaly::gamification {
class ArcadeRewardSummary;
}
namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class ArcadePracticeXpBurst;
class SpaceBackdrop;

// What the mission screen runs on.
struct ArcadeMissionScreenServices {
    // The store of the sound and music switches.
    std::function<std::shared_ptr<Preferences>()> preferences;
    // A new audio service for one screen; none plays nothing.
    std::function<std::shared_ptr<play::ArcadeAudioService>()> makeAudio;
    // The clock, random source and motion setting; empty gives the product's.
    std::function<MissionRuntime()> runtime;
};
inline constexpr ui::ScreenServiceKey<ArcadeMissionScreenServices> kArcadeMissionServices{
    "arcade_missions"};

// One mission as its opener launches it.
struct ArcadeMissionLaunch {
    ArcadeGameDefinition definition;
    MissionInputs mission; // its gameId and skills come from the definition
    // An extra panel for the results page once the result is saved (an assigned practice).
    std::function<QWidget*()> afterSave;
};
inline constexpr ui::ScreenArgumentKey<ArcadeMissionLaunch> kArcadeMissionLaunch{"arcadeMission"};

// The full-screen page of one mission: introduction, trials with their feedback, pause and
// results, in the space world of the game's expedition (plain and silent in check mode). It
// closes with the saved round as its result, or with none when left before saving.
class ArcadeMissionScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    enum class Page { introduction, trial, feedback, paused, results };

    ArcadeMissionScreen(std::shared_ptr<const ArcadeMissionScreenServices> services,
                        ArcadeMissionLaunch launch, QWidget* parent = nullptr);
    ~ArcadeMissionScreen() override;

    MissionFlow& flow() const { return *flow_; }
    Page page() const;
    QString instruction() const;
    QString texts(const QString& english, const QString& afrikaans) const {
        return flow_->tr(english, afrikaans);
    }
    // The key table; true when the key was taken.
    bool handleKey(int key);
    // The back control and a system back request.
    void leave();
    void systemBack();
    // A close asked from outside the page (the stage frame's way back) is a system back
    // request: the screen closes its route itself once leaving is allowed.
    bool routeMayClose() override;
    void setApplicationActive(bool active);
    // Runs when the screen would close, with the saved round when there is one; by default
    // the navigator pops with it.
    void setCloseAction(std::function<void(std::optional<ArcadeGameSession>)> close) {
        close_ = std::move(close);
    }
    play::GameAudioController* audio() const { return audio_.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    QWidget* frame();
    QWidget* introduction();
    QWidget* trialView();
    QWidget* plainBoard();
    QWidget* feedbackView();
    QWidget* pausePanel();
    QWidget* results();
    void closeWith(std::optional<ArcadeGameSession> session);
    async::OwnedTask askToLeave();

    std::shared_ptr<const ArcadeMissionScreenServices> services_;
    ArcadeMissionLaunch launch_;
    std::shared_ptr<play::ArcadeAudioService> sound_;
    std::shared_ptr<play::GameAudioController> audio_;
    MissionFlow* flow_ = nullptr;
    SpaceBackdrop* backdrop_ = nullptr;
    QVBoxLayout* pageBox_ = nullptr;
    QWidget* current_ = nullptr;
    QPointer<gamification::ArcadeRewardSummary> summary_;
    QPointer<ArcadePracticeXpBurst> burst_;
    QString burstKey_;
    std::function<void(std::optional<ArcadeGameSession>)> close_;
    bool closing_ = false;
};

void registerArcadeMissionScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade

Q_DECLARE_METATYPE(tessaly::arcade::ArcadeGameSession)
