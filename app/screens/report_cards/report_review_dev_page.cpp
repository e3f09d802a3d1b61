/*
 * Opens one learner's review dialog over a plain page and reports how it ended. The first show
 * queues openReview(), the button calls it again, and both lead to review(), which fills the
 * dialog's inputs, waits for the answer and writes the outcome line. Records the dialog hands back
 * pass through remember() into the saved list that feeds the next opening. The registration at the
 * end builds the page from navigation options and the app's services.
 */
#include "app/screens/report_cards/report_review_dev_page.h"

#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_workspace_copy.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::report_cards {

ReportReviewDevPage::ReportReviewDevPage(std::shared_ptr<ReportManagementService> service,
                                         std::shared_ptr<api::SessionScopeLink> scope,
                                         ReportStudent student, ManagedReportType type,
                                         const QString& languageCode, QWidget* parent)
    : QWidget(parent), service_(std::move(service)), scope_(std::move(scope)),
      student_(std::move(student)), type_(type) {
    // Tests the member, not the parameter: the parameter was moved from above and is empty by now.
    if (!service_)
        throw std::invalid_argument("the review page needs the report management service");
    setObjectName(QStringLiteral("ReportReviewDevPage"));
    ui::opensInLanguage(this, languageCode);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    // Opened over another screen; back returns there.
    auto* header = new QHBoxLayout;
    back_ =
        new QPushButton(reportWorkspaceText("back", support::CopyLookup::afrikaansFor(this)), this);
    back_->setObjectName(QStringLiteral("review-dev-back"));
    connect(back_, &QPushButton::clicked, this, [this] {
        if (app::Navigator* navigator = app::Navigator::of(this))
            navigator->pop();
    });
    header->addWidget(back_);
    auto* title = new QLabel(label(type_) + QStringLiteral(" \u00b7 ") + student_.name(), this);
    title->setObjectName(QStringLiteral("review-dev-title"));
    ui::setTextSize(title, 16);
    header->addWidget(title, 1);
    column->addLayout(header);
    outcome_ = new QLabel(this);
    outcome_->setObjectName(QStringLiteral("review-dev-outcome"));
    outcome_->setWordWrap(true);
    ui::setRole(outcome_, "muted");
    column->addWidget(outcome_);
    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut instead.
    again_ = new QPushButton(QStringLiteral("View && Edit"), this);
    again_->setObjectName(QStringLiteral("review-dev-open"));
    connect(again_, &QPushButton::clicked, this, &ReportReviewDevPage::openReview);
    column->addWidget(again_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

ReportReviewDevPage::~ReportReviewDevPage() = default;

ReportStudent ReportReviewDevPage::studentOf(const QVariantMap& options) {
    return ReportStudent::fromRow(options.value(QStringLiteral("studentData")).toMap());
}

// A missing "type" and one that reportTypeFromWire() cannot turn into a type both end as a reading
// report, so the page opens instead of failing.
ManagedReportType ReportReviewDevPage::typeOf(const QVariantMap& options) {
    return reportTypeFromWire(options.value(QStringLiteral("type")).toString())
        .value_or(ManagedReportType::reading);
}

void ReportReviewDevPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets this event each time it is shown, also after being hidden for a while; only
    // the first one may open the dialog unasked.
    if (opened_)
        return;
    opened_ = true;
    // Over the page once it is on screen.
    QTimer::singleShot(0, this, &ReportReviewDevPage::openReview);
}

void ReportReviewDevPage::openReview() {
    // The queued first opening and a click can both arrive here, and the second must not put
    // another dialog over the first.
    if (open_)
        return;
    ui::runOn(this, review());
}

// A record with a known id takes the old one's place, so a report that is submitted and then
// shared leaves one entry in the list, not two.
void ReportReviewDevPage::remember(const ReportCardRecord& record) {
    for (ReportCardRecord& r : saved_)
        if (r.id == record.id) {
            r = record;
            record_ = record;
            return;
        }
    saved_.append(record);
    record_ = record;
}

async::OwnedTask ReportReviewDevPage::review() {
    open_ = true;
    again_->setEnabled(false);
    back_->setEnabled(false);
    ReportReviewInputs in;
    in.student = student_;
    in.type = type_;
    in.service = service_;
    in.saved = saved_;
    // Can run more than once per dialog, after the submit and again after the share, so the list
    // is current even when a later step fails.
    in.replace = [this](const ReportCardRecord& record) { remember(record); };
    in.scope = scope_;
    auto showing = showReportReviewDialog(this, std::move(in));
    const std::optional<bool> done = co_await std::move(showing);
    open_ = false;
    again_->setEnabled(true);
    back_->setEnabled(true);
    // showReportReviewDialog() answers true or nothing, never false, so it is enough to test for a
    // value.
    QString line = done ? QStringLiteral("The report was submitted.")
                        : QStringLiteral("The review was closed.");
    // For id 12, status "ready", approved, not shared and revision 3 this adds " Latest record: 12
    // (ready, approved, revision 3)".
    if (record_)
        line += QStringLiteral(" Latest record: ") + record_->id + QStringLiteral(" (") +
                record_->status +
                (record_->isApproved() ? QStringLiteral(", approved") : QString()) +
                (record_->visibleToParents ? QStringLiteral(", shared with parents") : QString()) +
                QStringLiteral(", revision ") + QString::number(record_->contentRevision) + u')';
    outcome_->setText(line);
}

void registerReportReviewScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ReportReviewDevPage"), [](const ui::ScreenContext& c,
                                                                     const QVariantMap& o) {
        const auto reports = c.service(kReportCardServices);
        const auto evaluations = c.service(evaluation::kSavedEvaluationServices);
        // The provider wins when there is one; the plain factory is asked only without it, and
        // with neither the pointer stays null.
        std::shared_ptr<evaluation::CorvantaStudentApi> corvanta =
            evaluations->centreEvaluationApiProvider
                ? evaluations->centreEvaluationApiProvider->read()
                : (evaluations->corvantaApi ? evaluations->corvantaApi() : nullptr);
        auto remote = evaluations->remoteApi ? evaluations->remoteApi() : nullptr;
        auto local = evaluations->evaluation ? evaluations->evaluation->localDb() : nullptr;
        auto service = std::make_shared<ReportManagementService>(reportManagementDeps(
            *reports, std::move(corvanta), std::move(remote), std::move(local)));
        return new ReportReviewDevPage(std::move(service), evaluations->scope,
                                       ReportReviewDevPage::studentOf(o),
                                       ReportReviewDevPage::typeOf(o), c.languageCode());
    });
}

} // namespace tessaly::report_cards
