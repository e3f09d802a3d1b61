#include "app/ui/text_label.h"

#include "app/ui/outside_text.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace tessaly::ui {

namespace {

// The measures of this many texts are kept: a kept row shown for other records and back again (a
// search typed and taken back) finds those of its last few texts.
constexpr qsizetype kKeptTexts = 4;
// One layout of a page asks each label at half a dozen widths or more.
constexpr qsizetype kKeptHeights = 12;

constexpr qreal kUnbounded = 0x01000000;

// The widest a label of outside text asks to be, in average letters: a longer text is cut or
// wrapped rather than widen what holds it.
constexpr int kOutsideHintLetters = 48;

// Draws the first `lines` lines of `layout` in `box` where a plain label draws its text: the
// block of `laid` size placed by `alignment` (left to right), each line placed across by it,
// clipped to `box` when the block does not fit in it.
void drawLaidOutLines(QPainter& painter, const QRectF& box, const QTextLayout& layout, int lines,
                      QSizeF laid, int alignment, const QBrush& ink) {
    qreal x = 0;
    qreal y = 0;
    if (alignment & Qt::AlignBottom)
        y = box.height() - laid.height();
    else if (alignment & Qt::AlignVCenter)
        y = (box.height() - laid.height()) / 2;
    if (alignment & Qt::AlignRight)
        x = box.width() - laid.width();
    else if (alignment & Qt::AlignHCenter)
        x = (box.width() - laid.width()) / 2;
    if (!box.contains(QRectF(box.x() + x, box.y() + y, laid.width(), laid.height())))
        painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(QPen(ink, painter.pen().widthF()));
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal lineX = 0;
        if (alignment & Qt::AlignRight)
            lineX = box.width() - advance;
        else if (alignment & Qt::AlignHCenter)
            lineX = (box.width() - advance) / 2;
        line.draw(&painter, QPointF(box.x() + lineX, box.y() + y));
    }
}

} // namespace

// The text shaped once for a text and font: on unbounded lines, and at the last other width.
struct TextLabel::Shaped {
    // The text laid out in lines `lineWidth` wide: its widest line, its height, its lines.
    struct Laid {
        qreal width = 0;
        qreal height = 0;
        int lines = 0;
    };

    QString text;
    QFont font;
    bool plain = false;
    std::unique_ptr<QTextLayout> layout; // on unbounded lines
    std::unique_ptr<QTextLayout> wrapped;
    std::optional<qreal> wrappedWidth;
    std::optional<Laid> natural;
    int spare = 0;
    QHash<qreal, Laid> laid; // by line width

    Shaped(QString t, QFont f) : text(std::move(t)), font(std::move(f)) {
        plain = !text.isEmpty();
        // The text drawing treats line breaks, tabs and length variants specially.
        for (const QChar c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c))
                plain = false;
        layout = newLayout();
    }

    std::unique_ptr<QTextLayout> newLayout() const {
        auto made = std::make_unique<QTextLayout>(text, font);
        made->setCacheEnabled(true); // its lines drawn as they were laid out
        QTextOption option = made->textOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        made->setTextOption(option);
        return made;
    }

    // Each width is laid out once for a text and font, whatever else changes.
    Laid lay(qreal lineWidth) {
        if (const auto it = laid.constFind(lineWidth); it != laid.constEnd())
            return *it;
        return layOut(lineWidth);
    }

    // Lines as the painter breaks a word-wrapped text: each on a whole pixel, the font's leading
    // between them.
    Laid layOut(qreal lineWidth) {
        const bool unbounded = lineWidth == kUnbounded;
        if (!unbounded && !wrapped)
            wrapped = newLayout();
        QTextLayout* target = unbounded ? layout.get() : wrapped.get();
        const qreal leading = QFontMetrics(font).leading();
        Laid out;
        out.height = -leading;
        target->beginLayout();
        for (QTextLine line = target->createLine(); line.isValid(); line = target->createLine()) {
            line.setLineWidth(lineWidth);
            out.height = qCeil(out.height + leading);
            line.setPosition(QPointF(0, out.height));
            out.height += line.ascent() + line.descent(); // unrounded, as the metrics add them
            out.width = std::max(out.width, line.naturalTextWidth());
            ++out.lines;
        }
        target->endLayout();
        laid.insert(lineWidth, out);
        if (!unbounded)
            wrappedWidth = lineWidth;
        return out;
    }

    // A text that fits on one line with room to spare for the last glyph's overhang keeps the
    // box of its one line, so only texts that wrap at a width are laid out again.
    bool fitsOnOneLine(qreal width) {
        if (!natural) {
            natural = lay(kUnbounded);
            spare = QFontMetrics(font).maxWidth();
        }
        return natural->lines == 1 && width >= natural->width + spare;
    }

    // The box of the text laid out in a rectangle `width` wide, as the font metrics give it.
    QRect textBox(int width, int flags) {
        const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
        const bool oneLine = fitsOnOneLine(width);
        const Laid box = !wrap || oneLine ? *natural : lay(std::max<qreal>(0, width));
        qreal x = 0;
        qreal y = 0;
        if (flags & Qt::AlignBottom)
            y = 2000 - box.height;
        if (flags & Qt::AlignRight)
            x = width - box.width;
        return QRectF(x, y, box.width, box.height).toAlignedRect();
    }
};

TextLabel::TextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

TextLabel::TextLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), maxLines_(std::max(1, maxLines)) {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TextLabel::TextLabel(Outside outside, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(0, outside.maxLines)), outside_(true) {
    setTextFormat(Qt::PlainText);
    setWordWrap(maxLines_ != 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
}

TextLabel::~TextLabel() = default;

void TextLabel::setOutsideText(const QString& outside) {
    setText(isolatedOutsideText(outside));
}

void TextLabel::setInk(QColor colour) {
    if (colour == ink_)
        return;
    ink_ = colour;
    update();
}

void TextLabel::setKeptPicture(bool kept) {
    if (kept == keptPicture_)
        return;
    keptPicture_ = kept;
    update();
}

TextLabel::Inputs TextLabel::inputs() const {
    Inputs in;
    in.contents = contentsMargins();
    in.margin = margin();
    in.indent = indent();
    in.alignment = int(alignment());
    in.format = int(textFormat());
    in.frame = frameWidth();
    in.maxLines = maxLines_;
    in.outside = outside_;
    in.interaction = int(textInteractionFlags());
    in.wrap = wordWrap();
    in.picture = !pixmap().isNull();
    in.buddy = buddy();
    in.minimum = minimumSize();
    in.maximumWidth = maximumWidth();
    return in;
}

void TextLabel::forget() const {
    kept_.clear();
}

TextLabel::Measures& TextLabel::measures() const {
    if (const Inputs now = inputs(); !(now == measuredWith_)) {
        forget();
        measuredWith_ = now;
    }
    const QString& shown = text();
    if (kept_.isEmpty() || kept_.first().text != shown) {
        qsizetype at = -1;
        for (qsizetype i = 1; i < kept_.size() && at < 0; ++i)
            if (kept_[i].text == shown)
                at = i;
        if (at > 0)
            kept_.move(at, 0);
        else
            kept_.prepend({shown, {}, {}, {}});
        while (kept_.size() > kKeptTexts)
            kept_.removeLast();
    }
    return kept_.first();
}

bool TextLabel::shapable() const {
    if (outside_ || maxLines_ > 0 || textFormat() != Qt::PlainText || !pixmap().isNull() ||
        buddy() || (alignment() & Qt::AlignJustify) ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return false;
    const QString& current = text();
    if (!shaped_ || shaped_->text != current || shaped_->font != font())
        shaped_ = std::make_unique<Shaped>(current, font());
    return shaped_->plain;
}

// Left to right, enabled, undecorated, with no frame or indent to place it by and no spaces at
// its ends (laid out differently when drawn): drawn from its kept lines.
bool TextLabel::drawable() const {
    const QFont& f = font();
    const QString& t = shaped_->text;
    return isEnabled() && !t.isRightToLeft() && frameWidth() == 0 && indent() <= 0 &&
           !f.underline() && !f.overline() && !f.strikeOut() && !t.front().isSpace() &&
           !t.back().isSpace();
}

QSize TextLabel::shapedSizeForWidth(int w) const {
    // As a plain label sizes its text: at a given width, or (none given) at a width of about 80
    // characters narrowed for short texts.
    if (minimumWidth() > 0)
        w = std::max(w, minimumWidth());
    const QMargins margins = contentsMargins();
    const QSize contentsMargin(margins.left() + margins.right(), margins.top() + margins.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    const QFontMetrics metrics(shaped_->font);
    const int align = QStyle::visualAlignment(
        shaped_->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int indentation = indent();
    if (indentation < 0 && frameWidth())
        indentation = metrics.horizontalAdvance(u'x') - margin() * 2;
    if (indentation > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += indentation;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += indentation;
    }
    const int flags =
        (align | (wordWrap() ? Qt::TextWordWrap : 0)) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const bool tryWidth = w < 0 && (flags & Qt::TextWordWrap);
    if (tryWidth)
        w = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    else if (w < 0)
        w = 2000;
    w -= hextra + contentsMargin.width();
    QRect box = shaped_->textBox(w, flags);
    if (tryWidth && box.height() < 4 * metrics.lineSpacing() && box.width() > w / 2)
        box = shaped_->textBox(w / 2, flags);
    if (tryWidth && box.height() < 2 * metrics.lineSpacing() && box.width() > w / 4)
        box = shaped_->textBox(w / 4, flags);
    return (QSize(box.width() + hextra, box.height() + vextra) + contentsMargin)
        .expandedTo(minimumSize());
}

QStringList TextLabel::visibleLines(int width) const {
    if (outside_)
        return outsideTextLines(text(), font(), width, maxLines_);
    QStringList lines;
    if (width <= 0 || maxLines_ <= 0)
        return lines;
    const QFontMetrics fm(font());
    const QString shown = text();
    QTextLayout layout(shown, font());
    // A word longer than the line breaks inside it: a title from outside may have no spaces.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines_ - 1) {
            // The last line takes all the rest, cut with an ellipsis.
            const QString rest = shown.mid(line.textStart()).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << shown.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

bool TextLabel::hasHeightForWidth() const {
    if (outside_)
        return maxLines_ != 1;
    return maxLines_ > 0 || QLabel::hasHeightForWidth();
}

QSize TextLabel::minimumSizeHint() const {
    // Polished first: a style sheet's font arrives with it, and measures made before it go.
    ensurePolished();
    Measures& m = measures();
    if (m.minimum)
        return *m.minimum;
    if (outside_) {
        m.minimum = outsideMinimumSizeHint();
    } else if (maxLines_ > 0) {
        const QFontMetrics fm(font());
        m.minimum = QSize(fm.horizontalAdvance(QStringLiteral("M…")), fm.lineSpacing());
    } else if (shapable()) {
        const QSize hint = shapedSizeForWidth(-1);
        m.hint = hint;
        m.minimum = QSize(shapedSizeForWidth(0).width(),
                          std::min(shapedSizeForWidth(QWIDGETSIZE_MAX).height(), hint.height()));
    } else {
        m.minimum = QLabel::minimumSizeHint();
    }
    return *m.minimum;
}

QSize TextLabel::sizeHint() const {
    ensurePolished();
    if (const Measures& m = measures(); m.hint)
        return *m.hint;
    QSize hint;
    if (outside_) {
        hint = outsideSizeHint();
    } else if (maxLines_ > 0) {
        const int width = std::min(QFontMetrics(font()).horizontalAdvance(text()) + 2, 480);
        hint = QSize(width, heightForWidth(width));
    } else if (shapable()) {
        (void)minimumSizeHint();
        if (const Measures& m = measures(); m.hint)
            return *m.hint;
        hint = shapedSizeForWidth(-1);
    } else {
        hint = QLabel::sizeHint();
    }
    measures().hint = hint;
    return hint;
}

int TextLabel::heightForWidth(int width) const {
    ensurePolished();
    for (const auto& [w, h] : measures().heights)
        if (w == width)
            return h;
    int height = 0;
    if (outside_) {
        const QMargins m = contentsMargins();
        const int lines = int(visibleLines(width - m.left() - m.right()).size());
        height = lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
    } else if (maxLines_ > 0) {
        const int count = std::max<qsizetype>(1, visibleLines(width).size());
        const QMargins margins = contentsMargins();
        height = count * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
    } else if (shapable()) {
        height = shapedSizeForWidth(width).height();
    } else {
        height = QLabel::heightForWidth(width);
    }
    Measures& kept = measures();
    if (kept.heights.size() >= kKeptHeights)
        kept.heights.removeFirst();
    kept.heights.append({width, height});
    return height;
}

bool TextLabel::event(QEvent* event) {
    // A change of style alone leaves the text's measure: the font and the frame it changes come
    // with their own events. A page placed in its window changes the style of every widget in
    // it, and its labels would be measured afresh for nothing.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (outside_) {
        paintOutside();
        return;
    }
    if (maxLines_ > 0) {
        paintElided();
        return;
    }
    if (keptPicture_ && paintKeptPicture(event))
        return;
    if (shapable() && drawable()) {
        paintShaped();
        return;
    }
    const bool plainText = textFormat() == Qt::PlainText ||
                           (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    if (ink_.isValid() && plainText && pixmap().isNull() && frameWidth() == 0 && indent() <= 0) {
        // A plain label's text, as a label draws it, in the label's own colour.
        QPainter p(this);
        const int m = margin();
        const QRect box = contentsRect().adjusted(m, m, -m, -m);
        const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) |
                          Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
        QPalette inked = palette();
        inked.setColor(foregroundRole(), ink_);
        style()->drawItemText(&p, box, flags, inked, isEnabled(), text(), foregroundRole());
        return;
    }
    QLabel::paintEvent(event);
}

void TextLabel::paintShaped() {
    // Drawn from the text shaped for measuring, where and as a plain label draws it: the same
    // lines, placed and clipped by the same arithmetic.
    QPainter painter(this);
    drawFrame(&painter);
    const QRectF r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const qreal lineWidth = wordWrap() ? std::max<qreal>(0, r.width()) : kUnbounded;
    // A text that fits on one line is drawn from its unbounded line.
    const bool oneLine = shaped_->fitsOnOneLine(lineWidth); // lays the unbounded line out first
    const QTextLayout* layout = shaped_->layout.get();
    if (lineWidth != kUnbounded && !oneLine) {
        if (shaped_->wrappedWidth != lineWidth)
            shaped_->layOut(lineWidth);
        layout = shaped_->wrapped.get();
    }
    const qreal leading = QFontMetrics(shaped_->font).leading();
    qreal height = -leading;
    qreal width = 0;
    int lines = 0;
    while (lines < layout->lineCount()) {
        const QTextLine line = layout->lineAt(lines++);
        height = qCeil(height + leading);
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= r.height())
            break; // the lines below would not show
    }
    drawLaidOutLines(painter, r, *layout, lines, QSizeF(width, height),
                     int(QStyle::visualAlignment(Qt::LeftToRight, alignment())),
                     ink_.isValid() ? QBrush(ink_) : palette().brush(foregroundRole()));
}

bool TextLabel::paintKeptPicture(QPaintEvent*) {
    const QString shown = text();
    const bool rich = textFormat() == Qt::RichText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    if (shown.isEmpty() || rich || buddy() || !pixmap().isNull() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return false;
    // Where and how a label lays out plain text.
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int align = int(QStyle::visualAlignment(direction, alignment())) |
                      (wordWrap() ? int(Qt::TextWordWrap) : 0);
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int inset = indent();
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
    if (ink_.isValid())
        option.palette.setColor(foregroundRole(), ink_);
    const QBrush ink = option.palette.brush(foregroundRole());
    QPainter p(this);
    drawFrame(&p);
    if (box.isEmpty())
        return true;
    const qreal ratio = devicePixelRatioF();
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
        kept = QPixmap(QSize(qCeil(box.width() * ratio), qCeil(box.height() * ratio)));
        kept.setDevicePixelRatio(ratio);
        kept.fill(Qt::transparent);
        QPainter q(&kept);
        q.setFont(font());
        q.setLayoutDirection(layoutDirection());
        style()->drawItemText(&q, QRect(QPoint(0, 0), box.size()), flags, option.palette,
                              isEnabled(), shown, foregroundRole());
        q.end();
        QPixmapCache::insert(key, kept);
    }
    p.drawPixmap(box.topLeft(), kept);
    return true;
}

void TextLabel::paintElided() {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ink_.isValid() ? ink_ : palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = area.top();
    for (const QString& line : visibleLines(area.width())) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         int(alignment()) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

// Never wider than a few dozen letters, however long the text: outside text is cut or wrapped
// in the room it is given.
QSize TextLabel::outsideSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int natural = metrics.horizontalAdvance(text());
    const int width = std::min(natural, metrics.averageCharWidth() * kOutsideHintLetters) + 1;
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize TextLabel::outsideMinimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(),
                 metrics.lineSpacing() + m.top() + m.bottom());
}

void TextLabel::paintOutside() {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ink_.isValid() ? ink_ : palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const int spacing = QFontMetrics(font()).lineSpacing();
    const QStringList lines = visibleLines(box.width());
    const int height = int(lines.size()) * spacing;
    int y = box.top();
    if (alignment() & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += box.height() - height;
    const int across = int(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        drawOutsideLine(painter, QRectF(box.left(), y, box.width(), spacing), across, line);
        y += spacing;
    }
}

} // namespace tessaly::ui
