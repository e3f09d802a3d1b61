#include "app/screens/family_learning/learning_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

LearningText::LearningText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

LearningText::~LearningText() = default;

QLabel* makeLearningText(const QString& text, const char* name, bool bold, int pointSize) {
    auto* label = new LearningText(text);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    // A font of its own only when it differs: each one set is looked up in the font database.
    if (bold || pointSize > 0) {
        QFont f = label->font();
        if (bold)
            f.setBold(true);
        if (pointSize > 0)
            f.setPointSize(pointSize);
        label->setFont(f);
    }
    return label;
}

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
        const int width = m.averageCharWidth() * int(std::min<qsizetype>(longest + 1, 60));
        const QMargins margins = contentsMargins();
        hint_ = QSize(width + margins.left() + margins.right(),
                      hintHeightAt(width) + margins.top() + margins.bottom());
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
                         hintHeightAt(width) + margins.top() + margins.bottom());
    }
    return *minimum_;
}

void LearningText::paintEvent(QPaintEvent* event) {
    if (textInteractionFlags() &
        (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        return QLabel::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int height = layOut(area.width());
    const QTextLayout& shown = shownAt(area.width());
    QPointF at = area.topLeft();
    if (alignment() & Qt::AlignVCenter)
        at.ry() += std::max(0, (area.height() - height) / 2);
    if (alignment() & Qt::AlignHCenter) {
        // Each line centred within the area.
        for (int i = 0; i < shown.lineCount(); ++i) {
            QTextLine line = shown.lineAt(i);
            line.draw(&p, at + QPointF((area.width() - line.naturalTextWidth()) / 2, 0));
        }
        return;
    }
    shown.draw(&p, at);
}

void LearningText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        natural_.reset();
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
    if (heights_.size() >= 6)
        heights_.removeFirst();
    heights_.append({width, h});
    return h;
}

// A width a little wider than every line: a glyph's bearing may reach past its advance.
constexpr int kLearningFitSlack = 2;

std::unique_ptr<QTextLayout> LearningText::makeLayout() const {
    QString shown = text();
    shown.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after laying out, so painting does not shape the text again.
    layout->setCacheEnabled(true);
    return layout;
}

int LearningText::lineUp(QTextLayout& layout, qreal width) const {
    layout.beginLayout();
    qreal y = 0;
    const qreal leading = QFontMetricsF(font()).leading();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

// The height at a width; a width narrower than the text's lines wraps it again.
void LearningText::layNatural() const {
    if (natural_)
        return;
    natural_ = makeLayout();
    naturalHeight_ = lineUp(*natural_, 1e6);
    naturalWidth_ = 0;
    for (int i = 0; i < natural_->lineCount(); ++i)
        naturalWidth_ = std::max(naturalWidth_, natural_->lineAt(i).naturalTextWidth());
}

int LearningText::layOut(int width) const {
    width = std::max(1, width);
    layNatural();
    if (width >= naturalWidth_ + kLearningFitSlack)
        return naturalHeight_;
    if (layout_ && laidWidth_ == width)
        return laidHeight_;
    if (!layout_)
        layout_ = makeLayout();
    laidHeight_ = lineUp(*layout_, width);
    laidWidth_ = width;
    return laidHeight_;
}

// The height wrapping would give at a width, from the unwrapped layout's positions and the
// text's break chances, never less than the wrapped layout's: each line counts as tall as the
// tallest of its paragraph, and a line is filled only to a little less than the width.
int LearningText::hintHeightAt(int width) const {
    width = std::max(1, width);
    layNatural();
    if (width >= naturalWidth_ + kLearningFitSlack)
        return naturalHeight_;
    if (layout_ && laidWidth_ == width)
        return laidHeight_;
    const QString shown = natural_->text();
    QList<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shown);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        breaks.append(int(at));
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal room = width - kLearningFitSlack;
    qreal y = 0;
    for (int i = 0; i < natural_->lineCount(); ++i) {
        const QTextLine line = natural_->lineAt(i);
        const int from = line.textStart();
        const int to = from + line.textLength();
        int lines = 1;
        int start = from;
        qreal startX = line.cursorToX(start);
        int candidate = -1;
        for (const int b : breaks) {
            if (b <= start || b > to)
                continue;
            // The width up to the break, without the spaces before it.
            int end = b;
            while (end > start && shown.at(end - 1).isSpace())
                --end;
            if (line.cursorToX(end) - startX <= room) {
                candidate = b;
                continue;
            }
            const int next = candidate > start ? candidate : b;
            if (next >= to)
                break;
            ++lines;
            start = next;
            startX = line.cursorToX(start);
            candidate = -1;
            // The word that did not fit starts the new line, which ends after it at the earliest.
            if (b > start)
                candidate = b;
        }
        y += lines * (leading + line.height());
    }
    return int(std::ceil(y));
}

const QTextLayout& LearningText::shownAt(int width) const {
    width = std::max(1, width);
    layOut(width);
    return width >= naturalWidth_ + kLearningFitSlack ? *natural_ : *layout_;
}

} // namespace tessaly::family
