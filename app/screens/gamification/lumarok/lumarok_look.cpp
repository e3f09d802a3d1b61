/*
 * Draws the visual pieces these screens share: vector icons, fonts, coloured labels and a bar that
 * fills up over time. Icons are laid out in a unit square, so one painter routine serves widgets,
 * buttons and pixmaps of different sizes, and IconView is a thin widget around it. The bar keeps
 * its target and its drawn value apart; an animation moves the second towards the first and asks
 * for repaints. The easing curve stands alone and keeps no state.
 */
#include "app/screens/gamification/lumarok/lumarok_look.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/play/lesson_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::gamification::lumarok_look {

// The input is clamped first, so the result stays within 0 to 1. The rise is steepest at the
// start: x = 0.5 gives f = 0.5 and a result of 1 - 0.125 = 0.875.
double easeOutCubic(double x) {
    const double f = 1.0 - std::clamp(x, 0.0, 1.0);
    return 1.0 - f * f * f;
}

namespace {

// Vertices alternate between the outer and the inner radius, two for each point. The first lies
// straight up, because y grows downwards and the start angle is -90 degrees. With points = 4 the
// loop places 8 vertices, 45 degrees apart.
QPainterPath star(QPointF c, double outer, double inner, int points) {
    QPainterPath path;
    for (int k = 0; k < points * 2; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / points;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF pt(c.x() + std::cos(angle) * r, c.y() + std::sin(angle) * r);
        k == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour) {
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    // The icon goes into the largest centred square, so it keeps its proportions in an oblong box:
    // for a 40 by 20 box s is 20 and the square starts 10 to the right of the box's left edge.
    // at() maps coordinates from 0 to 1 onto that square.
    const QRectF b(c.x() - s / 2, c.y() - s / 2, s, s);
    const auto at = [&](double x, double y) { return QPointF(b.left() + x * s, b.top() + y * s); };
    // The caller's pen, brush and hints come back at restore(), so a case may change them freely
    // but has to leave the switch with break, not return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but has a floor: a 22 pixel icon gets 1.98, while one of 10
    // pixels gets 1.2 instead of 0.9.
    QPen pen(colour, std::max(1.2, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::sparkle:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(star(at(0.42, 0.55), s * 0.4, s * 0.1, 4));
        p.drawPath(star(at(0.8, 0.2), s * 0.17, s * 0.05, 4));
        break;
    case Icon::globe:
        p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
        p.drawEllipse(QRectF(at(0.32, 0.1), at(0.68, 0.9)));
        p.drawLine(at(0.1, 0.5), at(0.9, 0.5));
        break;
    case Icon::key:
        p.drawEllipse(QRectF(at(0.08, 0.3), at(0.44, 0.66)));
        p.drawLine(at(0.44, 0.48), at(0.92, 0.48));
        p.drawLine(at(0.8, 0.48), at(0.8, 0.66));
        p.drawLine(at(0.66, 0.48), at(0.66, 0.6));
        break;
    case Icon::lock:
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(at(0.18, 0.45), at(0.82, 0.92)), s * 0.08, s * 0.08);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of an ellipse. It ends at y = 0.41, where the two short lines
        // continue down into the body.
        p.drawArc(QRectF(at(0.3, 0.12), at(0.7, 0.7)), 0, 180 * 16);
        p.drawLine(at(0.3, 0.41), at(0.3, 0.47));
        p.drawLine(at(0.7, 0.41), at(0.7, 0.47));
        break;
    case Icon::rocket: {
        QPainterPath body;
        body.moveTo(at(0.5, 0.05));
        body.cubicTo(at(0.78, 0.25), at(0.72, 0.6), at(0.64, 0.72));
        body.lineTo(at(0.36, 0.72));
        body.cubicTo(at(0.28, 0.6), at(0.22, 0.25), at(0.5, 0.05));
        p.setBrush(colour);
        p.drawPath(body);
        p.drawLine(at(0.36, 0.62), at(0.2, 0.82));
        p.drawLine(at(0.64, 0.62), at(0.8, 0.82));
        p.drawLine(at(0.5, 0.78), at(0.5, 0.95));
        break;
    }
    case Icon::coin:
        p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
        p.drawEllipse(QRectF(at(0.3, 0.3), at(0.7, 0.7)));
        break;
    case Icon::bag:
        p.drawRoundedRect(QRectF(at(0.15, 0.35), at(0.85, 0.92)), s * 0.06, s * 0.06);
        p.drawArc(QRectF(at(0.32, 0.1), at(0.68, 0.55)), 0, 180 * 16);
        break;
    case Icon::replay:
        // The arc runs from 60 to 360 degrees and leaves a gap at the upper right. Both arrowhead
        // strokes start at (0.68, 0.2), which is about where the 60 degree end lies.
        p.drawArc(QRectF(at(0.15, 0.15), at(0.85, 0.85)), 60 * 16, 300 * 16);
        p.drawLine(at(0.68, 0.2), at(0.78, 0.08));
        p.drawLine(at(0.68, 0.2), at(0.84, 0.28));
        break;
    case Icon::book:
        p.drawLine(at(0.5, 0.25), at(0.5, 0.85));
        p.drawPolyline(QPolygonF{at(0.5, 0.25), at(0.1, 0.15), at(0.1, 0.75), at(0.5, 0.85),
                                 at(0.9, 0.75), at(0.9, 0.15), at(0.5, 0.25)});
        break;
    case Icon::trend:
        p.drawPolyline(QPolygonF{at(0.08, 0.8), at(0.38, 0.5), at(0.58, 0.66), at(0.9, 0.25)});
        p.drawPolyline(QPolygonF{at(0.68, 0.25), at(0.9, 0.25), at(0.9, 0.47)});
        break;
    case Icon::controller:
        p.drawRoundedRect(QRectF(at(0.06, 0.3), at(0.94, 0.75)), s * 0.2, s * 0.2);
        p.drawLine(at(0.22, 0.52), at(0.4, 0.52));
        p.drawLine(at(0.31, 0.43), at(0.31, 0.61));
        p.drawPoint(at(0.68, 0.46));
        p.drawPoint(at(0.78, 0.58));
        break;
    case Icon::flame: {
        QPainterPath flame;
        flame.moveTo(at(0.5, 0.05));
        flame.cubicTo(at(0.9, 0.45), at(0.85, 0.95), at(0.5, 0.95));
        flame.cubicTo(at(0.15, 0.95), at(0.1, 0.5), at(0.5, 0.05));
        p.setBrush(colour);
        p.drawPath(flame);
        break;
    }
    case Icon::group:
    case Icon::family: {
        const int people = icon == Icon::group ? 3 : 2;
        for (int i = 0; i < people; ++i) {
            // Three figures stand at x = 0.2, 0.5 and 0.8, with a larger head in the middle; two
            // stand at 0.3 and 0.7, which leaves room for the small circle added below.
            const double x = people == 3 ? 0.2 + i * 0.3 : 0.3 + i * 0.4;
            const double head = i == 1 && people == 3 ? 0.13 : 0.1;
            p.drawEllipse(at(x, 0.35), head * s, head * s);
            p.drawArc(QRectF(at(x - 0.15, 0.55), at(x + 0.15, 0.95)), 0, 180 * 16);
        }
        if (icon == Icon::family)
            p.drawEllipse(at(0.5, 0.7), s * 0.06, s * 0.06);
        break;
    }
    case Icon::shop:
        p.drawRect(QRectF(at(0.15, 0.45), at(0.85, 0.9)));
        p.drawPolyline(QPolygonF{at(0.08, 0.45), at(0.2, 0.15), at(0.8, 0.15), at(0.92, 0.45),
                                 at(0.08, 0.45)});
        p.drawRect(QRectF(at(0.42, 0.62), at(0.58, 0.9)));
        break;
    case Icon::ribbon:
        p.drawEllipse(QRectF(at(0.25, 0.08), at(0.75, 0.58)));
        p.drawPolyline(QPolygonF{at(0.35, 0.52), at(0.28, 0.92), at(0.42, 0.82), at(0.5, 0.92)});
        p.drawPolyline(QPolygonF{at(0.65, 0.52), at(0.72, 0.92), at(0.58, 0.82), at(0.5, 0.92)});
        break;
    case Icon::close:
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
        break;
    }
    p.restore();
}

IconView::IconView(Icon icon, int size, QColor colour, QWidget* parent)
    : QWidget(parent), icon_(icon), colour_(std::move(colour)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, icon_, rect(), colour_);
}

QFont displayFont(double pixels, int weight) {
    return play::lessonFont(QStringLiteral("Kids"), pixels, weight);
}

QFont bodyFont(double pixels, int weight) {
    return play::lessonFont(QStringLiteral("Sen"), pixels, weight);
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

GrowingBar::GrowingBar(double value, QColor fill, int growMs, QWidget* parent)
    : QWidget(parent), value_(std::clamp(value, 0.0, 1.0)), fill_(std::move(fill)) {
    setFixedHeight(8);
    // Without animation the drawn value equals the target from the first paint on, and grow_ is
    // neither set up nor started.
    if (platform::reduceMotion() || growMs <= 0) {
        shown_ = value_;
        return;
    }
    grow_.setStartValue(0.0);
    grow_.setEndValue(value_);
    grow_.setDuration(growMs);
    QObject::connect(&grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
    grow_.start();
}

void GrowingBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double r = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawRoundedRect(box, r, r);
    if (shown_ <= 0)
        return;
    p.setBrush(fill_);
    // The fill is a share of the full width: shown_ = 0.35 on a 200 pixel bar paints 70 pixels.
    p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * shown_, box.height()), r, r);
}

} // namespace tessaly::gamification::lumarok_look
