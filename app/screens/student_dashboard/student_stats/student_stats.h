#pragma once

#include "app/db_helper/student_result_metrics.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/features/student_dashboard/state/student_stats_rules.h"
#include "app/ui/target_key.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessaly::student_dashboard {
class LumarokMetricTile;
class LumarokReadingTrail;
class JourneySectionHeader;
} // namespace tessaly::student_dashboard

namespace tessaly::widgets {

// The cards the dashboard guide points at.
struct StudentStatsAnchors {
    std::optional<onboarding::TargetKey> reading, comprehension, spelling, perceptReading,
        perceptSpelling, missions, xp;
};

// The learner's statistics under "Your star power": progress cards, the reading trail, the
// stories set in the programme and the reward totals. It reads only; from each new result list
// it asks the controller, after the frame, for adjustment proposals.
class StudentStats : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    using SummaryState = gamification::RewardsDisplayState<gamification::StudentGameSummary>;
    struct Inputs {
        student_dashboard::StudentDashboardArgs args;
        std::function<void()> play;
        StudentStatsAnchors anchors;
    };
    enum class Shown { loading, failed, content };

    // The controller for the args and the learner's game summary are required.
    StudentStats(std::shared_ptr<student_dashboard::StudentDashboardController> controller,
                 std::shared_ptr<SummaryState> summary, Inputs inputs, QWidget* parent = nullptr);
    ~StudentStats() override;

    Shown shown() const { return shown_; }
    QString failureText() const;
    const student_stats::StatsContent& content() const { return content_; }
    // How often the panel asked the controller for adjustments, and with what last.
    int adjustmentsRequested() const { return requested_; }
    const std::optional<student_dashboard::AdjustmentsInput>& lastScheduled() const {
        return lastScheduled_;
    }
    // How often the metrics were built (they are kept while results and learner stay).
    int metricsBuilds() const { return metricsBuilds_; }
    // The tiles on show, in order, by group: 0 first, 1 second, 2 stories, 3 rewards.
    QList<student_dashboard::LumarokMetricTile*> tiles(int group) const;
    student_dashboard::LumarokReadingTrail* trail() const { return trail_; }
    student_dashboard::JourneySectionHeader* header() const { return header_; }
    QString emptyHint() const;
    QString rewardsStatus() const;
    QPushButton* retryButton() const { return retry_; }
    void setSectionOpen(int section, bool open); // 0 stories, 1 rewards
    bool sectionOpen(int section) const { return open_[section]; }
    void dashboardLookChanged() override { render(true); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleResultsUpdate(const std::optional<student_dashboard::ResultRows>& rows);
    void render(bool force = false);
    void rebuild();
    QWidget* group(const QList<student_stats::MetricCardData>& cards, int index);
    QWidget* section(int index, const QString& title, QWidget* body);

    std::shared_ptr<student_dashboard::StudentDashboardController> controller_;
    std::shared_ptr<SummaryState> summary_;
    Inputs in_;
    int listener_ = -1;
    // The metrics of the results list (by identity) and the learner's tested speeds they were
    // built for, what the cards take from those rows alone, and the previous story for the
    // current one.
    std::optional<db::StudentResultMetrics> metrics_;
    student_dashboard::ResultRows metricsRows_;
    QVariant metricsTested_[2];
    int metricsBuilds_ = 0;
    student_stats::RowFacts facts_;
    std::optional<std::pair<QString, QString>> previousFor_;
    QMap<QString, QString> previousLabels_;
    std::optional<student_dashboard::AdjustmentsInput> lastScheduled_;
    int requested_ = 0;

    Shown shown_ = Shown::loading;
    QString failure_;
    student_stats::StatsContent content_;
    int rewardsMode_ = -1; // 0 loading, 1 failed, 2 cards
    bool afrikaans_ = false;
    bool built_ = false;
    bool open_[2] = {false, false};
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QList<QList<student_dashboard::LumarokMetricTile*>> tiles_;
    student_dashboard::LumarokReadingTrail* trail_ = nullptr;
    student_dashboard::JourneySectionHeader* header_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* rewardsStatus_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* failureLabel_ = nullptr;
};

} // namespace tessaly::widgets
