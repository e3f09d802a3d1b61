/*
 * Sizes a wrapped label for layouts that ask often. Both hints are worked out from the font's
 * average letter width, with the height left to heightForWidth(), and are kept until the font or
 * style changes. The factory function makes such a label and sets only what was asked for.
 */
#include "app/screens/family_learning/learning_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace tessaly::family {

LearningText::LearningText(const QString& text, QWidget* parent) : ui::TextLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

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

QSize LearningText::sizeHint() const {
    // Polishing can change the font and so clear hint_, which is why it comes before the stored
    // value is read.
    ensurePolished();
    if (hint_)
        return *hint_;
    // An estimate by characters, at most about 60 letters wide; the label keeps the height.
    const QFontMetrics m(font());
    qsizetype longest = 0;
    for (const QStringView line : QStringView(text()).split(u'\n'))
        longest = std::max(longest, line.size());
    // With 7-pixel letters, a longest line of 20 characters gives 7 × 21 = 147 pixels, and one of
    // 200 characters stops at 7 × 60 = 420.
    const int width = m.averageCharWidth() * int(std::min<qsizetype>(longest + 1, 60));
    const QMargins margins = contentsMargins();
    const int outer = width + margins.left() + margins.right();
    hint_ = QSize(outer, heightForWidth(outer));
    return *hint_;
}

QSize LearningText::minimumSizeHint() const {
    const QSize hint = sizeHint(); // polished first
    if (minimum_)
        return *minimum_;
    const QFontMetrics m(font());
    const int width = std::min(hint.width(), 24 * m.averageCharWidth());
    const QMargins margins = contentsMargins();
    const int outer = width + margins.left() + margins.right();
    minimum_ = QSize(outer, heightForWidth(outer));
    return *minimum_;
}

void LearningText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both sizes were measured with the old font or style, so they go before the label handles
        // the change.
        hint_.reset();
        minimum_.reset();
    }
    ui::TextLabel::changeEvent(event);
}

} // namespace tessaly::family
