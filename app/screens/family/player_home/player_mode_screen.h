#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family/player_home/child_arcade_launch.h"
#include "app/features/family/player_home/child_arcade_preparation.h"
#include "app/features/family/player_home/player_home_state.h"
#include "app/features/family/presentation/family_records.h"
#include "app/features/family/presentation/kid_appearance_controller.h"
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

namespace tessaly::family {

class PlayerLearningSync;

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
    async::OwnedTask arcadeTask(Json home, ChildArcadeRequest request);
    async::OwnedTask returnTask();
    async::OwnedTask signOutTask();
    async::OwnedTask reloadAfter(QCoro::Task<QVariant> closed, bool flushLearning);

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
    Face face_ = Face::empty;
    bool returning_ = false;
    bool followingStack_ = false;
    bool rebuildPending_ = false;
};

} // namespace tessaly::family
