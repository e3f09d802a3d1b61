/*
 * Fills a scroll area with the report workspace of one centre and replaces it when what it was
 * built from changes. The controller's changed signal leads to a check that does nothing while
 * another tab is current; otherwise it compares a text signature of the centre and learners with
 * the one last built. A difference builds a whole new workspace, whose callbacks reach the
 * dashboard through a weak pointer and share the services. The free function at the end takes the
 * other route: it pushes a page for a single learner on the navigator.
 */
#include "app/screens/affiliated/institution_dashboard/institution_reports_tab.h"

#include "app/core/detach.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learner_pages.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/evaluation/evaluation_report_list.h"
#include "app/screens/report_cards/institution_report_cards_panel.h"
#include "app/screens/report_cards/report_management_workspace.h"
#include "app/screens/report_cards/student_reports_page.h"
#include "app/ui/navigator.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/player_portrait.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

using Alive = QPointer<InstitutionDashboardController>;

// A learner's saved row for the library, through the dashboard while it is open.
QCoro::Task<std::optional<QVariantMap>> savedLearnerRow(Alive dashboard, QString key) {
    // A closed dashboard gives the same answer as no row, nullopt. The pointer is tested before
    // the lookup starts and is not used after the await.
    if (!dashboard)
        co_return std::nullopt;
    auto lookup = dashboard->facade().getStudentByNumber(std::move(key));
    std::optional<QVariantMap> row = co_await std::move(lookup);
    co_return row;
}

// The centre shown: the one the route's arguments settled on, else the one it opened for.
QString shownCentre(const InstitutionDashboardController& dashboard) {
    // The settled id is empty until the controller has one, so the id from the arguments fills in.
    // If the settled id later differs, the signature changes and the workspace is rebuilt for that
    // centre.
    const QString& settled = dashboard.state().franchiseId;
    return settled.isEmpty() ? dashboard.args().franchiseId : settled;
}

} // namespace

InstitutionReportsTab::InstitutionReportsTab(InstitutionDashboardController& controller,
                                             Services services, QWidget* parent)
    : QWidget(parent), controller_(controller), services_(std::move(services)) {
    setObjectName(QStringLiteral("institution-dashboard-tab-3"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("institution-reports-scroll"));
    // The workspace is stretched to the viewport's width. With the horizontal bar switched off,
    // anything with a wider minimum would be cut off at the side.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->addWidget(scroll_);
    connect(&controller_, &InstitutionDashboardController::changed, this,
            &InstitutionReportsTab::sync);
    // Covers a tab created while it is already the current one, which might otherwise wait for the
    // next changed signal before showing anything.
    sync();
}

report_cards::ReportManagementWorkspace* InstitutionReportsTab::workspace() const {
    return workspace_.data();
}

// Joins the centre with slug, name and grade per learner: centre "c1" with learner "s1", "Ann" and
// no grade gives "c1", a newline, then "s1", tab, "Ann", tab. The order of learners counts too. A
// change in some other field of a row leaves the signature equal, so it does not cause a rebuild.
QString InstitutionReportsTab::signature() const {
    const InstitutionDashboardState& s = controller_.state();
    QString out = shownCentre(controller_);
    for (const QVariantMap& row : s.students) {
        const report_cards::ReportStudent learner = report_cards::ReportStudent::fromRow(row);
        out += u'\n' + learner.slug() + u'\t' + learner.name() + u'\t' +
               learner.grade().value_or(QString());
    }
    return out;
}

void InstitutionReportsTab::sync() {
    // Built when shown, so the centre's reports are asked for only by those who look; learners
    // that load while another tab shows are taken in when this one shows again.
    if (controller_.state().currentTab != kReportCardTab)
        return;
    QString now = signature();
    // built_ is needed beside the comparison: with no centre and no learners the signature is
    // empty, just like the initial signature_, and the first workspace would never be made.
    if (!built_ || now != signature_)
        rebuild(std::move(now));
}

void InstitutionReportsTab::rebuild(QString signature) {
    built_ = true;
    signature_ = std::move(signature);
    ++builds_;
    const QString centre = shownCentre(controller_);
    const Alive alive(&controller_);
    const Services services = services_;

    report_cards::ReportManagementWorkspace::Inputs in;
    for (const QVariantMap& row : controller_.state().students)
        in.learners.append(report_cards::ReportStudent::fromRow(row));
    // makeService, when given, replaces the standard service completely. Otherwise
    // services.reports is dereferenced here, so it must not be null.
    in.service =
        services.makeService
            ? services.makeService()
            : report_cards::reportWorkspaceService(*services.reports, services.evaluations.get());
    in.openReportCard = [this](const report_cards::ReportStudent& learner) {
        report_cards::openLessonHistory(this, learner);
    };
    // The learner's map is looked up at the moment of the tap, from the rows loaded then, and not
    // from those present when the workspace was built.
    in.openAssessments = [alive](const report_cards::ReportStudent& learner) {
        if (alive)
            async::detach(
                QStringLiteral("reports.assessments"),
                startEvaluationForStudent(alive, reportLearnerMap(alive->state().students,
                                                                  learner.slug(), learner.name())));
    };
    in.libraryPanel = [services, centre, alive](QWidget* parent) -> QWidget* {
        // The same lookup is passed twice below, so both of the library's lookups read the saved
        // row through the dashboard.
        const report_cards::LearnerDetailsCache::Lookup lookup = [alive](QString key) {
            return savedLearnerRow(alive, std::move(key));
        };
        auto* panel = new report_cards::InstitutionReportCardsPanel(
            report_cards::reportLibraryDeps(*services.reports, lookup, lookup,
                                            services.learnerComponents
                                                ? *services.learnerComponents
                                                : widgets::LearnerComponentServices{}),
            centre, parent);
        return panel;
    };
    // Without evaluation services the input stays empty and no list is offered to the workspace.
    if (services.evaluations)
        in.assessmentHistory = [services, centre](QWidget* parent) -> QWidget* {
            evaluation::EvaluationReportList::Config config;
            config.franchiseId = centre;
            config.showStudentNames = true;
            config.useDashboardPalette = true;
            return new evaluation::EvaluationReportList(services.evaluations, config, parent);
        };

    auto* workspace = new report_cards::ReportManagementWorkspace(std::move(in));
    // A workspace per centre: another centre starts afresh.
    workspace->setProperty("franchiseId", centre);
    // QScrollArea::setWidget deletes the widget it replaces at once. Taking the old workspace out
    // first lets its deletion wait for the event loop.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater(); // a control of it may be calling in
    scroll_->setWidget(workspace);
    workspace_ = workspace;
}

void pushLearnerReportsPage(QWidget* from, QPointer<InstitutionDashboardController> dashboard,
                            QVariantMap learner, shared::DashboardViewMode look) {
    // With no widget, or one outside a navigator, the call quietly does nothing.
    app::Navigator* navigator = from ? app::Navigator::of(from) : nullptr;
    if (!navigator)
        return;
    // The look travels as its name, since the options are a map of variants.
    QVariantMap options{{QStringLiteral("studentData"), learner},
                        {QStringLiteral("dashboardViewMode"), shared::dashboardViewModeName(look)}};
    // The callback ignores the learner it is given and evaluates the one captured here, so the
    // page evaluates the learner it was opened for. It holds the dashboard weakly and does nothing
    // once that is gone.
    ui::putScreenArgument(
        options, report_cards::kOpenAssessmentsArgument,
        report_cards::OpenAssessments([dashboard, learner](const report_cards::ReportStudent&) {
            if (dashboard)
                async::detach(QStringLiteral("reports.assessments"),
                              startEvaluationForStudent(dashboard, learner));
        }));
    navigator->pushScreen(QStringLiteral("StudentReportsPage"), options);
}

} // namespace tessaly::institution
