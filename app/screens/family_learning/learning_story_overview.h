#pragma once

#include "app/features/family_core/learning_documents.h"
#include "app/features/family_learning/learning_progress_summary.h"
#include "app/screens/family_learning/practice_mix_chart.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly::family {

class LearningProgressPanel;

struct LearningStoryInputs {
    LearningResultsDocument document;
    QString learnerId; // not blank
    QString learnerName;
    // Plays that game again from a copy of the row; not waited for.
    std::function<void(LearningResultRow)> onPlayRound;
    std::function<void()> onOpenHistory;
    bool stale = false; // the results shown are the last received ones
    bool childView = false;
};

class LearningStoryDetail;

// The story of one learner's synced practice: how much in a period, where it went (the practice
// mix ring and its legend) and which games changed; every part opens a detail page of a section
// or a game. Rebuilds its summary from the document on every build; keeps only its period.
class LearningStoryOverview : public QWidget {
    Q_OBJECT
public:
    explicit LearningStoryOverview(LearningStoryInputs inputs, QWidget* parent = nullptr);
    ~LearningStoryOverview() override;

    // A new learner returns to 30 days and closes off open detail pages; so does a refresh
    // starting (the inputs turning stale).
    void setInputs(LearningStoryInputs inputs);
    const LearningStoryInputs& inputs() const { return inputs_; }

    std::optional<int> days() const { return days_; }
    void chooseDays(std::optional<int> days);

    // Pushes the detail page of a section (none: the practice no section holds) and, with a
    // game, of that game only.
    void explore(std::optional<arcade::DevelopmentalSection> section,
                 std::optional<QString> game = std::nullopt);
    QString t(const QString& english) const;
    QList<LearningStoryDetail*> openDetails() const;

private:
    void rebuild();
    void invalidateDetails();
    QWidget* introduction(const LearningProgressSummary& summary);
    QWidget* mixPanel(const LearningProgressSummary& summary);
    QWidget* changeCard(const LearningProgressGroup& group);

    LearningStoryInputs inputs_;
    std::optional<int> days_ = 30;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QList<QPointer<LearningStoryDetail>> details_;
};

// The detail page of the overview: what a section's games practise and the compact progress
// panel filtered to it, from the overview's inputs as they were when it opened. Invalidated, it
// shows only "Progress" and a line asking to choose the current child.
class LearningStoryDetail : public QWidget {
    Q_OBJECT
public:
    struct Opening {
        LearningStoryInputs inputs;
        std::optional<int> days;
        std::optional<arcade::DevelopmentalSection> section;
        std::optional<QString> game;
        int revision = 0;
        bool afrikaans = false;
    };

    LearningStoryDetail(Opening opening, QPointer<LearningStoryOverview> overview,
                        QWidget* parent = nullptr);

    bool valid() const { return valid_; }
    void invalidate();
    QString title() const;
    LearningProgressPanel* panel() const { return panel_; }
    // What the panel's practise button does: plays only while nothing changed since opening.
    void practise(const LearningResultRow& row);

private:
    void build();
    QString t(const QString& english) const;

    Opening opening_;
    QPointer<LearningStoryOverview> overview_;
    bool valid_ = true;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    LearningProgressPanel* panel_ = nullptr;
};

} // namespace tessaly::family
