/*
 * Draws a memory game's cards as a centred grid, animates their flips and reports clicks. The
 * board decides which cards are face up; turn_ holds how far each card has visibly turned, from 0
 * (back) to 1 (face). A change on the board calls follow(), which starts the timer, and advance()
 * moves turn_ towards the board's state until both agree. Clicks only emit a signal, so a card
 * turns once the board itself changes.
 */
#include "app/screens/memory/memory_board_view.h"

#include "app/screens/gamification/arcade/widgets/cognitive_pattern_view.h"
#include "app/screens/gamification/arcade/widgets/lumarok_memory_atlas.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tessaly::screens {

namespace {
constexpr double kCardGap = 8;
// The leading FF is the alpha byte, which QColor::fromRgba() reads; without it the colour would be
// fully transparent.
constexpr quint32 kCardBack = 0xFF2E2A5C;
constexpr quint32 kCardBackEdge = 0xFF4F4790;
constexpr quint32 kCardFace = 0xFF1C1A3A;
constexpr quint32 kMatchGlow = 0xFF75E6CE;
} // namespace

MemoryBoardView::MemoryBoardView(memory::MemoryBoard* board, memory::MemoryCardMode mode,
                                 bool reduceMotion, QWidget* parent)
    : QWidget(parent), board_(board), mode_(mode), reduceMotion_(reduceMotion) {
    setObjectName(QStringLiteral("memoryBoard"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    timer_.setInterval(16);
    // The argument repeats the timer interval, so change both together or flips will run at the
    // wrong speed.
    connect(&timer_, &QTimer::timeout, this, [this] { advance(16); });
    // Cards already face up start at 1 and appear without a flip. A null board leaves turn_ empty,
    // so nothing is painted or hit.
    for (int i = 0; i < (board_ ? board_->faces().size() : 0); ++i)
        turn_.append(board_->faceUp(i) ? 1.0 : 0.0);
    if (board_)
        connect(board_, &memory::MemoryBoard::changed, this, [this] { follow(); });
}

void MemoryBoardView::setAtlas(QImage atlas) {
    atlas_ = std::move(atlas);
    update();
}

void MemoryBoardView::setSymbols(std::optional<QStringList> symbols) {
    symbols_ = std::move(symbols);
    update();
}

void MemoryBoardView::setReduceMotion(bool on) {
    reduceMotion_ = on;
    // Turning reduced motion on during a flip makes follow() snap the cards to their end state and
    // stop the timer.
    follow();
}

void MemoryBoardView::follow() {
    if (!board_)
        return;
    bool moving = false;
    for (int i = 0; i < turn_.size(); ++i) {
        const double target = board_->faceUp(i) ? 1.0 : 0.0;
        // Snapping comes before the comparison below, so with reduced motion no card counts as
        // moving and the timer stays off.
        if (reduceMotion_)
            turn_[i] = target;
        moving = moving || turn_[i] != target;
    }
    // Starting an active timer would restart its interval, so rapid board changes could hold back
    // the next step.
    if (moving && !timer_.isActive())
        timer_.start();
    if (!moving)
        timer_.stop();
    update();
}

void MemoryBoardView::advance(int ms) {
    if (!board_)
        return;
    const double step = double(ms) / kFlipMs;
    bool moving = false;
    for (int i = 0; i < turn_.size(); ++i) {
        const double target = board_->faceUp(i) ? 1.0 : 0.0;
        // Clamping lands exactly on the target: 0.95 plus a step of 0.1 gives 1.0, not 1.05. The
        // exact comparison below relies on this to stop the timer.
        if (turn_[i] < target)
            turn_[i] = std::min(target, turn_[i] + step);
        else if (turn_[i] > target)
            turn_[i] = std::max(target, turn_[i] - step);
        moving = moving || turn_[i] != target;
    }
    if (!moving)
        timer_.stop();
    update();
}

QRectF MemoryBoardView::cardRect(int card) const {
    if (!board_)
        return {};
    const int cols = board_->columns();
    const int rows = board_->rows();
    // The largest square that fits both ways, counting a gap on each outer edge. A 200 by 200
    // widget with 4 by 4 cards gives (200 - 40) / 4 = 40; the board is then 184 wide, left is 8,
    // and card 6 (column 2, row 1) sits at x 104, y 56. Below the minimum of 8 the board overflows
    // the widget evenly on both sides.
    const double side = std::max(8.0, std::min((width() - kCardGap * (cols + 1)) / cols,
                                               (height() - kCardGap * (rows + 1)) / rows));
    const double boardW = cols * side + (cols - 1) * kCardGap;
    const double boardH = rows * side + (rows - 1) * kCardGap;
    const double left = (width() - boardW) / 2;
    const double top = (height() - boardH) / 2;
    const int c = card % cols;
    const int r = card / cols;
    return QRectF(left + c * (side + kCardGap), top + r * (side + kCardGap), side, side);
}

// Tests the full card square, so a card stays clickable over its whole area while it is drawn
// narrowed. The gaps give -1.
int MemoryBoardView::cardAt(const QPointF& point) const {
    for (int i = 0; i < turn_.size(); ++i)
        if (cardRect(i).contains(point))
            return i;
    return -1;
}

void MemoryBoardView::mousePressEvent(QMouseEvent* event) {
    const int card = cardAt(event->position());
    if (card >= 0 && event->button() == Qt::LeftButton)
        emit cardClicked(card);
}

void MemoryBoardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < turn_.size(); ++i)
        paintCard(p, i);
}

void MemoryBoardView::paintCard(QPainter& p, int card) {
    const QRectF full = cardRect(card);
    const double t = turn_.value(card);
    // A flip narrows the card to its edge and opens it on the other side.
    const double scale = std::abs(1.0 - 2.0 * t);
    const bool faceSide = t >= 0.5;
    QRectF r(full.center().x() - full.width() * scale / 2, full.top(), full.width() * scale,
             full.height());
    if (r.width() < 0.5)
        return;
    // Taken from the full width so that the corners keep their radius during a flip.
    const double radius = std::min(12.0, full.width() / 8);
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    if (!faceSide) {
        QLinearGradient back(r.topLeft(), r.bottomRight());
        back.setColorAt(0, QColor::fromRgba(kCardBackEdge));
        back.setColorAt(1, QColor::fromRgba(kCardBack));
        p.fillPath(shape, back);
        p.setPen(QPen(QColor::fromRgba(kCardBackEdge), 1.5));
        p.drawPath(shape);
        // A small four-point star marks the back.
        const QPointF c = r.center();
        const double s = std::min(r.width(), r.height()) * 0.16;
        QPainterPath star;
        star.moveTo(c.x(), c.y() - s);
        star.lineTo(c.x() + s * 0.3, c.y() - s * 0.3);
        star.lineTo(c.x() + s, c.y());
        star.lineTo(c.x() + s * 0.3, c.y() + s * 0.3);
        star.lineTo(c.x(), c.y() + s);
        star.lineTo(c.x() - s * 0.3, c.y() + s * 0.3);
        star.lineTo(c.x() - s, c.y());
        star.lineTo(c.x() - s * 0.3, c.y() - s * 0.3);
        star.closeSubpath();
        p.fillPath(star, QColor(255, 215, 130, 150));
        return;
    }
    p.fillPath(shape, QColor::fromRgba(kCardFace));
    const bool found = board_ && board_->matched(card);
    p.setPen(QPen(found ? QColor::fromRgba(kMatchGlow) : QColor::fromRgba(kCardBackEdge),
                  found ? 3 : 1.5));
    p.drawPath(shape);
    // The clip must be undone here, or the following cards would be cut to this card's shape.
    p.save();
    p.setClipPath(shape);
    paintFace(p, r.adjusted(4, 4, -4, -4), board_ ? board_->faces().value(card) : 0);
    p.restore();
}

void MemoryBoardView::paintFace(QPainter& p, const QRectF& r, int face) {
    // Symbols win over the card mode. A face beyond the end of the list falls through to the
    // picture, letter or number below.
    if (symbols_ && face < symbols_->size()) {
        const double side = std::min(r.width(), r.height()) * 0.8;
        const QRectF square(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        arcade::paintCognitivePattern(p, square, symbols_->at(face),
                                      QColor::fromRgba(arcade::kPatternColour));
        return;
    }
    // Without an atlas, picture mode falls back to numbers. Faces past the last cell wrap round
    // and reuse earlier pictures.
    if (mode_ == memory::MemoryCardMode::pictures && !atlas_.isNull()) {
        const QRect cell =
            arcade::LumarokMemoryAtlas::cellRect(face % arcade::LumarokMemoryAtlas::kCells);
        p.drawImage(r, atlas_, cell);
        return;
    }
    QString label = QString::number(face + 1);
    // Face 0 gives A, 25 gives Z and 26 starts again at a; in number form face 0 reads 1.
    if (mode_ == memory::MemoryCardMode::letters)
        label = face < 26 ? QString(QChar(u'A' + face)) : QString(QChar(u'a' + face - 26));
    QFont font = p.font();
    // Height does not change during a flip, so the label keeps its size and is clipped as the card
    // narrows, whereas a picture is squeezed.
    font.setPixelSize(std::max(10, int(r.height() * 0.45)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 215, 130));
    p.drawText(r, Qt::AlignCenter, label);
}

} // namespace tessaly::screens
