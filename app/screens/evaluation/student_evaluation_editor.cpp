/*
 * Edits the name, language and scores of one evaluation and sends them to the server, either
 * creating a learner's first report or updating an existing one. The form is generated from the
 * shared field table, and maps with the same keys tie each input to its cell and error label.
 * Typing goes through edited(), which marks the page dirty and redraws the errors; save()
 * validates everything locally before it sends a JSON body. Flags for saving, unsaved edits, an
 * unconfirmed save and a changed account decide what is enabled. The page leaves through
 * closeWith(), carrying the saved evaluation or nothing.
 */
#include "app/screens/evaluation/student_evaluation_editor.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/section_widgets.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tessaly::evaluation {

namespace {

const QString kStudentEvaluationEditorLog = QStringLiteral("evaluation.editor");
const QString kCheckScores = QStringLiteral("Check the highlighted scores.");
const QString kEnterName = QStringLiteral("Enter an evaluation name.");
const QString kWholeNumber = QStringLiteral("Enter a whole number of zero or more.");
const QString kEnterScore = QStringLiteral("Enter this score.");
const QString kSecondReport = QStringLiteral(
    "This student already has a Corvanta evaluation. A second report cannot be added from "
    "Tessaly at the moment. Your entries are still on this screen. Return to the evaluations "
    "list to edit an existing report, or save a guided assessment in Tessaly and choose a report "
    "to update.");
const QString kNotSaved =
    QStringLiteral("The evaluation could not be saved. Your entries are still here.");
const QString kAccountChanged =
    QStringLiteral("The active account changed. Return to the student workspace.");

// The id accompanies the create call and is also an input to the suggested evaluation name.
QString newRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Returns null for a key outside the table, which validate() treats as having no error. The
// pointer refers into the list, so it relies on corvantaFields() returning a lasting one.
const CorvantaField* fieldOf(const QString& key) {
    for (const CorvantaField& f : corvantaFields()) {
        if (f.key == key)
            return &f;
    }
    return nullptr;
}

// The whole number of a score text: an optional sign and digits, white space around allowed.
std::optional<qint64> scoreValue(const QString& text) {
    // Group 1 is the sign and group 2 the digits: " +07 " gives "+" and "07", and so 7. "7.5", "1
    // 2" and blank text do not match.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
    const auto m = integer.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2);
    // Leading zeros go before the length test, so twenty zeros followed by a 5 count as one digit.
    // The last digit is kept, which turns "000" into "0" and not into empty text.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Sixteen digits fit easily in a qint64, whose largest value has nineteen, so the conversion
    // below cannot overflow.
    if (digits.size() > 16)
        return std::nullopt;
    const qint64 value = digits.toLongLong();
    // "-0" is accepted as 0, while "-3" is refused.
    if (m.captured(1) == u"-" && value != 0)
        return std::nullopt;
    if (value > StudentEvaluationEditor::kLargestScore)
        return std::nullopt;
    return value;
}

} // namespace

StudentEvaluationEditor::StudentEvaluationEditor(Args args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), requestId_(newRequestId()) {
    // Checked first because the scope guard and every save depend on these two.
    if (!args_.api || !args_.scope)
        throw std::invalid_argument("the evaluation editor needs its client and scope");
    setObjectName(QStringLiteral("StudentEvaluationEditor"));
    scope_ = std::make_unique<EvaluationScope>(args_.scope);
    const bool creating = !args_.existing;
    // English is used for a new evaluation and also for an existing one whose language is missing
    // or unknown. Saving always sends language_, so that choice is stored too.
    language_ = QStringLiteral("english");
    if (args_.existing) {
        const auto lang = args_.existing->fieldText(QStringLiteral("language"));
        if (lang == u"afrikaans" || lang == u"english")
            language_ = *lang;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const section_widgets::PageBar bar =
        section_widgets::pageBar(QStringLiteral("editor"), QStringLiteral("Back to evaluations"),
                                 creating ? QStringLiteral("First Corvanta evaluation")
                                          : QStringLiteral("Edit Corvanta evaluation"),
                                 this);
    back_ = bar.back;
    connect(back_, &QToolButton::clicked, this, &StudentEvaluationEditor::leave);
    column->addWidget(bar.bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("editor-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    auto* page = new QWidget;
    auto* form = new QVBoxLayout(page);
    form->setContentsMargins(20, 16, 20, 24);
    form->setSpacing(10);
    QLabel* who = wrapped(args_.displayName, page, QStringLiteral("editor-student"));
    QFont wf = who->font();
    wf.setBold(true);
    wf.setPointSizeF(14);
    who->setFont(wf);
    form->addWidget(who);
    // The label wins when there is one. Without it, grade 0 gets its own wording and grade 4 reads
    // "4".
    const QString gradeText = !args_.gradeLabel.isEmpty()
                                  ? args_.gradeLabel
                                  : (args_.grade == 0 ? QStringLiteral("Preschool / Grade R")
                                                      : QString::number(args_.grade));
    form->addWidget(wrapped(QStringLiteral("School grade: ") + gradeText +
                                QStringLiteral(". Taken from the student record."),
                            page, QStringLiteral("editor-grade")));
    form->addWidget(wrapped(
        QStringLiteral("Changes on this screen are saved directly to Corvanta when you select "
                       "Save to Corvanta. You need an internet connection. Leaving before saving "
                       "discards these edits."),
        page));
    errorLabel_ = wrapped(QString(), page, QStringLiteral("editor-error"));
    errorLabel_->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold;"));
    errorLabel_->setAccessibleDescription(QStringLiteral("live"));
    form->addWidget(errorLabel_);

    form->addWidget(wrapped(QStringLiteral("Evaluation name"), page));
    name_ = new QLineEdit(page);
    name_->setObjectName(QStringLiteral("editor-name"));
    // Keep this limit equal to the 200 that showErrors() prints in the counter.
    name_->setMaxLength(200);
    name_->setText(args_.existing ? args_.existing->name
                                  : datedEvaluationName(requestId_, QDateTime::currentDateTime(),
                                                        args_.studentSlug, args_.displayName));
    form->addWidget(name_);
    auto* nameRow = new QHBoxLayout;
    nameError_ = wrapped(QString(), page, QStringLiteral("editor-error-name"));
    nameError_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    nameCounter_ = new QLabel(page);
    nameCounter_->setObjectName(QStringLiteral("editor-name-counter"));
    nameRow->addWidget(nameError_, 1);
    nameRow->addWidget(nameCounter_);
    form->addLayout(nameRow);
    // textEdited fires for the user's typing but not for setText() or clear(), so filling the form
    // or wiping it does not mark it dirty.
    connect(name_, &QLineEdit::textEdited, this, [this] { edited(QStringLiteral("name")); });

    form->addWidget(wrapped(QStringLiteral("Language"), page));
    languageBox_ = new QComboBox(page);
    languageBox_->setObjectName(QStringLiteral("editor-language"));
    languageBox_->addItem(QStringLiteral("English"), QStringLiteral("english"));
    languageBox_->addItem(QStringLiteral("Afrikaans"), QStringLiteral("afrikaans"));
    // The index follows the order of the two addItem() calls above. `activated` reports only the
    // user's own choice, so this line does not count as an edit.
    languageBox_->setCurrentIndex(language_ == u"afrikaans" ? 1 : 0);
    connect(languageBox_, &QComboBox::activated, this, [this](int index) {
        language_ = languageBox_->itemData(index).toString();
        edited(QStringLiteral("language"));
    });
    form->addWidget(languageBox_);

    for (const QString& group : corvantaFieldGroups()) {
        QLabel* heading = wrapped(group, page);
        QFont hf = heading->font();
        hf.setBold(true);
        hf.setPointSizeF(13);
        heading->setFont(hf);
        form->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(10);
        // The grid stays empty here. Cells are only created in this loop, and relayout() places
        // them once it knows how many columns fit.
        grids_.insert(group, grid);
        form->addLayout(grid);
        for (const CorvantaField& f : corvantaFields()) {
            if (f.group != group)
                continue;
            auto* cell = new QWidget(page);
            cell->setObjectName(QStringLiteral("editor-cell-") + f.key);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(3);
            cellColumn->addWidget(wrapped(f.label, cell));
            auto* inputRow = new QHBoxLayout;
            auto* edit = new QLineEdit(cell);
            edit->setObjectName(QStringLiteral("editor-field-") + f.key);
            // The maximum depends on the field and the learner's grade. Without one, a score has
            // no field-specific upper limit in validate().
            const auto max = assessmentMaximum(f.key, args_.grade);
            const bool observation = f.kind == CorvantaField::Kind::observation;
            // This only advises on-screen keyboards and does not filter the text; scoreValue()
            // does the real check.
            edit->setInputMethodHints(observation ? Qt::ImhNone : Qt::ImhFormattedNumbersOnly);
            inputRow->addWidget(edit, 1);
            if (!observation && max)
                inputRow->addWidget(new QLabel(QStringLiteral("/ ") + QString::number(*max), cell));
            cellColumn->addLayout(inputRow);
            QLabel* error = wrapped(QString(), cell, QStringLiteral("editor-error-") + f.key);
            error->setStyleSheet(QStringLiteral("color: #b3261e;"));
            cellColumn->addWidget(error);

            std::optional<QString> value;
            if (args_.existing)
                value = args_.existing->fieldText(f.key);
            QString help;
            // A stored observation that fails the present check is not put in the field: _save()
            // validates every field, so it would block saving even if the user never touched it.
            if (observation && value && evaluationObservationError(*value)) {
                // Kept aside: a blank field leaves the back-end's value as it is.
                earlier_.insert(f.key, *value);
                value.reset();
            }
            if (earlier_.contains(f.key))
                help = QStringLiteral("Earlier observation: ") + earlier_.value(f.key) +
                       QStringLiteral(". Leave blank to keep it; enter a short observation to "
                                      "replace it.");
            else if (observation)
                help = QStringLiteral("Optional · up to 10 characters");
            else if (f.kind == CorvantaField::Kind::requiredScore)
                help = QStringLiteral("Required") +
                       (max ? QStringLiteral(" · 0–") + QString::number(*max) : QString());
            else
                help = QStringLiteral("Optional · 0–") + QString::number(max.value_or(0));
            QLabel* helpLabel = wrapped(help, cell, QStringLiteral("editor-help-") + f.key);
            helpLabel->setStyleSheet(QStringLiteral("color: #51606f;"));
            cellColumn->addWidget(helpLabel);
            edit->setText(value.value_or(QString()));
            connect(edit, &QLineEdit::textEdited, this, [this, key = f.key] { edited(key); });
            // The three maps must hold the same keys. showErrors() and relayout() look up one from
            // another, or from the field table, and use the result without a null check.
            fields_.insert(f.key, edit);
            errors_.insert(f.key, error);
            cells_.insert(f.key, cell);
        }
    }
    form->addWidget(wrapped(QStringLiteral("Saved online after confirmation. Feedback and "
                                           "progress remain in your existing reports."),
                            page));
    auto* buttons = new QHBoxLayout;
    saveButton_ = new QPushButton(page);
    saveButton_->setObjectName(QStringLiteral("editor-save"));
    saveButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 10px; background: #0f766e; color: white; "
        "font-weight: bold; padding: 10px 18px; } QPushButton:disabled { background: #9fb8b5; }"));
    connect(saveButton_, &QPushButton::clicked, this, &StudentEvaluationEditor::save);
    backButton_ = new QPushButton(QStringLiteral("Back to evaluations"), page);
    backButton_->setObjectName(QStringLiteral("editor-leave"));
    connect(backButton_, &QPushButton::clicked, this, &StudentEvaluationEditor::leave);
    buttons->addWidget(saveButton_);
    buttons->addWidget(backButton_);
    buttons->addStretch(1);
    form->addLayout(buttons);
    form->addStretch(1);
    scroll_->setWidget(page);
    // The viewport can change width without the page being resized, for instance when a vertical
    // scroll bar appears, so its own resize events are watched as well.
    scroll_->viewport()->installEventFilter(this);

    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &StudentEvaluationEditor::scopeChanged);
    // This first call puts the cells into the grids, so it has to follow the loop that creates
    // them. The width may not be final before the page is shown; later resize events correct it.
    relayout();
    showErrors();
    refreshControls();
}

StudentEvaluationEditor::~StudentEvaluationEditor() = default;

// False once the page is closing or the account has changed. _save() tests it after each await
// before it touches the form.
bool StudentEvaluationEditor::current() const {
    return !closing_ && !accountChanged_ && scope_->current();
}

// Returns the message for one field, or nothing. Errors kept from the last save come first,
// because the server may refuse a value that the local rules accept. They hide the local check
// until they are cleared.
std::optional<QString> StudentEvaluationEditor::validate(const QString& key,
                                                         const QString& text) const {
    if (const auto it = fieldErrors_.constFind(key);
        it != fieldErrors_.constEnd() && !it->isEmpty())
        return it->first();
    if (key == u"name")
        return text.trimmed().isEmpty() ? std::optional<QString>(kEnterName) : std::nullopt;
    const CorvantaField* f = fieldOf(key);
    if (!f)
        return std::nullopt;
    if (f->kind == CorvantaField::Kind::observation)
        return evaluationObservationError(text);
    // Text made only of spaces is not empty, so it gets the whole-number message and is not
    // treated as a blank score.
    if (!text.isEmpty()) {
        const std::optional<qint64> value = scoreValue(text);
        if (!value)
            return kWholeNumber;
        const auto max = assessmentMaximum(key, args_.grade);
        // With a maximum of 21, "21" passes and "22" gives "Enter a value from 0 to 21."
        if (max && *value > *max)
            return QString(QStringLiteral("Enter a value from 0 to ") + QString::number(*max) +
                           u'.');
        return std::nullopt;
    }
    if (f->kind == CorvantaField::Kind::requiredScore)
        return kEnterScore;
    return std::nullopt;
}

// Holds errors back until the user has edited the field, a save has failed validation, or the last
// save reported that field. A fresh form therefore does not open covered in "Enter this score."
// The key must be "name" or one in fields_, since the looked-up input is dereferenced.
std::optional<QString> StudentEvaluationEditor::shownError(const QString& key) const {
    if (!validated_ && !touched_.contains(key) && !fieldErrors_.contains(key))
        return std::nullopt;
    const QString text = key == u"name" ? name_->text() : fields_.value(key)->text();
    return validate(key, text);
}

void StudentEvaluationEditor::showErrors() {
    nameError_->setText(shownError(QStringLiteral("name")).value_or(QString()));
    nameCounter_->setText(QStringLiteral("%1/200").arg(name_->text().size()));
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it)
        errors_.value(it.key())->setText(shownError(it.key()).value_or(QString()));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
}

// Inputs are locked while saving and after an account change. Save is also locked after an
// unconfirmed save, whereas Back is locked only during a save.
void StudentEvaluationEditor::refreshControls() {
    const bool editable = !saving_ && !accountChanged_;
    name_->setEnabled(editable);
    languageBox_->setEnabled(editable);
    for (QLineEdit* e : fields_)
        e->setEnabled(editable);
    saveButton_->setText(saving_ ? QStringLiteral("◌  Saving to Corvanta…")
                                 : QStringLiteral("💾  Save to Corvanta"));
    saveButton_->setEnabled(!saving_ && !accountChanged_ && !unconfirmed_);
    backButton_->setEnabled(!saving_);
}

void StudentEvaluationEditor::edited(const QString& key) {
    dirty_ = true;
    // Drops the whole set, not just this field's entry, because validate() would go on returning
    // those messages ahead of a fresh check of the new text.
    fieldErrors_.clear();
    // The language comes from a fixed choice and has no error label, so there is nothing to mark
    // as touched.
    if (key != u"language")
        touched_.insert(key);
    showErrors();
}

// Chooses one or two columns and deals each group's cells into its grid, in table order. It runs
// on every resize, so it returns early when the column count is unchanged and the grids are
// already filled.
void StudentEvaluationEditor::relayout() {
    // 40 is the sum of the form's left and right margins of 20. A viewport of 700 leaves 660 and
    // gives two columns; one of 680 leaves 640 and gives one. A text scale of 1.5 or more also
    // forces one.
    const int width = scroll_->viewport()->width() - 40;
    const int wanted = width >= 650 && platform::textScaleFactor() < 1.5 ? 2 : 1;
    if (wanted == columns_ && !grids_.isEmpty() && grids_.cbegin().value()->count() > 0)
        return;
    columns_ = wanted;
    for (auto it = grids_.constBegin(); it != grids_.constEnd(); ++it) {
        QGridLayout* grid = it.value();
        int index = 0;
        for (const CorvantaField& f : corvantaFields()) {
            if (f.group != it.key())
                continue;
            QWidget* cell = cells_.value(f.key);
            // Taken out of its old place first, so that the grid does not hold two items for the
            // same cell.
            grid->removeWidget(cell);
            // With two columns, the fourth cell has index 3 and lands in row 1, column 1.
            grid->addWidget(cell, index / columns_, index % columns_);
            ++index;
        }
        // Both columns are set each time, so column 1 loses its stretch when the layout drops to
        // one column and no empty half remains.
        for (int c = 0; c < 2; ++c)
            grid->setColumnStretch(c, c < columns_ ? 1 : 0);
    }
}

bool StudentEvaluationEditor::eventFilter(QObject* watched, QEvent* event) {
    // The groups are as wide as the scrolling page's viewport.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void StudentEvaluationEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void StudentEvaluationEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // With nothing to lose, Escape closes at once. Otherwise leave() decides: it asks about
        // unsaved edits and refuses during a save.
        if (!dirty_ && !saving_)
            closeWith(std::nullopt);
        else
            leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StudentEvaluationEditor::scrollToTop() {
    scroll_->verticalScrollBar()->setValue(0);
}

// Wipes the form, including the earlier observations, so that one account's entries do not stay
// visible under another. The page remains open with a message and locked inputs.
void StudentEvaluationEditor::scopeChanged() {
    if (closing_)
        return;
    name_->clear();
    for (QLineEdit* e : fields_)
        e->clear();
    earlier_.clear();
    accountChanged_ = true;
    // With no dirty mark, leaving no longer asks about entries that are already gone.
    dirty_ = false;
    fieldErrors_.clear();
    // Clearing these marks keeps the emptied fields from showing "required" errors beside the
    // account message.
    touched_.clear();
    validated_ = false;
    error_ = kAccountChanged;
    showErrors();
    refreshControls();
    scrollToTop();
}

// Runs its body once, so two pending close requests cannot pop two pages. An onClose callback
// replaces the navigator; without one, the result travels as a QVariant, left invalid when nothing
// was saved.
void StudentEvaluationEditor::closeWith(std::optional<StudentEvaluation> result) {
    if (closing_)
        return;
    closing_ = true;
    if (onClose) {
        onClose(std::move(result));
        return;
    }
    if (auto* nav = app::Navigator::of(this))
        nav->pop(result ? QVariant::fromValue(*result) : QVariant());
}

void StudentEvaluationEditor::save() {
    async::detach(kStudentEvaluationEditorLog, _save());
}

void StudentEvaluationEditor::leave() {
    async::detach(kStudentEvaluationEditorLog, _leave());
}

// Validates, builds the body, sends it and closes on success. On failure the entries stay in the
// form and the server's field errors are shown. It returns at once while another save runs or
// after an unconfirmed one.
async::OwnedTask StudentEvaluationEditor::_save() {
    if (!current() || saving_ || unconfirmed_)
        co_return;
    StudentApiFailure::FieldErrors local;
    if (name_->text().trimmed().isEmpty())
        local.insert(QStringLiteral("name"), {kEnterName});
    // Must come before the loop: validate() returns stored errors first, so messages from the last
    // attempt would otherwise fail this one again.
    fieldErrors_.clear();
    for (const CorvantaField& f : corvantaFields()) {
        const QString text = fields_.value(f.key)->text();
        const bool observation = f.kind == CorvantaField::Kind::observation;
        // An observation is checked in its trimmed form, which is what gets sent. A score goes in
        // as typed because scoreValue() accepts surrounding space itself.
        if (const auto failed = validate(f.key, observation ? text.trimmed() : text))
            local.insert(f.key, {*failed});
    }
    if (!local.isEmpty()) {
        fieldErrors_ = local;
        error_ = kCheckScores;
        // From now on every field shows its error, touched or not, and keeps doing so after
        // edited() clears the stored set.
        validated_ = true;
        showErrors();
        scrollToTop();
        co_return;
    }
    // Set before the first await, so a second click on Save is stopped by the check at the top.
    saving_ = true;
    error_.reset();
    fieldErrors_.clear();
    showErrors();
    refreshControls();

    Json body = Json::object();
    body["name"] = json::toStd(name_->text().trimmed());
    body["language"] = json::toStd(language_);
    for (const CorvantaField& f : corvantaFields()) {
        const QString text = fields_.value(f.key)->text().trimmed();
        // Blank fields are left out of the body and not sent as 0 or as empty text.
        if (text.isEmpty())
            continue;
        // Scores are sent as numbers, so "007" becomes 7. They passed validation above with no
        // await in between, so the fallback of 0 is not expected to be used.
        if (f.kind == CorvantaField::Kind::observation)
            body[json::toStd(f.key)] = json::toStd(text);
        else
            body[json::toStd(f.key)] = scoreValue(text).value_or(0);
    }
    std::shared_ptr<CorvantaStudentApi> api = args_.api;
    try {
        std::optional<StudentEvaluation> saved;
        if (!args_.existing) {
            // The list is read just before creating, because a report may have been added since
            // this page opened. Any existing item stops the create, and the entries stay on
            // screen.
            auto listing = api->list(args_.studentSlug);
            const EvaluationIndex index = co_await std::move(listing);
            if (!current())
                co_return;
            if (!index.items.isEmpty()) {
                error_ = kSecondReport;
                saving_ = false;
                showErrors();
                refreshControls();
                scrollToTop();
                co_return;
            }
            auto creating = api->create(args_.studentSlug, requestId_, body);
            saved = co_await std::move(creating);
        } else {
            auto updating = api->update(args_.studentSlug, args_.existing->evaluationSlug, body);
            saved = co_await std::move(updating);
        }
        if (!current())
            co_return;
        dirty_ = false;
        saving_ = false;
        refreshControls();
        // Both branches above assign `saved` before control gets here, so it holds a value.
        const StudentEvaluation result = *saved;
        QPointer<StudentEvaluationEditor> self(this);
        // The close waits for the next turn of the event loop, by which time this coroutine has
        // returned and the page can go. The pointer is null if the page was destroyed first, and
        // current() is tested again in case the account changed in between.
        QTimer::singleShot(0, this, [self, result] {
            if (self && self->current())
                self->closeWith(result);
        });
        co_return;
    } catch (const StudentApiFailure& e) {
        if (current()) {
            error_ = evaluationActionMessage(e.statusCode(), e.code());
            fieldErrors_ = e.fieldErrors();
            // The server's outcome is unknown, so sending again could repeat a save that went
            // through. No code here resets the flag: Save stays disabled, and _leave() words its
            // warning accordingly.
            if (e.code() == CorvantaStudentApi::kUnconfirmedCode)
                unconfirmed_ = true;
            // After a 400 or 422 the next attempt counts as a new request. After other failures
            // the id is kept, so a retry of the create carries the same one.
            if (e.statusCode() == 400 || e.statusCode() == 422)
                requestId_ = newRequestId();
            if (!fieldErrors_.isEmpty())
                validated_ = true;
            scrollToTop();
        }
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] the editor's save failed: ") +
                 logErrorText(std::current_exception()));
        if (current())
            error_ = kNotSaved;
    }
    if (current()) {
        saving_ = false;
        showErrors();
        refreshControls();
    }
}

async::OwnedTask StudentEvaluationEditor::_leave() {
    // Leaving is refused while a save is running, since its outcome is not known yet.
    if (saving_ || closing_)
        co_return;
    // No question is needed when nothing was edited, or when an account change has already wiped
    // the entries.
    if (!dirty_ || accountChanged_) {
        closeWith(std::nullopt);
        co_return;
    }
    auto ask = askEvaluationDialog(
        this, QStringLiteral("editor-leave-dialog"), QStringLiteral("Leave without saving?"),
        unconfirmed_
            ? QStringLiteral("Corvanta has not confirmed this save. Leaving will discard the "
                             "entries on this screen. Check the student’s Corvanta evaluations "
                             "before creating another report.")
            : QStringLiteral("The changes on this screen have not been saved to Corvanta. If you "
                             "leave, these changes will be lost."),
        QStringLiteral("Keep editing"), QStringLiteral("Discard changes and leave"));
    const std::optional<int> answer = co_await std::move(ask);
    // Only answer 1, the second label, discards the edits. closing_ is tested and not current(),
    // so the choice still holds if the account changed while the dialog was open.
    if (answer != std::optional<int>(1) || closing_)
        co_return;
    dirty_ = false;
    QPointer<StudentEvaluationEditor> self(this);
    // Closes on a later event-loop turn, as _save() does, so that the page is not popped from
    // inside its own coroutine.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->closeWith(std::nullopt);
    });
}

} // namespace tessaly::evaluation
