#pragma once

#include <QLabel>
#include <QString>

class QFontMetrics;
class QPainter;
class QRectF;

namespace tessaly::ui {

// Text that comes from outside the application (a learner's or branch's name, a store item's
// name or description) shown so that it can never break a page:
//
// - isolated between U+2068 and U+2069, so that a direction override inside it (U+202E) ends
//   with it and never turns the text after it round; a closing mark it has not opened itself is
//   dropped, so it cannot end the isolation early;
// - cut to its box: elided on one line, or wrapped at any character when a word is longer than
//   the line (a 3,000-letter name without a space never widens its column);
// - clipped to its line, so stacked combining marks never draw over the lines around it.
//
// Compose a line with `isolatedOutsideText` and show it in an `OutsideTextLabel`; a painter
// (a PDF page, a chip) calls `drawOutsideText`.

// The text between U+2068 and U+2069, with the isolation closers it does not open dropped.
QString isolatedOutsideText(const QString& outside);
// The isolated text elided to `width` pixels of `metrics`.
QString outsideTextForWidth(const QString& outside, const QFontMetrics& metrics, int width);
// One line of outside text in `box`: isolated, elided to the box's width and clipped to it, with
// the painter's font and pen; `flags` align it (Qt::AlignmentFlag).
void drawOutsideText(QPainter& painter, const QRectF& box, int flags, const QString& outside);

// A label whose text holds outside text (a whole name, or a line composed with
// `isolatedOutsideText`). It never asks for more width than a few letters: made with one line it
// elides, with more (0: no limit) it wraps at words and, where a word is too long, anywhere, and
// ends its last line with an ellipsis. Every line is clipped to its own height. Font, colour and
// alignment are the label's own; the text is plain.
class OutsideTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit OutsideTextLabel(int maxLines = 1, QWidget* parent = nullptr);

    // Shows outside text alone, isolated.
    void setOutsideText(const QString& outside);
    int maxLines() const { return maxLines_; }
    // The lines as drawn at a width (of the contents), ellipsis included.
    QStringList visibleLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
};

} // namespace tessaly::ui
