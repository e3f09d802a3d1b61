#pragma once

#include "app/core/screen_keys.h"
#include "app/features/report_cards/report_sources.h"
#include "app/screens/report_cards/report_management_workspace.h"

#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tessaly::ui {
class ScreenRegistry;
}
namespace tessaly::evaluation {
struct SavedEvaluationServices;
}

namespace tessaly::report_cards {

// The opener's assessments of a learner (the student dashboard runs its own evaluation).
using OpenAssessments = std::function<void(const ReportStudent&)>;
inline constexpr ui::ScreenArgumentKey<OpenAssessments> kOpenAssessmentsArgument{"openAssessments"};

// "Student reports & assessments": a full page holding the report workspace, for one learner
// ("studentData", a learner row) or several ("studentsData", a list of rows). Its lesson
// history opens "/reportCard" in its lesson-history form; its assessments are the opener's
// (kOpenAssessmentsArgument), else the evaluation journey. The opener's dashboard look comes as
// "dashboardViewMode" ("classic" or "colourful"); without it the page keeps the application's.
class StudentReportsPage : public QWidget {
    Q_OBJECT
public:
    StudentReportsPage(ReportManagementWorkspace::Inputs inputs,
                       shared::DashboardViewMode look = shared::DashboardViewMode::classic,
                       QWidget* parent = nullptr);
    static shared::DashboardViewMode lookOf(const QVariantMap& options);

    static QList<ReportStudent> learnersOf(const QVariantMap& options);
    ReportManagementWorkspace* workspace() const { return workspace_; }

private:
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    ReportManagementWorkspace* workspace_ = nullptr;
};

struct ReportCardServices;

// The workspace's report service over the report card services and, where given, the saved
// evaluations' centre client, publishing client and local store.
std::shared_ptr<ReportManagementService>
reportWorkspaceService(const ReportCardServices& reports,
                       const evaluation::SavedEvaluationServices* evaluations);
// "/reportCard" in its lesson-history form for the learner, pushed over the widget's page.
void openLessonHistory(QWidget* from, const ReportStudent& learner);

// "StudentReportsPage", pushed by name, over the report screens' and the saved evaluations'
// services.
void registerReportWorkspaceScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_cards
