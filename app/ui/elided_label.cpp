/*
 * Draws a text as wrapped lines up to a maximum count. visibleLines does the breaking, and both
 * the height for a width and the painting use its result, so the space asked for matches the lines
 * drawn.
 */
#include "app/ui/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace tessaly::ui {

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), maxLines_(std::max(1, maxLines)) {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QStringList ElidedLabel::visibleLines(int width) const {
    QStringList lines;
    if (width <= 0)
        return lines;
    const QFontMetrics fm(font());
    QTextLayout layout(text(), font());
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines_ of 2 the second line comes here. simplified() turns line breaks left in
        // the rest into spaces, and elidedText returns it uncut if it fits.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes all the rest, cut with an ellipsis.
            const QString rest = text().mid(line.textStart()).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ElidedLabel::heightForWidth(int width) const {
    // One line is the least height, as visibleLines returns nothing for a width of 0 or less.
    const int count = std::max<qsizetype>(1, visibleLines(width).size());
    const QMargins m = contentsMargins();
    return count * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // A text of 700 pixels asks for 480 and the height of its wrapped lines there, instead of
    // widening the label further.
    const int width = std::min(fm.horizontalAdvance(text()) + 2, 480);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(QStringLiteral("M…")),
            QFontMetrics(font()).lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = area.top();
    for (const QString& line : visibleLines(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         int(alignment()) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

} // namespace tessaly::ui
