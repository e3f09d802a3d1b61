#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_presentation/family_records.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

class FamilyRepository;
class FamilyStarsController;
class ParentFamilyHome;
class ParentHomeSchedule;

inline const QString kFamilyHomeDemoPage = QStringLiteral("FamilyHomeDemoPage");

// The signed-in family's home as the parent dashboard will build it, until the dashboard does:
// the family players, the linked learners' centre lessons this week and next, one learning world
// per centre, and the child overview. The updates inbox is not built yet.
class FamilyHomeDemoPage : public QWidget {
    Q_OBJECT
public:
    explicit FamilyHomeDemoPage(widgets::LearnerComponentServices services,
                                QWidget* parent = nullptr);
    ~FamilyHomeDemoPage() override;

private:
    async::OwnedTask start();
    async::OwnedTask refreshSchedule(bool force);
    // Pull-to-refresh: the players, then the schedule.
    static QCoro::Task<void> refreshAll(QPointer<FamilyHomeDemoPage> self);
    void rebuild();
    QList<FamilyChildSummary> children() const;
    QList<FamilyAttention> attention() const;
    std::vector<LearningWorld> worlds() const;
    std::optional<LearningWorld> worldOf(const FamilyPlayer& player) const;
    void openChild(const FamilyPlayer& player);
    void openNotBuilt(const QString& screen);
    void openCardAction(const FamilyPlayer& player, const QString& action);

    widgets::LearnerComponentServices services_;
    FamilyStarsController* stars_;
    ParentHomeSchedule* schedule_;
    std::unique_ptr<FamilyRepository> homes_;
    QHash<QString, PlayerHomeLesson> playerHomes_; // by learner slug
    ParentFamilyHome* home_ = nullptr;
};

void registerFamilyHomeScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
