#include "app/features/report_cards/reading_report_chart_data.h"

#include <algorithm>
#include <cmath>

namespace tessaly::report_cards {

ReadingReportChartData::ReadingReportChartData(ReadingReportProgress progress,
                                               ReadingReportMetric metric,
                                               std::optional<int> tested, std::optional<int> aim)
    : progress_(std::move(progress)), metric_(metric), tested_(tested), aim_(aim) {}

QString ReadingReportChartData::title() const {
    switch (metric_) {
    case ReadingReportMetric::readingSpeed:
        return QStringLiteral("Reading speed (WPM)");
    case ReadingReportMetric::comprehension:
        return QStringLiteral("Comprehension (%)");
    case ReadingReportMetric::level:
        break;
    }
    return QStringLiteral("Reading level");
}

QString ReadingReportChartData::unit() const {
    switch (metric_) {
    case ReadingReportMetric::readingSpeed:
        return QStringLiteral("WPM");
    case ReadingReportMetric::comprehension:
        return QStringLiteral("%");
    case ReadingReportMetric::level:
        break;
    }
    return QStringLiteral("level");
}

std::optional<int> ReadingReportChartData::valueOf(const ReadingReportLesson& lesson) const {
    switch (metric_) {
    case ReadingReportMetric::readingSpeed:
        return lesson.readingSpeed;
    case ReadingReportMetric::comprehension:
        return lesson.comprehension;
    case ReadingReportMetric::level:
        break;
    }
    return lesson.level;
}

double ReadingReportChartData::maxX() const {
    return std::max<double>(1, double(progress_.lessons.size())) + 0.5;
}

double ReadingReportChartData::maxY() const {
    if (isComprehension())
        return 100;
    double m = std::max(tested_.value_or(0), aim_.value_or(0));
    for (const ReadingReportLesson& lesson : progress_.lessons)
        m = std::max<double>(m, valueOf(lesson).value_or(0));
    if (isLevel())
        return std::max(m, 2.0);
    return std::max(std::ceil(m / 50.0) * 50.0, 50.0);
}

double ReadingReportChartData::valueInterval() const {
    if (isLevel())
        return std::max(std::ceil(maxY() / 6.0), 1.0);
    return maxY() / 5.0;
}

QList<double> ReadingReportChartData::valueTicks() const {
    const double top = maxY();
    const double step = valueInterval();
    QList<double> ticks{0};
    for (double tick = step; step > 0 && tick <= top; tick += step)
        ticks.append(tick);
    if (ticks.last() != top)
        ticks.append(top);
    return ticks;
}

QList<int> ReadingReportChartData::sessionTicks() const {
    const int n = int(progress_.lessons.size());
    QList<int> ticks;
    if (n == 0)
        return ticks;
    const int step = std::max(1, (n + 5) / 6);
    for (int tick = 1; tick <= n; tick += step)
        ticks.append(tick);
    if (ticks.last() != n)
        ticks.append(n);
    return ticks;
}

QList<QList<QPointF>> ReadingReportChartData::segments() const {
    QList<QList<QPointF>> runs;
    QList<QPointF> run;
    for (const ReadingReportLesson& lesson : progress_.lessons) {
        if (const auto value = valueOf(lesson)) {
            run.append(QPointF(lesson.number, *value));
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

} // namespace tessaly::report_cards
