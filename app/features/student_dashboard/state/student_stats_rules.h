#pragma once

#include "app/db_helper/student_result_metrics.h"
#include "app/features/gamification/student_game_summary.h"
#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::widgets::student_stats {

using student_dashboard::AdjustmentsInput;
using student_dashboard::ResultRows;
using student_dashboard::StudentDashboardState;

// The guide's names for the cards it points at.
enum class StatsAnchor {
    none,
    reading,
    comprehension,
    spelling,
    perceptReading,
    perceptSpelling,
    missions,
    xp
};

// One card before layout: its title holds the label, then " • "-separated caption parts.
struct MetricCardData {
    QString value;
    QString title;
    QString icon;
    StatsAnchor anchor = StatsAnchor::none;

    QString label() const;
    // The parts after the label on lines of their own, "P:" and "T:" written out.
    QString caption() const;
    bool operator==(const MetricCardData&) const = default;
};

// What the panel shows for one state, compared to skip rebuilding an unchanged panel.
struct StatsContent {
    bool empty = false; // no results yet: the first-adventure hint
    QList<MetricCardData> first, second, stories, rewards;
    QList<int> trail;
    bool operator==(const StatsContent&) const = default;
};

// The first present value of the keys (present: there and not null).
QVariant firstPresent(const QVariantMap& row, std::initializer_list<const char*> keys);
// A result's time from text; invalid when it does not parse.
QDateTime parseResultTime(const QVariant& value);
// "date_taken", else "last_date", else "date"; the epoch (local time) when none parses.
QDateTime coerceDate(const QVariantMap& row);

// The label of the newest result whose story is not the current one; "N/A" when none.
QString previousStory(const ResultRows& rows, const QString& current,
                      const QMap<QString, QString>& centreLabels);
// The day of the newest result, "YYYY-MM-DD"; "—" when no row's time parses.
QString lastActive(const ResultRows& rows);
// The key the adjustments signature names a row by.
QString resultKey(const QVariantMap& row);
// What the adjustment rules need of the newest results; none without a scored row.
std::optional<AdjustmentsInput> createAdjustmentsInput(const ResultRows& rows);
// The newest reading speeds, at most 8, oldest first.
QList<int> trailValues(const db::StudentResultMetrics& metrics);
// Tiles a row in a group of the given width.
int statsColumns(int width, double textScale);

// What the cards take from the result rows alone; the panel works it out once per result list.
struct RowFacts {
    QString lastActive;
    QString latestSight;
    std::optional<QString> previousSight;
    QList<int> trail;
};
RowFacts rowFacts(const db::StudentResultMetrics& metrics, const ResultRows& rows);
// The story the learner is on: the selected one, else the learner's, else "N/A".
QString currentStory(const StudentDashboardState& state);

// Every card's value for the state, its metrics and the game summary (none while it loads).
StatsContent statsContent(const StudentDashboardState& state,
                          const db::StudentResultMetrics& metrics, const ResultRows& rows,
                          const std::optional<gamification::StudentGameSummary>& summary);
// The same from the row facts and the previous story worked out before.
StatsContent statsContent(const StudentDashboardState& state,
                          const db::StudentResultMetrics& metrics, const ResultRows& rows,
                          const std::optional<gamification::StudentGameSummary>& summary,
                          const RowFacts& facts, const QString& previousStory);

} // namespace tessaly::widgets::student_stats
