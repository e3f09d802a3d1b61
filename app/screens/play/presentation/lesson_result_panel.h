#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace tessaly::play {

class LessonProgressBar;
class SectionRewardFeedbackBuilder;

// A result panel's button: mint, or slate when `secondary`. A press shows an hourglass and
// disables it until `onPressed` ends; a failure is passed on after the button is free again.
class LessonResultAction : public QPushButton {
    Q_OBJECT
public:
    LessonResultAction(QString label, std::function<QCoro::Task<void>()> onPressed, QIcon icon = {},
                       bool secondary = false, QWidget* parent = nullptr);
    // A plain action that runs at once (closing a dialog and the like).
    static LessonResultAction* closing(QString label, std::function<void()> onPressed,
                                       QIcon icon = {}, bool secondary = false);

    bool running() const { return running_; }
    bool secondary() const { return secondary_; }
    // The press steps, as a click runs them.
    QCoro::Task<void> press();

private:
    static QCoro::Task<void> run(QPointer<LessonResultAction> button,
                                 std::function<QCoro::Task<void>()> onPressed);
    void setRunning(bool running);

    std::function<QCoro::Task<void>()> onPressed_;
    QIcon icon_;
    bool secondary_;
    bool running_ = false;
};

// The card an activity shows when it ends: the activity, the guide's picture, a headline and a
// sentence, the section's reward (or a status line), the score or one metric, optional details
// and the buttons that lead on. Keeps no state; the picture's scale-in plays once.
class LessonResultPanel : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        std::optional<QString> headline;
        std::optional<QString> message;
        std::optional<QString> metricValue;
        std::optional<QString> metricLabel;
        std::optional<QString> statusText;
        std::optional<int> correct;
        std::optional<int> total;
        QWidget* mascot = nullptr;  // shown in the circle instead of the guide picture
        QWidget* details = nullptr; // under the score
        QList<QWidget*> actions;    // normally LessonResultAction
        std::optional<gamification::SectionRewardFeedback> rewardFeedback;
        bool afrikaans = false;
    };

    explicit LessonResultPanel(Inputs inputs, QWidget* parent = nullptr);

    bool hasScore() const;
    bool perfect() const;
    double accuracy() const;
    QString headlineText() const;
    QString messageText() const;
    // The status or reward line shown now; empty when there is none.
    QString rewardLine() const;
    // The metric boxes as "value|label", in order.
    QStringList metrics() const;
    // The accuracy bar's value; none without a score.
    std::optional<double> barValue() const;
    bool scoreBoxesSideBySide() const;
    int scoreBoxesWidth() const;
    double pictureScale() const { return scale_; }
    SectionRewardFeedbackBuilder* rewardArea() const { return rewardArea_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPicture();
    QWidget* buildRewardArea();
    QWidget* buildScore();

    Inputs in_;
    double scale_ = 1.0;
    bool scaled_ = false;
    QWidget* picture_ = nullptr;
    QVariantAnimation* scaleIn_ = nullptr;
    QWidget* scoreBoxes_ = nullptr;
    LessonProgressBar* bar_ = nullptr;
    QLabel* status_ = nullptr;
    SectionRewardFeedbackBuilder* rewardArea_ = nullptr;
    QStringList metrics_;
};

// Shows a result panel in a lesson viewport at most `maxWidth` wide, inside a dialog over the
// page that a press beside it does not close, and completes when the dialog has closed. The
// builder gets the way to close it (what "Back to lesson" runs).
QCoro::Task<void>
showLessonResultDialog(QWidget* page,
                       std::function<LessonResultPanel*(std::function<void()> close)> build,
                       double maxWidth = 620);

} // namespace tessaly::play
