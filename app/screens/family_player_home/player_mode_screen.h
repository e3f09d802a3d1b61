#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_player_home/child_arcade_launch.h"
#include "app/features/family_player_home/player_home_state.h"
#include "app/features/family_presentation/family_records.h"
#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::async {
class Gate;
}

namespace tessaly::family {

class PlayerLearningSync;
class ZovuHub;
struct LearningHubArguments;
struct LearningResultRow;

inline const QString kPlayerModeScreen = QStringLiteral("PlayerModeScreen");

struct PlayerModeScreenOptions {
    PlayerHomeOptions home;
    // The language the screen opens in, before it joins its scope.
    QString languageCode;
    widgets::LearnerComponentServices components;
    // The child's look from the rewards account; off, the home shows no look.
    bool bindLook = true;
    KidAppearanceDependencies look;
    // The arcade preparation's sources; empty members are the process-wide ones.
    ChildArcadePreparationDeps arcade;
    // The return to Parent Mode; none: exitSharedPhone.
    std::function<QCoro::Task<void>(QWidget* context)> returnToParent;
    // The full sign-out before the login route; none: LocalSessionCleanup::clear.
    std::function<QCoro::Task<void>()> signOut;
    // Whether the shared-phone boundary shows its own Parent Mode button; none: the boundary's.
    std::function<bool(const QWidget* context)> boundaryShowsReturn;
    // Every arcade journal of the run; none: the home uploads no learning results.
    std::shared_ptr<arcade::ArcadeJournals> journals;
};

// The Kid Mode home: the bottom of a child's navigation, left only by signing out or by
// returning to Parent Mode. Its face follows the home state on every change: the missions hub
// for a home with "zovu", the simple face for any other home, the empty face while no home is
// loaded or the scope is gone.
class PlayerModeScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlayerModeScreen(PlayerModeScreenOptions options, QWidget* parent = nullptr);
    ~PlayerModeScreen() override;

    enum class Face { missions, simple, empty };
    Face face() const { return face_; }
    PlayerHomeController& controller() { return *home_; }
    bool returning() const { return returning_; }
    // Parent Mode is offered: Kid Mode is locked and the boundary shows no button of its own.
    bool offersParentReturn() const;

    // The child's actions; each does nothing while the home cannot open anything.
    void openArcade(ChildArcadeRequest request = {});
    // The arcade as openArcade opens it; completes once its page closed (at once when the home
    // could not open it).
    QCoro::Task<void> arcadeClosed(ChildArcadeRequest request);
    // One game at one level in the arcade for the player of `home`, "Your practice choice";
    // fails with the arcade's own text when the game cannot be practised at that level or in
    // that language. Does nothing unless the home still shows that player and offers the arcade.
    // Completes once the arcade closed and the rounds played there went up.
    QCoro::Task<void> playAtLevel(const PlayerHome& home, QString gameId, qint64 level,
                                  QString language);
    // The missions hub's play actions: the arcade on one game, level and language under `label`.
    // Throws the arcade's own text at once when the game cannot be practised so; does nothing
    // unless the home still shows `playerId` and offers the arcade.
    void playFromHub(const QString& playerId, QString gameId, const QString& level,
                     QString language, const QString& label);
    // Sends the rounds the journal holds now; never fails.
    QCoro::Task<void> uploadLearning();
    void openLesson(std::optional<QString> assignmentId = std::nullopt);
    void openMissionsPage();
    void openProgressPage();
    void openLearningPage(const QString& firstTab);
    void openWorldsPage();
    void openMePage();
    void openRewardsPage();
    void openFamily();
    void openStuff();
    void returnToParent();
    void signOut();

    // A short notice on the home.
    void showNotice(const QString& text, int ms);

signals:
    // The face was built anew; the missions face pushes its hub from the next turn.
    void faceChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void scheduleRebuild();
    void rebuildFace();
    void followStack();
    void prepareLook();
    void openIntent(const ChildLearningIntent& intent);
    void pushKidPage(const QString& title, std::function<std::vector<QWidget*>()> cards);
    std::shared_ptr<async::Gate> startArcade(ChildArcadeRequest request);
    async::OwnedTask arcadeTask(PlayerHome home, ChildArcadeRequest request,
                                std::shared_ptr<async::Gate> closed);
    LearningHubArguments childLearningHub(const QString& section) const;
    async::OwnedTask returnTask();
    async::OwnedTask signOutTask();
    async::OwnedTask reloadAfter(QCoro::Task<QVariant> closed, bool flushLearning);

    // What the child's hub is given from the loaded home.
    ZovuHubArguments missionsArguments();
    QWidget* missionsFace();
    QWidget* simpleFace(bool underMissionsLine, QWidget* parent);
    QWidget* emptyFace();
    QWidget* deviceHelpMenu(bool enabled);
    QWidget* parentReturnButton(const QString& label, int width);
    QWidget* homeLessonCard(QWidget* parent);
    std::optional<LearningWorld> centreWorld();
    void bindLearningSync();
    async::OwnedTask openLearningSync(QString arcadeId, int generation);
    void disposeLearningSync();
    QString text(const QString& english) const;

    PlayerModeScreenOptions options_;
    PlayerHomeController* home_;
    KidAppearanceController* look_ = nullptr;
    PlayerLearningSync* learningSync_ = nullptr;
    QString learningArcadeId_;
    QVBoxLayout* holder_;
    QWidget* faceWidget_ = nullptr;
    QString missionsPlayer_; // the player whose hub the missions face shows
    QPointer<ZovuHub> missionsHub_;
    Face face_ = Face::empty;
    bool returning_ = false;
    bool followingStack_ = false;
    bool rebuildPending_ = false;
};

} // namespace tessaly::family
