#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::ui {

// The application's label. A label shapes its whole text anew for each of its size hints, for its
// height at each width and for each paint, and a page that settles asks for the same measures
// again and again; this one keeps them.
//
// - Plain text (Qt::PlainText) is shaped once for a text and font and kept on its lines, and is
//   measured and drawn from them exactly as a plain label measures and draws it. Texts it cannot
//   treat so (rich, tabbed, line breaks, selectable, justified, with a buddy) are the label's own.
// - Every measure is remembered for the last few texts shown, until a measure's input changes
//   (font, margins, indent, wrapping, alignment, limits). A change of style alone keeps them:
//   the font and the frame it changes come with their own events.
// - `setInk` draws plain text in a colour of its own, whatever a page's style sheet says of
//   labels, so the label needs no style sheet of its own (rich text keeps its own colours).
// - `setKeptPicture` draws each text, font, colour and size once and copies it afterwards:
//   shaping text and decoding colour emoji on every paint is most of a row's paint.
// - Made with a number of lines, it wraps to at most that many, inside a word when the word is
//   longer than a line, and ends the last with an ellipsis.
// - Made for text from outside (`Outside`, see outside_text.h), it shows a text that holds it:
//   elided on one line or wrapped at any letter on more (0: no limit), every line clipped to its
//   own height, and never asks for more than a few letters of width, so a 3,000-letter word
//   cannot widen its column. `setOutsideText` isolates a whole outside text.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    // The outside-text mode and its number of lines. No default, so `TextLabel({}, parent)` stays
    // an empty plain label.
    struct Outside {
        explicit Outside(int lines) : maxLines(lines) {}
        int maxLines;
    };

    explicit TextLabel(const QString& text = {}, QWidget* parent = nullptr);
    // A wrapping label of at most `maxLines` lines, the last ending in an ellipsis.
    TextLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
    explicit TextLabel(Outside outside, QWidget* parent = nullptr);
    ~TextLabel() override;

    bool showsOutsideText() const { return outside_; }
    // Shows outside text alone, isolated.
    void setOutsideText(const QString& outside);

    void setInk(QColor colour);
    QColor ink() const { return ink_; }
    void setKeptPicture(bool kept);

    // 0 when the text is not cut to a number of lines (outside text: no limit).
    int maxLines() const { return maxLines_; }
    // The lines as drawn at a width (of the contents), when cut to a number of lines or outside.
    QStringList visibleLines(int width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shaped;
    // What every measure depends on besides the text and the font.
    struct Inputs {
        QMargins contents;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        int frame = 0;
        int maxLines = 0;
        bool outside = false;
        int interaction = 0;
        bool wrap = false;
        bool picture = false;
        const QWidget* buddy = nullptr;
        QSize minimum;
        int maximumWidth = 0;
        bool operator==(const Inputs&) const = default;
    };
    struct Measures {
        QString text;
        std::optional<QSize> hint;
        std::optional<QSize> minimum;
        QList<std::pair<int, int>> heights;
    };

    Inputs inputs() const;
    Measures& measures() const;
    void forget() const;
    // Whether the text is measured from its kept lines.
    bool shapable() const;
    bool drawable() const;
    QSize shapedSizeForWidth(int width) const;
    void paintShaped();
    bool paintKeptPicture(QPaintEvent* event);
    void paintElided();
    void paintOutside();
    QSize outsideSizeHint() const;
    QSize outsideMinimumSizeHint() const;

    QColor ink_;
    int maxLines_ = 0;
    bool outside_ = false;
    bool keptPicture_ = false;
    mutable std::unique_ptr<Shaped> shaped_;
    mutable Inputs measuredWith_;
    mutable QList<Measures> kept_;
};

} // namespace tessaly::ui
