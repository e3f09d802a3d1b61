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

namespace tessaly::report_cards {

// The opener's assessments of a learner (the student dashboard runs its own evaluation).
using OpenAssessments = std::function<void(const ReportStudent&)>;
inline constexpr ui::ScreenArgumentKey<OpenAssessments> kOpenAssessmentsArgument{"openAssessments"};

// "Student reports & assessments": a full page holding the report workspace, for one learner
// ("studentData", a learner row) or several ("studentsData", a list of rows). Its lesson
// history opens "/reportCard" in its lesson-history form; its assessments are the opener's
// (kOpenAssessmentsArgument), else the evaluation journey.
class StudentReportsPage : public QWidget {
    Q_OBJECT
public:
    StudentReportsPage(ReportManagementWorkspace::Inputs inputs, QWidget* parent = nullptr);

    static QList<ReportStudent> learnersOf(const QVariantMap& options);
    ReportManagementWorkspace* workspace() const { return workspace_; }

private:
    QLabel* title_ = nullptr;
    QPushButton* back_ = nullptr;
    ReportManagementWorkspace* workspace_ = nullptr;
};

// "StudentReportsPage", pushed by name, over the report screens' and the saved evaluations'
// services.
void registerReportWorkspaceScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::report_cards
