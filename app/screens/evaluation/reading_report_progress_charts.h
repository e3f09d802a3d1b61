#pragma once

#include "app/features/report_cards/reading_report_chart_data.h"

#include <QWidget>
#include <optional>

namespace tessaly::report_cards {

// A learner's progress lesson by lesson as three line charts (reading speed, comprehension,
// level), each with the tested value and the aim as dashed lines. It shows what it was given and
// changes nothing; callers build a new one when an input changes.
class ReadingReportProgressCharts : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ReadingReportProgress progress;
        std::optional<int> testedReadingSpeed;
        std::optional<int> testedComprehension;
        std::optional<int> aimReadingSpeed;
        std::optional<int> aimComprehension;
        std::optional<int> testedLevel;
        std::optional<int> aimLevel;
    };

    explicit ReadingReportProgressCharts(Inputs inputs, QWidget* parent = nullptr);

    // The three charts' data in the order shown; empty when there are no lessons.
    const QList<ReadingReportChartData>& charts() const { return charts_; }
    // The two lines a point's tooltip shows.
    static QString tooltipText(double lesson, double value, const QString& unit);

private:
    QWidget* buildChart(const ReadingReportChartData& data, const QColor& colour);

    QList<ReadingReportChartData> charts_;
};

} // namespace tessaly::report_cards
