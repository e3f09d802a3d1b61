#pragma once

#include "app/features/family_core/learning_documents.h"
#include "app/features/family_learning/learning_progress_summary.h"

#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace tessaly::family {

struct LearningProgressPanelInputs {
    LearningResultsDocument response;
    QString learnerId;
    bool childWording = false;
    bool stale = false;
    bool compact = false;
    bool unsectionedOnly = false;
    std::optional<int> initialDays; // 7, 30 or none for "Recent 50"
    std::optional<arcade::DevelopmentalSection> initialSection;
    std::optional<QString> gameId;
    // Starts a practice round from a copy of the group's newest round; not waited for.
    std::function<void(LearningResultRow)> onPractise;
};

// What a learner's synced arcade practice says, and does not say: the period's figures, the
// week, the sections practised and a card per group of comparable rounds. The compact form
// shows the group cards only. Rebuilds its summary from the document on every build.
class LearningProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit LearningProgressPanel(LearningProgressPanelInputs inputs, QWidget* parent = nullptr);

    // A new learner returns the period and the section to their initial values.
    void setInputs(LearningProgressPanelInputs inputs);

    std::optional<int> days() const { return days_; }
    std::optional<arcade::DevelopmentalSection> section() const { return section_; }
    void chooseDays(std::optional<int> days);
    void chooseSection(std::optional<arcade::DevelopmentalSection> section);
    // The figure tiles stand in one row (else one per row).
    bool figuresInRow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeFigures();
    QString text(const QString& english) const;
    QWidget* header(const LearningProgressSummary& summary);
    QWidget* weekPanel(const LearningProgressSummary& summary, const QDateTime& now);
    QWidget* sectionChips(const LearningProgressSummary& summary);
    QWidget* groupCard(const LearningProgressGroup& group);
    QWidget* checksPanel(const LearningProgressSummary& summary);
    QWidget* recordLine(const LearningResultRow& row);
    QWidget* note(const QString& text, bool warning = false);

    LearningProgressPanelInputs inputs_;
    std::optional<int> days_;
    std::optional<arcade::DevelopmentalSection> section_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QBoxLayout* figures_ = nullptr;
};

// The period chips, "7 days", "30 days" and "Recent 50" (object names "<prefix>-period-7", "-30"
// and "-recent"), the one of days checked; a click chooses its period while owner lives.
QHBoxLayout* learningPeriodChips(QObject* owner, const QString& prefix, std::optional<int> days,
                                 const std::function<QString(const QString&)>& text,
                                 const std::function<void(std::optional<int>)>& choose);

} // namespace tessaly::family
