/*
 * Shows one student's Corvanta evaluations above a list of saved reports, and opens pages to view,
 * edit or create one. A load runs through beginLoad(), fetchIndex() and applyLoad(), and its
 * number from counter_ lets a late answer be dropped. The fields hold the state, and rebuild()
 * draws the page from them after each change. Because the account or the student can change during
 * a wait, the coroutines check both again before acting further. A dialog function at the end
 * places the same widget on a modal layer and turns the way it was closed into a result.
 */
#include "app/screens/evaluation/centre_student_evaluations.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/evaluation_report_list.h"
#include "app/screens/evaluation/student_evaluation_detail.h"
#include "app/screens/evaluation/student_evaluation_editor.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::evaluation {

namespace {

const QString kCentreStudentEvaluationsLog = QStringLiteral("evaluation.centre");

} // namespace

// Missing fields are skipped together with their separator. Speed 180, comprehension 75 and
// language "afrikaans" without a creation date give "180 WPM · 75% comprehension · Afrikaans";
// with nothing known the result is empty.
QString CentreStudentEvaluations::rowSubtitle(const StudentEvaluation& e) {
    QStringList parts;
    if (e.createdAt)
        parts << *e.createdAt;
    if (const auto speed = e.fieldText(QStringLiteral("speed_reading")))
        parts << *speed + QStringLiteral(" WPM");
    if (const auto comprehension = e.fieldText(QStringLiteral("comprehension")))
        parts << *comprehension + QStringLiteral("% comprehension");
    // A missing language equals neither word, so it adds nothing, just like a value other than
    // these two.
    const auto language = e.fieldText(QStringLiteral("language"));
    if (language == u"afrikaans")
        parts << QStringLiteral("Afrikaans");
    else if (language == u"english")
        parts << QStringLiteral("English");
    return parts.join(QStringLiteral(" · "));
}

// Services are required, and the check comes before their first use. The widget then draws itself
// before the first load, so something is on screen even when _load() stops at once because the
// scope is no longer current.
CentreStudentEvaluations::CentreStudentEvaluations(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)) {
    if (!args_.services)
        throw std::invalid_argument("the centre's evaluations need their services");
    setObjectName(QStringLiteral("CentreStudentEvaluations"));
    // Must exist before the signal is connected and before rebuild(), because current()
    // dereferences it.
    scope_ = std::make_unique<EvaluationScope>(args_.services->scope);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &CentreStudentEvaluations::scopeChanged);
    rebuild();
    async::detach(kCentreStudentEvaluationsLog, _load());
}

// Defined here, where EvaluationScope is a complete type, since the unique_ptr needs that to
// delete it.
CentreStudentEvaluations::~CentreStudentEvaluations() = default;

// accountChanged_ is a latch: once scopeChanged() sets it, nothing here clears it. The widget
// stays closed even if the scope were to report itself current again.
bool CentreStudentEvaluations::current() const {
    return !accountChanged_ && scope_->current();
}

// A client passed in the arguments is used as is; otherwise one is taken from the services on
// first need and kept for later calls.
std::shared_ptr<CorvantaStudentApi> CentreStudentEvaluations::client() {
    if (!args_.api)
        args_.api = args_.services->corvantaApi();
    return args_.api;
}

// The same id means only the name may have changed, so the list and the number of visible rows
// stay. Another id drops the old list before anything is drawn, so one student's rows never stand
// under another's name. A load still running for the old student is outnumbered by the new one and
// ignored.
void CentreStudentEvaluations::setStudent(QString studentId, QString displayName) {
    // Compare before the move below, which overwrites the old id.
    const bool other = studentId != args_.studentId;
    args_.studentId = std::move(studentId);
    args_.displayName = std::move(displayName);
    if (!other) {
        rebuild();
        return;
    }
    index_.reset();
    visible_ = kPage;
    rebuild();
    async::detach(kCentreStudentEvaluationsLog, _load());
}

// A revision that leaves this scope current is ignored, as are further signals after the first
// real change.
void CentreStudentEvaluations::scopeChanged() {
    if (accountChanged_ || scope_->current())
        return;
    accountChanged_ = true;
    // Makes a running load out of date. Its answer will be dropped without touching loading_, so
    // that flag has to be cleared here too.
    ++counter_;
    index_.reset();
    loading_ = false;
    error_ = CorvantaStudentApi::kAccountChanged;
    rebuild();
}

// Ignoring the call during a load keeps repeated presses from stacking requests. After a page
// closes, _open() starts _load() directly and is not held back by this test.
void CentreStudentEvaluations::reload() {
    if (!loading_ && current())
        async::detach(kCentreStudentEvaluationsLog, _load());
}

// What one load of the index gave.
struct CentreIndexLoad {
    // Stays empty on failure, which tells applyLoad() to keep the list it already has.
    std::optional<EvaluationIndex> index;
    std::optional<QString> failure;
};

namespace {

// A free coroutine with its arguments by value: its frame holds the client and the id, so neither
// depends on the widget's fields during the wait. Failures of the request come back as a text to
// show, not as an exception to the caller.
QCoro::Task<CentreIndexLoad> fetchIndex(std::shared_ptr<CorvantaStudentApi> api, QString slug) {
    CentreIndexLoad out;
    try {
        // The call is inside the try as well as the wait, so an exception thrown while starting
        // the request is handled the same way.
        auto listing = api->list(slug);
        out.index = co_await std::move(listing);
    } catch (const StudentApiFailure& f) {
        // This failure carries a status and a code, from which a specific message is chosen. Other
        // exceptions are logged and get the general text below.
        out.failure = evaluationActionMessage(f.statusCode(), f.code());
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] centre list failed: ") +
                 logErrorText(std::current_exception()));
        out.failure = QStringLiteral("Evaluations could not refresh. Saved reports remain in the "
                                     "Centre evaluation history.");
    }
    co_return out;
}

} // namespace

// Returns the number the caller must hand to applyLoad(). If counter_ is 4, this load gets 5; a
// second one started meanwhile gets 6, and answer 5 is then dropped. The old index is kept, so its
// rows stay visible under the progress bar.
int CentreStudentEvaluations::beginLoad() {
    const int mine = ++counter_;
    loading_ = true;
    error_.reset();
    rebuild();
    return mine;
}

// A stale answer returns without clearing loading_, because that flag now belongs to the newer
// load or was already cleared by scopeChanged().
void CentreStudentEvaluations::applyLoad(int mine, CentreIndexLoad loaded) {
    // Only the latest load of the current scope lands.
    if (!current() || counter_ != mine)
        return;
    // Replaced only on success, so after a failed refresh the earlier rows stay on screen together
    // with the error.
    if (loaded.index)
        index_ = std::move(loaded.index);
    // Assigned in both cases: a success carries no failure text and so leaves the error empty.
    error_ = loaded.failure;
    loading_ = false;
    rebuild();
}

async::OwnedTask CentreStudentEvaluations::_load() {
    if (!current())
        co_return;
    const int mine = beginLoad();
    // The id is copied into the request here, so a setStudent() during the wait cannot change
    // which student is asked for.
    auto fetch = fetchIndex(client(), args_.studentId);
    CentreIndexLoad loaded = co_await std::move(fetch);
    applyLoad(mine, std::move(loaded));
}

// Needs no request, since the whole index is already held. visible_ may grow past the number of
// items; rebuild() limits it.
void CentreStudentEvaluations::showMore() {
    visible_ += kPage;
    rebuild();
}

// The range is checked again because the list may have changed since the row was made. The item is
// passed by value, so the page keeps its own copy when a later load replaces index_.
void CentreStudentEvaluations::open(int i) {
    if (index_ && i >= 0 && i < index_->items.size())
        async::detach(kCentreStudentEvaluationsLog, _open(index_->items[i]));
}

// Opens one evaluation, waits until its page closes and then loads the list again, as the page may
// have changed the evaluation.
async::OwnedTask CentreStudentEvaluations::_open(StudentEvaluation evaluation) {
    if (!current())
        co_return;
    // Kept for comparison after the wait, when args_.studentId may already name another student.
    const QString slug = args_.studentId;
    app::Navigator* nav = pageNavigator(this);
    if (!nav)
        co_return;
    StudentEvaluationDetail::Args detail;
    detail.services = args_.services;
    detail.api = client();
    detail.studentSlug = slug;
    detail.displayName = args_.displayName;
    detail.evaluation = evaluation;
    detail.grade = index_ ? index_->grade : std::nullopt;
    detail.gradeLabel = index_ ? index_->gradeLabel() : QString();
    // Lives in the coroutine's frame, so the layer stays aside through the whole wait below and
    // returns when the coroutine ends.
    const LayerAside aside(this);
    // The lambda holds its own copy of the arguments, so building the page does not depend on this
    // local variable.
    const app::RouteHandle shown =
        nav->push([detail] { return new StudentEvaluationDetail(detail); },
                  QStringLiteral("Corvanta evaluation"));
    auto closed = shown.result();
    co_await std::move(closed);
    // If the student was switched meanwhile, setStudent() has already started the right load and
    // nothing is needed here.
    if (current() && args_.studentId == slug)
        async::detach(kCentreStudentEvaluationsLog, _load());
}

void CentreStudentEvaluations::enterFirst() {
    async::detach(kCentreStudentEvaluationsLog, _new());
}

// Creates the first evaluation in the editor, refreshes the list and then opens the new
// evaluation's page. It stops early without an index or a grade, since the editor's arguments
// dereference both.
async::OwnedTask CentreStudentEvaluations::_new() {
    if (!current() || !index_ || !index_->grade)
        co_return;
    app::Navigator* nav = pageNavigator(this);
    if (!nav)
        co_return;
    const QString slug = args_.studentId;
    StudentEvaluationEditor::Args editor;
    editor.api = client();
    editor.scope = args_.services->scope;
    editor.studentSlug = slug;
    editor.displayName = args_.displayName;
    editor.grade = *index_->grade;
    editor.gradeLabel = index_->gradeLabel();
    // Declared outside the block so that the editor's result outlives the layer guard.
    QVariant result;
    {
        // Only while the editor is open: the detail opened after it steps the layer aside
        // itself, and would be covered when this one brought it back.
        const LayerAside aside(this);
        const app::RouteHandle shown =
            nav->push([editor] { return new StudentEvaluationEditor(editor); },
                      QStringLiteral("First Corvanta evaluation"));
        auto closed = shown.result();
        result = co_await std::move(closed);
    }
    // A result that holds no evaluation means there is nothing to show, for example when the page
    // closed without giving one.
    if (!result.canConvert<StudentEvaluation>() || !current() || args_.studentId != slug)
        co_return;
    // The load is awaited here instead of being detached through _load(), because _open() reads
    // the grade from index_ and should find the refreshed one. If the refresh fails, the
    // evaluation still opens with the index held before.
    const int mine = beginLoad();
    auto fetch = fetchIndex(client(), slug);
    CentreIndexLoad loaded = co_await std::move(fetch);
    applyLoad(mine, std::move(loaded));
    // The second wait gave the account and the student another chance to change, so both are
    // tested once more.
    if (current() && args_.studentId == slug)
        async::detach(kCentreStudentEvaluationsLog, _open(result.value<StudentEvaluation>()));
}

// The callback is optional, and without it the press does nothing. In the dialog below it closes
// the layer with an answer of 1.
void CentreStudentEvaluations::recordAssessment() {
    if (current() && args_.onRecordAssessment)
        args_.onRecordAssessment();
}

// Throws away the upper part and draws it anew from the fields. The saved reports live in a
// separate widget, so they are not rebuilt with each progress or error change.
void CentreStudentEvaluations::rebuild() {
    if (content_) {
        // Often reached from a click on a button inside content_, such as "More evaluations".
        // Deleting at once would destroy the sender during its own signal, so the old widget is
        // hidden now and deleted from the event loop.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("centre-evaluations-content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Position 0 keeps this part above the saved reports, which are appended to the same layout
    // and may already be there.
    layout_->insertWidget(0, content_);
    const bool now = current();
    if (!now) {
        column->addWidget(wrapped(CorvantaStudentApi::kAccountChanged, content_,
                                  QStringLiteral("centre-evaluations-account")));
        // After an account change the saved reports go as well, leaving only the notice. Clearing
        // the slug with them keeps it in step with the list it describes.
        if (savedScope_) {
            savedScope_->hide();
            savedScope_->deleteLater();
            savedScope_ = nullptr;
            savedList_ = nullptr;
            savedListSlug_.clear();
        }
        return;
    }
    QLabel* name = wrapped(args_.displayName, content_, QStringLiteral("centre-evaluations-name"));
    QFont nf = name->font();
    nf.setBold(true);
    nf.setPointSizeF(14);
    name->setFont(nf);
    column->addWidget(name);
    if (index_ && !index_->gradeLabel().isEmpty())
        column->addWidget(wrapped(QStringLiteral("School grade: ") + index_->gradeLabel(), content_,
                                  QStringLiteral("centre-evaluations-grade")));
    column->addWidget(wrapped(
        QStringLiteral("Evaluations already in Corvanta. Open any report to view or edit its "
                       "results. Your saved Tessaly assessments are listed separately below."),
        content_));
    column->addWidget(wrapped(
        QStringLiteral("Tessaly can currently add only the student’s first Corvanta evaluation. "
                       "Later assessments can be saved in Tessaly, but cannot be sent as a second "
                       "Corvanta report. Choose an existing report to update with the new results. "
                       "You can edit any existing report for this student. Your saved Tessaly "
                       "assessments stay in your history."),
        content_));
    auto* buttons = new QHBoxLayout;
    // Offered only when the index is known and empty. Before a first successful load it is not
    // known whether the student already has evaluations.
    if (index_ && index_->items.isEmpty()) {
        auto* first =
            new QPushButton(QStringLiteral("＋  Enter first Corvanta evaluation"), content_);
        first->setObjectName(QStringLiteral("centre-evaluations-first"));
        // An error disables the button even with an empty list, because that list may be out of
        // date. The grade is needed by _new().
        first->setEnabled(!loading_ && !error_ && index_->grade.has_value());
        connect(first, &QPushButton::clicked, this, &CentreStudentEvaluations::enterFirst);
        buttons->addWidget(first);
    }
    auto* refresh = new QPushButton(QStringLiteral("⟳  Refresh evaluations"), content_);
    refresh->setObjectName(QStringLiteral("centre-evaluations-refresh"));
    // Only a running load blocks this button, so a failed one can be tried again.
    refresh->setEnabled(!loading_);
    connect(refresh, &QPushButton::clicked, this, &CentreStudentEvaluations::reload);
    buttons->addWidget(refresh);
    auto* record = new QPushButton(QStringLiteral("☑  Record an assessment in Tessaly"), content_);
    record->setObjectName(QStringLiteral("centre-evaluations-record"));
    connect(record, &QPushButton::clicked, this, &CentreStudentEvaluations::recordAssessment);
    buttons->addWidget(record);
    buttons->addStretch(1);
    column->addLayout(buttons);
    if (loading_) {
        auto* bar = new QProgressBar(content_);
        bar->setObjectName(QStringLiteral("centre-evaluations-progress"));
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        column->addWidget(bar);
    }
    if (error_) {
        QLabel* error = wrapped(*error_, content_, QStringLiteral("centre-evaluations-error"));
        error->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold;"));
        error->setAccessibleDescription(QStringLiteral("live"));
        column->addWidget(error);
    }
    if (index_ && !index_->grade)
        column->addWidget(wrapped(QStringLiteral("Refresh the student’s school grade before "
                                                 "creating or editing an evaluation."),
                                  content_, QStringLiteral("centre-evaluations-grade-hint")));
    if (!loading_ && !error_ && index_ && index_->items.isEmpty())
        column->addWidget(wrapped(QStringLiteral("No evaluations yet."), content_,
                                  QStringLiteral("centre-evaluations-none")));
    if (index_) {
        // With 23 items and visible_ at 10, ten rows and the "More evaluations" button appear.
        // With visible_ at 40, all 23 are shown and the button is left out.
        const int shown = std::min<int>(visible_, int(index_->items.size()));
        for (int i = 0; i < shown; ++i) {
            const StudentEvaluation& e = index_->items[i];
            auto* row = new QPushButton(content_);
            row->setObjectName(QStringLiteral("centre-evaluations-row"));
            row->setProperty("title", e.name);
            const QString subtitle = rowSubtitle(e);
            row->setProperty("subtitle", subtitle);
            // Without a subtitle the arrow stays on the title's line.
            row->setText(e.name + (subtitle.isEmpty() ? QString() : u'\n' + subtitle) +
                         QStringLiteral("   ›"));
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; "
                                              "border: 1px solid #dde3ea; border-radius: 10px; "
                                              "background: white; color: #0f172a; }"));
            // The index is captured by value. It matches the list because each change of index_ in
            // this class is followed by a rebuild, and open() checks the range anyway.
            connect(row, &QPushButton::clicked, this, [this, i] { open(i); });
            column->addWidget(row);
        }
        if (index_->items.size() > visible_) {
            auto* more = new QPushButton(QStringLiteral("More evaluations"), content_);
            more->setObjectName(QStringLiteral("centre-evaluations-more"));
            connect(more, &QPushButton::clicked, this, &CentreStudentEvaluations::showMore);
            column->addWidget(more);
        }
    }
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #dde3ea;"));
    column->addWidget(divider);
    QLabel* heading = wrapped(QStringLiteral("Saved evaluation reports"), content_);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(13);
    heading->setFont(hf);
    column->addWidget(heading);

    // Taken from the loaded index, not from args_.studentId, so it is empty until a load succeeds.
    // When setStudent() drops the index, the other student's saved reports disappear in the same
    // rebuild.
    const QString slug = index_ && index_->slug ? *index_->slug : QString();
    if (slug.isEmpty())
        column->addWidget(wrapped(QStringLiteral("Saved reports remain available in the existing "
                                                 "Centre evaluation history."),
                                  content_, QStringLiteral("centre-evaluations-history")));
    // The saved list stays while its slug does; a new slug builds it from scratch.
    if (slug != savedListSlug_ || slug.isEmpty()) {
        // Hidden first because deleteLater() leaves the widget alive until control returns to the
        // event loop.
        if (savedScope_) {
            savedScope_->hide();
            savedScope_->deleteLater();
        }
        savedScope_ = nullptr;
        savedList_ = nullptr;
        // Remembered even when empty, so the next rebuild can tell whether the list still fits the
        // student.
        savedListSlug_ = slug;
        if (!slug.isEmpty()) {
            EvaluationReportList::Config config;
            config.studentId = slug;
            config.showStudentNames = false;
            config.canonicalOnly = true;
            config.useDashboardPalette = true;
            auto* holder = new QWidget;
            auto* holderLayout = new QVBoxLayout(holder);
            holderLayout->setContentsMargins(0, 0, 0, 0);
            auto* scope =
                new shared::DashboardViewScope(shared::DashboardViewMode::classic, holder, this);
            savedList_ = new EvaluationReportList(args_.services, config, holder);
            holderLayout->addWidget(savedList_);
            savedScope_ = scope;
            // Appended at the end of the layout, which places it below content_.
            layout_->addWidget(scope);
        }
    }
}

// ---- the dialog -------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> showCentreStudentEvaluations(
    QWidget* context, std::shared_ptr<const SavedEvaluationServices> services,
    std::shared_ptr<CorvantaStudentApi> client, QString displayName, QString studentId) {
    // Completes with true when the user chooses to record an assessment and with an empty value
    // otherwise; false is never returned.
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("centre-evaluations-dialog"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Evaluations"), card);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(17);
    title->setFont(tf);
    auto* close = new QToolButton(card);
    close->setObjectName(QStringLiteral("centre-evaluations-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close evaluations"));
    header->addWidget(title, 1);
    header->addWidget(close);
    column->addLayout(header);
    auto* layer = new EvaluationCardLayer(context, evaluationDialogOptions(false), card, 1000);
    // The handlers below can outlive the layer. The guarded pointer turns null when the layer is
    // destroyed, and each handler tests it before use.
    QPointer<EvaluationCardLayer> l(layer);
    CentreStudentEvaluations::Args args;
    args.services = std::move(services);
    args.studentId = std::move(studentId);
    args.displayName = std::move(displayName);
    args.api = std::move(client);
    // The answer 1 stands for recording an assessment, while the close button finishes with no
    // answer. The check after the wait depends on this difference.
    args.onRecordAssessment = [l] {
        if (l)
            l->finish(1);
    };
    // The arguments must be complete by now, as the constructor checks the services and starts the
    // first load.
    column->addWidget(new CentreStudentEvaluations(std::move(args), card));
    QObject::connect(close, &QToolButton::clicked, layer, [l] {
        if (l)
            l->finish(std::nullopt);
    });
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(wait);
    std::optional<bool> result;
    if (answer == std::optional<int>(1))
        result = true;
    co_return result;
}

} // namespace tessaly::evaluation
