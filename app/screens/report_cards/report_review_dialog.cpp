/*
 * Lets a user check one report of a learner, then submit, share or print it. Loading gathers the
 * saved reports and evaluation sources, settles on one source and its report, and fills the field
 * controls, from which buildSubmission() later makes what is sent. Lesson results flow into the
 * same controls until a value is typed by hand. Widgets take their state from shared flags through
 * refresh(), so code that changes a flag must call it. An account change can come during a wait,
 * so the tasks test for it again before they use what they fetched.
 */
#include "app/screens/report_cards/report_review_dialog.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/screens/evaluation/student_evaluation_editor.h"
#include "app/screens/report_cards/reading_report_editor.h"
#include "app/screens/report_cards/report_field_controls.h"
#include "app/screens/report_cards/report_review_copy.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_task.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"
#include "app/widgets/parent_document_preview.h"
#include "app/widgets/pdf_printing.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::report_cards {

namespace {

const QString kReviewLog = QStringLiteral("[report-review] ");
// Text of the exception from check() and checker(). What the user reads after an account change is
// the translated row set by _scopeChanged().
const QString kReviewAccountChanged =
    QStringLiteral("The active account changed. Close this report.");

// How a dialog closed; Rejected when it went without closing.
QCoro::Task<int> reviewDialogAnswer(QPointer<QDialog> dialog) {
    if (!dialog)
        co_return int(QDialog::Rejected);
    // The signal is caught only if the wait starts before the dialog finishes. Callers therefore
    // start this task right after open(), which returns at once, with no wait in between.
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    co_return answer;
}

// The saved reports of the learner; a failure counts as no answer.
QCoro::Task<std::optional<ReportCardListResult>>
reviewSavedListing(std::shared_ptr<ReportCardRepository> repository, QString slug) {
    // _load() starts this task early and awaits it much later. Catching here turns a failure into
    // an empty answer, so that late wait cannot throw and cut the load short.
    try {
        auto list = repository->listForStudent(slug);
        ReportCardListResult result = co_await std::move(list);
        co_return result;
    } catch (...) {
        debugLog(kReviewLog + QStringLiteral("saved reports not listed: ") +
                 logErrorText(std::current_exception()));
        co_return std::nullopt;
    }
}

QString reviewNumberText(const std::optional<int>& value) {
    return value ? QString::number(*value) : QString();
}

// Halves round away from zero, so 72.5 becomes "73". A missing, infinite or not-a-number value
// gives an empty text, because converting such a double to an integer is undefined.
QString reviewRounded(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value))
        return {};
    return QString::number(qint64(std::round(*value)));
}

// The record's own year wins, then the year the caller asked for, then today's. A record of 2023
// opened with 2024 asked for shows "2023".
QString reviewYearText(const std::optional<qint64>& recordYear, const std::optional<int>& given) {
    if (recordYear)
        return QString::number(*recordYear);
    if (given)
        return QString::number(*given);
    return QString::number(QDate::currentDate().year());
}

// A term of blanks counts as none asked for. A term with text is passed on as it stands, outer
// blanks included.
std::optional<QString> reviewTermFilter(const QString& term) {
    return term.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(term);
}

std::optional<qint64> reviewYearFilter(const std::optional<int>& year) {
    return year ? std::optional<qint64>(*year) : std::nullopt;
}

// A source without a remote evaluation gives no slug, so in _load() it cannot match a slug that is
// wanted.
std::optional<QString> reviewEvaluationSlug(const ReportSource& source) {
    if (!source.evaluation)
        return std::nullopt;
    return source.evaluation->evaluationSlug;
}

// A field of a remote evaluation as one line of text.
QString reviewFieldValue(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

QLabel* reviewLabel(const QString& text, const QString& name, QWidget* parent,
                    const char* role = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (role)
        ui::setRole(label, role);
    return label;
}

// The evaluation's name comes from outside: isolated, so what is typed after it in the title
// keeps its order here and wherever the title is shown, and cut so the whole fits the field.
QString sourceTitle(const QString& type, QString evaluationName) {
    const QString prefix = type + QStringLiteral(" \u00b7 ");
    // Two places are kept for the marks that isolate the name. With a prefix of 17 characters the
    // name may fill the title length less 19. A longer name is cut to one less than the room, and
    // the ellipsis takes that last place.
    const qsizetype room = ReportReviewDialog::kTitleLength - prefix.size() - 2;
    if (evaluationName.size() > room) {
        qsizetype cut = std::max<qsizetype>(0, room - 1);
        // A character outside the basic range takes two QChars. If the cut would fall between
        // them, it moves back by one, so the whole character goes instead of leaving half of it.
        if (cut > 0 && evaluationName.at(cut - 1).isHighSurrogate())
            --cut;
        evaluationName = evaluationName.left(cut) + QChar(0x2026);
    }
    return prefix + ui::isolatedOutsideText(evaluationName);
}

QLabel* reviewErrorLabel(const QString& name, QWidget* parent) {
    auto* label = reviewLabel({}, name, parent);
    label->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    label->hide();
    return label;
}

} // namespace

// Gives the message for the screen; the log lines beside its calls use logErrorText() instead.
QString reportActionError(const std::exception_ptr& error) {
    return reportFailure(error).message();
}

// Turns the print answer into what _action() needs. True means printed. False covers both a
// cancelled and a stale print, which the dialog reports as cancelled while it stays open. A
// failure leaves the switch and throws, so it takes the same path as a failed submit or share.
QCoro::Task<bool> printReportWithDialog(QByteArray pdf, QString jobName, QPointer<QWidget> over) {
    auto printing =
        widgets::printPdfWithDialog(std::move(pdf), std::move(jobName), std::move(over));
    switch (co_await std::move(printing)) {
    case widgets::PdfPrintAnswer::Printed:
        co_return true;
    case widgets::PdfPrintAnswer::Cancelled:
    case widgets::PdfPrintAnswer::Stale:
        co_return false;
    case widgets::PdfPrintAnswer::Failed:
        break;
    }
    throw TessalyException(QStringLiteral("The report could not be printed."));
}

QCoro::Task<std::optional<evaluation::StudentEvaluation>>
editEvaluationInDialog(EvaluationEdit edit, QPointer<QWidget> over) {
    // The dialog is a child of the widget it covers and can be destroyed with it during the wait.
    // The guarded pointer becomes null then, which is why it is tested before each later use.
    QPointer<QDialog> dialog = new QDialog(over);
    dialog->setObjectName(QStringLiteral("report-evaluation-editor"));
    dialog->setModal(true);
    dialog->resize(860, 760);
    auto* column = new QVBoxLayout(dialog);
    evaluation::StudentEvaluationEditor::Args args;
    args.api = edit.api;
    args.scope = edit.scope;
    args.studentSlug = edit.studentSlug;
    args.displayName = edit.studentName;
    args.grade = edit.grade;
    args.gradeLabel = edit.gradeLabel;
    args.existing = edit.evaluation;
    auto* editor = new evaluation::StudentEvaluationEditor(args, dialog);
    // Shared by the editor's callback and this coroutine: the callback writes the result, and the
    // code after the wait reads it even if the dialog is gone.
    auto saved = std::make_shared<std::optional<evaluation::StudentEvaluation>>();
    // Accepts the dialog with or without a result, so the dialog's own answer says nothing about
    // saving and is ignored below. If the window is closed without this callback, the result stays
    // empty, which callers read as "nothing saved".
    editor->onClose = [dialog, saved](std::optional<evaluation::StudentEvaluation> result) {
        *saved = std::move(result);
        if (dialog)
            dialog->accept();
    };
    column->addWidget(editor);
    dialog->open();
    auto closing = reviewDialogAnswer(dialog);
    co_await std::move(closing);
    // Deleted later, not here, since this code can be resumed from inside the dialog's own
    // finished signal.
    if (dialog)
        dialog->deleteLater();
    std::optional<evaluation::StudentEvaluation> result = *saved;
    co_return result;
}

// ---- the dialog ---------------------------------------------------------------------------

const QStringList& ReportReviewDialog::fieldKeys() {
    static const QStringList keys = [] {
        QStringList k{QStringLiteral("feedback"),
                      QStringLiteral("current_wpm"),
                      QStringLiteral("current_comprehension"),
                      QStringLiteral("test_level"),
                      QStringLiteral("current_level"),
                      QStringLiteral("classes"),
                      QStringLiteral("aim_reading_speed"),
                      QStringLiteral("aim_comprehension"),
                      QStringLiteral("aim_level")};
        for (const char* prefix : {"position", "perception", "sequence", "auditory"})
            for (int term = 1; term <= 4; ++term)
                k.append(QString::fromLatin1(prefix) + u'_' + QString::number(term));
        return k;
    }();
    return keys;
}

// The order is part of the contract: _applyLessonProgress() pairs these by index with reading
// speed, comprehension and level. Moving an entry here without moving the value there would put
// results in the wrong field.
const QStringList& ReportReviewDialog::currentKeys() {
    static const QStringList keys{QStringLiteral("current_wpm"),
                                  QStringLiteral("current_comprehension"),
                                  QStringLiteral("current_level")};
    return keys;
}

// Keeps the account revision of the moment of opening, against which current() compares for the
// dialog's whole life. The widgets are built first, then shown with what the inputs already hold,
// and the load starts at the end.
ReportReviewDialog::ReportReviewDialog(ReportReviewInputs inputs, QWidget* parent)
    : QDialog(parent), in_(std::move(inputs)), revision_(SessionScopeChanges::revision()) {
    if (!in_.service)
        throw std::invalid_argument("the report review needs the report management service");
    // Callers may bring their own printer and evaluation editor. With the defaults filled in here,
    // the later code can call both without testing them.
    if (!in_.printer)
        in_.printer = printReportWithDialog;
    if (!in_.editEvaluation)
        in_.editEvaluation = editEvaluationInDialog;
    setObjectName(QStringLiteral("report-review-dialog"));
    setModal(true);
    // Belongs to the dialog, not to the reading editor, so the field texts remain when
    // rebuildEditor() replaces the editor, and buildSubmission() can read them when there is none.
    fields_ = new ReportFieldControls(this);
    // Starting values for the time before the list arrives. _load() replaces both when it gets a
    // confirmed list, and keeps them when it does not.
    report_ = in_.record;
    saved_ = in_.saved;
    if (in_.record)
        saved_.append(*in_.record);
    afrikaans_ = support::CopyLookup::afrikaansFor(parent ? parent : this);

    // Up to 900 by 850, less on a smaller screen.
    QSize size(kWidth, kHeight);
    // Takes 24 pixels off the usable screen area in each direction. An area of 1366 by 728 allows
    // 1342 by 704, so the dialog becomes 900 by 704.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() - QSize(24, 24));
    resize(size);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 14, 20, 14);
    outer->setSpacing(8);
    auto* header = new QHBoxLayout;
    heading_ = reviewLabel({}, QStringLiteral("review-heading"), this);
    ui::setTextSize(heading_, 15);
    header->addWidget(heading_, 1);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("review-close"));
    close_->setText(QStringLiteral("\u2715"));
    connect(close_, &QToolButton::clicked, this, &ReportReviewDialog::reject);
    header->addWidget(close_, 0, Qt::AlignTop);
    outer->addLayout(header);
    // The learner's name comes from outside: cut to two lines, it never widens the dialog.
    auto* learner = new ui::TextLabel(ui::TextLabel::Outside{2}, this);
    learner->setTextFormat(Qt::PlainText);
    learner->setObjectName(QStringLiteral("review-learner"));
    ui::setRole(learner, "muted");
    learner_ = learner;
    outer->addWidget(learner_);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("review-progress"));
    // Equal limits make Qt show a moving bar without a percentage, as the length of a load or
    // submission is not known.
    progressBar_->setRange(0, 0);
    progressBar_->setTextVisible(false);
    progressBar_->setMaximumHeight(4);
    outer->addWidget(progressBar_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("review-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    intro_ = reviewLabel({}, QStringLiteral("review-intro"), body);
    column->addWidget(intro_);
    noticeLabel_ = reviewErrorLabel(QStringLiteral("review-notice"), body);
    column->addWidget(noticeLabel_);
    sourceHeading_ = reviewLabel({}, QStringLiteral("review-source-heading"), body);
    ui::setTextSize(sourceHeading_, 11);
    column->addWidget(sourceHeading_);
    sourceChoice_ = new QComboBox(body);
    sourceChoice_->setObjectName(QStringLiteral("review-source"));
    // An evaluation's name comes from outside and often holds the learner's: it never sizes the
    // dialog, and the choice shows it cut to its width.
    sourceChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sourceChoice_->setMinimumContentsLength(24);
    // This signal comes from a user's choice only. With currentIndexChanged, rebuildSource() would
    // choose a source by itself each time it clears and refills the box.
    connect(sourceChoice_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseSource(sourceChoice_->itemData(index).toString());
    });
    column->addWidget(sourceChoice_);
    noSources_ = reviewLabel({}, QStringLiteral("review-no-sources"), body, "muted");
    column->addWidget(noSources_);
    sourceDetail_ = new QWidget(body);
    sourceDetailLayout_ = new QVBoxLayout(sourceDetail_);
    sourceDetailLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sourceDetail_);

    form_ = new QWidget(body);
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    const auto addField = [&](QLineEdit*& edit, const char* name, int length, int col) {
        edit = new QLineEdit(form_);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        grid->addWidget(edit, 1, col);
        // textEdited reports typing but not setText(), so filling the form through
        // setTitleTermYear() does not mark the report as changed.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            unsaved_ = true;
            refresh();
        });
    };
    addField(title_, "review-title", kTitleLength, 0);
    addField(term_, "review-term", kTermLength, 1);
    addField(year_, "review-year", 4, 2);
    // A hint for on-screen keyboards that does not stop letters from being typed; validateForm()
    // does the real check.
    year_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Created empty and in the order title, term, year. refresh() finds them by their shared
    // object name and gives them texts by position, so a changed order would swap the captions.
    for (int c = 0; c < 3; ++c)
        grid->addWidget(reviewLabel({}, QStringLiteral("review-field-label"), form_, "muted"), 0,
                        c);
    titleMessage_ = reviewErrorLabel(QStringLiteral("review-title-invalid"), form_);
    yearMessage_ = reviewErrorLabel(QStringLiteral("review-year-invalid"), form_);
    grid->addWidget(titleMessage_, 2, 0);
    grid->addWidget(yearMessage_, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    formColumn->addLayout(grid);
    editorHolder_ = new QVBoxLayout;
    formColumn->addLayout(editorHolder_);
    column->addWidget(form_);

    previewBox_ = new QWidget(body);
    previewBox_->setObjectName(QStringLiteral("review-preview"));
    auto* previewColumn = new QVBoxLayout(previewBox_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewFormat_ = new QComboBox(previewBox_);
    previewFormat_->setObjectName(QStringLiteral("review-preview-format"));
    // The item data is the paper's height over its width, about 1.414 for A4 and 1.294 for Letter.
    // showPreview() multiplies the page width by it.
    previewFormat_->addItem(QStringLiteral("A4"), 297.0 / 210.0);
    previewFormat_->addItem(QStringLiteral("Letter"), 11.0 / 8.5);
    // Connected after the items are in, because adding the first one moves the index from -1 to 0
    // and would already emit the signal.
    connect(previewFormat_, &QComboBox::currentIndexChanged, this,
            &ReportReviewDialog::showPreview);
    previewColumn->addWidget(previewFormat_, 0, Qt::AlignLeft);
    previewScroll_ = new QScrollArea(previewBox_);
    previewScroll_->setObjectName(QStringLiteral("review-preview-pages"));
    previewScroll_->setFixedHeight(kPreviewHeight);
    previewScroll_->setWidgetResizable(true);
    previewScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: #E2E8F0; }"));
    previewColumn->addWidget(previewScroll_);
    column->addWidget(previewBox_);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    errorLabel_ = reviewErrorLabel(QStringLiteral("review-error"), this);
    outer->addWidget(errorLabel_);
    unsavedLabel_ = reviewLabel({}, QStringLiteral("review-unsaved"), this, "muted");
    outer->addWidget(unsavedLabel_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    const auto action = [&](const char* name, ReportAction a) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, a] { runAction(a); });
        actions->addWidget(button);
        return button;
    };
    submit_ = action("review-submit", ReportAction::submit);
    share_ = action("review-share", ReportAction::generateAndShare);
    print_ = action("review-print", ReportAction::generateAndPrint);
    outer->addLayout(actions);

    const std::optional<qint64> recordYear = in_.record ? in_.record->year : std::nullopt;
    setTitleTermYear(in_.record ? in_.record->title : label(in_.type),
                     in_.record && in_.record->term ? *in_.record->term : in_.term,
                     reviewYearText(recordYear, in_.year));

    // A new revision alone is not acted on here; current() decides whether it ends this dialog.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        if (!current())
            _scopeChanged();
    });
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        rebuildSource();
        refresh();
    });
    rebuildSource();
    refresh();
    // Comes after all widgets exist, since the load and the lesson watch both write to them and
    // may do so as soon as they start.
    ui::runOn(this, _load());
    if (in_.type == ManagedReportType::reading)
        _watchLessonProgress();
}

// The lesson watch calls back into this object, so it is cancelled before the members go away.
ReportReviewDialog::~ReportReviewDialog() {
    closed_ = true;
    progressWatch_.cancel();
}

QString ReportReviewDialog::text(const char* key) const {
    return reportReviewCopy(afrikaans_).text(key);
}

// Follows the dialog's language and serves the heading. Default report titles use label(in_.type)
// instead, which is not given that language.
QString ReportReviewDialog::typeLabel() const {
    switch (in_.type) {
    case ManagedReportType::evaluation:
        return text("type.evaluation");
    case ManagedReportType::reading:
        return text("type.reading");
    case ManagedReportType::skills:
        return text("type.skills");
    }
    return label(in_.type);
}

QString ReportReviewDialog::titleText() const {
    return title_->text();
}
QString ReportReviewDialog::termText() const {
    return term_->text();
}
QString ReportReviewDialog::yearText() const {
    return year_->text();
}

// True while the dialog is open and the account is the one it was opened for. Opened at revision
// 7, it is no longer current at revision 8. It is also not current during a credential change,
// after signing out or while a protected return is pending, even with the revision unchanged.
// Waiting code must ask this again before it touches state.
bool ReportReviewDialog::current() const {
    return !closed_ && revision_ == SessionScopeChanges::revision() &&
           !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// The throwing form of current(), for use inside a try block. The caller's own check runs first
// and may stop the work with its own error.
void ReportReviewDialog::check() const {
    if (in_.check)
        in_.check();
    if (!current())
        throw TessalyException(kReviewAccountChanged);
}

// Made for the service, which may still call it when the dialog has been destroyed. The guarded
// pointer notices that, and a vanished dialog counts as a changed account, so the submission stops
// in both cases.
std::function<void()> ReportReviewDialog::checker() const {
    const QPointer<const ReportReviewDialog> self(this);
    return [self] {
        if (!self)
            throw TessalyException(kReviewAccountChanged);
        self->check();
    };
}

void ReportReviewDialog::setTitleTermYear(const QString& title, const QString& term,
                                          const QString& year) {
    title_->setText(title);
    term_->setText(term);
    year_->setText(year);
}

void ReportReviewDialog::setError(std::optional<QString> message) {
    error_ = std::move(message);
    refresh();
}

// The editor's state is read, changed in one value and handed back, so its progress and manual
// keys stay as they were. Being busy also keeps reject() and closeEvent() from closing the dialog.
void ReportReviewDialog::setBusy(bool busy) {
    busy_ = busy;
    if (editor_) {
        ReadingReportEditorState state = editor_->state();
        state.editable = !busy_;
        editor_->setState(state);
    }
    refresh();
}

// Raising the run number also disowns a PDF still being fetched. If _preview() started as run 3
// and this makes it 4, the bytes that arrive for run 3 are thrown away instead of showing an
// outdated report.
void ReportReviewDialog::dropPreview() {
    ++previewRun_;
    preview_.clear();
    showPreview();
}

// ---- loading ------------------------------------------------------------------------------

async::OwnedTask ReportReviewDialog::_load() {
    const ReportStudent student = in_.student;
    // QCoro tasks start when called, so the list is read while the sources are being fetched. Its
    // answer is collected further down.
    auto listing = reviewSavedListing(in_.service->repository(), student.slug());

    QList<ReportSource> remote;
    // A failure here leaves a notice and an empty remote list, and the load goes on, because local
    // sources and saved reports can still be shown. An account change thrown by check() lands here
    // too and is dealt with by the current() test below.
    try {
        auto fetch = in_.service->sources(student);
        remote = co_await std::move(fetch);
        check();
        if (in_.cacheSources)
            in_.cacheSources(remote);
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(kReviewLog + QStringLiteral("sources not refreshed: ") + logErrorText(e));
        notice_ = text("dialog.sourcesFailed") + reportActionError(e);
    }
    QList<ReportSource> local;
    // An evaluation report is made from a remote evaluation alone, so local sessions are read only
    // for the other two types.
    if (in_.type != ManagedReportType::evaluation) {
        try {
            auto fetch = in_.service->localSources(student);
            local = co_await std::move(fetch);
        } catch (...) {
            debugLog(kReviewLog + QStringLiteral("local sources not read: ") +
                     logErrorText(std::current_exception()));
            notice_ = text("dialog.localFailed");
            local.clear();
        }
    }
    const std::optional<ReportCardListResult> listed = co_await std::move(listing);
    if (!current())
        co_return;

    const std::optional<QString> termFilter = reviewTermFilter(in_.term);
    // Without a list, or without the right to manage, confirmed_ stays false and the action
    // buttons stay disabled, but the rest is still shown. One notice is kept at a time, so this
    // text replaces an earlier one about sources.
    if (!listed || !listed->canManage) {
        notice_ = text("dialog.unconfirmed");
    } else {
        confirmed_ = true;
        saved_ = listed->records;
        // With no record given, the newest report for the asked term and year is taken, whatever
        // its source. A given record is looked up again by id to get its present state, and if the
        // list no longer has it, no report is open.
        if (!in_.record) {
            report_ = latestReport(student, in_.type, saved_,
                                   {std::nullopt, termFilter, reviewYearFilter(in_.year)});
        } else {
            report_.reset();
            for (const ReportCardRecord& r : saved_)
                if (r.id == in_.record->id) {
                    report_ = r;
                    break;
                }
        }
        if (report_)
            setTitleTermYear(report_->title, report_->term.value_or(in_.term),
                             reviewYearText(report_->year, in_.year));
    }

    // Sources without a remote evaluation are left out of the choice, also when they hold a local
    // session.
    sources_.clear();
    for (const ReportSource& s : mergeReportSources(remote, local))
        if (s.evaluation)
            sources_.append(s);

    // Decides which evaluation is asked for: first the one of a submission being reopened, then
    // the one the caller selected, then the one marked in the saved reports. Empty means nobody
    // asked for a certain one.
    std::optional<QString> wanted;
    if (in_.pending)
        wanted = reviewEvaluationSlug(in_.pending->source());
    if (!wanted && in_.selectedEvaluationSlug && !in_.selectedEvaluationSlug->isEmpty())
        wanted = in_.selectedEvaluationSlug;
    if (!wanted)
        if (const auto selected = selectedEvaluationReport(student, saved_))
            wanted = selected->sourceEvaluationSlug;

    // Three ways to match: by the full key for a reopened submission, by the open report's own
    // source when no evaluation is asked for, and otherwise by evaluation slug. The first match is
    // taken.
    source_.reset();
    for (const ReportSource& s : std::as_const(sources_)) {
        bool match = false;
        if (in_.pending)
            match = s.key() == in_.pending->source().key();
        else if (!wanted)
            match = report_ &&
                    (s.evaluation ? report_->sourceEvaluationSlug == s.evaluation->evaluationSlug
                                  : s.session && report_->sourceSessionId == s.session->id());
        else
            match = reviewEvaluationSlug(s) == wanted;
        if (match) {
            source_ = s;
            break;
        }
    }
    // The first source is a fallback for a fresh start only. If an evaluation was asked for or a
    // report is open, choosing another would tie the work to the wrong evaluation without the user
    // knowing.
    if (!source_ && !wanted && !report_ && !sources_.isEmpty())
        source_ = sources_.first();

    // The report found above may belong to another evaluation. If it came from evaluation A while
    // B is asked for, the search is repeated for B's key; with no report for B the title falls
    // back to the type's label and the next submission starts a new report.
    if (wanted && source_ && (!report_ || reportSourceKey(*report_) != source_->key())) {
        report_ = latestReport(student, in_.type, saved_,
                               {source_->key(), termFilter, reviewYearFilter(in_.year)});
        setTitleTermYear(report_ ? report_->title : label(in_.type),
                         report_ && report_->term ? *report_->term : in_.term,
                         reviewYearText(report_ ? report_->year : std::nullopt, in_.year));
    }
    // With no sources at all the "no evaluations" text is shown instead, so the notice is for a
    // list that lacks the one asked for.
    if (wanted && !source_ && !sources_.isEmpty())
        notice_ = text("dialog.unavailable");

    // Reopens a submission with what was typed. Current values that it did not list as automatic
    // were typed by hand, and they must be in manual_ before _fillFields() runs, as that also
    // applies lesson results to keys not marked manual.
    if (in_.pending) {
        const ReportSubmission& p = *in_.pending;
        setTitleTermYear(p.title(), p.term(),
                         QString::number(p.year().value_or(QDate::currentDate().year())));
        unsaved_ = true;
        for (const QString& key : currentKeys())
            if (!p.automaticFields().contains(key))
                manual_.insert(key);
    }
    rebuildSource();
    _fillFields();
    // Runs after _fillFields(), which would overwrite these texts. Automatic fields are skipped
    // because the submission carries them blank and their values come from the lessons.
    if (in_.pending) {
        const ReportSubmission& p = *in_.pending;
        for (auto it = p.fields().cbegin(); it != p.fields().cend(); ++it)
            if (!p.automaticFields().contains(it.key()) && fields_->contains(it.key()))
                fields_->setText(it.key(), it.value());
    }
    // Must be false before rebuildEditor(), which builds no editor during loading.
    loading_ = false;
    rebuildEditor();
    refresh();
    // The stored PDF is shown only while it matches the form; lesson results applied above may
    // already have set unsaved_.
    if (report_ && report_->hasFile() && !unsaved_)
        ui::runOn(this, _preview());
    emit settled();
}

// Fills each key from the first place that has it: the saved report, then the evaluation session,
// then blank. Lesson results go on top at the end, so for a reading report they can replace a
// stored current value.
void ReportReviewDialog::_fillFields() {
    const std::optional<evaluation::EvaluationSession> session =
        source_ ? source_->session : std::nullopt;
    for (const QString& key : fieldKeys()) {
        fields_->ensure(key);
        QString value;
        // Tests for the key, not for a text, so a value stored as blank stays blank and is not
        // filled from the session.
        if (report_ && report_->reviewFields.contains(key)) {
            value = report_->reviewFields.value(key);
        } else if (session) {
            const evaluation::EvaluationSession& s = *session;
            if (key == u"feedback")
                value = s.infoFeedback();
            else if (key == u"current_wpm")
                value = reviewNumberText(s.infoCurrentReadingSpeed());
            else if (key == u"current_comprehension")
                value = reviewRounded(s.infoCurrentComprehension());
            else if (key == u"test_level")
                value = reviewNumberText(s.readingLevelUsed() ? s.readingLevelUsed()
                                                              : s.infoTestLevel());
            else if (key == u"current_level")
                value = reviewNumberText(s.infoCurrentLevel());
            else if (key == u"classes")
                value = reviewNumberText(s.infoNoClasses());
            else
                value = s.infoExtras().value(key).value_or(QString());
        }
        fields_->setText(key, value);
    }
    _applyLessonProgress();
}

// ---- lesson progress ----------------------------------------------------------------------

void ReportReviewDialog::_watchLessonProgress() {
    // Set before the watch starts, so that a section delivered at once is not overwritten by this
    // line.
    progressLoading_ = true;
    try {
        progressWatch_ = in_.service->readingProgress(
            this, in_.student,
            [this](const ProgressSection& section) {
                if (!current())
                    return;
                progress_ = section.value;
                progressLoading_ = section.loading;
                progressUnavailable_ = section.remoteFailed || section.cacheFailed;
                _applyLessonProgress();
                refresh();
            },
            [this] {
                // If loading was already over, the last section stands and the end of the stream
                // changes nothing.
                if (!current() || !progressLoading_)
                    return;
                // The stream ended before its online value.
                progressLoading_ = false;
                progressUnavailable_ = true;
                refresh();
            });
    } catch (...) {
        // A watch that cannot start is treated as results that cannot be had; the stored values
        // stay editable.
        debugLog(kReviewLog + QStringLiteral("lesson progress not watched: ") +
                 logErrorText(std::current_exception()));
        progressLoading_ = false;
        progressUnavailable_ = true;
    }
}

// Copies the latest lesson results into the current fields, except those edited by hand. Normally
// a missing result leaves the text as it is; with reset it clears it. A field at "85" with a
// result of 92 becomes "92", which marks the report unsaved and drops the preview, while a result
// of 85 changes nothing.
void ReportReviewDialog::_applyLessonProgress(bool reset) {
    if (in_.type != ManagedReportType::reading || !progress_)
        return;
    const ReadingReportProgress& p = *progress_;
    // In the order of currentKeys(). For the level the online value comes before the latest
    // recorded one.
    const std::optional<int> values[] = {p.latestReadingSpeed, p.latestComprehension,
                                         p.onlineLevel ? p.onlineLevel : p.latestLevel};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        const QString& key = currentKeys()[i];
        if (!fields_->contains(key) || manual_.contains(key))
            continue;
        if (!values[i] && !reset)
            continue;
        const QString value = values[i] ? QString::number(*values[i]) : QString();
        if (value == fields_->text(key))
            continue;
        fields_->setText(key, value);
        changed = true;
    }
    const QString classes = QStringLiteral("classes");
    // Lesson count fills this field only when it is blank and at least one lesson is known, so a
    // typed or stored number is kept. This fill alone does not mark the report as changed.
    if (fields_->contains(classes) && fields_->text(classes).isEmpty() && p.lessonCount > 0)
        fields_->setText(classes, QString::number(p.lessonCount));
    if (changed) {
        unsaved_ = true;
        dropPreview();
    }
    if (editor_) {
        ReadingReportEditorState state = editor_->state();
        state.progress = progress_;
        state.progressLoading = progressLoading_;
        state.progressUnavailable = progressUnavailable_;
        state.manualKeys = manual_;
        editor_->setState(state);
    }
}

// ---- edits --------------------------------------------------------------------------------

void ReportReviewDialog::chooseSource(const QString& key) {
    if (busy_ || loading_ || dead_)
        return;
    std::optional<ReportSource> chosen;
    for (const ReportSource& s : std::as_const(sources_))
        if (s.key() == key)
            chosen = s;
    if (!chosen)
        return;
    source_ = chosen;
    report_ =
        latestReport(in_.student, in_.type, saved_,
                     {source_->key(), reviewTermFilter(in_.term), reviewYearFilter(in_.year)});
    setTitleTermYear(report_ ? report_->title
                             : sourceTitle(label(in_.type), source_->evaluationName),
                     report_ && report_->term ? *report_->term : in_.term,
                     reviewYearText(report_ ? report_->year : std::nullopt, in_.year));
    unsaved_ = !report_.has_value();
    dropPreview();
    // Marks belong to the former source. Cleared before _fillFields(), so lesson results can fill
    // the current fields again.
    manual_.clear();
    _fillFields();
    rebuildSource();
    rebuildEditor();
    refresh();
}

// Called by the editor for the edited key. Later lesson results pass over a current field marked
// here, until useLessonProgress() or another source removes the mark.
void ReportReviewDialog::manualEdit(const QString& key) {
    manual_.insert(key);
    unsaved_ = true;
    dropPreview();
    if (editor_) {
        ReadingReportEditorState state = editor_->state();
        state.manualKeys = manual_;
        editor_->setState(state);
    }
    refresh();
}

void ReportReviewDialog::useLessonProgress() {
    for (const QString& key : currentKeys())
        manual_.remove(key);
    // Reset is on, so a hand-typed value with no lesson result behind it is cleared instead of
    // staying and being taken for a result.
    _applyLessonProgress(true);
    refresh();
}

// ---- preview ------------------------------------------------------------------------------

async::OwnedTask ReportReviewDialog::_preview() {
    if (!report_)
        co_return;
    // Remembers which request this is. A later preview or dropPreview() raises the counter, and
    // the comparison after the wait then discards these bytes.
    const int run = ++previewRun_;
    try {
        auto fetch = in_.service->pdf(in_.student, *report_);
        const QByteArray bytes = co_await std::move(fetch);
        check();
        if (run != previewRun_)
            co_return;
        preview_ = bytes;
        showPreview();
        refresh();
    } catch (...) {
        debugLog(kReviewLog + QStringLiteral("saved PDF not opened: ") +
                 logErrorText(std::current_exception()));
        if (current())
            setError(text("dialog.previewFailed"));
    }
}

void ReportReviewDialog::showPreview() {
    if (!previewScroll_)
        return;
    // A new container is built at each call, also for an empty preview. The scroll area deletes
    // the former one when setWidget() is called, which frees the old page images.
    auto* pages = new QWidget;
    auto* column = new QVBoxLayout(pages);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    if (!preview_.isEmpty()) {
        // A dialog 900 wide gives sheets of 780, which are 1103 high on A4 and 1009 on Letter. The
        // width does not go below 320.
        const double ratio = previewFormat_->currentData().toDouble();
        // From the dialog's width: the preview's own is not laid out while it is hidden.
        const int width = std::max(320, this->width() - 120);
        for (const QImage& page : widgets::renderPdfPages(preview_, width)) {
            // Each page on a sheet of the chosen paper, fitted whole.
            QImage sheet(width, int(width * ratio), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            const QImage fitted =
                page.scaled(sheet.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&sheet);
            painter.drawImage((sheet.width() - fitted.width()) / 2,
                              (sheet.height() - fitted.height()) / 2, fitted);
            // Painting has to end before the sheet is turned into a pixmap.
            painter.end();
            auto* label = new QLabel(pages);
            label->setObjectName(QStringLiteral("review-preview-page"));
            label->setPixmap(QPixmap::fromImage(sheet));
            column->addWidget(label, 0, Qt::AlignHCenter);
        }
    }
    column->addStretch(1);
    previewScroll_->setWidget(pages);
    previewBox_->setVisible(!preview_.isEmpty());
}

// ---- actions ------------------------------------------------------------------------------

bool ReportReviewDialog::validateForm() {
    bool valid = true;
    titleMessage_->hide();
    yearMessage_->hide();
    if (in_.type != ManagedReportType::evaluation) {
        if (title_->text().trimmed().isEmpty()) {
            titleMessage_->setText(text("dialog.enterTitle"));
            titleMessage_->show();
            valid = false;
        }
        bool ok = false;
        const int year = year_->text().trimmed().toInt(&ok, 10);
        // The range includes both ends: 2000 and 3000 pass, "25" and "20x5" do not.
        if (!ok || year < 2000 || year > 3000) {
            yearMessage_->setText(text("dialog.enterYear"));
            yearMessage_->show();
            valid = false;
        }
    }
    if (in_.type == ManagedReportType::reading && editor_ && !editor_->validate())
        valid = false;
    return valid;
}

// Turns the form into one submission, or gives nothing when no source is chosen or a field is
// invalid; in the latter case validateForm() has already put its messages on screen.
std::optional<ReportSubmission> ReportReviewDialog::buildSubmission(ReportAction action) {
    if (!source_ || !validateForm())
        return std::nullopt;
    const bool reading = in_.type == ManagedReportType::reading;
    ReviewFields fields;
    QSet<QString> automatic;
    for (const QString& key : fields_->keys()) {
        // A current field that still follows the lessons is sent blank and its key is listed as
        // automatic. With a typed level of "5" and an untouched speed, "current_level" carries
        // "5", while "current_wpm" is blank and listed. _load() uses the same list to restore a
        // reopened submission.
        const bool followsLessons =
            reading && currentKeys().contains(key) && !manual_.contains(key);
        fields.insert(key, followsLessons ? QString() : fields_->text(key).trimmed());
        if (followsLessons)
            automatic.insert(key);
    }
    bool ok = false;
    const int year = year_->text().trimmed().toInt(&ok, 10);
    // Results still loading may differ from what the stored PDF shows, so for a reading report
    // that counts as a change too.
    const bool regenerate = unsaved_ || (reading && progressLoading_);
    return ReportSubmission(in_.student, in_.type, *source_, action, title_->text().trimmed(),
                            term_->text().trimmed(), ok ? std::optional<int>(year) : std::nullopt,
                            report_, fields, regenerate, automatic);
}

// Repeats the conditions under which refresh() enables the buttons, so a call that comes by
// another way is held back as well.
void ReportReviewDialog::runAction(ReportAction action) {
    if (busy_ || loading_ || !confirmed_ || !source_ || dead_)
        return;
    ui::runOn(this, _action(action));
}

// Either hands the submission to the caller and closes, or carries it out here: submit first, then
// share or print the returned record. The dialog closes with success when all steps are done and
// stays open after an error or a cancelled print.
async::OwnedTask ReportReviewDialog::_action(ReportAction action) {
    if (busy_ || !confirmed_ || !source_)
        co_return;
    const std::optional<ReportSubmission> built = buildSubmission(action);
    if (!built)
        co_return;
    const ReportSubmission submission = *built;
    // Tested before anything is sent, so the user can put the problem right while the form is
    // still open.
    if (const std::optional<QString> problem = generationProblem(in_.type, source_)) {
        setError(*problem);
        co_return;
    }
    // With a submit callback the caller takes over the waiting, and the dialog closes at once. It
    // stays open only if the handover itself throws, so nothing typed is lost.
    if (in_.submit) {
        try {
            check();
            in_.submit(submission);
        } catch (...) {
            const auto e = std::current_exception();
            debugLog(kReviewLog + QStringLiteral("not handed over: ") + logErrorText(e));
            if (current())
                setError(reportActionError(e));
            co_return;
        }
        finishWith(true);
        co_return;
    }
    setBusy(true);
    error_.reset();
    refresh();
    const ReportStudent student = in_.student;
    try {
        // The checker goes along so that the service can stop a submission if the account changes
        // while it runs.
        auto submitting = in_.service->submit(submission, checker());
        ReportCardRecord record = co_await std::move(submitting);
        check();
        // Passed on after each step, so the caller holds the new record even when sharing or
        // printing fails afterwards.
        if (in_.replace)
            in_.replace(record);
        // Kept as the open report: a second try then builds its submission on this record and not
        // on the older one.
        report_ = record;
        // What was typed is stored with the record now.
        unsaved_ = false;
        if (action == ReportAction::generateAndShare) {
            auto sharing = in_.service->repository()->reviewAction(student.slug(), record, false);
            record = co_await std::move(sharing);
            check();
            if (in_.replace)
                in_.replace(record);
            report_ = record;
        }
        if (action == ReportAction::generateAndPrint) {
            auto fetch = in_.service->pdf(student, record, true);
            const QByteArray bytes = co_await std::move(fetch);
            check();
            auto printing = in_.printer(bytes, record.effectiveFileName(), QPointer<QWidget>(this));
            const bool printed = co_await std::move(printing);
            check();
            if (!printed) {
                // The report is Ready; only the printing did not happen.
                preview_ = bytes;
                showPreview();
                error_ = text("dialog.printCancelled");
                setBusy(false);
                emit settled();
                co_return;
            }
        }
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(kReviewLog + reportActionText(action) + QStringLiteral(" failed: ") +
                 logErrorText(e));
        if (current())
            error_ = reportActionError(e);
        // A step that fails after the submit leaves the stored record in report_. Becoming idle
        // again enables the buttons for another try.
        if (!closed_)
            setBusy(false);
        emit settled();
        co_return;
    }
    setBusy(false);
    finishWith(true);
}

void ReportReviewDialog::editEvaluation() {
    if (busy_ || loading_ || dead_)
        return;
    ui::runOn(this, _editCorvanta());
}

// Opens the evaluation editor and, after a save, reads the sources again so the dialog works with
// the stored state. The grade comes from the evaluation, or from its session if the evaluation has
// none; without either the editor is not opened.
async::OwnedTask ReportReviewDialog::_editCorvanta() {
    const std::optional<evaluation::StudentEvaluation> remote =
        source_ ? source_->evaluation : std::nullopt;
    std::optional<int> grade = remote ? remote->grade : std::nullopt;
    if (!grade && source_ && source_->session)
        grade = source_->session->grade();
    if (!remote || !grade) {
        setError(text("dialog.needsGrade"));
        co_return;
    }
    EvaluationEdit edit{
        in_.service->corvanta(), in_.scope, in_.student.slug(), in_.student.name(), *grade,
        QString::number(*grade), *remote};
    auto editing = in_.editEvaluation(edit, QPointer<QWidget>(this));
    const std::optional<evaluation::StudentEvaluation> saved = co_await std::move(editing);
    if (!saved || !current())
        co_return;
    setBusy(true);
    try {
        auto fetch = in_.service->sources(in_.student);
        const QList<ReportSource> list = co_await std::move(fetch);
        check();
        sources_ = list;
        // Found again by slug, because the entries in the new list replace the old ones. If the
        // saved evaluation is not among them, no source is chosen and the actions stay disabled.
        source_.reset();
        for (const ReportSource& s : list)
            if (reviewEvaluationSlug(s) == saved->evaluationSlug)
                source_ = s;
        // The evaluation behind the report has changed, so an existing PDF is out of date and the
        // next submission must generate it again.
        unsaved_ = true;
        dropPreview();
        if (in_.cacheSources)
            in_.cacheSources(list);
        rebuildSource();
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(kReviewLog + QStringLiteral("sources not reloaded: ") + logErrorText(e));
        if (current())
            error_ = reportActionError(e);
    }
    if (!closed_)
        setBusy(false);
    emit settled();
}

// ---- account and closing -----------------------------------------------------------------

void ReportReviewDialog::_scopeChanged() {
    if (closed_ || dead_)
        return;
    dead_ = true;
    sources_.clear();
    progress_.reset();
    progressWatch_.cancel();
    manual_.clear();
    source_.reset();
    report_.reset();
    // A PDF still on its way for the former account is dropped when it arrives.
    ++previewRun_;
    preview_.clear();
    fields_->clearAll();
    title_->clear();
    loading_ = false;
    // reject() refuses while busy, so without this the user could not close the dialog that asks
    // to be closed.
    busy_ = false;
    error_ = text("dialog.accountChanged");
    showPreview();
    rebuildSource();
    rebuildEditor();
    refresh();
}

void ReportReviewDialog::finishWith(bool success) {
    // Set before closing, so that tasks still waiting find current() false and leave the dialog's
    // state alone.
    closed_ = true;
    progressWatch_.cancel();
    if (success)
        accept();
    else
        QDialog::reject();
}

// The close button and the Escape key arrive here. Refusing while busy keeps the dialog up until
// the running submission has an outcome.
void ReportReviewDialog::reject() {
    if (busy_)
        return;
    finishWith(false);
}

void ReportReviewDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    // QDialog answers a window close by calling reject(), so this way out also passes through
    // finishWith().
    QDialog::closeEvent(event);
}

// ---- what is shown ------------------------------------------------------------------------

void ReportReviewDialog::rebuildSource() {
    sourceChoice_->clear();
    int chosen = -1;
    for (const ReportSource& s : std::as_const(sources_)) {
        const QString origin =
            s.evaluation ? text("dialog.sourceCorvanta") : text("dialog.sourceTessaly");
        if (source_ && s.key() == source_->key())
            chosen = sourceChoice_->count();
        sourceChoice_->addItem(origin + QStringLiteral(" \u00b7 ") +
                                   ui::isolatedOutsideText(s.evaluationName),
                               s.key());
    }
    sourceChoice_->setCurrentIndex(chosen);

    while (QLayoutItem* item = sourceDetailLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The old widgets may include the button whose click led here, so they are deleted
            // later. Taking them out of the parent at once keeps refresh() from finding an old
            // edit button by its name.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (!source_ || !source_->evaluation)
        return;
    // An evaluation report offers to edit its evaluation; the other types show its scores, folded
    // away and read only.
    if (in_.type == ManagedReportType::evaluation) {
        sourceDetailLayout_->addWidget(reviewLabel(text("dialog.sourceLine"),
                                                   QStringLiteral("review-source-line"),
                                                   sourceDetail_, "muted"));
        auto* edit = new QPushButton(text("dialog.editCorvanta"), sourceDetail_);
        edit->setObjectName(QStringLiteral("review-edit-evaluation"));
        edit->setEnabled(!busy_ && !loading_);
        connect(edit, &QPushButton::clicked, this, &ReportReviewDialog::editEvaluation);
        sourceDetailLayout_->addWidget(edit, 0, Qt::AlignLeft);
        return;
    }
    auto* toggle =
        new QPushButton(QStringLiteral("\u25B8  ") + text("dialog.scores"), sourceDetail_);
    toggle->setObjectName(QStringLiteral("review-scores-toggle"));
    toggle->setCheckable(true);
    toggle->setFlat(true);
    auto* scores = new QWidget(sourceDetail_);
    scores->setObjectName(QStringLiteral("review-scores"));
    auto* lines = new QGridLayout(scores);
    int row = 0;
    const Json& fields = source_->evaluation->fields;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Field names serve as captions with underscores as spaces: "reading_speed" shows as
            // "reading speed".
            const QString name = QString::fromStdString(it.key()).replace(u'_', u' ');
            lines->addWidget(
                reviewLabel(name, QStringLiteral("review-score-name"), scores, "muted"), row, 0);
            lines->addWidget(reviewLabel(reviewFieldValue(it.value()),
                                         QStringLiteral("review-score-value"), scores),
                             row, 1);
            ++row;
        }
    scores->hide();
    const QString closedText = QStringLiteral("\u25B8  ") + text("dialog.scores");
    const QString openText = QStringLiteral("\u25BE  ") + text("dialog.scores");
    connect(toggle, &QPushButton::toggled, scores, [toggle, scores, closedText, openText](bool on) {
        scores->setVisible(on);
        toggle->setText(on ? openText : closedText);
    });
    sourceDetailLayout_->addWidget(toggle, 0, Qt::AlignLeft);
    sourceDetailLayout_->addWidget(scores);
}

// Creates, keeps or removes the reading editor. It exists only for a reading report whose source
// has a session, once loading is over.
void ReportReviewDialog::rebuildEditor() {
    const bool wanted =
        in_.type == ManagedReportType::reading && source_ && source_->session && !loading_;
    const QString sessionId = wanted ? source_->session->id() : QString();
    // For the same session the present editor is kept, so the place where the user is typing is
    // not lost. New texts reach it through the shared field controls.
    if (editor_ && wanted && sessionId == editorSessionId_)
        return;
    if (editor_) {
        editor_->hide();
        editor_->setParent(nullptr);
        editor_->deleteLater();
        editor_ = nullptr;
    }
    editorSessionId_ = sessionId;
    if (!wanted)
        return;
    ReadingReportEditorState state;
    state.progress = progress_;
    state.progressLoading = progressLoading_;
    state.progressUnavailable = progressUnavailable_;
    state.editable = !busy_;
    state.manualKeys = manual_;
    editor_ = new ReadingReportEditor(
        *source_->session, fields_, [this](const QString& key) { manualEdit(key); },
        [this] { useLessonProgress(); }, state, form_);
    editorHolder_->addWidget(editor_);
}

// Brings texts, visibility and enabled states in line with the flags and the language. It does not
// rebuild the source list or the editor, so after a change of source those have their own calls
// first. It runs on each keystroke in the title, term and year fields.
void ReportReviewDialog::refresh() {
    heading_->setText(text("dialog.title") + typeLabel());
    const QString name = ui::isolatedOutsideText(in_.student.name().trimmed());
    learner_->setText(in_.position ? name + QStringLiteral(" \u00b7 ") + *in_.position : name);
    close_->setToolTip(text("dialog.close"));
    close_->setEnabled(!busy_);
    progressBar_->setVisible(loading_ || busy_);
    intro_->setText(in_.type == ManagedReportType::evaluation ? text("dialog.introEvaluation")
                                                              : text("dialog.intro"));
    noticeLabel_->setText(notice_.value_or(QString()));
    noticeLabel_->setVisible(notice_.has_value());
    sourceHeading_->setText(text("dialog.source"));
    sourceChoice_->setEnabled(!busy_ && !loading_ && !dead_);
    noSources_->setText(text("dialog.noSources"));
    noSources_->setVisible(!loading_ && sources_.isEmpty());
    // rebuildSource() makes this button anew and no member points to it, so it is looked up by
    // name and may be absent.
    if (auto* edit =
            sourceDetail_->findChild<QPushButton*>(QStringLiteral("review-edit-evaluation")))
        edit->setEnabled(!busy_ && !loading_ && !dead_);

    form_->setVisible(in_.type != ManagedReportType::evaluation);
    const QList<QLabel*> labels =
        form_->findChildren<QLabel*>(QStringLiteral("review-field-label"));
    const char* names[] = {"dialog.reportTitle", "dialog.term", "dialog.year"};
    for (int i = 0; i < labels.size() && i < 3; ++i)
        labels[i]->setText(text(names[i]));
    for (QLineEdit* edit : {title_, term_, year_})
        edit->setEnabled(!busy_ && !dead_);
    previewBox_->setVisible(!preview_.isEmpty());
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    unsavedLabel_->setText(text("dialog.unsaved"));
    unsavedLabel_->setVisible(unsaved_ && !dead_);
    // Requires a confirmed list of saved reports, so nothing can be submitted without knowing what
    // is already stored.
    const bool enabled = !busy_ && !loading_ && confirmed_ && source_.has_value() && !dead_;
    // "&" is a shortcut mark on a button; these texts mean the sign.
    const auto plain = [](QString t) { return t.replace(u'&', QStringLiteral("&&")); };
    submit_->setText(plain(text("dialog.submit")));
    share_->setText(plain(text("dialog.share")));
    print_->setText(plain(text("dialog.print")));
    for (QPushButton* b : {submit_, share_, print_})
        b->setEnabled(enabled);
}

// Shows the dialog and waits for its end without blocking the event loop. The answer is true after
// a completed or handed-over submission and empty in the other cases, never false. The guarded
// pointer covers the case that the widget underneath, and the dialog with it, is destroyed
// meanwhile.
QCoro::Task<std::optional<bool>> showReportReviewDialog(QWidget* over, ReportReviewInputs inputs) {
    QPointer<ReportReviewDialog> dialog = new ReportReviewDialog(std::move(inputs), over);
    dialog->open();
    auto closing = reviewDialogAnswer(QPointer<QDialog>(dialog.data()));
    const int answer = co_await std::move(closing);
    if (dialog)
        dialog->deleteLater();
    co_return answer == QDialog::Accepted ? std::optional<bool>(true) : std::nullopt;
}

} // namespace tessaly::report_cards
