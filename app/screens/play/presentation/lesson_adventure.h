#pragma once

#include "app/features/play/hub/lesson_celebration_inputs.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

namespace tessaly::play {

// The lesson's painted night sky behind the hub: a diagonal gradient, stars, a ringed planet
// beyond the right edge and a violet glow. The picture depends only on the size.
class LessonAdventureBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LessonAdventureBackdrop(QWidget* child, QWidget* parent = nullptr);
    // Paints the sky into an area of the given size (the benchmark paints it alone).
    static void paintSky(QPainter& painter, const QSizeF& size);
    // Rounds the sky's corners, for a backdrop that is a card.
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_ = 0;
};

// The card that tells how lesson Razur is earned.
class LessonRazurGuide : public QFrame {
    Q_OBJECT
public:
    explicit LessonRazurGuide(QWidget* parent = nullptr);
    // Whether the coin picture was found in the asset bundle.
    bool showsCoin() const { return showsCoin_; }

private:
    bool showsCoin_ = false;
};

// The text shown for a reward status code of the server.
QString lessonRewardStatusText(const QVariant& status);

// The dialog content that closes a completed lesson: XP, Razur, accuracy, unlocks and results.
// Computes nothing about rewards; `onDone` ("Awesome!") is its only way out. Confetti falls over
// it once, unless the platform asks for less motion.
class LessonCelebration : public QWidget {
    Q_OBJECT
public:
    using Inputs = LessonCelebrationInputs;
    static constexpr int kConfettiMs = 1800;
    static constexpr int kConfettiPieces = 34;

    explicit LessonCelebration(Inputs inputs, QWidget* parent = nullptr);

    // Paints the confetti at animation value t (nothing at 1 or more), as the dialog does.
    static void paintConfetti(QPainter& painter, const QSizeF& size, double t);
    double confettiValue() const { return t_; }
    bool confettiRunning() const;
    // Every text the card shows, in order (tests read what a person would).
    QStringList texts() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
    QWidget* confetti_;
    QVariantAnimation* animation_ = nullptr;
    double t_ = 0;
    bool started_ = false;
};

// Shows the celebration over the page in a dialog that a press beside it does not close; the
// builder gets the way to close it, which the completion flow's `onDone` runs. Completes once
// the dialog has closed.
QCoro::Task<void>
showLessonCelebration(QWidget* page,
                      std::function<LessonCelebrationInputs(std::function<void()> close)> build);

} // namespace tessaly::play
