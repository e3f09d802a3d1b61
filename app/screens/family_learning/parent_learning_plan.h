#pragma once

// "ParentLearningPlan", pushed by name with kParentLearningPlanArguments.

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/learning_documents.h"
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly {
class Preferences;
}
namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::family {

class FamilyRepository;
class LearningAssignmentsPanel;
class LearningStoryOverview;
class ZovuShell;

struct ParentLearningPlanArguments {
    FamilySummary family;
    FamilyPlayer player;                          // as the opener read it
    std::shared_ptr<FamilyRepository> repository; // used, never closed here
    bool openResultsFirst = false;
    // Opens the intent for the child; none: Kid Mode on this device.
    std::function<QCoro::Task<void>(ChildLearningIntent)> onPlay;
    std::function<void()> onOpenLearningWorld;
};
inline constexpr ui::ScreenArgumentKey<ParentLearningPlanArguments> kParentLearningPlanArguments{
    "parentLearningPlan"};

void registerParentLearningPlanScreens(ui::ScreenRegistry& registry);

// A parent's learning plan for one child: the progress of synced practice, what to practise
// next on this device's evidence and the saved choices, and the centre's assigned practice for
// a centre learner. Play actions hand the child an intent; nothing plays here.
class ParentLearningPlan : public QWidget {
    Q_OBJECT
public:
    // `preferences` keep the assigned practice's waiting command; required.
    ParentLearningPlan(ParentLearningPlanArguments arguments,
                       std::shared_ptr<arcade::ArcadeJournals> journals, Preferences* preferences,
                       QWidget* parent = nullptr);
    ~ParentLearningPlan() override;

    bool current() const;
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& suggestionsMessage() const { return suggestionsMessage_; }
    const QList<arcade::ArcadeRecommendation>& suggestions() const { return suggestions_; }
    const std::optional<FamilyPlayer>& loadedPlayer() const { return loadedPlayer_; }
    const std::optional<LearningResultsDocument>& results() const { return results_; }
    bool resultsFailed() const { return resultsFailed_; }
    int loads() const { return loads_; }
    int shownSection() const { return shownSection_; }
    bool centreOpened() const { return centreOpened_; }
    QString language() const;
    LearningAssignmentsPanel* assignmentsPanel() const { return assignments_; }
    // The story of the synced results in the Progress section, while there are results.
    LearningStoryOverview* storyOverview() const { return story_; }
    // The Recent results page now pushed, if any.
    QWidget* resultsPage() const { return resultsPage_; }

    void refresh();
    void showSection(int index);
    void openResults();
    void openPacks(const QString& tab);
    void play(ChildLearningIntent intent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    async::OwnedTask runRefresh();
    async::OwnedTask runPlay(ChildLearningIntent intent);
    void invalidate();
    void render();
    void renderProgress();
    void renderPractice();
    void renderCentre();
    QWidget* action(const QString& title, const QString& subtitle, const QString& glyph,
                    const QString& key, std::function<void()> tap);
    QString say(const QString& english) const;
    ChildLearningIntent gameIntent(const QString& gameId, int difficulty,
                                   const QString& language) const;
    ChildLearningIntent suggestedIntent(const arcade::ArcadeGameDefinition& game) const;

    ParentLearningPlanArguments in_;
    std::shared_ptr<arcade::ArcadeJournals> journals_;
    Preferences* preferences_ = nullptr;
    int revision_ = 0;
    bool changed_ = false;
    std::optional<FamilyPlayer> loadedPlayer_;
    QList<arcade::ArcadeRecommendation> suggestions_;
    std::optional<LearningResultsDocument> results_;
    std::optional<QString> error_;
    std::optional<QString> suggestionsMessage_;
    bool resultsFailed_ = false;
    int generation_ = 0;
    bool loading_ = false;
    int loads_ = 0;
    int shownSection_ = 0;
    bool centreOpened_ = false;
    bool shown_ = false;

    QWidget* frame_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* top_ = nullptr; // bar, error, chips
    QWidget* topBox_ = nullptr;
    QWidget* sections_[3] = {};
    QVBoxLayout* sectionColumns_[3] = {};
    ZovuShell* shell_ = nullptr;
    QToolButton* refreshTool_ = nullptr;
    QLabel* accountChanged_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    LearningStoryOverview* story_ = nullptr;
    LearningAssignmentsPanel* assignments_ = nullptr;
    int assignmentsLoads_ = -1;
    QPointer<QWidget> resultsPage_;
};

} // namespace tessaly::family
