/*
 * Hosts one catch-up section and turns the dashboard controller's state into the inputs of the
 * board that section shows. The section calls back with the workflow rows, and the tab adds the
 * learner index, the scroll controller and the tour keys. The board's actions travel the other
 * way, through callbacks that hold the controller weakly and do nothing once it is gone. The tab
 * itself holds the controller by reference, so the controller must outlive it.
 */
#include "app/screens/affiliated/institution_dashboard/institution_catchup_tab.h"

#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/dashboard/catchup_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learner_pages.h"
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"

#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

// Free functions with their arguments by value: the board may drop the callbacks that started
// them while they wait.
QCoro::Task<void> startClassLesson(QPointer<InstitutionDashboardController> alive,
                                   QVariantMap row) {
    if (!alive || !alive->lessons())
        co_return;
    const QString slug = variantText(row.value(QStringLiteral("student_slug")));
    // The row is reduced to the class lesson's map before the wait, so nothing here reads the
    // board's copy later.
    auto start =
        alive->lessons()->startLessonForStudent(slug, catchup_marks::classLessonMap(row), true);
    co_await std::move(start);
}

QCoro::Task<void> removeLessons(QPointer<InstitutionDashboardController> alive,
                                QList<QVariantMap> rows) {
    if (!alive || !alive->catchupTab())
        co_return;
    auto remove = alive->catchupTab()->removeWorkflowLessons(std::move(rows));
    co_await std::move(remove);
}

} // namespace

InstitutionCatchupTab::InstitutionCatchupTab(
    InstitutionDashboardController& controller,
    std::shared_ptr<const widgets::LearnerComponentServices> learners, CatchupBoardKeys keys,
    QWidget* parent)
    : QWidget(parent), controller_(controller), keys_(std::move(keys)),
      scroll_(new ListScrollController(this)) {
    setObjectName(QStringLiteral("institution-catchup-tab"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    CatchupTab* tab = controller_.catchupTab();
    // Without a catch-up part in the controller the section gets null providers. Its first active
    // flag is read from the state here, because the changed signal reports only later moves.
    section_ = new CentreCatchupSection(
        tab ? tab->providers() : nullptr,
        learners ? *learners : widgets::LearnerComponentServices{}, controller_.args().franchiseId,
        controller_.state().currentTab == kCatchupTab,
        [this](const report_cards::RowsSection& section) { return boardInputs(section); }, this);
    section_->setObjectName(QStringLiteral("institution-catchup-section"));
    box->addWidget(section_);
    connect(&controller_, &InstitutionDashboardController::changed, this, [this] { syncActive(); });
}

void InstitutionCatchupTab::syncActive() {
    const bool active = controller_.state().currentTab == kCatchupTab;
    // The changed signal comes for other state too, so the section is told only when its own flag
    // really flips.
    if (section_->active() != active)
        section_->setActive(active);
}

InstitutionCatchupBoard::Inputs
InstitutionCatchupTab::boardInputs(const report_cards::RowsSection& section) {
    InstitutionCatchupBoard::Inputs in;
    in.section = section;
    in.scrollController = scroll_;
    // The index is made again on each call, from the students the state holds at that moment.
    in.studentsBySlug = catchup_marks::learnerIndex(controller_.state().students);
    QPointer<InstitutionDashboardController> alive(&controller_);
    in.onRefresh = [alive](bool force) {
        if (alive)
            alive->invalidateCatchupTabProviders(force);
    };
    in.onStartClassLesson = [alive](QVariantMap row) {
        return startClassLesson(alive, std::move(row));
    };
    in.onOpenReport = [alive](QString slug) {
        if (alive)
            openReportCardBySlug(*alive, slug);
    };
    in.onOpenStudentDashboard = [alive](QString slug) {
        return openStudentDashboardBySlug(alive, std::move(slug));
    };
    in.onRemoveLessons = [alive](QList<QVariantMap> rows) {
        return removeLessons(alive, std::move(rows));
    };
    in.keys = keys_;
    return in;
}

} // namespace tessaly::institution
