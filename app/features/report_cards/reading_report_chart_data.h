#pragma once

#include "app/features/evaluation/models/reading_report_info.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace tessaly::report_cards {

enum class ReadingReportMetric { readingSpeed, comprehension, level };

// One lesson chart of a learner (reading speed, comprehension or level) with its axes, so that
// the report document and the screen draw the same chart.
class ReadingReportChartData {
public:
    ReadingReportChartData(ReadingReportProgress progress, ReadingReportMetric metric,
                           std::optional<int> tested = std::nullopt,
                           std::optional<int> aim = std::nullopt);

    const ReadingReportProgress& progress() const { return progress_; }
    ReadingReportMetric metric() const { return metric_; }
    std::optional<int> tested() const { return tested_; }
    std::optional<int> aim() const { return aim_; }

    QString title() const;
    QString unit() const;
    bool isComprehension() const { return metric_ == ReadingReportMetric::comprehension; }
    bool isLevel() const { return metric_ == ReadingReportMetric::level; }

    double minX() const { return 0.5; }
    double maxX() const;
    double maxY() const;
    double valueInterval() const;
    QList<double> valueTicks() const;
    QList<int> sessionTicks() const;
    // The runs of lessons with a value, as (lesson number, value) points; a lesson without one
    // breaks the line.
    QList<QList<QPointF>> segments() const;

    std::optional<int> valueOf(const ReadingReportLesson& lesson) const;

private:
    ReadingReportProgress progress_;
    ReadingReportMetric metric_;
    std::optional<int> tested_;
    std::optional<int> aim_;
};

} // namespace tessaly::report_cards
