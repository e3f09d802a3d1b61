#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tessaly::report_cards {

// One lesson chart as plain values. The chart library sits in a module of its own, loaded with the
// first chart, so the program starts without it.
struct LineChartSpec {
    QList<QList<QPointF>> segments;
    double minX = 0;
    double maxX = 0;
    double maxY = 0;
    QList<int> xTicks;
    QList<double> yTicks;
    QColor colour;
    std::optional<double> tested;
    std::optional<double> aim;
    std::function<QString(const QPointF&)> tooltip;
};

// The chart's view, owned by the parent; null when the module can't be loaded.
QWidget* buildLineChart(const LineChartSpec& spec, QWidget* parent);

} // namespace tessaly::report_cards

// The module's one entry point.
extern "C" using TessalyLineChart =
    QWidget * (*)(const tessaly::report_cards::LineChartSpec* spec, QWidget* parent);
