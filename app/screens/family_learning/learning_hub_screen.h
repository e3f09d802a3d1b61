#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/family_learning/learning_hub.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

class FamilyRepository;
class ZovuShell;

// What the opener gives the hub, fixed for its life: its controller's settings and what only the
// page uses.
struct LearningHubArguments : LearningHubSettings {
    bool embedded = false; // the body only, with its own refresh button for the results
    // Plays a round again for the child; completes when it is done.
    std::function<QCoro::Task<void>(LearningResultRow)> onPlayRound;
    // Opens a pack ("pack") or check ("check") for the child; completes when it is closed.
    std::function<QCoro::Task<void>(QString kind, QString id)> onOpenContent;
    // The parent's way to practise the game of a progress row.
    std::function<void(QString gameId)> onOpenGame;
    // Handed to the progress panel as it is.
    std::function<void(LearningResultRow)> onPractise;
};

inline constexpr ui::ScreenArgumentKey<LearningHubArguments> kLearningHubArguments{
    "learningHubArguments"};

// "LearningHubScreen", pushed by name with kLearningHubArguments, or with the plain keys of the
// student dashboard ("basePath", "path", "tab", "staffView") and of the Kid Mode home ("path"
// "/learning", "initialTab", "playerId", "name").
void registerFamilyLearningScreens(ui::ScreenRegistry& registry);

// The arguments of the plain keys: a client of its own on the given base path (the child's own
// "/player" one without), closed with the screen.
LearningHubArguments learningHubArgumentsFromKeys(const QVariantMap& options);

// The hub's body without a page frame: Skill Packs and checks (the built-in catalogue when the
// back-end has none), the results as the story overview or the progress panel, or the
// leaderboard, over its own controller. Pages that show the hub inside their own (the practice
// workspace's tabs, the parent's insights) make it with `embedded` set.
class LearningHubBody : public QWidget {
    Q_OBJECT
public:
    explicit LearningHubBody(LearningHubArguments arguments, QWidget* parent = nullptr);
    ~LearningHubBody() override;

    const LearningHubArguments& arguments() const { return args_; }
    LearningHubController* controller() const { return controller_; }
    LearningStoryOverview* storyOverview() const { return overview_; }
    LearningProgressPanel* progressPanel() const { return panel_; }
    void reload();

private:
    void rebuild();
    QString text(const QString& english) const;
    QWidget* catalogueSection();
    QWidget* insightsSection();
    QWidget* leaderboardSection();
    QWidget* catalogueRow(const LearningCatalogueEntry& entry, bool active);
    async::OwnedTask openContent(QString kind, QString id);

    LearningHubArguments args_;
    LearningHubController* controller_;
    QVBoxLayout* holder_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<LearningStoryOverview> overview_;
    QPointer<LearningProgressPanel> panel_;
};

// A learner's learning over one learning path for a parent, the child, or centre staff: the
// hub's body in the family page frame, with its title and refresh action (the body alone when
// `embedded`).
class LearningHubScreen : public QWidget {
    Q_OBJECT
public:
    // `language`: the scope's language code the screen opens in (its texts are read at once).
    explicit LearningHubScreen(LearningHubArguments arguments, const QString& language = {},
                               QWidget* parent = nullptr);
    ~LearningHubScreen() override;

    LearningHubBody* body() const { return body_; }
    LearningHubController* controller() const { return body_->controller(); }
    QString title() const;
    LearningStoryOverview* storyOverview() const { return body_->storyOverview(); }
    LearningProgressPanel* progressPanel() const { return body_->progressPanel(); }
    void reload() { body_->reload(); }

private:
    void updateRefresh();

    LearningHubBody* body_ = nullptr;
    ZovuShell* shell_ = nullptr;
    QPushButton* refresh_ = nullptr;
};

} // namespace tessaly::family
