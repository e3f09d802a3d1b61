#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/features/gamification/arcade/stages/arcade_practice_grades.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

// What opens a game's stage map: the game, how a stage is played, the language, the refresh of
// the confirmed progress (or none), the language switch and the game's practice grades.
struct ArcadeLaunchLevelsInputs {
    ArcadeGameDefinition game;
    std::function<QCoro::Task<void>(ArcadeStage)> onPlay;
    QString language = QStringLiteral("en");
    std::function<QCoro::Task<void>()> onSync;
    std::function<QCoro::Task<void>(QString)> onLanguageChanged;
    std::optional<ArcadePracticeGrades> grades;
    // The game's tile picture; a null picture shows a plain panel.
    std::function<QPixmap()> tileArt;
};
inline constexpr ui::ScreenArgumentKey<ArcadeLaunchLevelsInputs> kArcadeLaunchLevels{
    "arcadeLaunchLevels"};

// The level and stage map of one stage game: 5 levels of 3 stages with their stars, the track's
// grade or difficulty, the continue action and how stars are earned.
class ArcadeLaunchLevels : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeLaunchLevels(ArcadeLaunchLevelsInputs inputs, QWidget* parent = nullptr);

    const QString& language() const { return language_; }
    bool busy() const { return busy_; }
    const std::optional<ArcadeLaunchProgress>& progress() const { return progress_; }
    const QString& error() const { return error_; }
    // "arcade-stage-2-3", "arcade-continue", ... of the page as drawn now.
    QPushButton* button(const QString& key) const;
    // The texts drawn on the page, in order (tests).
    QStringList texts() const;

    // The actions of the page, as its buttons start them.
    void play(ArcadeStage stage);
    void chooseGrade(int grade);
    void changeLanguage(const QString& language);
    void retry();

private:
    async::OwnedTask initialLoad();
    async::OwnedTask reload();
    // A quiet load keeps what is shown when it fails (the one after the sync).
    QCoro::Task<void> load(bool quiet = false);
    async::OwnedTask runPlay(ArcadeStage stage);
    async::OwnedTask runChooseGrade(int grade);
    async::OwnedTask runChangeLanguage(QString language);
    void render();
    QString tr2(const QString& en, const QString& af) const;
    QWidget* gameCard(QWidget* parent) const;
    QWidget* gradeCard(QWidget* parent);
    QWidget* levelCard(int level, QWidget* parent);

    ArcadeLaunchLevelsInputs in_;
    QString language_;
    bool busy_ = false;
    std::optional<ArcadeLaunchProgress> progress_;
    std::optional<int> contentGrade_;
    int tier_ = 1;
    QList<int> choices_;
    QString error_;
    bool foldOpen_ = false;
    QVBoxLayout* root_ = nullptr;
    QPointer<QWidget> page_;
    QScrollArea* scroll_ = nullptr;
};

void registerArcadeStageScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade
