/*
 * Draws a plain-text label from a picture held in the application-wide QPixmapCache, so text is
 * laid out and rasterised only when no matching picture is found. Empty, rich and selectable
 * texts, and labels with a buddy, go to QLabel's own painting. For the others, paintEvent works
 * out the text box and flags, draws the frame, then finds or makes the picture for a key built
 * from size, flags, colour, style, font and text.
 */
#include "app/widgets/kept_text_label.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace tessaly::widgets {

KeptTextLabel::KeptTextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void KeptTextLabel::paintEvent(QPaintEvent* event) {
    const QString shown = text();
    const bool rich = textFormat() == Qt::RichText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    if (shown.isEmpty() || rich || buddy() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))) {
        QLabel::paintEvent(event);
        return;
    }
    // Where and how a label lays out plain text.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int align = int(QStyle::visualAlignment(direction, alignment())) |
                      (wordWrap() ? int(Qt::TextWordWrap) : 0);
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int inset = indent();
    // A negative indent means automatic: a framed label gets half the width of an x less the
    // margin, so an x 9 wide with margin 1 gives 4 - 1 = 3. Without a frame it stays negative and
    // no side moves.
    if (inset < 0 && frameWidth())
        inset = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (inset > 0) {
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + inset);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - inset);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + inset);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - inset);
    }
    const int flags =
        align | Qt::TextExpandTabs |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    QStyleOption option;
    option.initFrom(this);
    const QBrush ink = option.palette.brush(foregroundRole());
    QPainter p(this);
    // The frame is not part of the kept picture, and it comes before the empty-box return so that
    // a label too small for text still shows it.
    drawFrame(&p);
    if (box.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // The text is appended after the arg() chain, so a "%1" inside it is not taken for a
    // placeholder.
    const QString key = QStringLiteral("kept-text|%1x%2@%3|%4|%5|%6|%7|%8|%9|")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ratio)
                            .arg(flags)
                            .arg(int(isEnabled()))
                            .arg(ink.color().rgba64(), 0, 16)
                            .arg(int(ink.style()))
                            .arg(style()->name())
                            .arg(font().key()) +
                        shown;
    QPixmap kept;
    if (!QPixmapCache::find(key, &kept)) {
        // Rounded up to whole device pixels so a fractional ratio does not cut the last column:
        // 101 wide at 1.5 gives 152.
        kept = QPixmap(QSize(qCeil(box.width() * ratio), qCeil(box.height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter q(&kept);
        q.setFont(font());
        q.setLayoutDirection(layoutDirection());
        style()->drawItemText(&q, QRect(QPoint(0, 0), box.size()), flags, option.palette,
                              isEnabled(), shown, foregroundRole());
        // Painting ends before the insert, because copying a pixmap that still has an active
        // painter makes a deep copy.
        q.end();
        QPixmapCache::insert(key, kept);
    }
    p.drawPixmap(box.topLeft(), kept);
}

} // namespace tessaly::widgets
