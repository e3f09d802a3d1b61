#pragma once

#include "app/features/memory/memory_board.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace tessaly::screens {

// Draws a Daroru Vera board and turns its cards: a flip takes 200 ms (none under reduced
// motion), a found pair glows. Clicking a card asks the screen to turn it.
class MemoryBoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlipMs = 200;

    MemoryBoardView(memory::MemoryBoard* board, memory::MemoryCardMode mode, bool reduceMotion,
                    QWidget* parent = nullptr);

    // The faces: pictures cut from the atlas (cell i for face i), or one "cg2:" pattern a face.
    void setAtlas(QImage atlas);
    void setSymbols(std::optional<QStringList> symbols);
    void setReduceMotion(bool on);

    // 0 face down .. 1 face up, as drawn now.
    double turn(int card) const { return turn_.value(card); }
    bool animating() const { return timer_.isActive(); }
    // Moves every turning card `ms` further (the animation's tick; benches and tests call it).
    void advance(int ms);
    QRectF cardRect(int card) const;
    int cardAt(const QPointF& point) const;
    const QImage& atlas() const { return atlas_; }
    const std::optional<QStringList>& symbols() const { return symbols_; }

Q_SIGNALS:
    void cardClicked(int card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

private:
    void follow();
    void paintCard(QPainter& p, int card);
    void paintFace(QPainter& p, const QRectF& r, int face);

    QPointer<memory::MemoryBoard> board_;
    memory::MemoryCardMode mode_;
    bool reduceMotion_;
    QImage atlas_;
    std::optional<QStringList> symbols_;
    QList<double> turn_;
    QTimer timer_;
};

} // namespace tessaly::screens
