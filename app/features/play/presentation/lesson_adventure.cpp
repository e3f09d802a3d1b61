/*
 * Paints a night sky behind one optional child widget and builds the static card that explains how
 * Razur is earned. The backdrop lays its child out without margins, so the child spans the painted
 * area, and each paint event draws the sky afresh from the current widget size. The painting is a
 * static function that needs just a painter and a size. The card is put together once in its
 * constructor and holds no state of its own.
 */
#include "app/features/play/presentation/lesson_adventure.h"

#include "app/features/play/lesson_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace tessaly::play {

namespace {
const QColor kMint(0x5E, 0xEA, 0xD4);
const QColor kPurple(0x8B, 0x5C, 0xF6);
} // namespace

LessonAdventureBackdrop::LessonAdventureBackdrop(QWidget* child, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a child the layout stays empty and the widget shows the sky alone. A child added
    // here gets this widget as its parent and thus its owner.
    if (child)
        layout->addWidget(child);
}

// Leaves its render hint, pen and brush set on the painter, so a caller that goes on painting has
// to choose its own.
void LessonAdventureBackdrop::paintSky(QPainter& p, const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0x0B, 0x10, 0x33));
    sky.setColorAt(0.5, QColor(0x1E, 0x3A, 0x8A));
    sky.setColorAt(1, QColor(0x0F, 0x3D, 0x3E));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Positions come from modular arithmetic on the index, not from a random source, so the stars
    // keep their relative places on each repaint and don't flicker. For i = 1, x is 92 / 101,
    // about 0.91 of the width, and y is 38 / 97, about 0.39 of the height.
    for (int i = 0; i < 45; ++i) {
        const double x = ((73 * i + 19) % 101) / 101.0 * w;
        const double y = ((31 * i + 7) % 97) / 97.0 * h;
        const bool bright = i % 3 == 0;
        QColor star(Qt::white);
        star.setAlphaF(bright ? 0.25 : 0.10);
        p.setBrush(star);
        const double r = bright ? 2 : 1;
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // The centre lies 10 px past the right edge, so the 110 px disc reaches at most 100 px into
    // the view and the ring 135 px.
    const QPointF planet(w + 10, 0.27 * h);
    QColor disc = kMint;
    disc.setAlphaF(0.09);
    p.setBrush(disc);
    p.drawEllipse(planet, 110, 110);
    QColor ring = kMint;
    ring.setAlphaF(0.14);
    // The ring is an outline: with the brush left on, the ellipse would be filled as well. The pen
    // is switched off again below so that the glow gets no edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 3));
    p.drawEllipse(planet, 145, 37.5);
    QColor glow = kPurple;
    glow.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(-25, 0.8 * h), 140, 140);
}

void LessonAdventureBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSky(p, size());
}

LessonRazurGuide::LessonRazurGuide(QWidget* parent) : QFrame(parent) {
    // The style sheet selects the card by this name, so the two must change together. The selector
    // also keeps the border and background off the child labels.
    setObjectName(QStringLiteral("LessonRazurGuide"));
    setStyleSheet(QStringLiteral("#LessonRazurGuide { background: #0B1033; border-radius: 22px;"
                                 " border: 1px solid rgba(94, 234, 212, 89); }"
                                 " QLabel { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* coin = new QLabel(this);
    coin->setFixedSize(42, 42);
    const QPixmap picture(QStringLiteral("assets/images/arcade/razur_coin.png"));
    // If the picture can't be loaded, the fixed-size label stays blank and the text column keeps
    // its place.
    if (!picture.isNull())
        coin->setPixmap(picture.scaled(42, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    coin->setAccessibleName(QString());
    row->addWidget(coin, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Learn. Grow. Earn Razur!"), this);
    title->setFont(lessonFont(QStringLiteral("Kids"), 21));
    // A label's own style sheet wins over the white QLabel rule of the card.
    title->setStyleSheet(QStringLiteral("color: #5EEAD4;"));
    auto* rules = new QLabel(QStringLiteral("Finish every activity: +10\n"
                                            "Accuracy 70% / 80% / 90%: +10 / +20 / +30"),
                             this);
    rules->setFont(lessonFont(QStringLiteral("Sen"), 14));
    auto* bonus = new QLabel(QStringLiteral("New reading level: +25 on your first lesson at 70% or "
                                            "more, after your starting level. Up to 100 lesson "
                                            "Razur a day."),
                             this);
    bonus->setWordWrap(true);
    bonus->setFont(lessonFont(QStringLiteral("Sen"), 13));
    bonus->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178);"));
    column->addWidget(title);
    column->addWidget(rules);
    column->addWidget(bonus);
    row->addLayout(column, 1);
}

} // namespace tessaly::play
