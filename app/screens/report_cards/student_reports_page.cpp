/*
 * Builds a page that wraps the report workspace in a back button, a title and a scroll area, and
 * registers it to be pushed by name. Registration turns the option map into learners, a service, a
 * language and a look, then hands them to the constructor, which fills in the two learner actions
 * where the caller left them empty. Those fallbacks navigate: one to the lesson history, the other
 * to the evaluation with a starting grade read from the learner's grade text. Both look up the
 * navigator when they are called and do nothing if there is none.
 */
#include "app/screens/report_cards/student_reports_page.h"

#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::report_cards {
namespace {

// The grade a learner's evaluation journey starts with: the number in its grade, else 1.
int journeyGrade(const ReportStudent& learner) {
    // The first run of digits counts: "Grade 4" gives 4 and "10A" gives 10, while "Grade R" or an
    // absent grade falls through to 1. The pattern is static so that it is built only once.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    if (learner.grade()) {
        const QRegularExpressionMatch m = digits.match(*learner.grade());
        if (m.hasMatch())
            return m.captured(0).toInt();
    }
    return 1;
}

} // namespace

StudentReportsPage::StudentReportsPage(ReportManagementWorkspace::Inputs inputs,
                                       shared::DashboardViewMode look, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StudentReportsPage"));
    // The language code and the two fallbacks below must be dealt with before `inputs` is moved
    // into the workspace.
    ui::opensInLanguage(this, inputs.languageCode);
    if (!inputs.openReportCard)
        inputs.openReportCard = [this](const ReportStudent& learner) {
            openLessonHistory(this, learner);
        };
    if (!inputs.openAssessments)
        inputs.openAssessments = [this](const ReportStudent& learner) {
            if (app::Navigator* navigator = app::Navigator::of(this))
                navigator->pushNamed(QStringLiteral("/evaluate"),
                                     QVariantMap{{QStringLiteral("studentId"), learner.slug()},
                                                 {QStringLiteral("grade"), journeyGrade(learner)}});
        };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 0);
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("page-back"));
    connect(back_, &QPushButton::clicked, this, [this] {
        if (app::Navigator* navigator = app::Navigator::of(this))
            navigator->pop();
    });
    header->addWidget(back_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("student-reports-title"));
    ui::setTextSize(title_, 18);
    header->addWidget(title_, 1);
    column->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("student-reports-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // `inputs` must not be read after this move. The scroll area takes ownership of the workspace
    // in setWidget, so `workspace_` is a plain pointer that the page never deletes.
    workspace_ = new ReportManagementWorkspace(std::move(inputs));
    scroll->setWidget(workspace_);
    // The opener's look over the workspace; the dark one darkens the whole page.
    auto* scope = new shared::DashboardViewScope(look, scroll, this);
    scope->setObjectName(QStringLiteral("student-reports-look"));
    column->addWidget(scope, 1);
    if (look != shared::DashboardViewMode::classic) {
        const shared::DashboardPalette& p = shared::DashboardPalette::forMode(look);
        // A QWidget subclass does not paint a style sheet background by itself; without this
        // attribute the page's own rule would have no effect.
        setAttribute(Qt::WA_StyledBackground);
        // The selectors rely on the object names set above, so renaming the page or the title
        // drops their colours. The child chain reaches from the scroll area through its viewport
        // to the workspace. HexArgb keeps the palette's alpha.
        setStyleSheet(
            QStringLiteral("#StudentReportsPage, #StudentReportsPage QScrollArea,"
                           " #StudentReportsPage QScrollArea > QWidget > QWidget"
                           " { background: %1; }"
                           " #student-reports-title { color: %2; }")
                .arg(p.pageBottom.name(QColor::HexArgb), p.textPrimary.name(QColor::HexArgb)));
    }

    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        title_->setText(reportWorkspaceText("page.title", copy.isAfrikaans()));
        back_->setText(reportWorkspaceText("back", copy.isAfrikaans()));
    });
    // Sets both texts during construction, so the labels do not depend on the language callback
    // having run.
    const bool afrikaans = support::CopyLookup::afrikaansFor(this);
    title_->setText(reportWorkspaceText("page.title", afrikaans));
    back_->setText(reportWorkspaceText("back", afrikaans));
}

// The comparison is exact: "colourful" gives the colourful look, while a missing option, "classic"
// or "Colourful" gives the classic one.
shared::DashboardViewMode StudentReportsPage::lookOf(const QVariantMap& options) {
    return options.value(QStringLiteral("dashboardViewMode")).toString() ==
                   QStringLiteral("colourful")
               ? shared::DashboardViewMode::colourful
               : shared::DashboardViewMode::classic;
}

// The single learner comes first, then the list in its own order. When both options are given they
// are joined without removing duplicates. The validity test keeps an absent "studentData" from
// adding a learner made from an empty map.
QList<ReportStudent> StudentReportsPage::learnersOf(const QVariantMap& options) {
    QList<ReportStudent> learners;
    const QVariant one = options.value(QStringLiteral("studentData"));
    if (one.isValid())
        learners.append(ReportStudent::fromRow(one.toMap()));
    for (const QVariant& row : options.value(QStringLiteral("studentsData")).toList())
        learners.append(ReportStudent::fromRow(row.toMap()));
    return learners;
}

std::shared_ptr<ReportManagementService>
reportWorkspaceService(const ReportCardServices& reports,
                       const evaluation::SavedEvaluationServices* evaluations) {
    std::shared_ptr<evaluation::CorvantaStudentApi> corvanta;
    std::shared_ptr<evaluation::EvaluationRemoteApi> remote;
    std::shared_ptr<evaluation::EvaluationLocalDb> local;
    if (evaluations) {
        // The provider takes precedence: `corvantaApi` is tried only when there is no provider,
        // not when the provider reads null. Each of the three clients stays null if its source is
        // absent, and is passed on that way.
        corvanta = evaluations->centreEvaluationApiProvider
                       ? evaluations->centreEvaluationApiProvider->read()
                       : (evaluations->corvantaApi ? evaluations->corvantaApi() : nullptr);
        remote = evaluations->remoteApi ? evaluations->remoteApi() : nullptr;
        local = evaluations->evaluation ? evaluations->evaluation->localDb() : nullptr;
    }
    return std::make_shared<ReportManagementService>(
        reportManagementDeps(reports, std::move(corvanta), std::move(remote), std::move(local)));
}

// A null `from` is tested before the navigator lookup, so the call then does nothing.
void openLessonHistory(QWidget* from, const ReportStudent& learner) {
    if (app::Navigator* navigator = from ? app::Navigator::of(from) : nullptr)
        navigator->pushNamed(QStringLiteral("/reportCard"),
                             QVariantMap{{QStringLiteral("studentId"), learner.slug()},
                                         {QStringLiteral("lessonHistoryOnly"), true}});
}

void registerReportWorkspaceScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("StudentReportsPage"), [](const ui::ScreenContext& c, const QVariantMap& o) {
            // The report card services are required, as they are dereferenced below; the saved
            // evaluations may be absent and are passed on as a null pointer.
            const auto reports = c.service(kReportCardServices);
            const auto evaluations = c.service(evaluation::kSavedEvaluationServices);
            ReportManagementWorkspace::Inputs in;
            in.learners = StudentReportsPage::learnersOf(o);
            in.service = reportWorkspaceService(*reports, evaluations.get());
            in.languageCode = c.languageCode();
            // Without this argument the callback stays empty, and the constructor's test for that
            // selects the evaluation route. `openReportCard` is not set here, so pages opened by
            // name use the lesson history.
            if (o.contains(QString::fromLatin1(kOpenAssessmentsArgument.name)))
                in.openAssessments = ui::screenArgument(o, kOpenAssessmentsArgument);
            return new StudentReportsPage(std::move(in), StudentReportsPage::lookOf(o));
        });
}

} // namespace tessaly::report_cards
