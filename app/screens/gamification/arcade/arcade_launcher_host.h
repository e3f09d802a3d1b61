#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/missions/mission_rewards.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"
#include "app/features/gamification/arcade/platform/services/arcade_launcher.h"
#include "app/screens/gamification/arcade/arcade_launch_levels.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessaly::arcade {

// What the launcher hands a game screen of one launch.
struct ArcadeLaunchHand {
    std::shared_ptr<ArcadeLaunchRun> run;
    // Applied to every screen the launch opens, and to the boards a levels page opens.
    std::function<QWidget*(QWidget*)> protect;
    // Closes the game's route.
    std::function<void()> close;
    // What shows under an assigned practice's result; empty for every other launch.
    ArcadeCompletionPanel completionPanel;
};

// What the hub's launcher reaches the server through, built once by the composition root.
struct ArcadeLauncherServices {
    // A stage's issued content over the player's content cache, or none.
    std::function<QCoro::Task<std::optional<ArcadeNativeContent>>(ArcadePlatformStore,
                                                                  ArcadeStageContentRequest)>
        loadContent;
    // The server-confirmed progression of a game; absent: never refreshed.
    std::function<QCoro::Task<void>(ArcadePracticeGrades, QString gameId, QString language)>
        syncConfirmed;
    // The mission reward round of a launch, bound to its stage and content; absent: practice.
    std::function<std::shared_ptr<MissionRewards>(const ArcadeLaunchRun&)> missionRewards;
    // Tests: builds the game screen in place of the real one.
    std::function<QWidget*(ArcadeLaunchHand)> screen;
};

// One page the launcher pushes by name: a launched game, or a game's level map.
struct ArcadeLaunchPage {
    ArcadeLaunchHand hand;
    std::optional<ArcadeLaunchLevelsInputs> levels;
    QVariantMap arguments; // the game route's arguments
    ArcadeProfile profile;
    QString practiceKey;
    QString appVersion;
    QStringList readPassages;
    std::shared_ptr<MissionRewards> missionRewards;
};
inline constexpr ui::ScreenArgumentKey<ArcadeLaunchPage> kArcadeLaunchPage{"arcadeLaunchPage"};

// The hub's launcher: checks a game may start, resolves its level and stage content, opens its
// screen guarded against a change of player, saves what it reports and reloads the hub after.
// Also the level map of the stage games and the skill pack screen. Lives on the hub's screen.
class ArcadeLauncherHost : public QObject {
    Q_OBJECT
public:
    static const QString kOpenFailed; // "Could not open this mission. Please try again."

    ArcadeLauncherHost(std::shared_ptr<const ArcadeLauncherServices> services, QWidget* hub);
    ~ArcadeLauncherHost() override;

    // Gives the hub's links their launch and pack opener.
    void install(ArcadeHubLinks& links);
    void bind(ArcadeHubState* state);

    // Answers whether the game's screen opened; failures reach the hub as a notice.
    QCoro::Task<bool> launch(ArcadeLaunchRequest request);
    QCoro::Task<void> launchLevels(ArcadeGameDefinition game);
    QCoro::Task<bool> openPack(SkillPackDefinition pack, std::function<void()> onOpened = {});

    bool launching() const { return launching_; }
    // The run of the launch now open, for tests.
    std::shared_ptr<ArcadeLaunchRun> current() const { return current_; }

private:
    QCoro::Task<bool> runLaunch(ArcadeLaunchRequest request);
    ArcadeLaunchPage pageFor(ArcadeLaunchHand hand) const;
    QWidget* protect(const std::shared_ptr<ArcadeLaunchRun>& run, QWidget* game, int revision,
                     std::function<void()> close);
    ArcadeLaunchHub hubFor(int generation);
    bool mounted(int generation) const;
    QWidget* guard(int revision, QWidget* content);
    std::optional<int> schoolGrade() const;

    std::shared_ptr<const ArcadeLauncherServices> services_;
    QPointer<QWidget> hub_;
    QPointer<ArcadeHubState> state_;
    std::shared_ptr<ArcadeLaunchRun> current_;
    QList<QPointer<QWidget>> guards_;
    bool launching_ = false;
};

} // namespace tessaly::arcade
