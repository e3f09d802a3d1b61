#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tessaly::arcade {

// The statistics and insight views' colours on the space look.
namespace insight {
inline constexpr quint32 kPositive = 0xFF7FE0C2;
inline constexpr quint32 kGrid = 0x33FFFFFF;
} // namespace insight

// A wrapping plain label at `size` logical pixels times the user's text scale.
QLabel* insightText(const QString& text, int size, QWidget* parent, bool bold = false,
                    QColor colour = Qt::white);
// The user's text scale applied to a size in logical pixels.
int insightSize(int size);

class SpacePanel;
// A space panel whose column keeps its padding (and the shadow's room) under any style sheet.
SpacePanel* insightPanel(int padding, std::optional<QColor> border, QWidget* parent,
                         QVBoxLayout** column);

} // namespace tessaly::arcade
