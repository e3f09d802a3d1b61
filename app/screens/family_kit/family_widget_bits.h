#pragma once

#include "app/ui/text_label.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QString>

class QPushButton;
class QScrollArea;

namespace tessaly::family::bits {

// Family texts may carry a child's name as typed, so no label ever reads them as rich text.
inline QLabel* plainLabel(const QString& text, QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    return label;
}

// The same in a colour of its own, whatever the page's style sheet says of labels.
ui::TextLabel* inkedPlainLabel(const QString& text, QColor ink, QWidget* parent, bool wrap = true);

// The same, named for tours and tests, in a style of the page's own.
QLabel* namedPlainLabel(const QString& text, const QString& objectName, const QString& style,
                        QWidget* parent);

// The dark family pages' pill buttons: filled in the page's accent, or outlined.
struct PillLook {
    const char* fill = "#B6A0FF";
    const char* disabledFill = "#5B5480";
    int height = 48;
    int radius = 18;
    int filledPadding = 20;
    int outlinedPadding = 20;
    // Dims the outline too while disabled.
    bool dimOutline = false;
};
QPushButton* pillButton(const QString& text, const QString& objectName, bool filled,
                        const PillLook& look, QWidget* parent);

// A scroll area the family backdrop shows through; `bodyName` names the widget it will hold.
QScrollArea* backdropScroll(const QString& objectName, const QString& bodyName);

// A font of the family pages: "Sen" when installed, the application's font otherwise, at a
// pixel size grown with the application's text scale.
QFont familyFont(double pixelSize, int weight = QFont::Normal);

// The colour with its alpha multiplied.
inline QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

inline QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

// Deletes every item and widget of a layout, so a component can build itself afresh.
void clearLayout(QLayout* layout);

// Whether a widget stands on a light family page (FamilyLook) rather than a dark one (the
// missions look's backdrop or sheet); the nearest of the two decides, else the palette.
bool onLightFamilyPage(const QWidget* widget);

// A decorative picture from the application's asset bundle; null when the file is missing.
QPixmap bundlePixmap(const QString& asset, int height);

} // namespace tessaly::family::bits
