/*
 * Makes foreign text fit a line or box without letting its direction marks act beyond it. Text for
 * a single line is elided, then isolated, then drawn clipped; longer text is split by QTextLayout
 * into spans, and each span becomes a string that can be drawn alone. Both routes count isolate
 * marks the same way: an opener adds one level, and a closer removes one only when a level is
 * open.
 */
#include "app/core/outside_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace tessaly::text {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopIsolate(0x2069);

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
    // One U+2068 is put in front for each level still open before `from`, whichever opener it had:
    // with two open, the line starts with two.
    return QString(openIsolates(QStringView(text).left(from)), kFirstStrongIsolate) +
           text.mid(from);
}

} // namespace

QString outsideLineOf(const QString& text, int from, int length) {
    return reopened(text.left(from + length), from);
}

void drawOutsideLine(QPainter& painter, const QRectF& box, int flags, const QString& line) {
    painter.save();
    // Intersecting keeps a clip the caller has already set; restore brings it back afterwards.
    painter.setClipRect(box, Qt::IntersectClip);
    if (!(flags & Qt::AlignVertical_Mask))
        flags |= Qt::AlignVCenter;
    // Word wrap is cleared and single line forced, so a line break inside the text cannot start a
    // second row.
    painter.drawText(box, (flags & ~int(Qt::TextWordWrap)) | Qt::TextSingleLine, line);
    painter.restore();
}

QStringList outsideTextLines(const QString& text, const QFont& font, qreal width, int maxLines,
                             QPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    const int whole = std::max(1, int(width));
    if (maxLines == 1)
        return {metrics.elidedText(text, Qt::ElideRight, whole)};
    QTextLayout layout(text, font, device);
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
            // The whole rest of the text is passed, not just this span, which would fit and so get
            // no ellipsis. With maxLines 3 and five spans, this happens at i = 2.
            lines << metrics.elidedText(reopened(text, start), Qt::ElideRight, whole);
            break;
        }
        lines << outsideLineOf(text, start, length);
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString isolatedOutsideText(const QString& outside) {
    QString out;
    out.reserve(outside.size() + 2);
    out += kFirstStrongIsolate;
    int depth = 0;
    for (const QChar c : outside) {
        if (opensIsolate(c)) {
            ++depth;
        } else if (c == kPopIsolate) {
            // With nothing open, this closer would end the isolation begun above, so it is left
            // out.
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
    // Eliding comes first because it may cut off closers at the end; isolating afterwards makes
    // sure the final one is there.
    return isolatedOutsideText(metrics.elidedText(outside, Qt::ElideRight, std::max(1, width)));
}

void drawOutsideText(QPainter& painter, const QRectF& box, int flags, const QString& outside) {
    drawOutsideLine(painter, box, flags,
                    outsideTextForWidth(outside, painter.fontMetrics(), int(box.width())));
}

} // namespace tessaly::text
