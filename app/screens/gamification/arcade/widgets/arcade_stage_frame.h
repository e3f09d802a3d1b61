#pragma once

#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tessaly::arcade {

class ArcadeStageResultView;

// Holds the completion of the round being played, empty while it runs; the launcher fills it
// once the round is saved and recorded.
class ArcadeStageCompletionNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<ArcadeStageCompletion>& value() const { return value_; }
    void set(std::optional<ArcadeStageCompletion> completion) {
        value_ = std::move(completion);
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<ArcadeStageCompletion> value_;
};

// The page around a stage game played from the ladder: the way back to the levels, the stage's
// place and where its content comes from, the game, and the stage's result over the game once
// the round has ended.
class ArcadeStageFrame : public QWidget {
    Q_OBJECT
public:
    using Chosen = std::function<void(std::optional<ArcadeStage>)>;
    ArcadeStageFrame(ArcadeStage stage, QWidget* child, ArcadeStageCompletionNotifier* completion,
                     Chosen onStageChosen, QString language, QString sourceLabel,
                     QWidget* parent = nullptr);

    // "LEVEL 4  /  STAGE 2".
    QString heading() const;
    QString sourceLabel() const;
    // Of the three bars, those lit for the stage.
    int litBars() const { return stage_.stage; }
    // The result shown over the game, none while the round runs.
    ArcadeStageResultView* result() const { return result_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCompletion();

    ArcadeStage stage_;
    QPointer<ArcadeStageCompletionNotifier> completion_;
    Chosen onStageChosen_;
    QString language_;
    QWidget* area_ = nullptr;
    QWidget* child_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* heading_ = nullptr;
    ArcadeStageResultView* result_ = nullptr;
};

} // namespace tessaly::arcade
