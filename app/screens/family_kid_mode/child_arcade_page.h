#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/features/family_player_home/child_arcade_launch.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

// The arcade screen, opened by its name until its hub shell exists.
inline const QString kArcadePlatformScreen = QStringLiteral("ArcadePlatformScreen");
inline const QString kLumarokPage = QStringLiteral("/player/lumarok");
// Whether the child's learning has a game activated; false once the home lost its scope.
inline constexpr ui::ScreenArgumentKey<std::function<QCoro::Task<bool>(QString)>>
    kArcadeLearningActivated{"arcadeLearningActivated"};

// The arcade page the home pushes: hands the child on to the arcade screen, by its name, on
// top of this page, and closes this page when the arcade closes (the arcade's exit).
class ChildArcadeHandOff : public QWidget {
    Q_OBJECT
public:
    ChildArcadeHandOff(ChildArcadeLaunch launch,
                       std::function<QCoro::Task<bool>(QString)> learningActivated,
                       const QString& languageCode = {}, QWidget* parent = nullptr);

    bool handedOff() const { return handedOff_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> waitForArcade(QPointer<ChildArcadeHandOff> self,
                                           QCoro::Task<QVariant> closed);

    ChildArcadeLaunch launch_;
    std::function<QCoro::Task<bool>(QString)> learningActivated_;
    bool handedOff_ = false;
};

struct ChildArcadePreparationInput {
    QString playerId;
    int revision = 0;
    // The arcade page, made once the account is in place.
    std::function<QWidget*()> builder;
    // Shown instead of the waiting page while preparing; none: the waiting page.
    std::function<QWidget*()> preparingBuilder;
    std::function<void()> onBack;
    ChildArcadePreparationDeps deps;
    // The language the page opens in, before it joins its scope.
    QString language;
};

// Shows the arcade only once the child's reward account is cached for the signed-in owner:
// the builder is called while the page's scope still holds and never for another owner.
class ChildArcadePreparation : public QWidget {
    Q_OBJECT
public:
    explicit ChildArcadePreparation(ChildArcadePreparationInput input, QWidget* parent = nullptr);

    ChildArcadePreparationRun& run() { return *run_; }
    // What is shown: the arcade, the preparing page, or the waiting page.
    enum class View { arcade, preparing, waiting };
    View view() const { return view_; }
    // New inputs (the same page reused for another child or revision): stale for good.
    void setInputs(const QString& playerId, int revision);

private:
    void apply();
    QWidget* waitingPage();

    ChildArcadePreparationInput input_;
    ChildArcadePreparationRun* run_;
    QVBoxLayout* holder_;
    QWidget* shown_ = nullptr;
    View view_ = View::waiting;
    bool built_ = false;
};

} // namespace tessaly::family
