#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tessaly::reading {

// The navy bar of a perception activity: a back arrow with its tooltip, the "Kids" title and
// room for actions at the right.
QWidget* perceptionTopBar(const QString& title, const QString& backTooltip,
                          std::function<void()> onBack, QWidget* actions = nullptr);

// A label in the lesson look.
QLabel* lessonLabel(const QString& text, const QFont& font, const QColor& colour,
                    Qt::Alignment align = Qt::AlignCenter);

} // namespace tessaly::reading
