#include "app/screens/gamification/arcade/widgets/insight_parts.h"

#include "app/core/platform/ui_platform.h"

#include <QLabel>
#include <cmath>

namespace tessaly::arcade {

int insightSize(int size) {
    return int(std::lround(size * platform::textScaleFactor()));
}

QLabel* insightText(const QString& text, int size, QWidget* parent, bool bold, QColor colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;background:transparent;%3")
                             .arg(colour.name(QColor::HexArgb))
                             .arg(insightSize(size))
                             .arg(bold ? QStringLiteral("font-weight:800;") : QString()));
    return label;
}

} // namespace tessaly::arcade
