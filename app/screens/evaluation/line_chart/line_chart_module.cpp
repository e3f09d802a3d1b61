// The chart module: only this file sees the chart library.
#include "app/screens/evaluation/line_chart/line_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>
#include <cmath>

namespace {

using tessaly::report_cards::LineChartSpec;

const QColor kTested(0x64, 0x74, 0x8B);
const QColor kAim(0xD9, 0x77, 0x06);
const QColor kGrid(0xE5, 0xE7, 0xEB);
const QColor kAxis(0xCB, 0xD5, 0xE1);
const QColor kGrey(0x6B, 0x72, 0x80);

// Two points at the same height, one at minX and one at maxX, give a level line across the plot.
// Dash lengths count in pen widths and the pen is 1 wide, so a dash of 4 means 4 on and 4 off. The
// caller still has to add the line to the chart and attach its axes.
QLineSeries* referenceLine(double value, const LineChartSpec& spec, const QColor& colour,
                           qreal dash, const QString& name) {
    auto* line = new QLineSeries;
    line->setName(name);
    line->append(spec.minX, value);
    line->append(spec.maxX, value);
    QPen pen(colour);
    pen.setWidthF(1);
    pen.setDashPattern({dash, 4});
    line->setPen(pen);
    return line;
}

} // namespace

// Exported unmangled because the loader finds it by the string "tessalyLineChart", so the two
// names must change together. The spec must not be null and is read only during the call.
extern "C" Q_DECL_EXPORT QWidget* tessalyLineChart(const LineChartSpec* spec, QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->setBackgroundRoundness(0);

    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setRange(spec->minX, spec->maxX);
    xAxis->setStartValue(spec->minX);
    for (int tick : spec->xTicks)
        xAxis->append(QString::number(tick), tick);
    xAxis->setGridLineVisible(false);
    auto* yAxis = new QCategoryAxis;
    yAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    yAxis->setRange(0, spec->maxY);
    yAxis->setStartValue(0);
    // A label is rounded but stays at the exact tick: 12.5 reads 13 at height 12.5. QCategoryAxis
    // ignores a repeated label or a value not above the last one, so ticks must rise and round to
    // different numbers.
    for (double tick : spec->yTicks)
        yAxis->append(QString::number(std::llround(tick)), tick);
    for (QCategoryAxis* axis : {xAxis, yAxis}) {
        QFont f = axis->labelsFont();
        f.setPointSizeF(8);
        axis->setLabelsFont(f);
        axis->setLabelsColor(kGrey);
        axis->setLinePen(QPen(kAxis, 1));
        axis->setGridLinePen(QPen(kGrid, 1));
    }
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    auto* view = new QChartView(chart, parent);
    // One series per run keeps the gaps open: with one run ending at x = 2 and the next starting
    // at x = 4, nothing is drawn between them.
    for (const QList<QPointF>& run : spec->segments) {
        auto* line = new QLineSeries;
        QPen pen(spec->colour);
        pen.setWidthF(2.5);
        pen.setJoinStyle(Qt::MiterJoin);
        line->setPen(pen);
        line->append(run);
        // A run of a single point has no line, so its marker is all that shows.
        line->setPointsVisible(true);
        // The series must belong to the chart before axes can be attached to it.
        chart->addSeries(line);
        line->attachAxis(xAxis);
        line->attachAxis(yAxis);
        // The tooltip function is copied because hovering happens after the caller's spec is gone.
        QObject::connect(
            line, &QLineSeries::hovered, view,
            [tooltip = spec->tooltip](const QPointF& point, bool state) {
                if (!state) {
                    QToolTip::hideText();
                    return;
                }
                // Escaping comes before newlines become break tags, otherwise the tags would be
                // escaped too.
                QToolTip::showText(
                    QCursor::pos(),
                    QStringLiteral("<div align=center style='color:white; "
                                   "font-weight:600'>") +
                        tooltip(point).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
                        QStringLiteral("</div>"));
            });
    }
    if (spec->tested) {
        auto* tested = referenceLine(*spec->tested, *spec, kTested, 4, QStringLiteral("tested"));
        chart->addSeries(tested);
        tested->attachAxis(xAxis);
        tested->attachAxis(yAxis);
    }
    if (spec->aim) {
        auto* aim = referenceLine(*spec->aim, *spec, kAim, 6, QStringLiteral("aim"));
        chart->addSeries(aim);
        aim->attachAxis(xAxis);
        aim->attachAxis(yAxis);
    }
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}
