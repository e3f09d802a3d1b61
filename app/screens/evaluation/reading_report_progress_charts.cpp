/*
 * Builds a card of progress graphs from completed lessons, one block each for reading speed,
 * comprehension and level. The constructor stops at a short notice when there are no lessons;
 * otherwise it fills charts_ and passes each entry to buildChart with its colour. buildChart
 * copies the entry's ranges, ticks and segments into a LineChartSpec, has the chart module draw
 * it, and adds a caption and legend in ordinary labels. Those labels do not depend on the module,
 * so they appear even when no graph can be drawn.
 */
#include "app/screens/evaluation/reading_report_progress_charts.h"

#include "app/screens/evaluation/line_chart/line_chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::report_cards {

namespace {

// The chart module defines the same two colours for its dashed lines. Change them in both places,
// or the Tested and Aim legend texts will no longer match their lines.
const QColor kTested(0x64, 0x74, 0x8B);
const QColor kAim(0xD9, 0x77, 0x06);
const QColor kGrey(0x6B, 0x72, 0x80);

QLabel* text(const QString& value, QWidget* parent, const QColor& colour, double points,
             bool bold = false) {
    auto* label = new QLabel(value, parent);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

// Rounds to the nearest whole number, halves away from zero: 87.5 gives 88.
QString number(double value) {
    return QString::number(std::llround(value));
}

} // namespace

// Qt reports the hover position, which may lie between two plotted points, so both numbers are
// rounded: lesson 3.2 and value 87.6 give "Lesson 3", then 88 and the unit on a second line.
QString ReadingReportProgressCharts::tooltipText(double lesson, double value, const QString& unit) {
    return QStringLiteral("Lesson ") + number(lesson) + u'\n' + number(value) + u' ' + unit;
}

ReadingReportProgressCharts::ReadingReportProgressCharts(Inputs in, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reading-report-progress-charts"));
    // A QWidget subclass does not paint a style sheet background or border without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector uses the object name set above, which keeps the border off the child widgets;
    // renaming the object loses the card's look.
    setStyleSheet(QStringLiteral("#reading-report-progress-charts { background: white; border: "
                                 "1px solid #E5E7EB; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* heading = text(QStringLiteral("Progress by lesson session"), this,
                         QColor(0x11, 0x18, 0x27), 17, true);
    heading->setObjectName(QStringLiteral("progress-charts-heading"));
    column->addWidget(heading);
    // With no lessons the card ends here, and charts_ stays empty.
    if (in.progress.lessons.isEmpty()) {
        auto* none =
            text(QStringLiteral("Graphs will appear after completed lesson sessions are recorded."),
                 this, kGrey, 10);
        none->setObjectName(QStringLiteral("progress-charts-summary"));
        column->addWidget(none);
        return;
    }
    auto* summary =
        text(QString::number(in.progress.lessonCount) +
                 QStringLiteral(" completed lesson sessions. Missing results leave gaps."),
             this, kGrey, 10);
    summary->setObjectName(QStringLiteral("progress-charts-summary"));
    column->addWidget(summary);
    charts_ = {
        ReadingReportChartData(in.progress, ReadingReportMetric::readingSpeed,
                               in.testedReadingSpeed, in.aimReadingSpeed),
        ReadingReportChartData(in.progress, ReadingReportMetric::comprehension,
                               in.testedComprehension, in.aimComprehension),
        ReadingReportChartData(in.progress, ReadingReportMetric::level, in.testedLevel,
                               in.aimLevel),
    };
    // Paired with charts_ by index, so the order must match and a further chart needs a further
    // colour, or the loop reads past the array.
    const QColor colours[] = {QColor(0x25, 0x63, 0xEB), QColor(0x0F, 0x76, 0x6E),
                              QColor(0x7C, 0x3A, 0xED)};
    for (int i = 0; i < charts_.size(); ++i) {
        if (i > 0)
            column->addSpacing(12);
        column->addWidget(buildChart(charts_[i], colours[i]));
    }
}

QWidget* ReadingReportProgressCharts::buildChart(const ReadingReportChartData& data,
                                                 const QColor& colour) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("progress-chart"));
    // The chart boxes share one object name; this property tells them apart.
    box->setProperty("metric", data.title());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(text(data.title(), box, colour, 11, true));

    const QList<QList<QPointF>> segments = data.segments();
    // Lessons can exist without a result for this metric. Only this chart is then replaced by the
    // notice, while its caption and legend, including any tested and aim values, still follow.
    if (segments.isEmpty()) {
        auto* empty = text(QStringLiteral("No results recorded for these completed lessons."), box,
                           kGrey, 10);
        empty->setObjectName(QStringLiteral("progress-chart-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFixedHeight(90);
        column->addWidget(empty);
    } else {
        LineChartSpec spec;
        spec.segments = segments;
        spec.minX = data.minX();
        spec.maxX = data.maxX();
        spec.maxY = data.maxY();
        spec.xTicks = data.sessionTicks();
        spec.yTicks = data.valueTicks();
        spec.colour = colour;
        // Left unset when there is no value, in which case the module draws no reference line.
        if (data.tested())
            spec.tested = *data.tested();
        if (data.aim())
            spec.aim = *data.aim();
        // The unit is captured by value because the function runs on later hovers, long after this
        // method has returned.
        spec.tooltip = [unit = data.unit()](const QPointF& point) {
            return tooltipText(point.x(), point.y(), unit);
        };
        // Without the chart module (logged) the caption and legend still show.
        if (QWidget* view = buildLineChart(spec, box)) {
            view->setObjectName(QStringLiteral("progress-chart-view"));
            view->setFixedHeight(180);
            view->setStyleSheet(QStringLiteral("background: transparent;"));
            column->addWidget(view);
        }
    }
    auto* caption = text(QStringLiteral("Completed lesson number"), box, kGrey, 8.5);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(16);
    auto* dot = text(QStringLiteral("● Lesson result"), box, colour, 8.5);
    dot->setObjectName(QStringLiteral("progress-chart-legend"));
    legend->addWidget(dot);
    if (data.tested()) {
        // The value does not go through number(), so a fraction would show here although tooltips
        // round.
        auto* tested =
            text(QStringLiteral("Tested: ") + QString::number(*data.tested()) + u' ' + data.unit(),
                 box, kTested, 8.5);
        tested->setObjectName(QStringLiteral("progress-chart-legend"));
        legend->addWidget(tested);
    }
    if (data.aim()) {
        auto* aim =
            text(QStringLiteral("Aim: ") + QString::number(*data.aim()) + u' ' + data.unit(), box,
                 kAim, 8.5);
        aim->setObjectName(QStringLiteral("progress-chart-legend"));
        legend->addWidget(aim);
    }
    legend->addStretch(1);
    column->addLayout(legend);
    return box;
}

} // namespace tessaly::report_cards
