#pragma once

#include "app/features/spelling_bee/bee_models.h"
#include "app/screens/gamification/arcade/space_theme.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLayout;
class QVariantAnimation;

namespace tessaly::spelling_bee {

// The colours of the bee's screens and what they mean.
namespace bee {
inline constexpr quint32 kGold = 0xFFFFD782;  // the current word, the main accent
inline constexpr quint32 kMint = 0xFF9FE6CF;  // a correct answer
inline constexpr quint32 kCoral = 0xFFFFB59D; // a wrong or revealed answer; errors
inline constexpr quint32 kLilac = 0xFFC4B0FF; // the second accent
inline constexpr quint32 kDim = 0xFF51436E;   // a word still to come
inline constexpr quint32 kInk = 0xFF211B40;   // text on a lit cell
inline constexpr quint32 kGrey = 0xFFC1BDD7;  // muted text
inline const QString kMascot = QStringLiteral("assets/images/lumarok/vessa.png");
QColor color(quint32 argb, double opacity = 1.0);
} // namespace bee

// A hexagon with a point at the top and the bottom, filling the box.
QPainterPath beeHexagon(const QSizeF& box);

// The bee (the guide character) with its glow; it floats and tilts while it speaks, with a row
// of sound bars, and rests otherwise. Hidden from screen readers.
class BeeMascot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMotionMs = 3000;

    explicit BeeMascot(double size, bool speaking = false, QWidget* parent = nullptr);
    ~BeeMascot() override;

    void setSpeaking(bool speaking);
    bool speaking() const { return speaking_; }
    // The motion value 0..1 (0.5 at rest) and whether the motion runs.
    double motion() const;
    bool moving() const;
    // The rule of when it moves; also run when the application's state changes.
    void applyMotionRule();
    // Tests: the foreground flag and the platform's reduce-motion answer.
    void setForeground(bool foreground);
    void setReduceMotionForTest(std::optional<bool> reduce);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Height of bar i at motion value t: between 7 and 27.
    static double barHeight(int i, double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool reduceMotion() const;

    double size_;
    bool speaking_;
    bool foreground_ = true;
    std::optional<bool> reduceOverride_;
    QVariantAnimation* motion_ = nullptr;
    QImage picture_;
};

// The bee's standard panel: inner margin 24, the accent as its border.
class BeePanel : public arcade::SpacePanel {
    Q_OBJECT
public:
    explicit BeePanel(std::optional<QColor> accent = std::nullopt, QWidget* parent = nullptr);
    void setAccent(std::optional<QColor> accent);
};

// A small rounded label with an icon in one colour.
class BeeChip : public QFrame {
    Q_OBJECT
public:
    BeeChip(const QString& icon, const QString& label, QColor color, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* label_;
};

// One hexagon cell per word of the round: its state in colour, a tick or a heart once
// answered, else its number.
// One word of the trail: a hexagon filled by its state, changes of colour and size shown over
// 250 ms while it is on screen and motion is allowed.
class BeeTrailCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 250;

    BeeTrailCell(int number, QString state, QWidget* parent = nullptr);
    const QString& state() const { return state_; }
    void setState(const QString& state);
    // The fill painted now (between two states while a change runs).
    QColor fill() const { return fill_; }
    static QColor fillOf(const QString& state);
    // Moves to the rectangle, gradually when it already stood somewhere.
    void place(const QRect& target);
    QRect target() const { return target_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool animates() const;

    int number_;
    QString state_;
    QColor fill_;
    QRect target_;
    QVariantAnimation* colour_;
    QVariantAnimation* size_;
};

class BeeFlightTrail : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGap = 6;
    static constexpr double kMaxCell = 46;

    explicit BeeFlightTrail(const BeeRound& round, QWidget* parent = nullptr);
    void setRound(const BeeRound& round);

    static double cellWidth(double available, int words);
    // "correct", "practise", "current" or "upcoming".
    static QString stateOf(const BeeRound& round, int i);
    QList<BeeTrailCell*> cells() const { return cells_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void place(int width);

    std::optional<BeeRound> round_;
    QList<BeeTrailCell*> cells_;
    QLayout* arranged_;
};

} // namespace tessaly::spelling_bee
