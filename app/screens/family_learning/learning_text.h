#pragma once

#include "app/ui/text_label.h"

#include <QSize>
#include <optional>

namespace tessaly::family {

// A wrapped plain-text label of the learning views: the application's label, which keeps its
// laid-out text, with the views' own size hints. Its hint is an estimate by characters (about 60
// letters wide at most), and its minimum is as narrow as a few words and as tall as the text is
// there: a scroll area sizes what it holds by these, and a shorter one cut the text off. Its text
// is set once, when it is made.
class LearningText : public ui::TextLabel {
public:
    explicit LearningText(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // A layout pass asks for both again and again.
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> minimum_;
};

// A LearningText with an optional object name, bold and point size (0 keeps the inherited one).
QLabel* makeLearningText(const QString& text, const char* name = nullptr, bool bold = false,
                         int pointSize = 0);

} // namespace tessaly::family
