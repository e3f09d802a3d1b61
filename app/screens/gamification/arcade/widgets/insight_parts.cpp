/*
 * Supplies the text label and the panel used by the insight views, with sizes that follow the
 * user's text scale.
 */
#include "app/screens/gamification/arcade/widgets/insight_parts.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/arcade/space_theme.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

int insightSize(int size) {
    // Rounds to the nearest pixel instead of cutting off: 14 at a scale of 1.25 is 17.5 and
    // becomes 18.
    return int(std::lround(size * platform::textScaleFactor()));
}

QLabel* insightText(const QString& text, int size, QWidget* parent, bool bold, QColor colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The colour is written with its alpha first, so a translucent one such as 0x33FFFFFF keeps
    // its transparency in the style sheet.
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;background:transparent;%3")
                             .arg(colour.name(QColor::HexArgb))
                             .arg(insightSize(size))
                             .arg(bold ? QStringLiteral("font-weight:800;") : QString()));
    return label;
}

// The caller gets the column through the last argument, which must not be null, and adds its
// content there; the panel owns that layout.
SpacePanel* insightPanel(int padding, std::optional<QColor> border, QWidget* parent,
                         QVBoxLayout** column) {
    auto* panel = new SpacePanel(padding, std::nullopt, border, parent);
    // A style sheet above resets a frame's own margins; the column carries them instead.
    panel->setStyleSheet(QStringLiteral("QFrame{padding:0px;}"));
    panel->setContentsMargins(0, 0, 0, 0);
    auto* box = new QVBoxLayout(panel);
    // The bottom gets 8 more than the other sides, so a padding of 24 leaves 32 there.
    box->setContentsMargins(padding, padding, padding, padding + 8);
    *column = box;
    return panel;
}

} // namespace tessaly::arcade
