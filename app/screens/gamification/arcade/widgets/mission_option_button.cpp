#include "app/screens/gamification/arcade/widgets/mission_option_button.h"

#include "app/screens/gamification/arcade/widgets/cognitive_pattern_view.h"
#include "app/screens/gamification/arcade/widgets/lumarok_visuals.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaly::arcade {

MissionOptionButton::MissionOptionButton(QString option, int position, Look look,
                                         QString accessibleLabel, QWidget* parent)
    : QAbstractButton(parent), option_(std::move(option)), position_(position),
      look_(std::move(look)) {
    setText(option_);
    setAccessibleName(accessibleLabel);
    setAccessibleDescription(look_.content == Content::text ? option_ : QString());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int MissionOptionButton::patternSize(int width) const {
    return look_.contentSize > 0 ? look_.contentSize : std::clamp(width - 20, 60, 126);
}

int MissionOptionButton::heightForWidth(int width) const {
    if (look_.content != Content::pattern)
        return sizeHint().height();
    return std::max(look_.minimumHeight, patternSize(width) + 20 + (look_.numberUnder ? 22 : 0));
}

QSize MissionOptionButton::sizeHint() const {
    int height = look_.minimumHeight;
    if (look_.content == Content::pattern)
        height = heightForWidth(std::max(width(), 146));
    else if (look_.content == Content::symbols)
        height = std::max(height, look_.contentSize + 24);
    else
        height = std::max(height, look_.fontSize * 2 + 16);
    return {160, height};
}

void MissionOptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    switch (look_.shape) {
    case Shape::stadium:
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        break;
    case Shape::bevelled: {
        const double r = std::min(look_.radius, box.height() / 2);
        shape.moveTo(box.left() + r, box.top());
        shape.lineTo(box.right() - r, box.top());
        shape.lineTo(box.right(), box.top() + r);
        shape.lineTo(box.right(), box.bottom() - r);
        shape.lineTo(box.right() - r, box.bottom());
        shape.lineTo(box.left() + r, box.bottom());
        shape.lineTo(box.left(), box.bottom() - r);
        shape.lineTo(box.left(), box.top() + r);
        shape.closeSubpath();
        break;
    }
    case Shape::rounded:
        shape.addRoundedRect(box, look_.radius, look_.radius);
        break;
    }
    QColor fill = look_.fill;
    if (!isEnabled())
        fill.setAlphaF(0.35f);
    else if (isDown())
        fill = fill.darker(115);
    p.fillPath(shape, fill);
    if (hasFocus()) {
        p.setPen(QPen(QColor(Qt::white), 2));
        p.drawPath(shape);
    }
    QColor ink = look_.ink;
    if (!isEnabled())
        ink.setAlphaF(0.6f);
    QRectF inner = box.adjusted(14, 6, -14, -6);
    if (!look_.icon.isEmpty()) {
        QFont f(QStringLiteral("Sen"));
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        const QRectF iconBox(inner.left(), inner.top(), 26, inner.height());
        p.drawText(iconBox, Qt::AlignCenter, look_.icon);
        inner.adjust(30, 0, 0, 0);
    }
    switch (look_.content) {
    case Content::text: {
        QFont f(QStringLiteral("Sen"));
        f.setPixelSize(look_.fontSize);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, option_);
        break;
    }
    case Content::symbols: {
        QList<QChar> symbols;
        for (QChar c : option_)
            if (!c.isSpace())
                symbols << c;
        const double s = look_.contentSize;
        const double gap = 0.18 * s;
        const double total = symbols.size() * s + std::max<qsizetype>(0, symbols.size() - 1) * gap;
        double x = inner.center().x() - total / 2;
        for (QChar c : symbols) {
            const QRectF square(x, inner.center().y() - s / 2, s, s);
            if (c == QLatin1Char('?')) {
                QFont f(QStringLiteral("Sen"));
                f.setPixelSize(int(0.85 * s));
                f.setWeight(QFont::Black);
                p.setFont(f);
                p.setPen(ink);
                p.drawText(square, Qt::AlignCenter, QStringLiteral("?"));
            } else {
                paintLumarokSymbol(p, square, c, ink);
            }
            x += s + gap;
        }
        break;
    }
    case Content::pattern: {
        const double s = patternSize(width());
        const double top = box.top() + 10;
        paintCognitivePattern(p, QRectF(box.center().x() - s / 2, top, s, s), option_,
                              QColor::fromRgba(kPatternColour));
        if (look_.numberUnder) {
            QFont f(QStringLiteral("Sen"));
            f.setPixelSize(15);
            f.setBold(true);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRectF(box.left(), top + s, box.width(), 22), Qt::AlignCenter,
                       QString::number(position_));
        }
        break;
    }
    }
}

} // namespace tessaly::arcade
