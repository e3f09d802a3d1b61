#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;

namespace tessaly::widgets {
struct LearnerComponentServices;
}
namespace tessaly::report_cards {
struct ReportCardServices;
class ReportManagementService;
class ReportManagementWorkspace;
} // namespace tessaly::report_cards
namespace tessaly::evaluation {
struct SavedEvaluationServices;
}

namespace tessaly::institution {

// The "Report Card" tab: the whole centre's report workspace with the centre's report library
// and the assessments saved on this device. It is built when the tab shows, and again when the
// centre or its loaded learners have changed since.
class InstitutionReportsTab : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<const report_cards::ReportCardServices> reports;        // required
        std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations; // required
        std::shared_ptr<const widgets::LearnerComponentServices> learnerComponents;
        // The workspace's report service; made over the two services above when empty.
        std::function<std::shared_ptr<report_cards::ReportManagementService>()> makeService;
    };

    InstitutionReportsTab(InstitutionDashboardController& controller, Services services,
                          QWidget* parent = nullptr);

    report_cards::ReportManagementWorkspace* workspace() const;
    // How many times the workspace was built.
    int builds() const { return builds_; }

private:
    void sync();
    void rebuild(QString signature);
    QString signature() const;

    InstitutionDashboardController& controller_;
    Services services_;
    QScrollArea* scroll_ = nullptr;
    QPointer<report_cards::ReportManagementWorkspace> workspace_;
    QString signature_;
    bool built_ = false;
    int builds_ = 0;
};

// "Student reports & assessments" for one loaded learner of the dashboard, pushed over the
// widget's page in the dashboard's look: no library or assessments list of its own; its
// assessments evaluate the learner from the dashboard.
void pushLearnerReportsPage(QWidget* from, QPointer<InstitutionDashboardController> dashboard,
                            QVariantMap learner, shared::DashboardViewMode look);

} // namespace tessaly::institution
