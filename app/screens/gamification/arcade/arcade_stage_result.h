#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace tessaly::arcade {

class ArcadeUnlockBurst;

// What a played stage earned, over the stage frame: the stars growing in over 1.4 s, the
// headline, the message and the way on (the next stage, the same one again, or the map).
class ArcadeStageResultView : public QWidget {
    Q_OBJECT
public:
    // onChoose gets the stage to play next, or none for the map; only the first choice counts.
    using Choose = std::function<void(std::optional<ArcadeStage>)>;
    ArcadeStageResultView(ArcadeStage stage, ArcadeStageCompletion completion, Choose onChoose,
                          QString language, QWidget* parent = nullptr);

    bool passed() const { return completion_.stars >= 2; }
    bool newLevel() const;
    bool adventureComplete() const;
    QString headline() const;
    QString levelLine() const;
    QString message() const;
    // Empty when the line is not shown.
    QString timeLine() const;
    QString accuracyLine() const;
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* replayButton() const { return replay_; }
    QPushButton* mapButton() const { return map_; }
    // 0 to 1: how far the stars have grown in.
    double animationValue() const { return value_; }
    // Holds the stars where the animation would have them at `value` (0 to 1).
    void showAt(double value);
    // The scale of star i (0 to 2) at an animation value, before its size.
    static double starGrowth(int i, double value);
    const QString& id() const { return completion_.id; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(std::optional<ArcadeStage> stage);
    QString tr2(const QString& en, const QString& af) const;

    ArcadeStage stage_;
    ArcadeStageCompletion completion_;
    Choose onChoose_;
    QString language_;
    bool chosen_ = false;
    bool started_ = false;
    double value_ = 0;
    QVariantAnimation* animation_ = nullptr;
    ArcadeUnlockBurst* burst_ = nullptr;
    QWidget* stars_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* replay_ = nullptr;
    QPushButton* map_ = nullptr;
};

// What the result is pushed with by name.
struct ArcadeStageResultInputs {
    ArcadeStage stage;
    ArcadeStageCompletion completion;
    ArcadeStageResultView::Choose onChoose;
    QString language = QStringLiteral("en");
};
inline constexpr ui::ScreenArgumentKey<ArcadeStageResultInputs> kArcadeStageResult{
    "arcadeStageResult"};

// The result as a page of its own, pushed by name.
class ArcadeStageResult : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeStageResult(ArcadeStageResultInputs inputs, QWidget* parent = nullptr);
    ArcadeStageResultView* view() const { return view_; }

private:
    ArcadeStageResultView* view_;
};

} // namespace tessaly::arcade
