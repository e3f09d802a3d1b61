#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_learning/learning_progress_summary.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace tessaly::arcade {
class ArcadeJournals;
}

namespace tessaly::family {

class FamilyRepository;
class LearningHubBody;

// What the learning hub of a parent's player is pushed with, by its registered name: the
// client's base path, the player's learning path, the section and the parent view.
QVariantMap learningHubOptions(const QString& basePath, const QString& familyId,
                               const QString& playerId, const QString& section);

struct ParentArcadeInsightsInputs {
    std::shared_ptr<FamilyRepository> repository; // not closed here
    std::shared_ptr<arcade::ArcadeJournals> journals;
    QString familyId;
    QString playerId;
    std::optional<QString> arcadeSlug;
    std::optional<QString> personalLocalId;
    std::function<void(const arcade::ArcadeGameDefinition&)> onPlayGame;
    std::function<void(const LearningResultRow&)> onPractise;
    std::function<void()> onOpenPacks;
    std::function<void()> onOpenChecks;
};

// A parent's "Recent results" of one child: what reached the family back-end from every
// device, and, only when asked for, the original insights the arcade journal on this device
// holds for that child. The journal is found strictly, so one child's insights never show for
// another; nothing on the device is changed here. Texts stay English.
class ParentArcadeInsights : public QWidget {
    Q_OBJECT
public:
    explicit ParentArcadeInsights(ParentArcadeInsightsInputs inputs, QWidget* parent = nullptr);
    ~ParentArcadeInsights() override;

    bool synced() const { return synced_; }
    bool loading() const { return loading_; }
    bool loaded() const { return snapshot_ != nullptr; }
    const std::optional<QString>& error() const { return error_; }
    // The journal slug read last.
    const QString& slug() const { return slug_; }
    bool current() const;
    // The learning hub of "Synced activity", once that view has been shown.
    LearningHubBody* syncedHub() const;

    void chooseSynced();
    void chooseOriginal();
    void retry();

private:
    void render();
    QWidget* syncedView();
    QWidget* originalView();
    async::OwnedTask load();

    ParentArcadeInsightsInputs in_;
    int revision_ = 0;
    bool changed_ = false;
    bool synced_ = true;
    bool loading_ = false;
    std::optional<QString> error_;
    QString slug_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* original_ = nullptr;
    QPointer<QWidget> synced_view_;
    QPointer<LearningHubBody> hub_;
    std::shared_ptr<const arcade::ArcadePlatformSnapshot> snapshot_;
    std::optional<arcade::ArcadeSkillInsightsReport> report_;
};

} // namespace tessaly::family
