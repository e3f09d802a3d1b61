/*
 * Measures and paints word-wrapped plain text through one kept QTextLayout instead of QLabel's own
 * layout. The size hints and heightForWidth ask heightAt, which remembers a few heights by width
 * and calls layOut for a new one. Painting calls layOut directly, because the lines it draws must
 * be broken at the width of the area. A font or style change drops the layout and each remembered
 * size together.
 */
#include "app/screens/family/learning/learning_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

LearningText::LearningText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

LearningText::~LearningText() = default;

int LearningText::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return heightAt(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize LearningText::sizeHint() const {
    if (!hint_) {
        // An estimate by characters: measuring the text would shape it once more.
        const QFontMetrics m(font());
        qsizetype longest = 0;
        for (const QStringView line : QStringView(text()).split(u'\n'))
            longest = std::max(longest, line.size());
        // One character wider than the longest line, with a cap of 60: a longest line of 10 at 7
        // px a character asks for 77 px.
        const int width = m.averageCharWidth() * int(std::min<qsizetype>(longest + 1, 60));
        const QMargins margins = contentsMargins();
        hint_ = QSize(width + margins.left() + margins.right(),
                      heightAt(width) + margins.top() + margins.bottom());
    }
    return *hint_;
}

QSize LearningText::minimumSizeHint() const {
    // As narrow as a few words, and as tall as the text is there: a scroll area sizes what it
    // holds by these, and a shorter one cut the text off.
    if (!minimum_) {
        const QFontMetrics m(font());
        const int width = std::min(sizeHint().width(), 24 * m.averageCharWidth());
        const QMargins margins = contentsMargins();
        minimum_ = QSize(width + margins.left() + margins.right(),
                         heightAt(width) + margins.top() + margins.bottom());
    }
    return *minimum_;
}

void LearningText::paintEvent(QPaintEvent* event) {
    // The painting below draws no selection or cursor, so text that can be selected or edited is
    // left to QLabel.
    if (textInteractionFlags() &
        (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return QLabel::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // A height remembered by heightAt would not do here: layout_ may still be broken at another
    // width.
    const int height = layOut(area.width());
    QPointF at = area.topLeft();
    // Text taller than the area starts at its top instead of above it.
    if (alignment() & Qt::AlignVCenter)
        at.ry() += std::max(0, (area.height() - height) / 2);
    if (alignment() & Qt::AlignHCenter) {
        // Each line centred within the area.
        for (int i = 0; i < layout_->lineCount(); ++i) {
            QTextLine line = layout_->lineAt(i);
            line.draw(&p, at + QPointF((area.width() - line.naturalTextWidth()) / 2, 0));
        }
        return;
    }
    layout_->draw(&p, at);
}

void LearningText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layout_.reset();
        heights_.clear();
        hint_.reset();
        minimum_.reset();
    }
    QLabel::changeEvent(event);
}

int LearningText::heightAt(int width) const {
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    const int h = layOut(width);
    // Six widths are kept; the one added first makes room.
    if (heights_.size() >= 6)
        heights_.removeFirst();
    heights_.append({width, h});
    return h;
}

// Lays the one shaped text out again at a width; the shaping stays with the layout.
int LearningText::layOut(int width) const {
    width = std::max(1, width);
    if (layout_ && laidWidth_ == width)
        return laidHeight_;
    if (!layout_) {
        QString shown = text();
        // QTextLayout breaks a line at the separator character, not at a newline.
        shown.replace(u'\n', QChar::LineSeparator);
        layout_ = std::make_unique<QTextLayout>(shown, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout_->setTextOption(option);
    }
    layout_->beginLayout();
    qreal y = 0;
    const qreal leading = QFontMetricsF(font()).leading();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        // Leading goes above each line, the first included: three lines of 15 px with 1 px leading
        // make 48.
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    laidWidth_ = width;
    // Rounded up so that a fraction of a pixel cannot cut the last line.
    laidHeight_ = int(std::ceil(y));
    return laidHeight_;
}

} // namespace tessaly::family
