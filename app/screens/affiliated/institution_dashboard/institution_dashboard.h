#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/screens/affiliated/institution_dashboard/centre_badge.h"
#include "app/ui/screen_registry.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;

namespace tessaly {
class Preferences;
}
namespace tessaly::shared {
class DashboardViewModeController;
class DashboardViewScope;
} // namespace tessaly::shared
namespace tessaly::widgets {
struct LearnerComponentServices;
}
namespace tessaly::onboarding {
class VessaAssistantWidget;
}
namespace tessaly::report_cards {
struct ReportCardServices;
}
namespace tessaly::evaluation {
struct SavedEvaluationServices;
}

namespace tessaly::institution {

class InstitutionCatchupTab;
class InstitutionDashboardHeader;
class InstitutionReportsTab;
class InstitutionRosterTab;
class InstitutionStudentsTab;

// What the centre dashboard works over.
struct InstitutionDashboardScreenServices {
    std::shared_ptr<const CentreDashboardServices> centre; // required
    // The roster's loads and writes for one dashboard (required).
    std::function<std::shared_ptr<DashboardRosterLogic>(InstitutionDashboardController&)>
        makeRosterLogic;
    // The look all dashboards share; colourful without it.
    std::shared_ptr<shared::DashboardViewModeController> look;
    // The avatars of the learner pills (required).
    std::shared_ptr<const widgets::LearnerComponentServices> learnerComponents;
    // Where the first-run onboarding is remembered and the centre the sign-in stored is read;
    // none offers no onboarding and keeps the route's name.
    std::function<Preferences&()> preferences;
    // Local time now and the dashboard's beats; the clock and the event loop when empty.
    std::function<QDateTime()> now;
    DashboardTimers timers;
    // The contract snapshot, sync scope and learner lists of the start-up and live refreshes.
    std::shared_ptr<const DashboardLiveServices> live;
    // The catch-up providers, learner cells and outbox of the Students and Catch up tabs;
    // without them those tabs stay stand-ins.
    std::shared_ptr<const CentreDayServices> day;
    // The centre's inbox and push taps; none counts and routes no notifications.
    std::shared_ptr<const CentreNotificationServices> notifications;
    // ---- The Report Card tab, a learner's reports and Evaluate ----
    // The report workspace and library of the Report Card tab, which stays a stand-in without
    // them and the saved evaluations.
    std::shared_ptr<const report_cards::ReportCardServices> reports;
    // The centre's evaluation clients, its evaluations dialog and the saved assessments; without
    // them Evaluate says it is not available here.
    std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations;
    // The evaluation journey; "/evaluate" pushed on the dashboard's navigator when empty.
    std::function<QCoro::Task<void>(QWidget* context, int grade, QString learnerId)> toEvaluate;
};
inline constexpr ui::ScreenServiceKey<InstitutionDashboardScreenServices>
    kInstitutionDashboardServices{"institution_dashboard"};

void registerInstitutionDashboardScreens(ui::ScreenRegistry& registry);

// The centre dashboard: the header with its five tabs over the roster and the tabs still to
// come, the backdrop of the look, the assistant and its tours. The controller holds the state;
// the screen draws it again whenever it changes.
class InstitutionDashboard : public QWidget {
    Q_OBJECT
public:
    InstitutionDashboard(std::shared_ptr<const InstitutionDashboardScreenServices> services,
                         InstitutionDashboardController::Args args,
                         const QString& openingLanguage = {}, QWidget* parent = nullptr);
    ~InstitutionDashboard() override;

    InstitutionDashboardController& controller() const { return *controller_; }
    InstitutionRosterTab* rosterTab() const { return roster_; }
    InstitutionStudentsTab* studentsTab() const { return students_; }
    InstitutionCatchupTab* catchupTab() const { return catchups_; }
    InstitutionReportsTab* reportsTab() const { return reports_; }
    InstitutionDashboardHeader* header() const { return header_; }
    onboarding::VessaAssistantWidget* assistant() const { return assistant_; }
    QWidget* tabPage(int index) const;
    QStackedWidget* tabs() const { return stack_; }
    const onboarding::DashboardTourTargets& tourTargets() const { return targets_; }
    const std::optional<onboarding::DashboardTourController>& tourController() const {
        return tour_;
    }
    // The centre badge with its orbit actions, and the settings sheet while it is open.
    CentreBadge* badge() const { return badge_; }
    CentreSettingsSheet* settingsSheet() const { return settingsSheet_; }

    void selectTab(int index);
    // A short message on the dashboard's snack bar; nothing once the screen has closed.
    void showDashboardSnackBar(const QString& text);
    QString lastSnackBar() const { return lastSnackBar_; }

    QCoro::Task<bool> confirmRemove(int count);
    QCoro::Task<bool> confirmDeleteStudent(QString name);
    QCoro::Task<bool> confirmRemoveLessons(int count, bool allDone);
    // "/play" pushed and awaited: whether the lesson page closed after a finished lesson.
    QCoro::Task<bool> playLesson(QVariantMap arguments);

    // ---- Notifications, the badge's actions, settings and log out ----
    // The inbox as a full page; the item chosen there is opened on the dashboard.
    QCoro::Task<void> openInstitutionNotificationsSheet();
    void openSettingsSheet();
    void openEditFranchiseDialog();
    // One sign-out at a time; a failure says so and stays on the dashboard.
    QCoro::Task<void> logoutInstitution();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage();
    void rebuildHeader();
    // The assistant's launcher floats over the header's top right; the header keeps its
    // words and tabs clear of it.
    void keepHeaderClearOfLauncher();
    void syncFromState();
    void applyLook();
    void initTourControllerIfNeeded();
    QWidget* buildAvatar();
    QCoro::Task<void> revealHomeDone();
    QString settingsText(const char* key) const;
    async::OwnedTask openRewardsGuide();
    QString text(const char* key) const;
    bool afrikaans() const;
    dashboard::WeekdayNames weekdayNames() const;

    std::shared_ptr<const InstitutionDashboardScreenServices> services_;
    std::unique_ptr<InstitutionDashboardController> controller_;
    onboarding::DashboardTourTargets targets_;
    std::array<onboarding::TargetKey, 5> tabKeys_;
    std::optional<onboarding::DashboardTourController> tour_;
    shared::DashboardViewScope* scope_ = nullptr;
    onboarding::VessaAssistantWidget* assistant_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* headerHost_ = nullptr;
    QScrollArea* pageScroll_ = nullptr;
    InstitutionDashboardHeader* header_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    InstitutionRosterTab* roster_ = nullptr;
    InstitutionStudentsTab* students_ = nullptr;
    InstitutionCatchupTab* catchups_ = nullptr;
    InstitutionReportsTab* reports_ = nullptr;
    CentreBadge* badge_ = nullptr;
    QPointer<CentreSettingsSheet> settingsSheet_;
    int headerDotCount_ = 0;
    QString headerName_;
    QString headerAvatar_;
    QString lastSnackBar_;
    bool firstShown_ = false;
    bool syncQueued_ = false;
};

} // namespace tessaly::institution
