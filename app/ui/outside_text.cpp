#include "app/ui/outside_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace tessaly::ui {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopIsolate(0x2069);
// The widest a label asks to be, in average letters: a longer text is cut or wrapped rather
// than widen what holds it.
constexpr int kHintLetters = 48;

bool opensIsolate(QChar c) {
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

// The isolations still open at the end of `text`.
int openIsolates(QStringView text) {
    int depth = 0;
    for (const QChar c : text) {
        if (opensIsolate(c))
            ++depth;
        else if (c == kPopIsolate && depth > 0)
            --depth;
    }
    return depth;
}

// A line cut from the middle of a text starts with the isolations open where it begins, so
// that what was isolated stays so.
QString reopened(const QString& text, int from) {
    return QString(openIsolates(QStringView(text).left(from)), kFirstStrongIsolate) +
           text.mid(from);
}

// One laid line in its box, clipped to it: marks stacked above or below stay on their line.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& line) {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    if (!(flags & Qt::AlignVertical_Mask))
        flags |= Qt::AlignVCenter;
    painter.drawText(box, (flags & ~int(Qt::TextWordWrap)) | Qt::TextSingleLine, line);
    painter.restore();
}

// The text's lines at `width`: wrapped at words and anywhere inside a word that does not fit,
// at most `maxLines` (0: all), the last of a longer text elided.
QStringList layLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    const QFontMetrics metrics(font);
    const int whole = std::max(1, int(width));
    if (maxLines == 1)
        return {metrics.elidedText(text, Qt::ElideRight, whole)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    QList<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    QStringList lines;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const auto [start, length] = spans[i];
        if (maxLines > 0 && i == maxLines - 1 && i + 1 < spans.size()) {
            lines << metrics.elidedText(reopened(text, start), Qt::ElideRight, whole);
            break;
        }
        lines << reopened(text.left(start + length), start);
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

QString isolatedOutsideText(const QString& outside) {
    QString out;
    out.reserve(outside.size() + 2);
    out += kFirstStrongIsolate;
    int depth = 0;
    for (const QChar c : outside) {
        if (opensIsolate(c)) {
            ++depth;
        } else if (c == kPopIsolate) {
            if (depth == 0)
                continue;
            --depth;
        }
        out += c;
    }
    // One closer ends every isolation and override the text left open.
    out += kPopIsolate;
    return out;
}

QString outsideTextForWidth(const QString& outside, const QFontMetrics& metrics, int width) {
    return isolatedOutsideText(metrics.elidedText(outside, Qt::ElideRight, std::max(1, width)));
}

void drawOutsideText(QPainter& painter, const QRectF& box, int flags, const QString& outside) {
    drawLine(painter, box, flags,
             outsideTextForWidth(outside, painter.fontMetrics(), int(box.width())));
}

OutsideTextLabel::OutsideTextLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(0, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(maxLines_ != 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
}

void OutsideTextLabel::setOutsideText(const QString& outside) {
    setText(isolatedOutsideText(outside));
}

QStringList OutsideTextLabel::visibleLines(int width) const {
    return layLines(text(), font(), width, maxLines_);
}

QSize OutsideTextLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int natural = metrics.horizontalAdvance(text());
    const int width = std::min(natural, metrics.averageCharWidth() * kHintLetters) + 1;
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize OutsideTextLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(),
                 metrics.lineSpacing() + m.top() + m.bottom());
}

bool OutsideTextLabel::hasHeightForWidth() const {
    return maxLines_ != 1;
}

int OutsideTextLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int lines = int(visibleLines(width - m.left() - m.right()).size());
    return lines * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

void OutsideTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect box = contentsRect();
    const QFontMetrics metrics(font());
    const int spacing = metrics.lineSpacing();
    const QStringList lines = visibleLines(box.width());
    const int height = int(lines.size()) * spacing;
    int y = box.top();
    if (alignment() & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += box.height() - height;
    const int across = int(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        drawLine(painter, QRectF(box.left(), y, box.width(), spacing), across, line);
        y += spacing;
    }
}

} // namespace tessaly::ui
