/*
 * Builds a word-wrapped label on a transparent background, without a parent until the caller
 * places it.
 */
#include "app/screens/reading/perception_widgets.h"

#include "app/screens/play/lesson_widgets.h"

#include <QLabel>

namespace tessaly::reading {

QLabel* lessonLabel(const QString& text, const QFont& font, const QColor& colour,
                    Qt::Alignment align) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    // HexArgb keeps the colour's alpha; the plain colour name would drop it.
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

} // namespace tessaly::reading
