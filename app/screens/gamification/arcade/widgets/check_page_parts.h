#pragma once

#include "app/core/owned_task.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace tessaly::arcade {

class SpaceBackdrop;
class SpaceIconButton;

// The frame of a check's full-screen page: the space backdrop, a header row with the back icon
// button and the title, and a scrolling column inside one panel of at most `maxWidth`.
class CheckPageFrame : public QWidget {
    Q_OBJECT
public:
    CheckPageFrame(const QString& backLabel, std::function<void()> onBack, int maxWidth = 680,
                   QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setBackEnabled(bool enabled);
    SpaceIconButton* backButton() const { return back_; }
    // Replaces the panel's content; the frame owns it.
    void setBody(QWidget* body);
    // A page without the panel (the player-changed notice).
    void setBare(QWidget* body);

private:
    SpaceBackdrop* backdrop_;
    SpaceIconButton* back_;
    QLabel* title_;
    QVBoxLayout* holder_;
    QWidget* body_ = nullptr;
};

// A plain label in the arcade's look.
QLabel* checkText(const QString& text, int size, QWidget* parent, bool bold = false,
                  const QString& colour = QStringLiteral("white"),
                  Qt::Alignment alignment = Qt::AlignLeft);
// A skill's name, its figure and a bar filled to the share.
QWidget* checkSkillRow(const QString& name, const QString& figure, double share,
                       QWidget* parent = nullptr, const QString& accessibleName = {});

// Asks whether to leave a page with a finished result that is not saved: yes when the learner
// chose to leave. Staying is the default (Escape and a press beside the dialog stay).
QCoro::Task<bool> confirmLeavingUnsaved(QWidget* page, bool afrikaans);

} // namespace tessaly::arcade
