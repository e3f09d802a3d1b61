#pragma once

#include <QLabel>
#include <QList>
#include <QSize>
#include <memory>
#include <optional>
#include <utility>

class QTextLayout;

namespace tessaly::family {

// A wrapped plain-text label that keeps its laid-out text. A layout pass asks each label for its
// height at the same few widths many times over, the label's own hints laid the text out down to
// one word per line, and painting laid it out once more: shaping the learning views' texts again
// and again was most of their build and paint. Each new width shapes the text anew (an emoji's
// picture is decoded each time), so a width the text fits in on its lines shows the one layout
// made without a width. Its text is set once, when it is made.
class LearningText : public QLabel {
public:
    explicit LearningText(const QString& text, QWidget* parent = nullptr);
    ~LearningText() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int heightAt(int width) const;
    int layOut(int width) const;
    int hintHeightAt(int width) const;
    void layNatural() const;
    const QTextLayout& shownAt(int width) const;
    std::unique_ptr<QTextLayout> makeLayout() const;
    int lineUp(QTextLayout& layout, qreal width) const;

    // One line per paragraph: what every width it fits in shows, without shaping it again.
    mutable std::unique_ptr<QTextLayout> natural_;
    mutable qreal naturalWidth_ = 0;
    mutable int naturalHeight_ = 0;
    // Wrapped at laidWidth_, for widths the text does not fit in.
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable int laidWidth_ = 0;
    mutable int laidHeight_ = 0;
    mutable QList<std::pair<int, int>> heights_;
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> minimum_;
};

// A LearningText with an optional object name, bold and point size (0 keeps the inherited one).
QLabel* makeLearningText(const QString& text, const char* name = nullptr, bool bold = false,
                         int pointSize = 0);

} // namespace tessaly::family
