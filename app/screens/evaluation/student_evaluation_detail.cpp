/*
 * Shows one remote evaluation of a learner and lets the user refresh, edit or delete it and open
 * its PDF reports. User actions start coroutines that change a few state members and then call
 * rebuild(), which redraws the page from those members. The page opens with the listed name, loads
 * the full evaluation straight away, and takes later versions from a refresh or from the editor's
 * result. A scope guard ties it to the account it was opened under, so work that resumes after an
 * await checks current() before it changes state. Closing hands a boolean back through the
 * navigator.
 */
#include "app/screens/evaluation/student_evaluation_detail.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/section_widgets.h"
#include "app/screens/evaluation/student_evaluation_editor.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/widgets/parent_document_preview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::evaluation {

namespace {

const QString kStudentEvaluationDetailLog = QStringLiteral("evaluation.detail");

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// hold an exception, because rethrowing a null one is undefined; both callers pass
// std::current_exception() from inside a handler.
QString failureText(std::exception_ptr error, const QString& otherwise) {
    try {
        std::rethrow_exception(error);
    } catch (const StudentApiFailure& f) {
        return evaluationActionMessage(f.statusCode(), f.code());
    } catch (...) {
        // Any other failure takes the given text.
    }
    return otherwise;
}

// A report Corvanta made, shown with its print and share actions until the page is left.
QWidget* reportPreviewPage(const QString& label, const EvaluationReportBinaryResult& file,
                           std::shared_ptr<report_cards::ReportCardFileService> files) {
    // Created without a parent: _report() returns it from the factory it gives to
    // Navigator::push().
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("evaluation-report-preview"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const section_widgets::PageBar bar = section_widgets::pageBar(
        QStringLiteral("evaluation-report"), QStringLiteral("Back"), label, page);
    QToolButton* back = bar.back;
    column->addWidget(bar.bar);
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        // Looked up at click time, because the page has not been pushed while it is being built.
        // The pop ends the route that _report() is waiting on, and that in turn frees the report
        // buttons.
        if (auto* nav = app::Navigator::of(page))
            nav->pop();
    });
    widgets::ParentDocumentPreview::Inputs in;
    in.title = file.fileName;
    in.kind = QStringLiteral("report");
    in.file = report_cards::ReportCardBinaryFile{file.fileName, file.bytes};
    in.fileService = std::move(files);
    // Nothing is marked read for a centre's report.
    in.onViewed = []() -> QCoro::Task<void> { co_return; };
    auto* preview = new widgets::ParentDocumentPreview(std::move(in), page);
    column->addWidget(preview, 1);
    return page;
}

} // namespace

// The order here is the button order. The first string is sent as the report kind and ends the
// button's object name; the second is the button text and the preview's title. The list is static,
// so the returned reference stays valid.
const QList<std::pair<QString, QString>>& StudentEvaluationDetail::reports() {
    static const QList<std::pair<QString, QString>> kinds{
        {QStringLiteral("evaluation-report"), QStringLiteral("Evaluation report")},
        {QStringLiteral("reading-report"), QStringLiteral("Reading report")},
        {QStringLiteral("reading-skills-test"), QStringLiteral("Reading skills test")}};
    return kinds;
}

StudentEvaluationDetail::StudentEvaluationDetail(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)) {
    // Checked before anything else because the scope guard below reads args_.services.
    if (!args_.services || !args_.api)
        throw std::invalid_argument("the evaluation detail needs its services and client");
    setObjectName(QStringLiteral("StudentEvaluationDetail"));
    scope_ = std::make_unique<EvaluationScope>(args_.services->scope);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const section_widgets::PageBar bar =
        section_widgets::pageBar(QStringLiteral("detail"), QStringLiteral("Back to evaluations"),
                                 QStringLiteral("Corvanta evaluation"), this);
    back_ = bar.back;
    column->addWidget(bar.bar);
    connect(back_, &QToolButton::clicked, this, &StudentEvaluationDetail::back);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    auto* page = new QWidget;
    auto* form = new QVBoxLayout(page);
    form->setContentsMargins(20, 16, 20, 24);
    form->setSpacing(10);
    QLabel* who = wrapped(args_.displayName, page, QStringLiteral("detail-student"));
    QFont wf = who->font();
    wf.setBold(true);
    wf.setPointSizeF(14);
    who->setFont(wf);
    form->addWidget(who);
    name_ = wrapped(args_.evaluation.name, page, QStringLiteral("detail-name"));
    form->addWidget(name_);
    form->addWidget(wrapped(
        QStringLiteral("This report is already in Corvanta. You can edit its scores here. Saving "
                       "changes updates this report; it does not create another evaluation."),
        page));
    progress_ = new QProgressBar(page);
    progress_->setObjectName(QStringLiteral("detail-progress"));
    // A range of 0 to 0 turns QProgressBar into a busy indicator, as a load has no measurable
    // length.
    progress_->setRange(0, 0);
    progress_->setMaximumHeight(4);
    progress_->setTextVisible(false);
    form->addWidget(progress_);
    errorLabel_ = wrapped(QString(), page, QStringLiteral("detail-error"));
    errorLabel_->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold;"));
    errorLabel_->setAccessibleDescription(QStringLiteral("live"));
    form->addWidget(errorLabel_);
    // An empty host for the evaluation's values. rebuild() replaces what is inside it, while the
    // labels, the refresh button and the scroll area around it live as long as the page.
    body_ = new QWidget(page);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(10);
    form->addWidget(body_);
    refresh_ = new QPushButton(QStringLiteral("Refresh evaluation"), page);
    refresh_->setObjectName(QStringLiteral("detail-refresh"));
    connect(refresh_, &QPushButton::clicked, this, &StudentEvaluationDetail::refresh);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(refresh_);
    refreshRow->addStretch(1);
    form->addLayout(refreshRow);
    form->addStretch(1);
    scroll->setWidget(page);

    // Sits outside the scroll area, so Edit and Delete stay in view however long the evaluation
    // is.
    bottomBar_ = new QFrame(this);
    bottomBar_->setObjectName(QStringLiteral("detail-bottom-bar"));
    bottomBar_->setStyleSheet(QStringLiteral("QFrame#detail-bottom-bar { background: white; "
                                             "border-top: 1px solid #dde3ea; }"));
    auto* bottom = new QHBoxLayout(bottomBar_);
    bottom->setContentsMargins(16, 8, 16, 8);
    editButton_ = new QPushButton(QStringLiteral("✎  Edit this Corvanta evaluation"), bottomBar_);
    editButton_->setObjectName(QStringLiteral("detail-edit"));
    deleteButton_ = new QPushButton(bottomBar_);
    deleteButton_->setObjectName(QStringLiteral("detail-delete"));
    connect(editButton_, &QPushButton::clicked, this, &StudentEvaluationDetail::edit);
    connect(deleteButton_, &QPushButton::clicked, this, &StudentEvaluationDetail::remove);
    bottom->addWidget(editButton_);
    bottom->addWidget(deleteButton_);
    bottom->addStretch(1);
    column->addWidget(bottomBar_);

    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &StudentEvaluationDetail::scopeChanged);
    rebuild();
    // Started directly and not through refresh(), which does nothing while loading_ is true, and
    // loading_ starts out true.
    async::detach(kStudentEvaluationDetailLog, _load());
}

// Defined here because the header only forward-declares EvaluationScope, and the unique_ptr needs
// the complete type to destroy it.
StudentEvaluationDetail::~StudentEvaluationDetail() = default;

// The condition for changing state or drawing active controls. It turns false once the page is
// closing or the account has changed, so a coroutine that resumes late leaves the page as it is.
bool StudentEvaluationDetail::current() const {
    return !closing_ && !accountChanged_ && scope_->current();
}

// Runs on each revision signal but acts once, and only when this page's own scope is no longer
// current. It drops the loaded evaluation, so rebuild() empties the body and hides the bottom bar,
// leaving the error text.
void StudentEvaluationDetail::scopeChanged() {
    if (accountChanged_ || scope_->current())
        return;
    accountChanged_ = true;
    evaluation_.reset();
    // Reset here because a load still in progress will find current() false and skip its own
    // reset.
    loading_ = false;
    error_ = CorvantaStudentApi::kAccountChanged;
    rebuild();
}

void StudentEvaluationDetail::refresh() {
    if (!loading_)
        async::detach(kStudentEvaluationDetailLog, _load());
}

// Reads the full evaluation from the server. On success it replaces evaluation_ and clears the
// error; on failure it sets only the error, so values loaded earlier stay on screen below the
// message.
async::OwnedTask StudentEvaluationDetail::_load() {
    if (!current())
        co_return;
    loading_ = true;
    rebuild();
    // The local shared_ptr keeps the client alive in the coroutine for as long as the request
    // runs.
    std::shared_ptr<CorvantaStudentApi> api = args_.api;
    try {
        auto show = api->show(args_.studentSlug, args_.evaluation.evaluationSlug);
        StudentEvaluation loaded = co_await std::move(show);
        if (current()) {
            evaluation_ = std::move(loaded);
            error_.reset();
        }
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[evaluation] detail read failed: ") + logErrorText(e));
        if (current())
            error_ = failureText(e, QStringLiteral("Evaluation details could not be refreshed."));
    }
    if (current()) {
        loading_ = false;
        rebuild();
    }
}

// A kind that is not in reports() is ignored without a message.
void StudentEvaluationDetail::openReport(const QString& kind) {
    for (const auto& [k, label] : reports()) {
        if (k == kind) {
            async::detach(kStudentEvaluationDetailLog, _report(k, label));
            return;
        }
    }
}

// Downloads one report as a PDF and shows it on a pushed page. Kind and label are taken by value,
// so the coroutine owns them across its awaits. Only one report can be in progress, since a second
// call returns while reportLoading_ is set.
async::OwnedTask StudentEvaluationDetail::_report(QString kind, QString label) {
    if (!current() || !evaluation_ || reportLoading_)
        co_return;
    reportLoading_ = kind;
    error_.reset();
    rebuild();
    // Copied before the await: scopeChanged() may reset evaluation_ while the download is running.
    const QString slug = evaluation_->evaluationSlug;
    try {
        std::shared_ptr<EvaluationRemoteApi> remote = args_.services->remoteApi();
        auto fetch = remote->downloadEvaluationReportBytes(slug, kind, QStringLiteral("pdf"));
        const EvaluationReportBinaryResult file = co_await std::move(fetch);
        if (!current())
            co_return;
        if (app::Navigator* nav = app::Navigator::of(this)) {
            std::shared_ptr<report_cards::ReportCardFileService> files = args_.services->files;
            const app::RouteHandle shown = nav->push(
                [label, file, files] { return reportPreviewPage(label, file, files); }, label);
            // Waits until the preview is left, so reportLoading_ stays set and the report buttons
            // stay disabled during the whole visit, not just the download.
            auto closed = shown.result();
            co_await std::move(closed);
        }
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[evaluation] report preview failed: ") + logErrorText(e));
        if (current()) {
            // Only a download exception carries an HTTP status. For other failures the status
            // stays empty and evaluationReportMessage() picks its text without one.
            std::optional<int> status;
            try {
                std::rethrow_exception(e);
            } catch (const EvaluationReportDownloadException& d) {
                status = d.statusCode();
            } catch (...) {
                // Any other failure carries no status; it is logged above.
            }
            error_ = evaluationReportMessage(status);
        }
    }
    if (current()) {
        reportLoading_.reset();
        rebuild();
    }
}

void StudentEvaluationDetail::remove() {
    async::detach(kStudentEvaluationDetailLog, _delete());
}

// Asks first, then deletes. The page's state is tested again after the dialog, because the account
// may change or the page may close while the question is open.
async::OwnedTask StudentEvaluationDetail::_delete() {
    if (!current() || deleting_ || !evaluation_)
        co_return;
    auto ask = askEvaluationDialog(
        this, QStringLiteral("detail-delete-ask"), QStringLiteral("Delete evaluation?"),
        QStringLiteral("This removes the report from Corvanta’s evaluation list. Assessments "
                       "saved in Tessaly will stay in your history."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"));
    const std::optional<int> answer = co_await std::move(ask);
    // Answer 1 stands for the second label, "Delete". Answer 0 or no answer leaves the evaluation
    // alone.
    if (answer != std::optional<int>(1) || !current() || !evaluation_)
        co_return;
    deleting_ = true;
    rebuild();
    std::shared_ptr<CorvantaStudentApi> api = args_.api;
    const QString slug = evaluation_->evaluationSlug;
    try {
        auto removing = api->remove(args_.studentSlug, slug);
        co_await std::move(removing);
        if (current()) {
            // Answers true whatever changed_ holds, since the list the user returns to is now out
            // of date. deleting_ is left set because the page is going away.
            close(QVariant(true));
            co_return;
        }
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[evaluation] remote delete failed: ") + logErrorText(e));
        if (current())
            error_ = failureText(e, QStringLiteral("The evaluation could not be deleted."));
    }
    if (current()) {
        deleting_ = false;
        rebuild();
    }
}

void StudentEvaluationDetail::edit() {
    async::detach(kStudentEvaluationDetailLog, _edit());
}

// Opens the editor on a copy of the loaded evaluation and waits for it to close. The grade is
// required because the editor derives each score's maximum from it; rebuild() disables the Edit
// button under the same condition.
async::OwnedTask StudentEvaluationDetail::_edit() {
    if (!current() || !evaluation_ || !args_.grade)
        co_return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        co_return;
    StudentEvaluationEditor::Args editor;
    editor.api = args_.api;
    editor.scope = args_.services->scope;
    editor.studentSlug = args_.studentSlug;
    editor.displayName = args_.displayName;
    editor.grade = *args_.grade;
    editor.gradeLabel = args_.gradeLabel;
    editor.existing = evaluation_;
    const app::RouteHandle opened =
        nav->push([editor] { return new StudentEvaluationEditor(editor); },
                  QStringLiteral("Edit Corvanta evaluation"));
    auto closed = opened.result();
    const QVariant result = co_await std::move(closed);
    // The editor answers with the saved evaluation, or with an invalid QVariant when it is left
    // without saving; the latter cannot convert, so nothing changes here.
    if (result.canConvert<StudentEvaluation>() && current()) {
        // The saved version is shown as returned, without another read. changed_ then makes back()
        // answer true.
        evaluation_ = result.value<StudentEvaluation>();
        changed_ = true;
        rebuild();
    }
}

void StudentEvaluationDetail::back() {
    close(QVariant(changed_));
}

// Pops at most once: a second pop could remove the page underneath. Setting closing_ also makes
// current() false, which stops pending coroutines from updating a page that is leaving.
void StudentEvaluationDetail::close(QVariant result) {
    if (closing_)
        return;
    closing_ = true;
    if (auto* nav = app::Navigator::of(this))
        nav->pop(std::move(result));
}

// Brings every state-dependent widget in line with the members. It keeps no state of its own, so
// code that changes one of those members has to call it afterwards.
void StudentEvaluationDetail::rebuild() {
    const bool now = current();
    name_->setText(evaluation_ ? evaluation_->name : args_.evaluation.name);
    progress_->setVisible(loading_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    refresh_->setEnabled(!loading_ && now);
    // Hidden until a first load succeeds, as edit() and remove() both need a loaded evaluation.
    bottomBar_->setVisible(evaluation_.has_value());
    editButton_->setEnabled(now && args_.grade.has_value() && !deleting_);
    deleteButton_->setText(deleting_ ? QStringLiteral("Deleting…")
                                     : QStringLiteral("🗑  Delete evaluation"));
    deleteButton_->setEnabled(now && !deleting_);

    // The old content may hold the button being clicked: it goes once the click is over.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deleteLater() waits for the event loop, and old and new
            // content would otherwise show together. takeAt() hands over the layout item, which
            // does not own its widget, so the two are released separately.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!evaluation_)
        return;
    auto* content = new QWidget(body_);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    bodyLayout_->addWidget(content);
    const StudentEvaluation& e = *evaluation_;
    // An absent value compares unequal to both names, so it ends as "Not recorded", as does any
    // other language.
    const auto language = e.fieldText(QStringLiteral("language"));
    const QString languageText = language == u"afrikaans" ? QStringLiteral("Afrikaans")
                                 : language == u"english" ? QStringLiteral("English")
                                                          : QStringLiteral("Not recorded");
    layout->addWidget(wrapped(QStringLiteral("Language: ") + languageText, content,
                              QStringLiteral("detail-language")));
    // The grade stored with the evaluation, which is separate from the school grade in args_.
    // Grade 0 has its own wording; grade 3 reads "3".
    if (e.grade)
        layout->addWidget(wrapped(
            QStringLiteral("Assessment grade: ") +
                (*e.grade == 0 ? QStringLiteral("Preschool / Grade R") : QString::number(*e.grade)),
            content, QStringLiteral("detail-grade")));
    for (const QString& group : corvantaFieldGroups()) {
        // Fields without a stored value are left out, and a group with none gets no card. The
        // pointers refer into the list from corvantaFields(), which therefore has to outlive this
        // loop.
        QList<const CorvantaField*> shown;
        for (const CorvantaField& f : corvantaFields())
            if (f.group == group && e.fieldText(f.key))
                shown.append(&f);
        if (shown.isEmpty())
            continue;
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("detail-group"));
        // The cards share one object name for the style sheet; this property tells them apart.
        card->setProperty("group", group);
        card->setStyleSheet(QStringLiteral("QFrame#detail-group { background: white; border: 1px "
                                           "solid #dde3ea; border-radius: 10px; }"));
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(14, 10, 14, 10);
        QLabel* heading = wrapped(group, card);
        QFont hf = heading->font();
        hf.setBold(true);
        heading->setFont(hf);
        rows->addWidget(heading);
        for (const CorvantaField* f : shown) {
            auto* row = new QHBoxLayout;
            row->addWidget(wrapped(f->label, card), 1);
            // The unassessed mark wins over the stored text, so a default 0 is not read as a score
            // the learner earned. Dereferencing fieldText() is valid because `shown` holds only
            // fields that have a value.
            const QString value = e.unassessedFields.contains(f->key)
                                      ? QStringLiteral("Not tested · Corvanta default: 0")
                                      : *e.fieldText(f->key);
            row->addWidget(wrapped(value, card, QStringLiteral("detail-value-") + f->key));
            rows->addLayout(row);
        }
        layout->addWidget(card);
    }
    QLabel* reportsHeading = wrapped(QStringLiteral("Reading reports"), content);
    QFont rf = reportsHeading->font();
    rf.setBold(true);
    rf.setPointSizeF(13);
    reportsHeading->setFont(rf);
    layout->addWidget(reportsHeading);
    layout->addWidget(wrapped(
        QStringLiteral("Open the reports generated by Corvanta for this evaluation. Tessaly "
                       "reports and earlier assessments remain in Saved assessment history."),
        content));
    auto* buttons = new QHBoxLayout;
    for (const auto& [kind, label] : reports()) {
        // An empty reportLoading_ matches no kind. While one report loads, its button changes text
        // and all the report buttons are disabled.
        auto* button =
            new QPushButton(reportLoading_ == kind ? QStringLiteral("Loading report…")
                                                   : QString(QStringLiteral("📄  ") + label),
                            content);
        button->setObjectName(QStringLiteral("detail-report-") + kind);
        button->setEnabled(now && !reportLoading_);
        // The init-capture copies the kind, so the handler does not depend on the loop's binding.
        connect(button, &QPushButton::clicked, this, [this, kind = kind] { openReport(kind); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

} // namespace tessaly::evaluation
