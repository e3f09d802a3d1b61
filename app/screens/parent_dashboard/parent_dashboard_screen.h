#pragma once

#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/screens/parent_dashboard/parent_home_view.h"
#include "app/widgets/player_portrait.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace tessaly::ui {
class ScreenRegistry;
}
namespace tessaly::family {
class ParentFamilyHome;
}

namespace tessaly::parent {

inline const QString kParentDashboardScreen = QStringLiteral("ParentDashboardScreen");

// The signed-in parent's landing page: a progress page until the parent context is set up,
// then the family home over the dashboard's state. On a child's device it hands the stack to
// the Kid Mode home instead.
class ParentDashboardScreen : public QWidget {
    Q_OBJECT
public:
    ParentDashboardScreen(ParentDashboardDeps deps, ParentDashboardArgs args,
                          widgets::LearnerComponentServices services, QWidget* parent = nullptr);
    ~ParentDashboardScreen() override;

    ParentDashboardController& dashboard() const { return *dashboard_; }
    const widgets::LearnerComponentServices& services() const { return services_; }
    // The view over the state as it is now, with the screen's actions.
    ParentHomeView view();
    ParentHomeActions homeActions();
    // A learner's home lesson card drawn again on every home-task load (nothing while the
    // learner has none), with `gapBelow` pixels under it while shown.
    QWidget* liveLessonCard(const FamilyChild& student, int gapBelow);
    // Draws the state now (changes are otherwise drawn on the next event-loop turn).
    void rebuild();
    void showMessage(const QString& text);
    // The new-player start sheet of "Add a child" (replaced by the child actions' own).
    void showStartSheet();

    family::ParentFamilyHome* home() const { return home_; }
    bool showsProgress() const;

private:
    void scheduleRebuild();
    ParentHomeContext homeContext();
    QWidget* portrait(const FamilyChild& child, double size);
    QWidget* avatar(const FamilyChild& student, double size);
    void openLearningWorld(const family::LearningWorld& world);
    void openNamed(const QString& route, const QVariantMap& arguments);
    void toKidModeHome();

    widgets::LearnerComponentServices services_;
    ParentDashboardController* dashboard_;
    QStackedLayout* stack_;
    QWidget* progress_;
    QPointer<QWidget> backdrop_;
    QPointer<family::ParentFamilyHome> home_;
    int homeRevision_ = -1;
    bool rebuildQueued_ = false;
    bool scheduleHooked_ = false;
    bool languageHooked_ = false;
    QPointer<QWidget> startSheet_;
};

void registerParentDashboardScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::parent
